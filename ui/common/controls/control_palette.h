#pragma once
// The theme colours the shared controls paint with, as plain 0xAARRGGBB
// values, so control views need no theme headers (the theme and the
// toolkit's views use different colour types).

#include <cstdint>

namespace zevo::ui {

struct ThemeContext;

struct ControlPalette {
  std::uint32_t primary = 0, onPrimary = 0, primaryContainer = 0, onPrimaryContainer = 0;
  std::uint32_t error = 0, onError = 0;
  std::uint32_t onSurface = 0, onSurfaceVariant = 0, surfaceContainerHighest = 0, outline = 0;
  bool operator==(const ControlPalette&) const = default;
};

ControlPalette controlPalette(const ThemeContext& ctx);

}  // namespace zevo::ui
