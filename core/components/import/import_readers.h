#pragma once
// Readers of playlists on other services for the import preview. Each BLOCKS
// its caller (HTTP requests and the pause between attempts); the preview
// runs them as core-runtime tasks. They keep nothing between calls.
//
// Service addresses are settings with the public defaults below; the
// environment may override them (tests point them at a loopback server):
//   ZEVO_SPOTIFY_WEB_BASE        Spotify web site       https://open.spotify.com/
//   ZEVO_YANDEX_MUSIC_API_BASE   Yandex Music API       https://api.music.yandex.net/
//   ZEVO_YANDEX_MUSIC_SITE_BASE  Yandex Music web site  https://music.yandex.ru/
// A base always ends in "/" (one is added when missing).

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "contract/records.h"
#include "core/components/shared/error.h"

namespace zevo::core::import {

inline constexpr const char* kSpotifyBlocked = "Spotify временно ограничил доступ с этой сети — попробуй ещё раз";
inline constexpr const char* kListClosed = "Плейлист закрыт или не найден";
inline constexpr const char* kNeedYandexList = "Нужна ссылка на плейлист или альбом Яндекс Музыки";
inline constexpr const char* kYandexSilent = "Яндекс Музыка не ответила, попробуй через минуту";
inline constexpr const char* kYandexNoTracks = "В плейлисте нет доступных треков";

struct ImportEndpoints {
  std::string spotify_web;
  std::string yandex_api;
  std::string yandex_site;
};
ImportEndpoints import_endpoints();

// Spotify playlist, album or track (kind as the link gave it) from the
// "__NEXT_DATA__" document of its public embed page; two attempts.
Result<ImportPreview> fetch_spotify_list(std::string_view kind, std::string_view id);

// Yandex Music user playlist, shared playlist or album from the API (two
// attempts), a user playlist also from the site's own handler. `segments`
// are the link's path segments without a leading "music".
Result<ImportPreview> fetch_yandex_list(const std::vector<std::string>& segments);

// One Spotify embed page as an attempt sees it: the preview, or what the
// page and its HTTP status say about the failure.
struct SpotifyPage {
  std::optional<ImportPreview> preview;
  bool blocked = false;    // 403, 429, 451 or 5xx by the page code or the status
  bool not_found = false;  // 404 (when not blocked)
};
SpotifyPage read_spotify_page(std::string_view body, long status);

// The preview of a Yandex Music answer that holds "result" (the API's, or the
// site's "playlist" under "result"), or its failure text.
Result<ImportPreview> read_yandex_result(std::string_view answer_json);

// Percent-encoding of everything but the unreserved characters.
std::string percent_encode(std::string_view text);

}  // namespace zevo::core::import
