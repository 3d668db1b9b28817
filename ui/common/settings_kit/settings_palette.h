#pragma once
// The colours the settings blocks paint with, as plain 0xAARRGGBB values, so
// the block views need no theme headers. Built from the theme colours on
// every build; nothing is kept.

#include <cstdint>

namespace zevo::ui {

struct ThemeContext;

struct SettingsPalette {
  std::uint32_t primary = 0;         // the accent
  std::uint32_t onPrimaryContrast = 0;  // contrastTextColor of the accent
  std::uint32_t onSurface = 0, onSurfaceVariant = 0, surface = 0, surfaceContainer = 0;
  std::uint32_t secondaryContainer = 0, onSecondaryContainer = 0, outlineVariant = 0;
  // The glass panel of a settings section (panelDecoration, radius 28).
  std::uint32_t panelFill = 0, panelBorder = 0;
  double panelBorderWidth = 1;
  // The dialog shell.
  std::uint32_t dialogSurface = 0, dialogBorder = 0;
  bool operator==(const SettingsPalette&) const = default;
};

SettingsPalette settingsPalette(const ThemeContext& ctx);

}  // namespace zevo::ui
