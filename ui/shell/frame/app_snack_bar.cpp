#include "ui/shell/frame/app_snack_bar.h"

#include <algorithm>
#include <map>

#include "toolkit/ui/overlays/navigator.h"
#include "toolkit/ui/overlays/route_back.h"
#include "toolkit/ui/rendering/render_box.h"
#include "toolkit/ui/widgets/views.h"
#include "ui/shell/frame/app_theme_scope.h"

namespace zevo::ui {
namespace {

// The bars drawn now, each with its top's distance from the window's bottom.
std::map<const void*, double>& clearances() {
  static std::map<const void*, double> bars;
  return bars;
}

// Passes layout and paint through and, as it is drawn, notes how far its
// top lies above the bottom of the window (the root node).
class RenderSnackClearance : public kit::RenderProxy {
 public:
  ~RenderSnackClearance() override { clearances().erase(this); }

 protected:
  void performPaint(kit::PaintContext& ctx, kit::Offset offset) override {
    kit::RenderProxy::performPaint(ctx, offset);
    const kit::RenderNode* top = this;
    while (top->parent()) top = top->parent();
    const double above = top->size().height - rectIn(top).top;
    if (above > 0) {
      clearances()[this] = above;
    } else {
      clearances().erase(this);
    }
  }
};

// A notice's height at most (two lines and its padding) and the gap it
// keeps to what it stays clear of.
constexpr double kNoticeRoom = 64 + 8;

// From a page, above the player bar. From a dialog or a sheet, off the bar
// too (the notice outlives them) and off their own buttons: below the box
// it came from when there is room above the bar, else above that box, else
// at the edge, where the bar lies out of reach under the barrier.
double bottomMarginFrom(kit::BuildContext& ctx) {
  const double aboveBar = snackBarBottomMargin();
  if (!kit::routeOf(ctx).route.expired()) return aboveBar;
  const kit::RenderNode* box = ctx.renderNode();
  if (!box || !box->hasLaidOut()) return aboveBar;
  const kit::RenderNode* top = box;
  while (top->parent()) top = top->parent();
  const double height = top->size().height;
  const kit::Rect r = box->rectIn(top);
  if (r.bottom + kNoticeRoom <= height - aboveBar) return aboveBar;
  if (r.top - kNoticeRoom >= 16) return height - r.top + 8;
  return 16;
}

}  // namespace

kit::ViewPtr snackClearance(kit::ViewPtr bar) {
  return std::make_shared<kit::NodeView<RenderSnackClearance, kit::SingleChildRenderView>>(
      [] { return kit::makeNode<RenderSnackClearance>(); }, [](RenderSnackClearance&) {},
      std::move(bar));
}

double snackBarBottomMargin() {
  double margin = 16;
  for (const auto& [bar, above] : clearances()) margin = std::max(margin, above + 8);
  return margin;
}

kit::OverlayEntryPtr showAppSnackBar(kit::BuildContext& ctx, std::string text,
                                     kit::Duration duration) {
  return showAppSnackBar(ctx, std::move(text), {}, {}, duration);
}

kit::OverlayEntryPtr showAppSnackBar(kit::BuildContext& ctx, std::string text,
                                     std::string actionLabel, std::function<void()> onAction,
                                     kit::Duration duration) {
  const AppTheme& theme = themeContextOf(ctx).theme;
  const SnackBarStyle& s = theme.snackBar;
  kit::SnackBarOptions o;
  o.duration = duration;
  o.actionLabel = std::move(actionLabel);
  o.onAction = std::move(onAction);
  o.bottomMargin = bottomMarginFrom(ctx);
  o.background =
      kit::Color::fromARGB(s.background.value_or(theme.colors.surfaceContainerHighest).argb);
  if (s.shape) o.radius = s.shape->radius;
  // The toolkit's default family is the app font; fontconfig finds the
  // fallbacks per character (naming the emoji font would take digits from it).
  o.style.size = s.text.size.value_or(14);
  o.style.weight = s.text.weight.value_or(400);
  o.style.color = kit::Color::fromARGB(s.text.color.value_or(theme.colors.onSurface).argb);
  return kit::showSnackBar(ctx, std::move(text), std::move(o));
}

}  // namespace zevo::ui
