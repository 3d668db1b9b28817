/*
 * Builds a page in two layers under an artwork's theme: the caller's content in a scroll view that
 * fills the window, and over its top a bar with the back action. The state object owns the scroll
 * controller, whose listener reduces the offset to one flag; when that flag flips, the page
 * rebuilds with the other bar colour. Callbacks that need the state hold it weakly and lock it
 * when they run, so one that comes after the state is gone finds nothing to act on.
 */
#include "ui/catalogue/pages/catalogue_sheet_frame.h"

#include <algorithm>
#include <cmath>

#include "toolkit/ui/overlays/navigator.h"
#include "toolkit/ui/scrolling/scroll_controller.h"
#include "toolkit/ui/scrolling/scrollable.h"
#include "toolkit/ui/widgets/media.h"
#include "toolkit/ui/widgets/views.h"
#include "ui/catalogue/pages/artwork_theme.h"
#include "ui/catalogue/pages/catalogue_rows.h"
#include "ui/common/controls/control_palette.h"
#include "ui/common/controls/shared_controls.h"
#include "ui/common/tracks/selection_host.h"
#include "ui/shell/frame/app_theme_scope.h"
#include "ui/shell/frame/pushed_page.h"
#include "ui/shell/frame/window_frame.h"

namespace zevo::ui {
namespace {

using kit::ViewPtr;

// Used both in the list's padding and in sheetLayout(); the two must stay in step, or contentWidth
// no longer tells the caller the width its children get.
constexpr double kSidePadding = 16;

kit::Color c(std::uint32_t v) {
  return kit::Color::fromARGB(v);
}

class SheetFrameView : public kit::StatefulView {
 public:
  explicit SheetFrameView(CatalogueSheetFrameOptions o) : options(std::move(o)) {}
  CatalogueSheetFrameOptions options;
  std::unique_ptr<kit::StateBase> createState() const override;
};

class SheetFrameState : public kit::State<SheetFrameView> {
 public:
  void initState() override {
    scroll_ = std::make_shared<kit::ScrollController>();
    auto weak = weakThis<SheetFrameState>();
    scrollSub_ = scroll_->listen([weak] {
      auto s = weak.lock();
      if (!s || !s->mounted()) return;
      const double at = s->scroll_->pixels();
      // A non-finite or negative offset counts as the top. Only a flip of the flag rebuilds: going
      // from 0 to 3 px does, going on from 3 to 500 px does not.
      const bool under = std::isfinite(at) && at > 0;
      if (under != s->scrolled_) s->setState([&] { s->scrolled_ = under; });
    });
  }
  void dispose() override { scrollSub_.cancel(); }

  ViewPtr build(kit::BuildContext&) override {
    auto weak = weakThis<SheetFrameState>();
    // The builder hands themed() a context below the artwork theme. Looking the theme up from the
    // context of build() itself would start above it and give the colours around the page.
    return artworkTheme(view().options.artwork,
                        kit::builder([weak](kit::BuildContext& ctx) -> ViewPtr {
                          auto s = weak.lock();
                          if (!s) return kit::sizedBox(0, 0);
                          return s->themed(ctx);
                        }));
  }

 private:
  ViewPtr themed(kit::BuildContext& ctx) {
    const CatalogueSheetFrameOptions& o = view().options;
    const ThemeContext& theme = themeContextOf(ctx);
    const CataloguePalette p = cataloguePalette(theme);
    const kit::Size window = kit::mediaOf(ctx).size;
    const SheetLayout layout = sheetLayout(window.width, window.height);

    kit::BoxDecoration bg;
    if (o.containerGradient) {
      kit::LinearGradient g;
      g.begin = kit::Alignment::topCenter();
      g.end = kit::Alignment::bottomCenter();
      g.colors = {c(p.primaryContainer), c(p.surface)};
      bg.gradient = g;
    } else {
      bg.color = c(p.surface);
    }

    auto weak = weakThis<SheetFrameState>();
    auto content = o.content;
    PageShellHooksOptions hooks;
    // An empty `tracks` becomes a function that returns no tracks, so the selection scope gets one
    // it can call.
    hooks.tracks = o.tracks ? o.tracks : [] { return std::vector<core::Track>{}; };
    hooks.builder = [weak, content, layout](kit::BuildContext& inner,
                                            const std::shared_ptr<TrackSelection>& selection) {
      auto s = weak.lock();
      if (!s) return kit::sizedBox(0, 0);
      kit::Children children = content ? content(inner, layout, selection) : kit::Children{};
      // Room for the selection bar while it shows.
      if (selection && selection->hasSelection())
        children.push_back(kit::sizedBox(std::nullopt, 96));
      children.push_back(kit::sizedBox(std::nullopt, 24));
      ViewPtr column = stackedColumn(std::move(children));
      // The cap lies outside the padding, as in sheetLayout(): a 1000 px window gives 680 less 2 ×
      // 16, so 648 px for the children. The top padding of 56 + 8 px keeps the first child clear
      // of the bar, which covers the scroll view and takes no room from it.
      ViewPtr capped = kit::align(
          kit::Alignment::topCenter(),
          kit::constrained(
              {0, kSheetMaxWidth, 0, kit::kInfinity},
              kit::padding(kit::EdgeInsets::only(kSidePadding, kSheetTopBar + 8, kSidePadding, 0),
                           column)));
      return kit::scrollView(capped, {.controller = s->scroll_, .scrollbar = true});
    };
    ViewPtr body = selectablePage(std::move(hooks));

    const ControlPalette cp = controlPalette(theme);
    const kit::Color barColor =
        kit::Color::fromARGB(scrolled_ ? surfaceContainerColor(theme).argb : 0x00000000u);
    ViewPtr bar = kit::decorated(
        {.color = barColor},
        kit::sizedBox(std::nullopt, kSheetTopBar,
                      kit::row({kit::sizedBox(12, std::nullopt),
                                backButtonBar(cp,
                                              [weak] {
                                                if (auto s = weak.lock(); s && s->mounted())
                                                  popSheet(s->context());
                                              }),
                                kit::spacer(), kit::sizedBox(kCaptionButtonsWidth, std::nullopt)},
                               {.crossAxisAlignment = kit::CrossAxisAlignment::center})));
    // The bar follows the body in the stack so that it is drawn over it. It is pinned left, top
    // and right but not at the bottom, so it keeps its own height.
    return kit::decorated(
        bg, kit::stack({kit::fill(body), kit::positioned({.left = 0, .top = 0, .right = 0}, bar)},
                       kit::Alignment::topLeft(), kit::StackFit::expand));
  }

  std::shared_ptr<kit::ScrollController> scroll_;
  kit::Subscription scrollSub_;
  bool scrolled_ = false;
};

std::unique_ptr<kit::StateBase> SheetFrameView::createState() const {
  return std::make_unique<SheetFrameState>();
}

}  // namespace

// A width of 400 gives a contentWidth of 368, and one below 32 gives 0, not a negative number.
// Exactly 380 is not compact.
SheetLayout sheetLayout(double width, double height) {
  SheetLayout l;
  l.width = width;
  l.height = height;
  l.compact = width < 380;
  l.contentWidth = std::max(0.0, std::min(width, kSheetMaxWidth) - 2 * kSidePadding);
  return l;
}

kit::ViewPtr catalogueSheetFrame(CatalogueSheetFrameOptions options) {
  return std::make_shared<SheetFrameView>(std::move(options));
}

void popSheet(kit::BuildContext& ctx) {
  leavePushedPage(ctx);
}

}  // namespace zevo::ui
