#pragma once
// The press and hover scale that buttons and cards share: the child shrinks
// to the pressed scale while a pointer is down on it (a press ends when the
// pointer moves more than 8 px, is lifted or cancelled) and grows to the
// hover scale, lifted by the hover lift, while hovered (not while a smooth
// wheel scroll runs). A press eases in over 95 ms, a release or hover over
// 145 ms, each from the scale shown at that moment. Shown unchanged when
// disabled, with animations off or when the platform asks that animations
// stop; with reduced animations only the press scale remains, over 90 ms.
// The quality is the app's, read from the context (animationQualityScope).

#include <chrono>
#include <functional>
#include <optional>
#include <string>

#include "toolkit/async/clock.h"
#include "toolkit/ui/scheduler/animation_clock.h"
#include "toolkit/ui/widgets/view.h"

namespace zevo::ui {

struct HoverScaleOptions {
  double pressedScale = 0.96;
  double hoverScale = 1.0;
  double hoverLift = 0;  // logical px; negative moves up
  bool enabled = true;
  // None: the context's quality, so every host follows the setting.
  std::optional<kit::AnimationQuality> quality;
};

struct HoverScaleTarget {
  double scale = 1;
  double lift = 0;
  bool operator==(const HoverScaleTarget&) const = default;
};

// Where the child is headed for this pointer state (smooth when the
// options name no quality).
HoverScaleTarget hoverScaleTarget(const HoverScaleOptions& o, bool pressed, bool hovered,
                                  bool animationsDisabled);

// Pointer movement that ends a press, in logical px.
inline constexpr double kHoverScalePressSlop = 8;
inline constexpr kit::Duration kHoverScalePress = std::chrono::milliseconds(95);
inline constexpr kit::Duration kHoverScaleRelease = std::chrono::milliseconds(145);
inline constexpr kit::Duration kHoverScaleReduced = std::chrono::milliseconds(90);
// How long the move to a new target takes, by quality and pressed state.
kit::Duration hoverScaleDuration(kit::AnimationQuality quality, bool pressed);

kit::ViewPtr hoverScale(HoverScaleOptions options, kit::ViewPtr child);

// Rebuilds build(hovered) whenever the mouse enters or leaves it; `cursor`
// is the pointer shape over it ("" keeps the default).
kit::ViewPtr hoverBuilder(std::function<kit::ViewPtr(bool hovered)> build, std::string cursor);

}  // namespace zevo::ui
