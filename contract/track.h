#pragma once
// The playable track record shared by the core and the native API.
// Header-only and free of core dependencies: the UI binding includes it too.

#include <optional>
#include <string>
#include <tuple>

namespace zevo::core {

struct Track {
  std::string source;                  // "youtube", "soundcloud", "bandcamp" or "local"
  std::string id;                      // the provider's id
  std::string title;
  std::string artist;
  std::optional<std::string> artwork;  // image URL or file path
  double duration_sec = 0;             // 0 or less when unknown
  std::string url;                     // stream-proxy URL or file path; empty for placeholders

  // Identity of the track in lists: source ":" id.
  std::string key() const { return source + ":" + id; }

  // Fields in wire order.
  auto fields() & { return std::tie(source, id, title, artist, artwork, duration_sec, url); }
  auto fields() const& { return std::tie(source, id, title, artist, artwork, duration_sec, url); }

  bool operator==(const Track&) const = default;
};

// The argument form of Track: the same seven fields in the same order, so a
// Track the core returned goes back unchanged.
using TrackInput = Track;

}  // namespace zevo::core
