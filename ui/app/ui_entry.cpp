// The UI library's entry point. Until the app's start-up sequence lands this
// UI only paints the window background and keeps the window channel
// answered: it sets the host up the way the window controller will (tray,
// close-to-tray, media keys) and answers every host call with success.
#include <cairo.h>

#include "toolkit/channel/method_channel.h"
#include "toolkit/engine/ui_entry.h"
#include "toolkit/engine/view_host.h"

namespace zevo::ui {
namespace {

class BackgroundPainter : public kit::ViewDelegate {
 public:
  void paint(cairo_t* cr, int, int) override {
    cairo_set_source_rgb(cr, 0x14 / 255.0, 0x13 / 255.0, 0x18 / 255.0);
    cairo_paint(cr);
  }
};

class MinimalUi {
 public:
  explicit MinimalUi(kit::UiEntry& entry)
      : view_(*entry.view), windows_(*entry.messenger, "zevo/windows") {}

  void start() {
    view_.set_delegate(&painter_);
    view_.schedule_frame();
    windows_.set_method_call_handler(
        [](const kit::MethodCall&, kit::MethodResult result) { result.success(); });
    windows_.invoke_method("initTray", kit::EncodableMap{{"tooltip", "Zevo Music"}});
    windows_.invoke_method("setCloseToTray", kit::EncodableMap{{"enabled", true}});
    windows_.invoke_method("registerHotkeys", kit::EncodableMap{{"enabled", true}});
    windows_.invoke_method("getWindowState");
  }

 private:
  kit::ViewHost& view_;
  kit::MethodChannel windows_;
  BackgroundPainter painter_;
};

}  // namespace
}  // namespace zevo::ui

extern "C" __attribute__((visibility("default"))) int zevo_ui_main(zevo::kit::UiEntry* entry) {
  if (!entry || entry->abi_version != zevo::kit::kUiEntryAbiVersion || !entry->messenger ||
      !entry->view) {
    return 1;
  }
  try {
    // Lives for the rest of the process, like the UI it stands for.
    static zevo::ui::MinimalUi ui(*entry);
    ui.start();
    return 0;
  } catch (...) {
    return 1;
  }
}
