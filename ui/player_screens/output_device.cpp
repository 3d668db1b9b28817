/*
 * Holds the app's one shared choice of audio output device and draws the dialog that changes it.
 * The dialog opener loads the device list first and then shows a panel, which listens to the
 * shared selection and rebuilds on each notification. Tapping a row closes the dialog and passes
 * the entry to the backend; the entry becomes the selection only once that call has finished
 * without throwing. An unset selection stands for the system default.
 */
#include "ui/player_screens/output_device.h"

#include <algorithm>

#include "toolkit/ui/overlays/navigator.h"
#include "toolkit/ui/scrolling/scrollable.h"
#include "toolkit/ui/widgets/gestures.h"
#include "toolkit/ui/widgets/views.h"
#include "ui/base/i18n/translate.h"
#include "ui/base/native/core_api.h"
#include "ui/common/controls/shared_controls.h"
#include "ui/common/dialogs/app_dialog.h"
#include "ui/common/dialogs/dialog_palette.h"
#include "ui/player/audio_engine.h"
#include "ui/player_screens/player_bar_actions.h"
#include "ui/player_screens/screen_style.h"
#include "ui/shell/frame/app_theme_scope.h"

namespace zevo::ui {
namespace {

using i18n::translate;
using kit::ViewPtr;

// Fills in only the callbacks left empty, so a caller may replace the listing alone and still
// switch devices through the native call.
OutputDeviceSelection::Backend withDefaults(OutputDeviceSelection::Backend b) {
  if (!b.list)
    b.list = []() -> kit::Task<std::vector<std::string>> {
      co_return co_await native::winAudioDevices();
    };
  if (!b.select) {
    b.select = [](std::optional<std::string> device) -> kit::Task<void> {
      co_await native::winAudioSetDevice(std::move(device));
    };
  }
  return b;
}

ViewPtr deviceRow(const ThemeContext& theme, std::string key, std::string label, const char* glyph,
                  bool selected, std::function<void()> onTap) {
  const auto& s = theme.theme.colors;
  kit::TextStyle t;
  t.size = 14;
  t.weight = selected ? 700 : 500;
  t.color = kc(s.onSurface);
  kit::BoxDecoration bg;
  bg.borderRadius = kit::BorderRadius::circular(14);
  if (selected) bg.color = kc(s.primary.withOpacity(0.14));
  kit::Gestures g;
  g.behavior = kit::HitBehavior::opaque;
  g.onTap = std::move(onTap);
  return kit::keyed(
      kit::Key(std::move(key)),
      kit::mouseRegion(
          {.cursor = "pointer"},
          kit::gestureDetector(
              std::move(g),
              kit::decorated(
                  bg,
                  kit::padding(
                      kit::EdgeInsets::symmetric(12, 12),
                      kit::row(
                          {kit::icon(selected ? "check_circle" : glyph,
                                     {.size = 20,
                                      .color = kc(selected ? s.primary : s.onSurfaceVariant)}),
                           kit::sizedBox(12, std::nullopt),
                           kit::expanded(kit::text(std::move(label), t, {.maxLines = 2}))}))))));
}

class AudioOutputView : public kit::StatefulView {
 public:
  std::unique_ptr<kit::StateBase> createState() const override;
};

class AudioOutputState : public kit::State<AudioOutputView> {
 public:
  void initState() override {
    // The callback captures a bare this, so the subscription must end in dispose(), before the
    // state is destroyed.
    sub_ = outputDevices().listen([this] { setState(); });
  }
  void dispose() override {
    sub_.cancel();
    scope_.cancel();
  }

  ViewPtr build(kit::BuildContext& ctx) override {
    const ThemeContext& theme = themeContextOf(ctx);
    const auto& s = theme.theme.colors;
    const OutputDeviceSelection& d = outputDevices();
    // The tap callbacks hold a weak pointer because they may run after the state is gone; each one
    // locks it and checks mounted() before touching the context.
    auto weak = weakThis<AudioOutputState>();
    auto choose = [weak](std::string entry) {
      return [weak, entry] {
        auto self = weak.lock();
        if (!self || !self->mounted()) return;
        if (kit::NavigatorState* nav = kit::navigatorOf(self->context())) nav->pop();
        // Runs as a free task and not in scope_, because closing the dialog disposes this state
        // and cancels scope_, which would cut the device switch short. The entry is a parameter,
        // so the coroutine owns its own copy.
        kit::spawn([](std::string e) -> kit::Task<void> {
          co_await outputDevices().select(std::move(e));
        }(entry));
      };
    };
    kit::Children rows{deviceRow(theme, "device_default", translate("Системное по умолчанию"),
                                 "speaker", !d.selected(),
                                 choose(std::string(kDefaultAudioDeviceKey)))};
    for (std::size_t i = 0; i < d.devices().size(); ++i) {
      const std::string& name = d.devices()[i];
      rows.push_back(kit::sizedBox(std::nullopt, 4));
      // An unset selection equals no name, so with the default active no device row is ticked.
      // With devices A and B and B selected, only the row keyed device_1 gets the check.
      rows.push_back(deviceRow(theme, "device_" + std::to_string(i), name, "headphones",
                               d.selected() == name, choose(name)));
    }
    kit::TextStyle title;
    title.size = 16;
    title.weight = 800;
    title.color = kc(s.onSurface);
    const ControlPalette p = controlPalette(theme);
    ViewPtr refresh = kit::keyed(
        kit::Key("device_refresh"),
        hoverIconButton(p, translate("Обновить"), std::string("refresh"), false, 34, 19, [weak] {
          auto self = weak.lock();
          if (!self || !self->mounted()) return;
          // Tied to scope_, so a refresh still pending when the dialog closes is cancelled. Its
          // result reaches the rows through the listener.
          self->scope_.spawn(outputDevices().load());
        }));
    ViewPtr body = kit::padding(
        kit::EdgeInsets::only(20, 18, 20, 16),
        kit::column(
            {kit::row(
                 {kit::icon("speaker_group", {.size = 22, .color = kc(s.primary)}),
                  kit::sizedBox(10, std::nullopt),
                  kit::expanded(kit::text(outputDeviceLabel(), title, {.maxLines = 2})), refresh},
                 {.crossAxisAlignment = kit::CrossAxisAlignment::center}),
             kit::sizedBox(std::nullopt, 10),
             kit::flexible(kit::scrollView(kit::column(
                 std::move(rows), {.crossAxisAlignment = kit::CrossAxisAlignment::stretch,
                                   .mainAxisSize = kit::MainAxisSize::min})))},
            {.crossAxisAlignment = kit::CrossAxisAlignment::stretch,
             .mainAxisSize = kit::MainAxisSize::min}));
    return buildAppDialog(dialogPalette(theme), kit::sizedBox(420, std::nullopt, body), 420, 460);
  }

 private:
  kit::Subscription sub_;
  kit::TaskScope scope_;
};

std::unique_ptr<kit::StateBase> AudioOutputView::createState() const {
  return std::make_unique<AudioOutputState>();
}

}  // namespace

OutputDeviceSelection::OutputDeviceSelection(Backend backend)
    : backend_(withDefaults(std::move(backend))) {}

// The old list and selection belong to the previous backend, so both are dropped; the list stays
// empty until the next load().
void OutputDeviceSelection::setBackend(Backend backend) {
  backend_ = withDefaults(std::move(backend));
  devices_.clear();
  selected_.reset();
  notify_listeners();
}

// Reads into a local first, so a failed listing leaves the previous list and selection untouched
// and notifies nobody.
kit::Task<void> OutputDeviceSelection::load() {
  std::vector<std::string> fresh;
  try {
    fresh = co_await backend_.list();
  } catch (...) {
    co_return;
  }
  devices_ = std::move(fresh);
  // A selected device that has disappeared falls back to the default: with B selected and a fresh
  // list of only A, selected_ becomes unset.
  if (selected_ && std::find(devices_.begin(), devices_.end(), *selected_) == devices_.end())
    selected_.reset();
  notify_listeners();
}

// Returns false and keeps the old selection if the backend throws. The default key is turned into
// nullopt, which is how both the backend and selected_ express the system default.
kit::Task<bool> OutputDeviceSelection::select(std::string entry) {
  std::optional<std::string> device;
  if (entry != kDefaultAudioDeviceKey) device = entry;
  try {
    // Passed as a copy, since device is still needed for selected_ after the await.
    co_await backend_.select(device);
  } catch (...) {
    co_return false;
  }
  selected_ = std::move(device);
  notify_listeners();
  co_return true;
}

// Records a device without calling the backend. An unchanged value returns early, so listeners
// don't rebuild for nothing.
void OutputDeviceSelection::adopt(std::optional<std::string> device) {
  if (selected_ == device) return;
  selected_ = std::move(device);
  notify_listeners();
}

void OutputDeviceSelection::forget() {
  if (!selected_) return;
  selected_.reset();
  notify_listeners();
}

// Created on first use and never deleted, so tasks and subscriptions that last until exit don't
// meet a destroyed object.
OutputDeviceSelection& outputDevices() {
  static OutputDeviceSelection* s = new OutputDeviceSelection();
  return *s;
}

std::string outputDeviceLabel() {
  return translate("Устройство вывода (ALSA / PipeWire)");
}

kit::ViewPtr audioOutputPanel() {
  return std::make_shared<AudioOutputView>();
}

// The context is asked for only after the load, because the caller's view may vanish during the
// wait; null then means no dialog. A failed load doesn't stop the dialog, which shows the earlier
// list and always the default row.
kit::Task<void> openOutputDeviceDialog(std::function<kit::BuildContext*()> where) {
  co_await outputDevices().load();
  if (kit::BuildContext* ctx = where())
    kit::showDialog(*ctx, [](kit::BuildContext&) { return audioOutputPanel(); }, {.maxWidth = 420});
}

}  // namespace zevo::ui
