#pragma once
// Glyphs of the app's icon font (Material Symbols Rounded, registered with
// the app fonts) as square views, and the colours the search views use.

#include <cstdint>

#include "toolkit/ui/foundation/color.h"
#include "toolkit/ui/widgets/view.h"

namespace zevo::ui {

enum class SearchGlyph : std::uint32_t {
  search = 0xE8B6,
  close = 0xE5CD,
  add = 0xE145,
  check = 0xE5CA,
  musicNote = 0xE405,
  play = 0xE037,
  pause = 0xE034,
};

inline constexpr const char* kIconFontFamily = "Material Symbols Rounded";

// The glyph centred in a `size` square, in `color`.
kit::ViewPtr searchGlyph(SearchGlyph glyph, double size, kit::Color color);

// The roles the search views draw with, from the ShellColors above `ctx`
// (the dark defaults when none is provided).
struct SearchPalette {
  kit::Color surface, container, containerHigh, onSurface, onSurfaceVariant, outline,
      outlineVariant, primary, onPrimary, primaryContainer, onPrimaryContainer;
};
SearchPalette searchPaletteOf(kit::BuildContext& ctx);

}  // namespace zevo::ui
