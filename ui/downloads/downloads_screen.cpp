#include "ui/downloads/downloads_screen.h"

#include "toolkit/ui/overlays/navigator.h"
#include "toolkit/ui/widgets/gestures.h"
#include "toolkit/ui/widgets/views.h"
#include "ui/app/app_ports.h"
#include "ui/app/i18n/translate.h"
#include "ui/app/window_frame.h"
#include "ui/downloads/downloads_page.h"
#include "ui/library/library_tiles.h"
#include "ui/shell/frame/shell_widgets.h"

namespace zevo::ui {

kit::ViewPtr downloadsScreen() {
  return kit::builder([](kit::BuildContext& ctx) -> kit::ViewPtr {
    const ShellColors& c = shellColorsOf(ctx);
    kit::BuildContext* at = &ctx;
    kit::Gestures back;
    back.behavior = kit::HitBehavior::opaque;
    back.onTap = [at] {
      if (!at->mounted()) return;
      if (kit::NavigatorState* nav = kit::navigatorOf(*at)) nav->pop();
    };
    kit::ViewPtr bar = kit::sizedBox(
        std::nullopt, 48,
        kit::row({kit::sizedBox(8, std::nullopt),
                  kit::tooltip(i18n::translate("Назад"),
                               kit::mouseRegion(
                                   {.cursor = "pointer"},
                                   kit::gestureDetector(
                                       std::move(back),
                                       kit::sizedBox(40, 40,
                                                     kit::center(shellIcon("arrow_back", 22,
                                                                           argb(c.onSurface))))))),
                  kit::sizedBox(8, std::nullopt),
                  kit::expanded(libraryLine(i18n::translate("Скачанное"),
                                            libraryText(18, 700, argb(c.onSurface)))),
                  kit::sizedBox(kCaptionButtonsWidth, std::nullopt)},
                 {.crossAxisAlignment = kit::CrossAxisAlignment::center}));
    return kit::colored(argb(c.surface),
                        kit::column({bar, kit::expanded(downloadsPage(nullptr))},
                                    {.crossAxisAlignment = kit::CrossAxisAlignment::stretch}));
  });
}

bool pushDownloadsScreen() {
  NavigatorPort* n = appPorts().navigator;
  if (!n || !n->ready()) return false;
  n->pushPage([] { return downloadsScreen(); });
  return true;
}

}  // namespace zevo::ui
