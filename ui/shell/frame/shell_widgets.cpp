/*
 * Draws the shell's small controls: glyphs, count badges, the toolbar button and the strip that
 * resizes a column. Colours come from the ShellColors found through the build context, packed as
 * ARGB and unpacked where they are used. The button and the strip are stateful views: a factory
 * function fills the view's fields, and the state object keeps the hover, press and drag flags
 * between builds. Pointer callbacks change those flags through setState, which rebuilds the look,
 * and pass the user's actions on to the callbacks stored in the view.
 */
#include "ui/shell/frame/shell_widgets.h"

#include <chrono>

#include "toolkit/ui/animation/curves.h"
#include "toolkit/ui/overlays/navigator.h"
#include "toolkit/ui/widgets/gestures.h"
#include "toolkit/ui/widgets/implicit_animations.h"
#include "toolkit/ui/widgets/views.h"
#include "ui/common/motion/motion_gate.h"

namespace zevo::ui {

using kit::ViewPtr;

const ShellColors& shellColorsOf(kit::BuildContext& ctx) {
  static const ShellColors fallback;
  const ShellColors* c = kit::watch<ShellColors>(ctx);
  // The static fallback lives as long as the process, so the returned reference stays valid when
  // no colours are provided.
  return c ? *c : fallback;
}

kit::Color withAlpha(std::uint32_t c, double alpha) {
  kit::Color k = kit::Color::fromARGB(c);
  // Multiplies rather than replaces: a colour already at half opacity ends at a quarter for alpha
  // 0.5.
  k.a *= alpha;
  return k;
}

ViewPtr shellIcon(std::string_view name, double size, kit::Color color, bool filled) {
  return kit::icon(std::string(name), {.size = size, .color = color, .filled = filled});
}

std::string badgeText(int count) {
  if (count <= 0) return "";
  if (count >= 100) return "99+";
  return std::to_string(count);
}

ViewPtr countBadge(const ShellColors& c, const std::string& text) {
  kit::BoxDecoration b;
  b.color = argb(c.error);
  b.borderRadius = kit::BorderRadius::circular(8);
  kit::TextStyle t;
  t.size = 10;
  t.weight = 700;
  t.color = argb(c.onError);
  // A 10 px line plus 2 px above and below makes the pill 14 px high, so the radius of 8 rounds
  // its ends fully.
  t.height = 1.0;
  return kit::decorated(b, kit::padding(kit::EdgeInsets::symmetric(4, 2),
                                        kit::text(text, t, {.maxLines = 1, .softWrap = false})));
}

namespace {

class ToolbarButtonState : public kit::State<ShellToolbarButton> {
 public:
  ViewPtr build(kit::BuildContext& ctx) override {
    const ShellColors& c = shellColorsOf(ctx);
    const auto& v = view();
    // Selection wins over hover, so a selected glyph keeps the primary colour under the pointer.
    const std::uint32_t glyph = v.selected ? c.primary
                                : hovered_ ? c.onSurface
                                           : c.onSurfaceVariant;
    kit::BoxDecoration d;
    d.borderRadius = kit::BorderRadius::circular(v.dense ? 10 : 12);
    if (hovered_) d.color = withAlpha(c.onSurface, 0.06);
    kit::Children layers{kit::fill(kit::decorated(
        d, kit::center(shellIcon(v.icon, v.dense ? 20 : 22, argb(glyph), v.filled))))};
    // Empty text means a count of 0 or less and adds no layer; otherwise the badge comes last and
    // paints over the glyph.
    if (const std::string badge = badgeText(v.badgeCount); !badge.empty())
      layers.push_back(kit::positioned({.top = 3, .right = 3}, countBadge(c, badge)));
    kit::Gestures g;
    g.behavior = kit::HitBehavior::opaque;
    g.onTapDown = [this](const kit::TapDetails&) { setPressed(true); };
    g.onTapCancel = [this] { setPressed(false); };
    // The action is copied in, and the press is cleared before it runs, so nothing here touches
    // the state after an action that may remove the button.
    g.onTap = [this, tap = v.onTap] {
      setPressed(false);
      if (tap) tap();
    };
    kit::HoverOptions hover;
    hover.cursor = "pointer";
    hover.onEnter = [this](const kit::PointerEvent&) { setHovered(true); };
    hover.onExit = [this](const kit::PointerEvent&) { setHovered(false); };
    const double side = v.dense ? 34 : 40;
    ViewPtr body = kit::sizedBox(
        side, side,
        kit::stack(std::move(layers), kit::Alignment::topLeft(), kit::StackFit::expand));
    // Only the body shrinks; the gesture and hover regions wrap it from outside.
    if (pressed_) body = kit::transform(kit::Transform2D::scaling(0.92, 0.92), body);
    return kit::tooltip(
        v.tooltip, kit::mouseRegion(std::move(hover), kit::gestureDetector(std::move(g), body)));
  }

 private:
  void setHovered(bool h) {
    // Skips setState when nothing changes, so repeated events cause no rebuild.
    if (h != hovered_) setState([&] { hovered_ = h; });
  }
  void setPressed(bool p) {
    if (p != pressed_) setState([&] { pressed_ = p; });
  }
  bool hovered_ = false;
  bool pressed_ = false;
};

}  // namespace

std::unique_ptr<kit::StateBase> ShellToolbarButton::createState() const {
  return std::make_unique<ToolbarButtonState>();
}

ViewPtr shellToolbarButton(std::string tooltip, std::string icon, bool selected,
                           std::function<void()> onTap, int badgeCount, bool filled, bool dense) {
  auto b = std::make_shared<ShellToolbarButton>();
  b->tooltip = std::move(tooltip);
  b->icon = std::move(icon);
  b->selected = selected;
  b->onTap = std::move(onTap);
  b->badgeCount = badgeCount;
  b->filled = filled;
  b->dense = dense;
  return b;
}

namespace {

const kit::CurvePtr& resizerCurve() {
  // One curve object shared by the strips; it starts steep and flattens out at the end.
  static const kit::CurvePtr c = std::make_shared<kit::Cubic>(0.215, 0.61, 0.355, 1.0);
  return c;
}

class ColumnResizerView : public kit::StatefulView {
 public:
  explicit ColumnResizerView(ColumnResizerModel m) : model(std::move(m)) {}
  ColumnResizerModel model;
  std::unique_ptr<kit::StateBase> createState() const override;
};

// The strip keeps its own hover and drag state: a drag ends (and reports
// its end) only after it started, so a cancelled press reports nothing.
class ColumnResizerState : public kit::State<ColumnResizerView> {
 public:
  ViewPtr build(kit::BuildContext& ctx) override {
    const ShellColors& c = shellColorsOf(ctx);
    const bool animate = motionGateOf(ctx).allowed();
    const kit::Color colour = dragging_  ? argb(c.primary)
                              : hovered_ ? withAlpha(c.outlineVariant, 0.92)
                                         : kit::kTransparent;
    const kit::ImplicitOptions motion{.duration = animate ? kResizerMotion : kit::Duration{0},
                                      .curve = resizerCurve()};
    // The pill is built even when idle, in a transparent colour, so showing and hiding it is a
    // colour animation rather than an insertion.
    ViewPtr pill = kit::animatedValue<kit::Color>(
        colour, motion, [](kit::BuildContext&, const kit::Color& col) {
          kit::BoxDecoration d;
          d.color = col;
          d.borderRadius = kit::BorderRadius::circular(1.5);
          return kit::decorated(d);
        });
    ViewPtr body = kit::center(kit::animatedSize(3, dragging_ ? 64 : 44, pill, motion));
    kit::Gestures g;
    g.behavior = kit::HitBehavior::opaque;
    g.onHorizontalDragStart = [this](const kit::DragStartDetails&) {
      if (!dragging_) setState([&] { dragging_ = true; });
      // The callback is looked up at call time, so after a rebuild during a drag the newest one is
      // used.
      if (const auto& f = view().model.onStart) f();
    };
    g.onHorizontalDragUpdate = [this](const kit::DragUpdateDetails& d) {
      if (!dragging_) return;
      if (const auto& f = view().model.onUpdate) f(d.delta.x);
    };
    g.onHorizontalDragEnd = [this](const kit::DragEndDetails&) { end(); };
    g.onDragCancel = [this] { end(); };
    g.onDoubleTap = view().model.onDoubleTap;
    // The hover callbacks hold the state weakly, so an event arriving after the strip is gone does
    // nothing.
    return kit::mouseRegion(
        {.onEnter =
             [weak = weakThis<ColumnResizerState>()](const kit::PointerEvent&) {
               if (auto s = weak.lock()) s->hover(true);
             },
         .onExit =
             [weak = weakThis<ColumnResizerState>()](const kit::PointerEvent&) {
               if (auto s = weak.lock()) s->hover(false);
             },
         .cursor = "col-resize"},
        kit::gestureDetector(std::move(g), kit::sizedBox(8, std::nullopt, body)));
  }

 private:
  void end() {
    if (!dragging_) return;
    // Clearing the flag before onEnd means that an end and a cancel for the same drag report only
    // once.
    setState([&] { dragging_ = false; });
    if (const auto& f = view().model.onEnd) f();
  }
  void hover(bool on) {
    if (on != hovered_ && mounted()) setState([&] { hovered_ = on; });
  }
  bool hovered_ = false;
  bool dragging_ = false;
};

std::unique_ptr<kit::StateBase> ColumnResizerView::createState() const {
  return std::make_unique<ColumnResizerState>();
}

}  // namespace

ViewPtr columnResizer(ColumnResizerModel m) {
  // Read before m is moved from, as the two arguments below are evaluated in no fixed order.
  const char* key = m.key;
  return kit::keyed(kit::Key(key), std::make_shared<ColumnResizerView>(std::move(m)));
}

}  // namespace zevo::ui
