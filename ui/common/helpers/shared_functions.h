#pragma once
// Small rules several screens share: the statistics showcase tile order, the
// effective lyrics time, the remote key of a track, the distinct artworks of
// tracks and the header glow clip. The placeholder test of track information
// is the player's (it skips such tracks' listens) and comes with this header.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "contract/track.h"
#include "toolkit/ui/foundation/geometry.h"
#include "ui/player/player_rules.h"

namespace zevo::ui {

// Known showcase tiles in their default order.
const std::vector<std::string>& defaultShowcaseOrder();
// The stored order filtered to known ids (stored order kept, a repeat
// dropped after its first place),
// then every known id it lacks, in the default order.
std::vector<std::string> showcaseBlockOrder(const std::vector<std::string>& storedOrder);

// (position + lead - offset) * tempo, seconds; the tempo clamped to 0.5..1.8
// (a non-finite tempo counts as 1).
double lyricsEffectiveTime(double position, double lead, double offset, double tempo);

// source ":" id; none for no track and for local files.
std::optional<std::string> remoteTrackKey(const core::Track* track);
inline std::optional<std::string> remoteTrackKey(const std::optional<core::Track>& track) {
  return remoteTrackKey(track ? &*track : nullptr);
}

// Up to `limit` artwork addresses in track order, trimmed of surrounding
// white space, without empty ones and repeats.
std::vector<std::string> distinctArtworkUrls(const std::vector<core::Track>& tracks,
                                             std::size_t limit = 4);

// Clips the header glow layer to what lies below its first `height` px.
struct HeaderGlowClip {
  double height = 58;
  // From (0, min(height, h)) to (w, h); empty when h <= height.
  kit::Rect getClip(kit::Size size) const;
  bool shouldReclip(const HeaderGlowClip&) const { return false; }
};

}  // namespace zevo::ui
