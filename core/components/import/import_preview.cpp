/*
 * Extracts one link from pasted text, classifies it and sends it down that service's branch of
 * preview_link, which answers with a filled ImportPreview or the first failure met. Short links
 * are resolved beforehand with requests that do not follow redirects, so the target's host can be
 * checked before a reader gets it. YouTube and SoundCloud readers give provider tracks that are
 * converted to entries here, while the Spotify and Yandex readers build the preview themselves.
 * Nothing is kept between calls.
 */
#include "core/components/import/import_preview.h"

#include <algorithm>

#include "core/components/import/import_link.h"
#include "core/components/import/import_readers.h"
#include "core/components/import/import_resolution.h"
#include "core/components/import/youtube_playlist_reader.h"
#include "core/components/shared/http_client.h"
#include "core/components/shared/runtime.h"
#include "core/components/tracks/conversions.h"

namespace zevo::core::import {

namespace {

constexpr int kSpotifyShortHops = 4;
constexpr const char* kChromeWindows =
    "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/131.0.0.0 "
    "Safari/537.36";

// Exact match on the whole host, so a subdomain of a listed host does not count.
bool is_spotify_web(std::string_view link) {
  auto host = url_host(link);
  return host && std::find(std::begin(kSpotifyWebHosts), std::end(kSpotifyWebHosts), *host) != std::end(kSpotifyWebHosts);
}

// The host of an https address for the redirect allow-list: url_host's
// answer, or the host before an explicit ":port".
std::optional<std::string> redirect_host(std::string_view link) {
  if (auto h = url_host(link)) return h;
  if (!link.starts_with("https://")) return std::nullopt;
  std::string_view rest = link.substr(8);
  rest = rest.substr(0, rest.find_first_of("/?#"));
  size_t colon = rest.rfind(':');
  if (colon == std::string_view::npos || colon + 1 == rest.size()) return std::nullopt;
  for (char c : rest.substr(colon + 1))
    if (c < '0' || c > '9') return std::nullopt;
  return url_host("https://" + std::string(rest.substr(0, colon)) + "/");
}

// Runs a blocking reader as a core-runtime task and joins it; a fault of
// the task becomes its error.
template <class F>
auto run_reader(F fn) {
  // The result has two layers: the outer one holds a fault of the task, the inner one the reader's
  // own answer. Callers test them in that order.
  return core_runtime().spawn_blocking(std::move(fn)).join();
}

Result<ImportPreview> preview_youtube(std::string_view link) {
  auto list_id = youtube_list_id(link);
  if (!list_id) return fail(kNeedYoutubeList);
  auto read = run_reader([id = *list_id] { return read_youtube_playlist(id); });
  if (!read) return fail(std::move(read.error()));
  if (!*read) return fail(error_from_provider(read->error()));
  ImportPreview p{"youtube", (*read)->name.empty() ? std::string("YouTube") : (*read)->name, {}};
  std::vector<std::pair<ProviderTrack, bool>> items;
  items.reserve((*read)->items.size());
  // The shared conversion takes pairs of track and flag, and this reader gives bare tracks, so
  // each gets true. The SoundCloud reader already delivers pairs.
  for (auto& item : (*read)->items) items.emplace_back(std::move(item), true);
  p.entries = import_entries_from_provider(std::move(items));
  return p;
}

Result<ImportPreview> preview_soundcloud(std::string link) {
  // The link may be the target of a short link, so its host is checked again here. An empty
  // target, meaning no usable Location, has no host and ends in the same error.
  auto host = url_host(link);
  if (!host || (*host != kSoundcloudSite && *host != kSoundcloudMobile)) return fail(kBadSoundcloudLink);
  const std::string mobile = "://" + std::string(kSoundcloudMobile);
  // The replacement does not contain the searched text, so every round removes one occurrence and
  // the loop ends.
  for (size_t at; (at = link.find(mobile)) != std::string::npos;)
    link.replace(at, mobile.size(), "://" + std::string(kSoundcloudSite));
  auto read = run_reader([link] { return read_soundcloud_playlist(link); });
  if (!read) return fail(std::move(read.error()));
  if (!*read) return fail(error_from_provider(read->error()));
  ImportPreview p{"soundcloud", (*read)->name.empty() ? std::string("SoundCloud") : (*read)->name, {}};
  p.entries = import_entries_from_provider(std::move((*read)->items));
  // Checked after the conversion, so a list whose items yield no entries is refused as well.
  if (p.entries.empty()) return fail(kNoTracksInLink);
  return p;
}

}  // namespace

Result<std::string> resolve_soundcloud_short_link(std::string_view link) {
  auto resp = no_redirect_http_client().get(std::string(link));
  if (!resp) return fail(error_from_http(resp.error()));
  auto loc = usable_location(resp->headers.get("Location"));
  // An empty string is a success here; preview_soundcloud turns it into its bad link error.
  if (!loc) return std::string();
  return loc->substr(0, loc->find('?'));
}

Result<std::string> resolve_spotify_short_link(std::string_view link, std::span<const std::string_view> hosts) {
  std::string current(link);
  // Leaving the loop early is not an error: the last accepted address is returned and preview_link
  // decides whether it is a web player link. The address accepted in the fourth round is returned
  // without being requested.
  for (int hop = 0; hop < kSpotifyShortHops; ++hop) {
    if (is_spotify_web(current)) break;
    HttpHeaders h;
    h.add("User-Agent", kChromeWindows);
    auto resp = no_redirect_http_client().get(current, h);
    if (!resp) return fail(error_from_http(resp.error()));
    auto loc = usable_location(resp->headers.get("Location"));
    if (!loc || !(loc->starts_with("https://") || loc->starts_with("http://"))) break;
    std::string next;
    for (size_t i = 0; i < loc->size();) {
      if (loc->compare(i, 7, "http://") == 0) {
        next += "https://";
        i += 7;
      } else {
        next += (*loc)[i++];
      }
    }
    // Only the service's own hosts are followed.
    auto host = redirect_host(next);
    if (!host) break;
    // The check comes before the assignment, so a refused address is neither requested nor
    // returned.
    if (!is_spotify_web(next) && std::find(hosts.begin(), hosts.end(), *host) == hosts.end()) break;
    current = std::move(next);
  }
  return current;
}

Result<ImportPreview> preview_link(std::string_view pasted_text) {
  auto link = extract_import_link(pasted_text);
  if (!link) return fail(std::move(link.error()));
  auto kind = classify_import_link(*link);
  if (!kind) return fail(std::move(kind.error()));
  switch (*kind) {
    case LinkKind::youtube:
      return preview_youtube(*link);
    case LinkKind::soundcloud_short: {
      auto target = resolve_soundcloud_short_link(*link);
      if (!target) return fail(std::move(target.error()));
      return preview_soundcloud(std::move(*target));
    }
    case LinkKind::soundcloud:
      return preview_soundcloud(*link);
    case LinkKind::spotify_short:
    case LinkKind::spotify_web: {
      std::string current = *link;
      if (*kind == LinkKind::spotify_short) {
        auto resolved = resolve_spotify_short_link(*link, kSpotifyShortHosts);
        if (!resolved) return fail(std::move(resolved.error()));
        current = std::move(*resolved);
      }
      // Applies to both Spotify kinds; for a short link it catches a chain that stopped before
      // reaching a web player host.
      if (!is_spotify_web(current)) return fail(kBadSpotifyShortLink);
      auto kind_id = spotify_kind_and_id(current);
      // The id must also pass the path check, which refuses "." and "..", before it is given to
      // the reader.
      if (!kind_id || !is_path_safe_id(kind_id->second)) return fail(kNeedSpotifyList);
      auto read = run_reader([k = kind_id->first, id = kind_id->second] { return fetch_spotify_list(k, id); });
      return read;
    }
    case LinkKind::yandex_music:
    case LinkKind::yandex_main: {
      auto segs = yandex_segments(*link);
      return run_reader([segs] { return fetch_yandex_list(segs); });
    }
  }
  return fail(kUnsupported);
}

}  // namespace zevo::core::import
