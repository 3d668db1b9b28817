#pragma once
// Finding the playlist link in a pasted text and telling which service and
// list it names. Pure: the readers and the short-link requests live in
// import_preview.cpp.

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/components/shared/error.h"

namespace zevo::core::import {

// Failure texts the import wizard tells apart by their beginnings.
inline constexpr const char* kPasteALink = "Вставь ссылку на плейлист";
inline constexpr const char* kNotALink = "Не похоже на ссылку";
inline constexpr const char* kUnsupported =
    "Поддерживаются YouTube, YouTube Music, SoundCloud, Spotify и Яндекс Музыка";
inline constexpr const char* kNeedYoutubeList = "Нужна ссылка на плейлист (с list=…)";
inline constexpr const char* kBadSoundcloudLink = "Не получилось открыть ссылку SoundCloud";
inline constexpr const char* kNoTracksInLink = "В этой ссылке нет треков";
inline constexpr const char* kBadSpotifyShortLink = "Не получилось открыть короткую ссылку Spotify";
inline constexpr const char* kNeedSpotifyList = "Нужна ссылка на плейлист или альбом Spotify";

// The services' public hosts.
inline constexpr std::string_view kYoutubeDomain = "youtube.com";
inline constexpr std::string_view kYoutubeShortHost = "youtu.be";
inline constexpr std::string_view kSoundcloudSite = "soundcloud.com";
inline constexpr std::string_view kSoundcloudMobile = "m.soundcloud.com";
inline constexpr std::string_view kSoundcloudShortHost = "on.soundcloud.com";
inline constexpr std::string_view kSpotifyWebHosts[] = {"open.spotify.com", "play.spotify.com"};
inline constexpr std::string_view kSpotifyShortHosts[] = {"spotify.link", "spoti.fi", "spotify.app.link"};
inline constexpr std::string_view kYandexMusicDomains[] = {"music.yandex.ru", "music.yandex.com",
                                                           "music.yandex.by", "music.yandex.kz"};
inline constexpr std::string_view kYandexMainDomains[] = {"yandex.ru", "yandex.com"};
inline constexpr std::string_view kSpotifyWebBase = "https://open.spotify.com/";

// 1..100 bytes of ASCII letters, digits, "-", "." and "_".
bool is_plain_id(std::string_view text);
// is_plain_id and not a "." or ".." path step: safe to put into a URL path.
bool is_path_safe_id(std::string_view text);

// Path segments of a link: an "https://" prefix and the host part dropped,
// query and fragment cut, empty pieces dropped.
std::vector<std::string> url_path_segments(std::string_view link);

// The one link of a pasted text: a Spotify URI (as its web address) first,
// else the first https link (else the first http link) up to white space,
// trailing punctuation removed, "http://" made "https://".
Result<std::string> extract_import_link(std::string_view text);

// The "list" value of a YouTube link's query, when it is a plain id.
std::optional<std::string> youtube_list_id(std::string_view link);

// Kind ("album", "track", "playlist") and id of a Spotify web link.
std::optional<std::pair<std::string, std::string>> spotify_kind_and_id(std::string_view link);

enum class LinkKind { youtube, soundcloud_short, soundcloud, spotify_web, spotify_short, yandex_music, yandex_main };

// Which class takes the link: kNotALink without a usable host, kUnsupported
// when no class does.
Result<LinkKind> classify_import_link(std::string_view link);

// Yandex Music segments handed to its reader: without a leading "music".
std::vector<std::string> yandex_segments(std::string_view link);

// A Location header value when it is visible ASCII and tabs only.
std::optional<std::string> usable_location(std::optional<std::string_view> value);

}  // namespace zevo::core::import
