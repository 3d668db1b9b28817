#pragma once
// The heart every screen shows for one track: filled in the accent while
// the track is a favourite, outlined otherwise. A press shows the new state
// at once, toggles it in the native library and settles on the library's
// answer (or goes back when the toggle fails, without a message); every
// change of favourites anywhere (favouritesRevision) makes it ask again.
// Without a track it is disabled. Main thread only.

#include <cstdint>
#include <functional>
#include <optional>

#include "contract/track.h"
#include "toolkit/ui/widgets/view.h"

namespace zevo::ui {

struct ThemeContext;

// Colours as 0xAARRGGBB.
struct LikeButtonPalette {
  std::uint32_t liked = 0xFFD0BCFF;  // the accent (tertiary under the monochrome preset)
  std::uint32_t idle = 0xFFCAC4D0;   // the secondary text colour
  bool operator==(const LikeButtonPalette&) const = default;
};
LikeButtonPalette likeButtonPalette(const ThemeContext& ctx);

enum class LikePop { off, on };

struct LikeButtonOptions {
  std::optional<core::Track> track;
  double iconSize = 19;
  double buttonSize = 30;
  // Liking scales the heart up to 1.34 and back over 480 ms.
  LikePop pop = LikePop::on;
  LikeButtonPalette palette;
  // A page that keeps its own favourites: the heart shows `liked` as given
  // and a press runs `onToggle` (the page's toggle) instead of its own.
  std::optional<bool> liked;
  std::function<void()> onToggle;
};

kit::ViewPtr likeButton(LikeButtonOptions options);

// The pop's scale at `t` (0..1 of its 480 ms): 1 → 1.34 over the first
// 28 % (cubic 0, 0, 0.58, 1), back to 1 along an elastic curve (period
// 0.4); 1 at rest and for a `t` that is not a number.
double likePopScale(double t);

}  // namespace zevo::ui
