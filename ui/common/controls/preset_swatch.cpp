/*
 * Builds the preset picker from the bottom up: colour dots, the strip and texts of a tile, then a
 * wrapping set of tiles. themePresetTiles works out one tile width, gets the swatches from
 * presetSwatches and gives each tile its selected flag and tap callback. Selection is decided by
 * comparing ids, and a change of it animates the tile's border while the check mark appears or
 * goes at once.
 */
#include "ui/common/controls/preset_swatch.h"

#include <chrono>
#include <cmath>

#include "toolkit/ui/animation/curves.h"
#include "toolkit/ui/foundation/key.h"
#include "toolkit/ui/widgets/gestures.h"
#include "toolkit/ui/widgets/implicit_animations.h"
#include "ui/base/i18n/translate.h"
#include "ui/base/theme/safe_clamp.h"
#include "ui/common/controls/control_icons.h"

namespace zevo::ui {
namespace {

kit::Color c(std::uint32_t argb) { return kit::Color::fromARGB(argb); }

kit::ViewPtr dot(std::uint32_t fill, std::uint32_t border) {
  kit::BoxDecoration d;
  d.shape = kit::BoxShape::circle;
  d.color = c(fill);
  d.border = kit::BorderSide{c(border).withOpacity(0.7), 0.8, {}};
  return kit::sizedBox(11, 11, kit::decorated(d));
}

kit::TextStyle text(double size, int weight, std::uint32_t color) {
  kit::TextStyle t;
  t.size = size;
  t.weight = weight;
  t.color = c(color);
  return t;
}

}  // namespace

// Three 11 px dots with 5 px gaps take 43 px of width; the fourth dot of a monochrome preset makes
// it 59 px.
kit::ViewPtr presetSwatch(const PresetSwatch& s) {
  kit::Children dots{dot(s.surfaceContainerLow, s.outlineVariant), dot(s.surfaceContainerHigh, s.outlineVariant),
                     dot(s.primary, s.primary)};
  if (s.monochrome) dots.push_back(dot(s.tertiary, s.tertiary));
  return kit::row(std::move(dots), {.mainAxisSize = kit::MainAxisSize::min, .spacing = 5});
}

kit::ViewPtr themePresetTile(const PresetSwatch& s, bool selected, std::function<void()> onTap) {
  kit::ParagraphOptions one;
  // Limits the badge, title and name to one line each, so long translations do not make a tile
  // taller.
  one.maxLines = 1;
  kit::BoxDecoration badge;
  badge.color = c(s.primary).withOpacity(0.16);
  badge.borderRadius = kit::BorderRadius::circular(999);
  kit::Children top{kit::decorated(badge, kit::padding(kit::EdgeInsets{8, 3, 8, 3},
                                                       kit::text(i18n::translate(s.badge), text(10, 800, s.primary), one)))};
  // The gap is added together with the check mark, so an unselected tile has no empty space after
  // its badge.
  if (selected) {
    kit::BoxDecoration ring;
    ring.shape = kit::BoxShape::circle;
    ring.color = c(s.primary);
    top.push_back(kit::sizedBox(6.0, std::nullopt));
    top.push_back(kit::sizedBox(16, 16, kit::decorated(ring, kit::center(controlIcon(ControlIcon::check, 11, c(s.surface))))));
  }
  kit::BoxDecoration bar;
  bar.color = c(s.surfaceContainer);
  bar.borderRadius = kit::BorderRadius::circular(11);
  bar.border = kit::BorderSide{c(s.outlineVariant).withOpacity(0.65), 1, {}};
  kit::BoxDecoration play;
  play.shape = kit::BoxShape::circle;
  play.color = c(s.primary);
  auto strip = kit::sizedBox(
      std::nullopt, 36,
      kit::decorated(bar, kit::padding(kit::EdgeInsets{10, 0, 8, 0},
                                       kit::row({presetSwatch(s), kit::spacer(),
                                                 kit::sizedBox(20, 20, kit::decorated(play, kit::center(controlIcon(
                                                                                            ControlIcon::play, 13, c(s.onPrimary)))))}))));
  auto content = kit::padding(
      12, kit::column({kit::row(std::move(top), {.mainAxisSize = kit::MainAxisSize::min}), kit::sizedBox(std::nullopt, 10.0),
                       strip, kit::sizedBox(std::nullopt, 10.0), kit::text(s.title, text(13, 800, s.onSurface), one),
                       kit::sizedBox(std::nullopt, 2.0),
                       kit::text(i18n::translate(s.name), text(11, 400, s.onSurfaceVariant), one)},
                      {.direction = kit::Axis::vertical,
                       .crossAxisAlignment = kit::CrossAxisAlignment::start,
                       .mainAxisSize = kit::MainAxisSize::min}));
  // Static, so one curve object serves all tiles and rebuilds.
  static const kit::CurvePtr curve = std::make_shared<kit::Cubic>(0.215, 0.61, 0.355, 1.0);
  const kit::Color on = c(s.primary), off = c(s.outlineVariant).withOpacity(0.72);
  const kit::Color fill = c(s.surface);
  // Goes from 0 to 1 as the tile becomes selected and back again. Halfway the border is 1.5 px
  // wide with a colour midway between outline and primary. The builder captures by value because
  // it runs after this function has returned, and it reuses `content` without building it again on
  // each step.
  auto body = kit::animatedValue<double>(
      selected ? 1.0 : 0.0, {std::chrono::milliseconds(180), curve}, [=](kit::BuildContext&, const double& t) {
        kit::BoxDecoration d;
        d.color = fill;
        d.borderRadius = kit::BorderRadius::circular(18);
        d.border = kit::BorderSide{kit::Color::lerp(off, on, t), 1 + t, {}};
        return kit::decorated(d, content);
      });
  kit::Gestures g;
  g.onTap = std::move(onTap);
  g.behavior = kit::HitBehavior::opaque;
  // The id in the key ties the tile to its preset and not to its place in the list.
  return kit::keyed(kit::Key("theme_preset_" + s.id), kit::gestureDetector(std::move(g), body));
}

// An infinite width gives 3 columns; NaN fails the comparison and gives 2.
int presetPickerColumns(double width) { return width >= 620 ? 3 : 2; }

// Shares out what is left after the 10 px gaps. Width 620 gives (620 - 20) / 3 = 200, while 619
// gives 2 columns of 304.5, held to 280. At 240 the result of 115 is raised to 118. A width that
// is not finite counts as 0 and ends at 118.
double presetTileWidth(double width) {
  const int cols = presetPickerColumns(width);
  const double w = std::isfinite(width) ? width : 0;
  return safeClamp((w - (cols - 1) * 10) / cols, 118.0, 280.0);
}

kit::ViewPtr themePresetTiles(double width, const std::string& selectedId,
                              std::function<void(const PresetSwatch&)> onTap) {
  const double tile = presetTileWidth(width);
  kit::Children tiles;
  for (const PresetSwatch& s : presetSwatches()) {
    std::function<void()> tap;
    // Copies the preset into the callback, because `s` refers to an element of a temporary vector
    // that is gone once the loop ends. Without onTap the tile gets an empty callback.
    if (onTap) tap = [onTap, s] { onTap(s); };
    tiles.push_back(kit::sizedBox(tile, std::nullopt, themePresetTile(s, s.id == selectedId, std::move(tap))));
  }
  return kit::wrap(std::move(tiles), {.spacing = 10, .runSpacing = 10});
}

}  // namespace zevo::ui
