/*
 * Turns an icon code point into a square view and gathers the theme colours the search views draw
 * with.
 */
#include "ui/shell/search/search_glyphs.h"

#include <glib.h>

#include <string>

#include "toolkit/ui/widgets/views.h"
#include "ui/shell/frame/shell_colors.h"

namespace zevo::ui {

kit::ViewPtr searchGlyph(SearchGlyph glyph, double size, kit::Color color) {
  char buf[6];
  // g_unichar_to_utf8 writes no terminating NUL, so the returned count sets the string's length.
  // 0xE8B6, for example, takes three of the six bytes.
  const int n = g_unichar_to_utf8(static_cast<gunichar>(glyph), buf);
  kit::TextStyle style;
  style.family = kIconFontFamily;
  style.size = size;
  style.color = color;
  style.height = 1.0;
  return kit::sizedBox(
      size, size,
      kit::center(kit::text(std::string(buf, static_cast<std::size_t>(n)), style,
                            {.maxLines = 1, .ellipsis = false, .softWrap = false})));
}

SearchPalette searchPaletteOf(kit::BuildContext& ctx) {
  static const ShellColors fallback;
  const ShellColors* provided = kit::watch<ShellColors>(ctx);
  const ShellColors& c = provided ? *provided : fallback;
  auto k = [](std::uint32_t argb) { return kit::Color::fromARGB(argb); };
  // The values are matched by position, so this order must follow the fields of SearchPalette; a
  // swap would still compile, since they share one type.
  return {k(c.surface),          k(c.surfaceContainer), k(c.surfaceContainerHigh), k(c.onSurface),
          k(c.onSurfaceVariant), k(c.outline),          k(c.outlineVariant),       k(c.primary),
          k(c.onPrimary),        k(c.primaryContainer), k(c.onPrimaryContainer)};
}

}  // namespace zevo::ui
