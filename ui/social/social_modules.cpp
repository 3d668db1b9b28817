/*
 * Builds the one notification poller out of the program's services and fills the hooks through
 * which other areas reach the social code. The poller is made at its first use, so installing the
 * module does not create it. installSocialModules replaces the realtime start hook with a wrapper
 * around the one it finds, which is why the earlier hook has to be in place before it runs.
 */
#include "ui/social/social_modules.h"

#include <cstdlib>

#include "toolkit/plugins/package_info.h"
#include "ui/account/account_calls.h"
#include "ui/base/app_ports.h"
#include "ui/base/app_revisions.h"
#include "ui/base/i18n/translate.h"
#include "ui/base/notification_center.h"
#include "ui/base/ui_preferences.h"
#include "ui/service/service_context.h"
#include "ui/service/text_util.h"
#include "ui/service/update/self_updater.h"
#include "ui/service/update/update_info.h"
#include "ui/social/notification_poll.h"
#include "ui/social/presence.h"
#include "ui/social/room_session.h"
#include "ui/social/social_http.h"

namespace zevo::ui {

NotificationPoller& programNotificationPoller() {
  static auto* poller = [] {
    NotificationPoller::Deps d;
    ApiClient& api = apiClient();
    // Read once, when the poller is built, so the service client has to be configured before the
    // first poll.
    if (api.isConfigured()) d.baseUrl = api.config().base_url;
    d.http = socialHttpClient();
    d.readSecure = [](std::string key) -> kit::Task<std::optional<std::string>> {
      co_return co_await apiClient().sessionStore().readSecure(std::move(key));
    };
    d.writeSecure = [](std::string key, std::string value) -> kit::Task<void> {
      co_await apiClient().sessionStore().writeSecure(std::move(key), std::move(value));
    };
    d.setUnreadCount = [](int n) { unreadNotificationsCount().set(n); };
    d.show = [](const kit::DesktopNotification& n) {
      auto* centre = NotificationCenter::installed();
      // Thrown, not skipped, so the caller learns that nothing was shown.
      if (!centre) throw std::runtime_error("no notification centre");
      centre->show(n);
    };
    d.snack = [](const std::string& text) {
      NoticePort* notices = appPorts().notices;
      if (!notices) return false;
      notices->showNotice(text, 3);
      return true;
    };
    d.english = [] { return i18n::uiLanguage().value() == "en"; };
    d.installedVersionCode = [] {
      return normaliseVersionCode(kit::package_info().build_number, platformArch());
    };
    d.autoUpdateEnabled = [] { return uiPreferences().autoUpdateEnabled.value(); };
    d.startAutoUpdate = [] {
      // Runs detached, so the poll does not wait for the update check, and a failed check ends
      // here instead of escaping the spawned task.
      kit::spawn([]() -> kit::Task<void> {
        try {
          (void)co_await selfUpdater().check(true, true);
        } catch (...) {
        }
      }());
    };
    const char* appImage = std::getenv("APPIMAGE");
    // A variable that is set but blank counts as not set.
    d.runsFromAppImage = appImage && !text::trim(appImage).empty();
    return new NotificationPoller(std::move(d));
  }();
  return *poller;
}

void installSocialModules(std::function<void(std::function<void()>)> afterFrame) {
  installSocialPages();
  // A sign-out leaves the listen-together room first.
  signOutLeaveRoomHook() = []() -> kit::Task<void> {
    if (roomSession().inRoom()) co_await roomSession().leave();
  };
  // Presence reporting starts with the realtime client (installed by the
  // sync layer before this module).
  StartupHooks& hooks = startupHooks();
  // The earlier hook is copied into the lambda before the assignment; reading hooks.startRealtime
  // inside it would make the wrapper call itself. A second installation would wrap this wrapper
  // and start presence reporting twice.
  hooks.startRealtime = [realtime = hooks.startRealtime, afterFrame] {
    if (realtime) realtime();
    if (afterFrame) {
      afterFrame([] { startPresenceReporting(); });
    } else {
      startPresenceReporting();
    }
  };
  notificationPoller() = [](bool foreground) -> kit::Task<void> {
    PollFlags flags;
    flags.inApp = foreground;
    co_await programNotificationPoller().poll(flags);
  };
}

}  // namespace zevo::ui
