#include "ui/shell/frame/shell_widgets.h"

#include <chrono>

#include "toolkit/ui/overlays/navigator.h"
#include "toolkit/ui/widgets/gestures.h"
#include "toolkit/ui/widgets/views.h"

namespace zevo::ui {

using kit::ViewPtr;

const ShellColors& shellColorsOf(kit::BuildContext& ctx) {
  static const ShellColors fallback;
  const ShellColors* c = kit::watch<ShellColors>(ctx);
  return c ? *c : fallback;
}

kit::Color withAlpha(std::uint32_t c, double alpha) {
  kit::Color k = kit::Color::fromARGB(c);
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

namespace {

class ToolbarButtonState : public kit::State<ShellToolbarButton> {
 public:
  ViewPtr build(kit::BuildContext& ctx) override {
    const ShellColors& c = shellColorsOf(ctx);
    const auto& v = view();
    const std::uint32_t glyph = v.selected ? c.primary : hovered_ ? c.onSurface : c.onSurfaceVariant;
    kit::BoxDecoration d;
    d.borderRadius = kit::BorderRadius::circular(12);
    if (hovered_) d.color = withAlpha(c.onSurface, 0.06);
    kit::Children layers{kit::fill(kit::decorated(d, kit::center(shellIcon(v.icon, 22, argb(glyph), v.filled))))};
    if (const std::string badge = badgeText(v.badgeCount); !badge.empty()) {
      kit::BoxDecoration b;
      b.color = argb(c.error);
      b.borderRadius = kit::BorderRadius::circular(8);
      kit::TextStyle t;
      t.size = 10;
      t.weight = 700;
      t.color = argb(c.onError);
      t.height = 1.0;
      layers.push_back(kit::positioned(
          {.top = 3, .right = 3},
          kit::decorated(b, kit::padding(kit::EdgeInsets::symmetric(4, 2),
                                         kit::text(badge, t, {.maxLines = 1, .softWrap = false})))));
    }
    kit::Gestures g;
    g.behavior = kit::HitBehavior::opaque;
    g.onTapDown = [this](const kit::TapDetails&) { setPressed(true); };
    g.onTapCancel = [this] { setPressed(false); };
    g.onTap = [this, tap = v.onTap] {
      setPressed(false);
      if (tap) tap();
    };
    kit::HoverOptions hover;
    hover.cursor = "pointer";
    hover.onEnter = [this](const kit::PointerEvent&) { setHovered(true); };
    hover.onExit = [this](const kit::PointerEvent&) { setHovered(false); };
    ViewPtr body = kit::sizedBox(40, 40, kit::stack(std::move(layers), kit::Alignment::topLeft(),
                                                    kit::StackFit::expand));
    if (pressed_) body = kit::transform(kit::Transform2D::scaling(0.92, 0.92), body);
    return kit::tooltip(v.tooltip,
                        kit::mouseRegion(std::move(hover), kit::gestureDetector(std::move(g), body)));
  }

 private:
  void setHovered(bool h) {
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
                           std::function<void()> onTap, int badgeCount, bool filled) {
  auto b = std::make_shared<ShellToolbarButton>();
  b->tooltip = std::move(tooltip);
  b->icon = std::move(icon);
  b->selected = selected;
  b->onTap = std::move(onTap);
  b->badgeCount = badgeCount;
  b->filled = filled;
  return b;
}

ViewPtr columnResizer(ColumnResizerModel m) {
  kit::Gestures g;
  g.behavior = kit::HitBehavior::opaque;
  g.onHorizontalDragStart = [start = m.onStart](const kit::DragStartDetails&) {
    if (start) start();
  };
  g.onHorizontalDragUpdate = [update = m.onUpdate](const kit::DragUpdateDetails& d) {
    if (update) update(d.delta.x);
  };
  g.onHorizontalDragEnd = [end = m.onEnd](const kit::DragEndDetails&) {
    if (end) end();
  };
  g.onDragCancel = m.onEnd;
  g.onDoubleTap = m.onDoubleTap;
  const bool dragging = m.dragging;
  ViewPtr line = kit::builder([dragging](kit::BuildContext& ctx) {
    kit::BoxDecoration d;
    d.color = withAlpha(shellColorsOf(ctx).onSurfaceVariant, dragging ? 0.5 : 0.0);
    d.borderRadius = kit::BorderRadius::circular(1);
    return kit::center(kit::sizedBox(2, 36, kit::decorated(d)));
  });
  return kit::keyed(kit::Key(m.key),
                    kit::mouseRegion({.cursor = "col-resize"},
                                     kit::gestureDetector(std::move(g), kit::sizedBox(8, std::nullopt, line))));
}

}  // namespace zevo::ui
