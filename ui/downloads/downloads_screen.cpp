/*
 * Builds the downloads page as a standalone view and pushes it through the app's navigator. The
 * page body gets a null nav, so it has neither a shell search query nor a way back to the library;
 * the bar's back button is the way out.
 */
#include "ui/downloads/downloads_screen.h"

#include "toolkit/ui/overlays/navigator.h"
#include "toolkit/ui/widgets/gestures.h"
#include "toolkit/ui/widgets/views.h"
#include "ui/base/app_ports.h"
#include "ui/base/i18n/translate.h"
#include "ui/downloads/downloads_page.h"
#include "ui/library/library_tiles.h"
#include "ui/shell/frame/pushed_page.h"
#include "ui/shell/frame/shell_widgets.h"
#include "ui/shell/frame/window_frame.h"

namespace zevo::ui {

kit::ViewPtr downloadsScreen() {
  return kit::builder([](kit::BuildContext& ctx) -> kit::ViewPtr {
    const ShellColors& c = shellColorsOf(ctx);
    // The last box in the row is as wide as the caption buttons, so a long title ends before them.
    kit::ViewPtr bar =
        kit::sizedBox(std::nullopt, 48,
                      kit::row({kit::sizedBox(8, std::nullopt), pushedPageBackButton(),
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
  // A navigator that exists but is not ready also answers false, and nothing is pushed.
  if (!n || !n->ready()) return false;
  n->pushPage([] { return downloadsScreen(); });
  return true;
}

}  // namespace zevo::ui
