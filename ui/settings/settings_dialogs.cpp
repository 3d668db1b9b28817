#include "ui/settings/settings_dialogs.h"

#include <array>
#include <memory>

#include "toolkit/ui/overlays/navigator.h"
#include "toolkit/ui/widgets/views.h"
#include "ui/app/i18n/translate.h"
#include "ui/app/window_controller.h"
#include "ui/common/dialogs/app_dialog.h"
#include "ui/common/dialogs/dialog_palette.h"
#include "ui/common/settings_kit/settings_pieces.h"
#include "ui/common/settings_kit/view_helpers.h"
#include "ui/shell/frame/app_theme_scope.h"

namespace zevo::ui {
namespace {

using i18n::translate;
using kit::ViewPtr;
using namespace settings_detail;

struct Shortcut {
  const char* action;  // translated
  const char* keys;    // shown as it stands
};
constexpr std::array<Shortcut, 6> kShortcuts{{
    {"Воспроизведение / пауза", "Space"},
    {"Предыдущий / следующий трек", "← / →"},
    {"Громкость", "↑ / ↓"},
    {"Включить / выключить звук", "M"},
    {"Быстрый поиск", "Ctrl + K / /"},
    {"Закрыть панель или диалог", "Esc"},
}};

ViewPtr keyCap(const std::string& keys) {
  kit::TextStyle t = textStyle(12, 700, white(0.9));
  t.family = "monospace";
  kit::BoxDecoration d = rounded(white(0.08), 8);
  d.border = kit::BorderSide{white(0.14), 1};
  return kit::decorated(d, kit::padding(kit::EdgeInsets::symmetric(9, 4), kit::text(keys, t)));
}

}  // namespace

kit::ViewPtr settingsDialogHeader(kit::BuildContext& ctx, std::string glyph, std::string title) {
  const ThemeContext& theme = themeContextOf(ctx);
  const DialogPalette dp = dialogPalette(theme);
  kit::NavigatorState* nav = kit::navigatorOf(ctx);
  ViewPtr close = kit::keyed(
      kit::Key("settings_dialog_close"),
      tappable(
          [nav] {
            if (nav) nav->pop();
          },
          withCursor("pointer",
                     kit::padding(
                         4, kit::icon("close", {.size = 20, .color = col(dp.onSurfaceVariant)})))));
  return kit::row(
      {kit::icon(glyph, {.size = 20, .color = col(dp.primary)}), kit::sizedBox(10, std::nullopt),
       kit::expanded(
           kit::text(std::move(title), textStyle(17, 700, col(dp.onSurface)), {.maxLines = 2})),
       std::move(close)},
      {.crossAxisAlignment = kit::CrossAxisAlignment::center});
}

kit::ViewPtr hotkeysDialog(std::function<void()> onQuit) {
  return kit::builder([onQuit](kit::BuildContext& ctx) -> ViewPtr {
    const ThemeContext& theme = themeContextOf(ctx);
    const DialogPalette dp = dialogPalette(theme);
    kit::Children body;
    body.push_back(settingsDialogHeader(ctx, "keyboard", translate("Горячие клавиши")));
    body.push_back(kit::sizedBox(std::nullopt, 12.0));
    for (const Shortcut& s : kShortcuts) {
      body.push_back(
          kit::padding(kit::EdgeInsets::symmetric(0, 7),
                       kit::row({kit::expanded(kit::text(translate(s.action),
                                                         textStyle(13.5, 500, col(dp.onSurface)))),
                                 kit::sizedBox(12, std::nullopt), keyCap(s.keys)},
                                {.crossAxisAlignment = kit::CrossAxisAlignment::center})));
    }
    if (onQuit) {
      body.push_back(kit::sizedBox(std::nullopt, 16.0));
      body.push_back(kit::sizedBox(std::nullopt, 1.0, kit::colored(white(0.08), nullptr)));
      body.push_back(kit::sizedBox(std::nullopt, 8.0));
      const kit::Color quitColour = kit::Color::fromARGB(0xFFFFB4AB);
      ViewPtr quit = kit::keyed(
          kit::Key("hotkeys_quit"),
          tappable(onQuit,
                   withCursor(
                       "pointer",
                       kit::padding(kit::EdgeInsets::symmetric(10, 8),
                                    kit::row({kit::icon("power_settings_new",
                                                        {.size = 18, .color = quitColour}),
                                              kit::sizedBox(8, std::nullopt),
                                              kit::text(translate("Выйти из приложения"),
                                                        textStyle(13.5, 700, quitColour))},
                                             {.crossAxisAlignment = kit::CrossAxisAlignment::center,
                                              .mainAxisSize = kit::MainAxisSize::min})))));
      kit::NavigatorState* nav = kit::navigatorOf(ctx);
      ViewPtr done = kit::keyed(
          kit::Key("hotkeys_close"),
          tappable(
              [nav] {
                if (nav) nav->pop();
              },
              withCursor(
                  "pointer",
                  kit::decorated(
                      rounded(at(dp.primaryContainer, 0.85), 999),
                      kit::padding(kit::EdgeInsets::symmetric(18, 10),
                                   kit::text(translate("Закрыть"),
                                             textStyle(13.5, 700, col(dp.onPrimaryContainer))))))));
      body.push_back(kit::row({kit::flexible(std::move(quit)), kit::sizedBox(8, std::nullopt),
                               kit::spacer(), std::move(done)},
                              {.crossAxisAlignment = kit::CrossAxisAlignment::center}));
    }
    return kit::keyed(
        kit::Key("hotkeys_dialog"),
        buildAppDialog(
            dp,
            kit::column(std::move(body), {.crossAxisAlignment = kit::CrossAxisAlignment::stretch,
                                          .mainAxisSize = kit::MainAxisSize::min}),
            460));
  });
}

void showHotkeysDialog(kit::BuildContext& ctx) {
  kit::showDialog(ctx,
                  [](kit::BuildContext& at) -> ViewPtr {
                    kit::NavigatorState* nav = kit::navigatorOf(at);
                    return hotkeysDialog([nav] {
                      if (nav) nav->pop();
                      if (WindowController* w = WindowController::installed())
                        kit::spawn(w->quitApp());
                    });
                  },
                  {.maxWidth = 460});
}

}  // namespace zevo::ui
