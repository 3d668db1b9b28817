/*
 * Builds three settings dialogs: the keyboard shortcuts, the artists hidden from the wave and the
 * choice of output device. Each has a function that returns its view from data and callbacks
 * passed in, and another that wires in the running program where needed and opens the view as a
 * dialog. They share a header with a close button and, for the two lists, a scrolling body.
 * Actions that take time run as coroutines; the hidden artists dialog stays open and follows its
 * source, while the device picker closes once its callback has ended.
 */
#include "ui/settings/settings_dialogs.h"

#include <array>
#include <memory>

#include "toolkit/ui/overlays/navigator.h"
#include "toolkit/ui/scrolling/scrollable.h"
#include "toolkit/ui/widgets/views.h"
#include "ui/base/i18n/translate.h"
#include "ui/base/window_controller.h"
#include "ui/common/dialogs/app_dialog.h"
#include "ui/common/dialogs/dialog_palette.h"
#include "ui/common/settings_kit/settings_pieces.h"
#include "ui/common/settings_kit/view_helpers.h"
#include "ui/shell/frame/app_theme_scope.h"
#include "ui/wave/wave_service.h"

namespace zevo::ui {
namespace {

using i18n::translate;
using kit::ViewPtr;
using namespace settings_detail;

// Plain pointers to string literals, so the table can be constexpr and nothing has to be freed.
struct Shortcut {
  const char* action;  // translated
  const char* keys;    // shown as it stands
};
// The count is written out and must grow with the rows. Too small a count does not compile; too
// large a one leaves null pointers at the end, which would then be turned into std::string. The
// actions stay untranslated here because the language is known only at run time.
constexpr std::array<Shortcut, 6> kShortcuts{{
    {"Воспроизведение / пауза", "Space"},
    {"Предыдущий / следующий трек", "← / →"},
    {"Громкость", "↑ / ↓"},
    {"Включить / выключить звук", "M"},
    {"Быстрый поиск", "Ctrl + K / /"},
    {"Закрыть панель или диалог", "Esc"},
}};

// The whole string goes into one cap, so "Ctrl + K / /" is a single box and not one box for each
// key.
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
  // Looked up while building and captured by the tap. Without a navigator above ctx the pointer is
  // null and the button does nothing. pop() acts on the navigator, not on a particular dialog, so
  // the header belongs in the dialog on top.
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
  // The title takes the free width, which keeps the close button at the far edge; a long title may
  // wrap to a second line.
  return kit::row(
      {kit::icon(glyph, {.size = 20, .color = col(dp.primary)}), kit::sizedBox(10, std::nullopt),
       kit::expanded(
           kit::text(std::move(title), textStyle(17, 700, col(dp.onSurface)), {.maxLines = 2})),
       std::move(close)},
      {.crossAxisAlignment = kit::CrossAxisAlignment::center});
}

// onQuit decides the footer: when it is empty, the divider, the quit button and the lower close
// button are all left out, and the cross in the header remains the dialog's own way to close.
kit::ViewPtr hotkeysDialog(std::function<void()> onQuit) {
  // A builder is used because the palette and the navigator depend on the context in which the
  // dialog is finally placed, which is not known when this function is called.
  return kit::builder([onQuit](kit::BuildContext& ctx) -> ViewPtr {
    const ThemeContext& theme = themeContextOf(ctx);
    const DialogPalette dp = dialogPalette(theme);
    kit::Children body;
    body.push_back(settingsDialogHeader(ctx, "keyboard", translate("Горячие клавиши")));
    body.push_back(kit::sizedBox(std::nullopt, 12.0));
    // Translated on each build, so the rows follow the language in force at that time. The action
    // text takes the free width and the caps line up at the right.
    for (const Shortcut& s : kShortcuts) {
      body.push_back(
          kit::padding(kit::EdgeInsets::symmetric(0, 7),
                       kit::row({kit::expanded(kit::text(translate(s.action),
                                                         textStyle(13.5, 500, col(dp.onSurface)))),
                                 kit::sizedBox(12, std::nullopt), keyCap(s.keys)},
                                {.crossAxisAlignment = kit::CrossAxisAlignment::center})));
    }
    // An empty std::function tests false, so the caller leaves the quit action out simply by
    // passing none.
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
      // A second lookup, as the header keeps its own; it gives the lower button the same effect as
      // the cross.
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
      // The spacer pushes the close button to the right, and the flexible wrapper lets the quit
      // button give way when the row is narrow.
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
                    // Taken from the dialog's own context and not from the caller's ctx, which the
                    // builder does not capture.
                    kit::NavigatorState* nav = kit::navigatorOf(at);
                    return hotkeysDialog([nav] {
                      // The dialog is popped before quitting begins. With no window controller
                      // installed, closing the dialog is all that happens. The quit task is
                      // spawned freely and not in a scope of the dialog, which is on its way out
                      // by then.
                      if (nav) nav->pop();
                      if (WindowController* w = WindowController::installed())
                        kit::spawn(w->quitApp());
                    });
                  },
                  {.maxWidth = 460});
}

namespace {

// Stretches the children to the full width but takes only the height they need, so a short dialog
// stays short.
ViewPtr dialogColumn(kit::Children body) {
  return kit::column(std::move(body), {.crossAxisAlignment = kit::CrossAxisAlignment::stretch,
                                       .mainAxisSize = kit::MainAxisSize::min});
}

// A scrolling list as tall as its content, up to what the dialog leaves.
ViewPtr shrinkingList(kit::Children rows) {
  // Both callers put the result straight into a dialogColumn, whose column can give a flexible
  // child the height left beside the header; there the list scrolls instead of pushing the dialog
  // past its limit.
  return kit::flexible(kit::scrollView(dialogColumn(std::move(rows))));
}

}  // namespace

// Keeps no list of its own: each change of bans rebuilds the dialog, so a row disappears when the
// source drops the artist, and the empty text follows after the last one. The source is copied
// into the builder, but bans is only a pointer and must outlive the dialog. Without bans an empty
// box is returned.
kit::ViewPtr settingsHiddenArtistsDialog(HiddenArtistsSource source) {
  if (!source.bans) return kit::sizedBox(0.0, 0.0);
  return kit::listenableBuilder(*source.bans, [source](kit::BuildContext& ctx) -> ViewPtr {
    const DialogPalette dp = dialogPalette(themeContextOf(ctx));
    kit::Children body{settingsDialogHeader(ctx, "block", translate("Скрытые исполнители")),
                       kit::sizedBox(std::nullopt, 10.0)};
    const std::vector<WaveBan>& bans = source.bans->value();
    if (bans.empty()) {
      body.push_back(kit::padding(
          kit::EdgeInsets::symmetric(0, 28),
          kit::text(translate("Вы никого не скрывали из Моей волны"),
                    textStyle(13.5, 500, white(0.6)), {.align = kit::TextAlign::center})));
    } else {
      kit::Children rows;
      for (std::size_t i = 0; i < bans.size(); ++i) {
        if (i > 0) rows.push_back(kit::sizedBox(std::nullopt, 1.0, kit::colored(white(0.06))));
        // Copied out of the list, since bans is a reference to the source's vector and that may
        // change while a tap's request is still running.
        const std::string key = bans[i].key, name = bans[i].name;
        auto unhide = source.unhide;
        // Keyed by the artist and not by position, so a button keeps its identity when a row above
        // it is removed.
        ViewPtr back = kit::keyed(
            kit::Key("hidden_artist_back_" + key),
            tappable(
                [unhide, key, name] {
                  // Without a callback the button is still drawn, but a tap does nothing.
                  if (!unhide) return;
                  // The lambda captures nothing and takes everything as parameters by value. The
                  // closure is a temporary that is gone after this statement, while parameters are
                  // copied into the coroutine's frame; captures would be left dangling at the
                  // first wait. Holding fn in the frame also keeps the callback alive until its
                  // own task has finished.
                  kit::spawn(
                      [](decltype(unhide) fn, std::string k, std::string n) -> kit::Task<void> {
                        try {
                          co_await fn(std::move(k), std::move(n));
                        } catch (...) {
                          // The artist stays listed; nothing to tell.
                        }
                      }(unhide, key, name));
                },
                withCursor("pointer",
                           kit::padding(kit::EdgeInsets::symmetric(10, 6),
                                        kit::text(translate("Вернуть"),
                                                  textStyle(13, 700, col(dp.primary)))))));
        rows.push_back(kit::padding(
            kit::EdgeInsets::symmetric(4, 4),
            kit::row({kit::expanded(
                          kit::text(name, textStyle(14, 600, col(dp.onSurface)), {.maxLines = 1})),
                      std::move(back)},
                     {.crossAxisAlignment = kit::CrossAxisAlignment::center})));
      }
      body.push_back(shrinkingList(std::move(rows)));
    }
    return kit::keyed(kit::Key("hidden_artists_dialog"),
                      buildAppDialog(dp, dialogColumn(std::move(body)), 460, 520));
  });
}

// Passing a service replaces the program's own. The dialog then keeps plain pointers to it and to
// its ban list, so the service has to live as long as the dialog and any request begun there.
void showHiddenArtistsDialog(kit::BuildContext& ctx, WaveService* wave) {
  WaveService* w = wave ? wave : &waveService();
  HiddenArtistsSource source;
  source.bans = &w->waveBans;
  // A coroutine with a capture: w lives in the closure object, so the function must be kept until
  // the task ends, as the dialog does by holding a copy in its own coroutine.
  source.unhide = [w](std::string key, std::string name) -> kit::Task<void> {
    co_await w->unhideArtist(std::move(key), std::move(name));
  };
  kit::showDialog(ctx, [source](kit::BuildContext&) { return settingsHiddenArtistsDialog(source); },
                  {.maxWidth = 460});
}

namespace {

// Shows a fixed snapshot of the options. A tap does not move the mark; it calls onSelect and then
// closes the picker.
class DevicePickerView : public kit::StatefulView {
 public:
  explicit DevicePickerView(OutputDevicePickerOptions o) : options(std::move(o)) {}
  OutputDevicePickerOptions options;

  class S : public kit::State<DevicePickerView> {
   public:
    // Cancels a choice still waiting for onSelect when the picker leaves the tree by another
    // route, such as the cross.
    void dispose() override { tasks_.cancel(); }
    ViewPtr build(kit::BuildContext& ctx) override {
      const OutputDevicePickerOptions& o = view().options;
      const DialogPalette dp = dialogPalette(themeContextOf(ctx));
      kit::Children rows;
      // The system default is passed on as no device at all, has index 0 and is marked when
      // current is empty.
      rows.push_back(entry(dp, translate("Системное по умолчанию"), std::nullopt, !o.current, 0));
      for (std::size_t i = 0; i < o.devices.size(); ++i) {
        rows.push_back(kit::sizedBox(std::nullopt, 6.0));
        // The listed devices therefore start at index 1. With devices A and B and current B, the
        // keys end in 0, 1 and 2 and the last row is marked. An empty current equals no name, and
        // a current device missing from the list leaves every row unmarked.
        rows.push_back(entry(dp, o.devices[i], o.devices[i], o.current == o.devices[i], i + 1));
      }
      return kit::keyed(kit::Key("output_device_picker"),
                        buildAppDialog(dp,
                                       dialogColumn({settingsDialogHeader(ctx, "speaker", o.title),
                                                     kit::sizedBox(std::nullopt, 10.0),
                                                     shrinkingList(std::move(rows))}),
                                       480, 520));
    }

   private:
    // label is what the user reads and device is what onSelect receives; they differ only for the
    // system default, whose label is translated and whose device is none.
    ViewPtr entry(const DialogPalette& dp, const std::string& label,
                  std::optional<std::string> device, bool selected, std::size_t index) {
      kit::BoxDecoration d = rounded(selected ? at(dp.primary, 0.16) : white(0.04), 12);
      d.border = kit::BorderSide{selected ? at(dp.primary, 0.6) : white(0.08), 1};
      kit::Children line{
          kit::expanded(kit::text(label, textStyle(14, 600, col(dp.onSurface)), {.maxLines = 2}))};
      if (selected) line.push_back(kit::icon("check", {.size = 20, .color = col(dp.primary)}));
      // The tap holds the state weakly, so the row's closure, which the state's own tree contains,
      // does not keep that state alive.
      auto weak = weakThis<S>();
      return kit::keyed(
          kit::Key("output_device_" + std::to_string(index)),
          tappable(
              [weak, device] {
                if (auto s = weak.lock()) s->choose(device);
              },
              withCursor("pointer",
                         kit::decorated(d, kit::padding(kit::EdgeInsets::symmetric(14, 12),
                                                        kit::row(std::move(line)))))));
    }
    // Spawns the wait in the state's own scope. The weak state, the options and the device are
    // parameters, so the coroutine has its own copies, and onSelect stays valid even if the view
    // goes away during the call.
    void choose(std::optional<std::string> device) {
      tasks_.spawn([](std::weak_ptr<S> weak, OutputDevicePickerOptions o,
                      std::optional<std::string> device) -> kit::Task<void> {
        // A missing callback skips the call but not the closing, so a tap then just dismisses the
        // picker.
        if (o.onSelect) {
          try {
            co_await o.onSelect(std::move(device));
          } catch (...) {
            // The page tells the outcome; the picker closes either way.
          }
        }
        // Checked after the wait: if the picker is already gone, a pop here would close whatever
        // else is on top of the navigator.
        auto s = weak.lock();
        if (!s || !s->mounted()) co_return;
        if (kit::NavigatorState* nav = kit::navigatorOf(s->context())) nav->pop();
      }(weakThis<S>(), view().options, std::move(device)));
    }
    kit::TaskScope tasks_;
  };
  std::unique_ptr<kit::StateBase> createState() const override { return std::make_unique<S>(); }
};

}  // namespace

kit::ViewPtr outputDevicePicker(OutputDevicePickerOptions options) {
  return std::make_shared<DevicePickerView>(std::move(options));
}

void showOutputDevicePicker(kit::BuildContext& ctx, OutputDevicePickerOptions options) {
  // The options are copied and not moved into the view, so the builder can run again and still
  // have them.
  kit::showDialog(ctx, [options](kit::BuildContext&) { return outputDevicePicker(options); },
                  {.maxWidth = 480});
}

}  // namespace zevo::ui
