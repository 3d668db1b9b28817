/*
 * Builds the back arrow for pushed pages and runs its action through the navigator found above the
 * arrow. The pop is a request (maybePop), so the front route may use it up and stay, and nothing
 * happens when there is no navigator or nothing to pop.
 */
#include "ui/shell/frame/pushed_page.h"

#include "toolkit/ui/overlays/navigator.h"
#include "toolkit/ui/overlays/route_back.h"
#include "toolkit/ui/widgets/gestures.h"
#include "toolkit/ui/widgets/views.h"
#include "ui/base/i18n/translate.h"
#include "ui/shell/frame/shell_widgets.h"

namespace zevo::ui {

void leavePushedPage(kit::BuildContext& ctx) {
  // The route in front is asked first: selected tracks are let go, and the
  // next back leaves the page.
  if (kit::NavigatorState* nav = kit::navigatorOf(ctx); nav && nav->canPop()) kit::maybePop(*nav);
}

kit::ViewPtr pushedPageBackButton() {
  return kit::keyed(
      kit::Key("pushed_page_back"), kit::builder([](kit::BuildContext& ctx) {
        kit::BuildContext* at = &ctx;
        kit::Gestures back;
        back.behavior = kit::HitBehavior::opaque;
        // The tap comes after the build, when the arrow may already have left the tree, so the
        // context is used only while mounted.
        back.onTap = [at] {
          if (at->mounted()) leavePushedPage(*at);
        };
        return kit::tooltip(
            i18n::translate("Назад"),
            kit::mouseRegion(
                {.cursor = "pointer"},
                kit::gestureDetector(
                    std::move(back),
                    kit::sizedBox(40, 40,
                                  kit::center(shellIcon("arrow_back", 22,
                                                        argb(shellColorsOf(ctx).onSurface)))))));
      }));
}

}  // namespace zevo::ui
