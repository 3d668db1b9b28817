#pragma once
// Where the UI's clients of outside sites (catalogues, lyrics sources, the
// YouTube Music web API) send their requests, and which image hosts artwork
// is accepted from.
//
// Each site has a base URL with its real default, overridable by one
// environment variable (tests point them at loopback servers). A value that
// is neither https nor http on a loopback host is ignored (the default
// stays) and logged once. Bases never end in "/". Main thread only.

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace zevo::ui {

enum class OutsideSite {
  itunes,        // ZEVO_ITUNES_URL      https://itunes.apple.com
  deezer,        // ZEVO_DEEZER_URL      https://api.deezer.com
  youtubeMusic,  // ZEVO_YT_MUSIC_URL    https://music.youtube.com (the core's variable)
  youtubeWeb,    // ZEVO_YT_WEB_URL      https://www.youtube.com (the core's variable)
  soundcloud,    // ZEVO_SC_SITE_URL     https://soundcloud.com (the core's variable)
  lrclib,        // ZEVO_LRCLIB_URL      https://lrclib.net (the core's variable)
  musixmatch,    // ZEVO_MUSIXMATCH_URL  https://apic-desktop.musixmatch.com
  netease,       // ZEVO_NETEASE_URL     https://music.163.com
  genius,        // ZEVO_GENIUS_URL      https://genius.com
};

struct OutsideSiteInfo {
  OutsideSite site;
  const char* envName;
  const char* defaultBase;
};
std::span<const OutsideSiteInfo> outsideSites();

// The site's base URL now (the environment is read on every call).
std::string outsideBase(OutsideSite site);

// Whether a configured value is acceptable: https to any host, or http to a
// loopback host. The value must be an absolute URL with a host.
bool acceptableOutsideBase(std::string_view url);

// The image hosts artwork addresses may come from, in the order of the
// allow-list: YouTube thumbnails, YouTube Music artwork, channel art,
// SoundCloud, Bandcamp, iTunes, Deezer, Spotify and Yandex artwork. The
// service's own host is added by imageHostAllowed.
enum class ImageHost {
  youtubeThumbnails,
  youtubeMusicArtwork,
  youtubeChannelArt,
  soundcloudArtwork,
  bandcampArtwork,
  itunesArtwork,
  deezerArtwork,
  spotifyArtwork,
  yandexArtwork,
};
std::string_view imageHostDomain(ImageHost host);
std::span<const std::string_view> imageHostDomains();

// The parts of an absolute URL (scheme and host in lower case, path and
// query as written); none when it does not parse or has no host.
struct UrlParts {
  std::string scheme, host, path, query;
};
std::optional<UrlParts> parseUrlParts(std::string_view url);

// `host` (lower case) equals `domain` or ends with "." + domain.
bool hostBelongsTo(std::string_view host, std::string_view domain);
// Which of the image hosts `host` belongs to; none for the service's own
// host and every other.
std::optional<ImageHost> imageHostOf(std::string_view host);
// One of the image hosts, or the host of ZEVO_SERVICE_URL.
bool imageHostAllowed(std::string_view host);

}  // namespace zevo::ui
