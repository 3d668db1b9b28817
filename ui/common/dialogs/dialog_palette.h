#pragma once
// The colours the dialog kit paints with, as plain 0xAARRGGBB values, so
// view code (which draws with the toolkit's own colour type) needs no theme
// headers. Built from the theme colours on every build.

#include <cstdint>

namespace zevo::ui {

struct ThemeContext;
struct AppTheme;

struct DialogPalette {
  std::uint32_t surface = 0;        // dialogSurfaceColor
  std::uint32_t border = 0;         // the outline of dialogBorderShape
  std::uint32_t destructiveBorder = 0;  // error at 30 %
  std::uint32_t primary = 0, onPrimary = 0, primaryContainer = 0, onPrimaryContainer = 0;
  std::uint32_t error = 0, onError = 0, errorContainer = 0, onErrorContainer = 0;
  std::uint32_t onSurface = 0, onSurfaceVariant = 0;
  bool operator==(const DialogPalette&) const = default;
};

// Colours of dialogBorderShape and the rest of the kit for this context.
DialogPalette dialogPalette(const ThemeContext& ctx);
// The colour of the 1 px dialog outline: (base colour at 36 % over white) at 16 %.
std::uint32_t dialogBorderColor(const ThemeContext& ctx);
// The theme inside the confirm dialog: fixed dark surface containers,
// opaque containers and the dialog surface as its background.
AppTheme confirmDialogTheme(const ThemeContext& ctx);

}  // namespace zevo::ui
