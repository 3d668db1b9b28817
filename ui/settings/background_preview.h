#pragma once
// The pieces of the settings page's background row: a miniature of the app
// with the chosen background, and the strip of covers a background can be
// pinned to. Both show what they are given and keep no state. Main thread
// only.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "contract/track.h"
#include "toolkit/ui/widgets/view.h"
#include "ui/shell/ambient/profile_theme.h"

namespace zevo::ui {

// The layers the preview draws for a theme (what it shows, for tests).
struct BackgroundPreviewLayers {
  bool cover = false;           // the blurred cover
  bool tint = false;            // the radial tint
  bool secondGlow = false;      // the vivid second glow
  bool vivid = false;           // the vivid look (white border)
  std::uint32_t tintColor = 0;  // ARGB, alpha included
};
// `coverAllowed` false leaves the cover out (test bindings).
BackgroundPreviewLayers backgroundPreviewLayers(const ProfileTheme& theme, std::uint32_t accent,
                                                bool coverAllowed);

// 112 px high, as wide as its place; `accent` is the scheme's primary.
kit::ViewPtr backgroundPreview(ProfileTheme theme, std::uint32_t accent);

// Up to 16 covers: the favourites first, then the listening history, only
// tracks with an artwork and the first track of each artwork address.
std::vector<core::Track> coverCandidates(const std::vector<core::Track>& favourites,
                                         const std::vector<core::Track>& history);

// A horizontal strip of 54 px covers (or a hint when there are none); the
// one whose artwork equals `selected` is ringed in the accent; a tap hands
// the artwork address on.
kit::ViewPtr coverChooser(std::vector<core::Track> candidates, std::optional<std::string> selected,
                          std::function<void(const std::string& artwork)> onPick);

}  // namespace zevo::ui
