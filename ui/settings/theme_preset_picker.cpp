/*
 * Builds the theme preset picker as a grid with one tile per swatch. themePresetPicker makes the
 * tiles and marks the selected one; RenderPresetGrid then sizes and places them at layout. A tap
 * looks its preset up by id and passes it to onPick.
 */
#include "ui/settings/theme_preset_picker.h"

#include <algorithm>

#include "toolkit/ui/rendering/render_node.h"
#include "toolkit/ui/widgets/views.h"
#include "ui/common/controls/preset_swatch.h"

namespace zevo::ui {
namespace {

constexpr double kGap = 10;

// Gives its tiles the picker's tile width for the width it is given and
// flows them left to right with kGap between tiles and runs.
class RenderPresetGrid : public kit::RenderNode {
 protected:
  void performLayout() override {
    const kit::BoxConstraints& k = constraints();
    const double width = k.hasBoundedWidth() ? k.maxWidth : 620;
    const double tile = presetTileWidth(width);
    double x = 0, y = 0, runHeight = 0;
    for (auto& child : children()) {
      // Width is fixed and height left free, so tiles in a run may differ in height; the tallest
      // sets where the next run starts.
      layoutChild(*child, kit::BoxConstraints{tile, tile, 0, kit::kInfinity});
      // x > 0 keeps a run from staying empty when a tile is wider than the grid. The 0.01 absorbs
      // rounding: at 620 the third tile ends at 420 + 200 = 620 and stays.
      if (x > 0 && x + tile > width + 0.01) {
        x = 0;
        y += runHeight + kGap;
        runHeight = 0;
      }
      child->parentData().offset = {x, y};
      x += tile + kGap;
      runHeight = std::max(runHeight, child->size().height);
    }
    setSize({width, y + runHeight});
  }
};

}  // namespace

kit::ViewPtr themePresetPicker(const std::string& selectedId,
                               std::function<void(const ThemePreset&)> onPick) {
  kit::Children tiles;
  for (const PresetSwatch& s : presetSwatches()) {
    // Copied because the tap comes long after this loop has ended.
    const std::string id = s.id;
    tiles.push_back(themePresetTile(s, s.id == selectedId, [onPick, id] {
      if (const ThemePreset* p = findThemePreset(id); p && onPick) onPick(*p);
    }));
  }
  return std::make_shared<kit::NodeView<RenderPresetGrid, kit::MultiChildRenderView>>(
      [] { return kit::makeNode<RenderPresetGrid>(); }, [](RenderPresetGrid&) {}, std::move(tiles));
}

}  // namespace zevo::ui
