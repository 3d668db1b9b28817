// The process-wide updater, wired to the app: the service client, the
// support folder, the running build, the window controller's quit and the
// notification set-up's update-ready notification.
#include <glib.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>

#include "toolkit/async/task.h"
#include "toolkit/plugins/app_dirs.h"
#include "toolkit/plugins/desktop_notifier.h"
#include "toolkit/plugins/package_info.h"
#include "ui/base/i18n/translate.h"
#include "ui/base/memory_profile.h"
#include "ui/base/notification_center.h"
#include "ui/base/ui_preferences.h"
#include "ui/base/window_controller.h"
#include "ui/service/service_context.h"
#include "ui/service/text_util.h"
#include "ui/service/update/self_updater.h"
#include "ui/service/update/update_start.h"

namespace zevo::ui {
namespace {

// readlink does not end its result with a zero, so the string is built from the returned length. A
// failure gives an empty string.
std::string ownExecutable() {
  char buf[PATH_MAX + 1] = {};
  const ssize_t n = ::readlink("/proc/self/exe", buf, PATH_MAX);
  return n > 0 ? std::string(buf, static_cast<std::size_t>(n)) : std::string();
}

// A variable that is set but blank counts as not running from an AppImage.
std::optional<std::string> appImagePath() {
  const char* v = std::getenv("APPIMAGE");
  if (!v || text::trim(v).empty()) return std::nullopt;
  return std::string(text::trim(v));
}

}  // namespace

void showDesktopNotification(const std::string& title, const std::string& body, int id,
                             const std::string& payload) {
  try {
    // Created on the first call and never deleted, so no destructor runs at exit. If the
    // constructor throws, the static stays unset and the next call tries again.
    static auto* notifier = new kit::DesktopNotifier("Zevo Music");
    notifier->show(kit::DesktopNotification{id, title, body, payload});
  } catch (...) {
  }
}

SelfUpdater& selfUpdater() {
  // Built on first use and kept for the life of the process, so references to it stay valid.
  static auto* updater = [] {
    SelfUpdater::Deps d;
    d.api = &apiClient();
    d.directory = kit::AppDirs::support() / "ota_update";
    d.buildNumber = kit::package_info().build_number;
    // Set before selfExe, which is derived from it. Inside an AppImage /proc/self/exe names the
    // program in the mounted image, not the AppImage file itself.
    d.appImage = appImagePath();
    // An AppImage relaunches itself; anything else what it was started as.
    d.selfExe = d.appImage.value_or(ownExecutable());
    d.stagingDirectory = g_get_tmp_dir();
    // The preference is read at each call, so a changed setting counts without building the
    // updater again.
    d.autoUpdateEnabled = [] { return uiPreferences().autoUpdateEnabled.value(); };
    d.testBinding = [] { return isTestBinding(); };
    d.quit = [] {
      // quitApp gives a task that spawn sets going; with no controller installed, nothing happens.
      if (auto* controller = WindowController::installed()) kit::spawn(controller->quitApp());
    };
    d.translate = [](const std::string& s) { return i18n::translate(s); };
    d.notify = showDesktopNotification;
    d.log = [](const std::string& line) { g_printerr("%s\n", line.c_str()); };
    return new SelfUpdater(std::move(d));
  }();
  return *updater;
}

void wireUpdateReady(SelfUpdater& updater) {
  // The centre is looked up when an update is ready, not when the hook is set, so it may be
  // installed later or removed again. Without one the notification is dropped.
  updater.onUpdateReady = [](const UpdateInfo& u, bool restartReady) {
    if (auto* centre = NotificationCenter::installed())
      centre->showUpdateReadyNotification(u.versionName, restartReady);
  };
}

void startSelfUpdater() {
  auto& updater = selfUpdater();
  // The hook is in place before the updater starts, so no update can become ready while it is
  // still unset.
  wireUpdateReady(updater);
  updater.start();
}

}  // namespace zevo::ui
