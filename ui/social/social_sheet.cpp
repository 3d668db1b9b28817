/*
 * Shows content in a bottom sheet whose height is a fraction of the window, changed by dragging
 * the grab bar. showSocialSheet builds the route and a close function; SheetView carries both
 * content and close, and SheetState keeps the current fraction. A drag changes the fraction within
 * its limits, and the end of a drag at the lower limit calls close, which removes the route.
 */
#include "ui/social/social_sheet.h"

#include <algorithm>
#include <memory>

#include "toolkit/ui/widgets/gestures.h"
#include "toolkit/ui/widgets/media.h"
#include "toolkit/ui/widgets/views.h"
#include "ui/shell/frame/app_theme_scope.h"

namespace zevo::ui {
namespace {

using kit::ViewPtr;

class SheetView : public kit::StatefulView {
 public:
  SheetView(SheetFractions f, SheetContent c, std::function<void()> close)
      : fractions(f), content(std::move(c)), close(std::move(close)) {}
  SheetFractions fractions;
  SheetContent content;
  std::function<void()> close;
  std::unique_ptr<kit::StateBase> createState() const override;
};

class SheetState : public kit::State<SheetView> {
 public:
  ViewPtr build(kit::BuildContext& ctx) override {
    const kit::Size screen = kit::mediaOf(ctx).size;
    const SheetFractions& f = view().fractions;
    // Chosen at the first build, because it depends on the window's height, and kept afterwards: a
    // rebuild or a resized window does not undo the user's drag.
    if (!fraction_) fraction_ = sheetInitialFraction(f, screen.height);
    const kit::ColorScheme& scheme = themeContextOf(ctx).theme.colors;
    const kit::Color surface = kit::Color::fromARGB(scheme.surfaceContainer.argb);
    const kit::Color handle = kit::Color::fromARGB(scheme.onSurfaceVariant.argb).withOpacity(0.4);
    kit::BoxDecoration bar;
    bar.color = handle;
    bar.borderRadius = kit::BorderRadius::circular(2);
    kit::Gestures drag;
    drag.behavior = kit::HitBehavior::opaque;
    drag.onVerticalDragUpdate = [this, height = screen.height](const kit::DragUpdateDetails& d) {
      // A height of zero would make the division below meaningless.
      if (!mounted() || height <= 0) return;
      const SheetFractions& f = view().fractions;
      // A downward drag has a positive delta, so it lowers the fraction: in a window 800 px high,
      // 80 px down takes 0.75 to 0.65. The clamp makes a longer drag stop at the limit.
      setState([&] { fraction_ = std::clamp(*fraction_ - d.delta.y / height, f.min, f.max); });
    };
    drag.onVerticalDragEnd = [this](const kit::DragEndDetails&) {
      // The clamp leaves the fraction at the minimum after a long drag down; the small margin
      // absorbs rounding. With the default limits a drag ending at 0.25 closes the sheet and one
      // ending at 0.26 leaves it there.
      if (mounted() && *fraction_ <= view().fractions.min + 1e-6 && view().close) view().close();
    };
    ViewPtr grab = kit::gestureDetector(
        std::move(drag),
        kit::sizedBox(std::nullopt, 22, kit::center(kit::sizedBox(36, 4, kit::decorated(bar)))));
    kit::BoxDecoration back;
    back.color = surface;
    back.borderRadius = kit::BorderRadius::only(28, 28, 0, 0);
    const std::function<void()>& close = view().close;
    return kit::sizedBox(
        std::nullopt, screen.height * *fraction_,
        kit::decorated(back,
                       kit::column({grab, kit::expanded(view().content(ctx, close))},
                                   {.crossAxisAlignment = kit::CrossAxisAlignment::stretch})));
  }

 private:
  std::optional<double> fraction_;
};

std::unique_ptr<kit::StateBase> SheetView::createState() const {
  return std::make_unique<SheetState>();
}

}  // namespace

double sheetInitialFraction(const SheetFractions& f, double height) {
  // With the defaults, a window 500 px high opens at 0.88 and one of 520 px at 0.75. The clamp
  // needs min to be no larger than max.
  return std::clamp(height < 520 ? f.lowWindowInitial : f.initial, f.min, f.max);
}

kit::RoutePtr showSocialSheet(kit::BuildContext& ctx, SheetFractions fractions,
                              SheetContent content, std::function<void()> onClosed) {
  const kit::Size screen = kit::mediaOf(ctx).size;
  kit::SheetOptions o;
  o.maxWidth = screen.width >= 600 ? fractions.maxWidth : screen.width;
  // The route may use the full height; the fraction in SheetState sets the real one.
  o.maxHeightFraction = 1.0;
  // The builder needs the route before showBottomSheet has returned it, so both share this cell,
  // filled below. It holds a weak pointer because the route keeps the builder, and a strong one
  // would keep the route alive through itself.
  auto route = std::make_shared<std::weak_ptr<kit::Route>>();
  auto r = kit::showBottomSheet(
      ctx,
      [route, fractions, content](kit::BuildContext& sheetCtx) -> ViewPtr {
        kit::NavigatorState* nav = kit::navigatorOf(sheetCtx);
        auto close = [route, nav] {
          // Closing does nothing once the route is gone or no longer active, so a late call cannot
          // remove it again.
          if (auto rr = route->lock(); rr && nav && rr->isActive()) nav->removeRoute(rr.get());
        };
        return std::make_shared<SheetView>(fractions, content, close);
      },
      o);
  *route = r;
  if (r && onClosed) r->onComplete = [onClosed](const std::any&) { onClosed(); };
  return r;
}

}  // namespace zevo::ui
