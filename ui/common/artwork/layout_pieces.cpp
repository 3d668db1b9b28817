/*
 * Assembles toolkit rows and columns for the shared page parts. The grid walks the items one row
 * at a time and fills each row to its full column count, while the header sets fixed-width cells
 * around one flexible title cell. Nothing here keeps state: callers pass in the counts, the tile
 * builder and the colours.
 */
#include "ui/common/artwork/layout_pieces.h"

#include <algorithm>

#include "toolkit/ui/widgets/views.h"
#include "ui/base/i18n/translate.h"
#include "ui/common/artwork/piece_glyphs.h"

namespace zevo::ui {

kit::ViewPtr homeTileGrid(int columns, int itemCount, const std::function<kit::ViewPtr(int)>& tile) {
  // With a step of 0 or less, the loop below would never get past its first rows.
  const int n = std::max(columns, 1);
  kit::Children rows;
  for (int start = 0; start < itemCount; start += n) {
    kit::Children cells;
    for (int i = start; i < start + n; ++i) {
      // With 5 items in 3 columns the second row asks for tiles 3 and 4, and index 5 becomes the
      // spacer. An empty tile function gives spacers throughout.
      kit::ViewPtr cell = i < itemCount && tile ? tile(i) : kit::sizedBox(std::nullopt, 58.0);
      // A null view from the tile function gets the same spacer, so the column is still held.
      cells.push_back(kit::expanded(cell ? cell : kit::sizedBox(std::nullopt, 58.0)));
    }
    rows.push_back(kit::row(std::move(cells), {.crossAxisAlignment = kit::CrossAxisAlignment::center, .spacing = 10}));
  }
  return kit::column(std::move(rows), {.direction = kit::Axis::vertical,
                                       .crossAxisAlignment = kit::CrossAxisAlignment::stretch,
                                       .mainAxisSize = kit::MainAxisSize::min,
                                       .spacing = 10});
}

HomeTileLayout homeTileLayout(double width) { return width >= 760 ? HomeTileLayout{3, 6} : HomeTileLayout{2, 4}; }

kit::ViewPtr trackTableHeader(const PiecePalette& p) {
  kit::TextStyle t;
  t.size = 11.5;
  t.weight = 700;
  t.letterSpacing = 0.8;
  // Scaled by the colour's own alpha, so a translucent palette colour stays translucent: alpha 0.5
  // gives 0.36.
  t.color = p.onSurfaceVariant.withOpacity(0.72 * p.onSurfaceVariant.a);
  kit::ParagraphOptions one;
  one.maxLines = 1;
  kit::ParagraphOptions centred = one;
  centred.align = kit::TextAlign::center;
  kit::ParagraphOptions caps = one;
  caps.upperCase = true;
  // The fixed cells take 34 + 10 + 70 + 52 + 38 = 204 px and the title gets the rest, so 604 px
  // inside the padding leaves it 400.
  kit::ViewPtr line = kit::row({
      kit::sizedBox(34.0, std::nullopt, kit::text("#", t, centred)),
      kit::sizedBox(10.0, std::nullopt),
      kit::expanded(kit::text(i18n::translate("Название"), t, caps)),
      kit::sizedBox(70.0, std::nullopt),
      kit::sizedBox(52.0, std::nullopt, kit::align(kit::Alignment::centerRight(), pieceGlyph(PieceGlyph::clock, 15, t.color))),
      kit::sizedBox(38.0, std::nullopt),
  });
  return kit::column({kit::padding(kit::EdgeInsets{10, 4, 10, 8}, line),
                      kit::sizedBox(std::nullopt, 1.0, kit::colored(p.outlineVariant.withOpacity(0.2 * p.outlineVariant.a)))},
                     {.direction = kit::Axis::vertical,
                      .crossAxisAlignment = kit::CrossAxisAlignment::stretch,
                      .mainAxisSize = kit::MainAxisSize::min});
}

}  // namespace zevo::ui
