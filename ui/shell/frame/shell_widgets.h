#pragma once
// Small views of the main shell: icon glyphs of the app's icon font, the
// top bar's ShellToolbarButton with its count badge, and the colours the
// shell reads from the root view. Main thread only.

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "toolkit/ui/foundation/color.h"
#include "toolkit/ui/widgets/view.h"
#include "ui/shell/frame/shell_colors.h"

namespace zevo::ui {

// The shell colours the root view provides; the default preset's when none.
const ShellColors& shellColorsOf(kit::BuildContext& ctx);
inline kit::Color argb(std::uint32_t v) {
  return kit::Color::fromARGB(v);
}
// `c` at `alpha` (0..1) of its own opacity.
kit::Color withAlpha(std::uint32_t c, double alpha);

// One glyph of the icon font by its ligature name ("home", "search"),
// centred in a `size` square; `filled` draws its filled form.
kit::ViewPtr shellIcon(std::string_view name, double size, kit::Color color, bool filled = false);

// The badge text of a count: "" for 0 or less, the digits below 100, "99+"
// from 100 on.
std::string badgeText(int count);
// The count's badge: its text in the on-error colour on a rounded pill of
// the error colour.
kit::ViewPtr countBadge(const ShellColors& c, const std::string& text);

// A 40 × 40 top-bar button: a faint on-surface tint while hovered, the
// glyph in the primary colour when selected (on-surface while hovered,
// on-surface-variant otherwise), a badge in the error colour 3 px in from
// the top-right corner while badgeCount > 0, the hand cursor, 0.92 scale
// while pressed and the tooltip. Dense: 34 × 34 with a 20 px glyph, for
// narrow windows.
class ShellToolbarButton : public kit::StatefulView {
 public:
  std::string tooltip;  // already translated
  std::string icon;     // icon font ligature
  bool filled = false;  // the glyph's filled form
  bool selected = false;
  std::function<void()> onTap;
  int badgeCount = 0;
  bool dense = false;
  std::unique_ptr<kit::StateBase> createState() const override;
};

kit::ViewPtr shellToolbarButton(std::string tooltip, std::string icon, bool selected,
                                std::function<void()> onTap, int badgeCount = 0,
                                bool filled = false, bool dense = false);

// The 8 px strip between a column and the centre column: a horizontal drag
// reports its start, each movement (dx) and its end (also on cancel, and
// only after a start); a double click asks for the default width. A 3 px
// pill in its middle, 44 px high, shows in the outline-variant colour at
// 92 % while hovered and grows to 64 px in the primary colour while
// dragged, over 140 ms (at once where animations are off). Keyed
// "desktop_nav_resizer" or "desktop_side_resizer".
inline constexpr auto kResizerMotion = std::chrono::milliseconds(140);
struct ColumnResizerModel {
  const char* key = "";
  bool dragging = false;  // the shell's own flag (it drives the column's slide)
  std::function<void()> onStart, onEnd, onDoubleTap;
  std::function<void(double dx)> onUpdate;
};
kit::ViewPtr columnResizer(ColumnResizerModel model);

}  // namespace zevo::ui
