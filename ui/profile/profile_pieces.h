#pragma once
// Small view pieces the profile pages share: a fixed gap and a tappable
// area with the click cursor. Main thread only.

#include <functional>

#include "toolkit/ui/widgets/gestures.h"
#include "toolkit/ui/widgets/views.h"

namespace zevo::ui::profile_pieces {

inline kit::ViewPtr gap(double w, double h) {
  return kit::sizedBox(w, h);
}

// The child as it is without a tap action.
inline kit::ViewPtr tappable(std::function<void()> onTap, kit::ViewPtr child) {
  if (!onTap) return child;
  kit::Gestures g;
  g.behavior = kit::HitBehavior::opaque;
  g.onTap = std::move(onTap);
  return kit::mouseRegion({.cursor = "pointer"},
                          kit::gestureDetector(std::move(g), std::move(child)));
}

}  // namespace zevo::ui::profile_pieces
