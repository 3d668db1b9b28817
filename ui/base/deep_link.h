#pragma once
// Share links ("redadarur://…" or the service's web address) parsed into the
// in-app destinations they name. Pure functions.
#include <optional>
#include <string>
#include <string_view>

namespace zevo::ui {

enum class WinDeepLinkKind { track, shortTrack, playlist, profile };

struct WinDeepLink {
  WinDeepLinkKind kind = WinDeepLinkKind::track;
  std::optional<std::string> id;        // shortTrack, playlist
  std::optional<std::string> provider;  // track: youtube, soundcloud, bandcamp
  std::optional<std::string> trackRef;  // track: provider id or https URL
  std::string title;
  std::string artist;
  std::optional<std::string> artwork;
  std::optional<std::string> handle;  // profile
  bool operator==(const WinDeepLink&) const = default;
};

// The host name of ZEVO_SERVICE_URL, lower-cased; empty when unset (then
// only "redadarur" links count).
std::string serviceWebHost();
// The port ZEVO_SERVICE_URL names; -1 when it names none.
int serviceWebPort();

// None for anything malformed: bad URI, foreign host or scheme, unknown
// provider, undecodable reference. A web link counts on `webHost` without
// a port (or with its scheme's own) or with `webPort`, the service's.
std::optional<WinDeepLink> parseShareLink(std::string_view text, std::string_view webHost,
                                          int webPort = -1);
std::optional<WinDeepLink> parseShareLink(std::string_view text);

// Percent-encodes one path segment (everything but unreserved characters),
// so that a decoded "/" or ".." cannot leave the segment it came in.
std::string encodePathSegment(std::string_view segment);

}  // namespace zevo::ui
