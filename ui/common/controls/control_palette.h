#pragma once
// The theme colours the shared controls paint with, as plain 0xAARRGGBB
// values, so control views need no theme headers (the theme and the
// toolkit's views use different colour types).

#include <cstdint>

#include "toolkit/ui/scheduler/animation_clock.h"

namespace zevo::ui {

struct ThemeContext;

struct ControlPalette {
  std::uint32_t primary = 0, onPrimary = 0, primaryContainer = 0, onPrimaryContainer = 0;
  std::uint32_t error = 0, onError = 0;
  std::uint32_t onSurface = 0, onSurfaceVariant = 0, surfaceContainerHigh = 0, surfaceContainerHighest = 0;
  std::uint32_t outline = 0;
  // Not a colour, but read from the same context: how far the press and
  // hover scale of the buttons animates (set by the caller from the app's
  // animation quality).
  kit::AnimationQuality animationQuality = kit::AnimationQuality::smooth;
  bool operator==(const ControlPalette&) const = default;
};

ControlPalette controlPalette(const ThemeContext& ctx);

}  // namespace zevo::ui
