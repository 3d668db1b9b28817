#pragma once
// What start-up and the window controller need from subsystems built
// elsewhere (the player, the service client, the root view). Each is a small
// interface; the program installs the real ones as they exist, tests install
// fakes. Main thread only.
#include <functional>
#include <optional>
#include <string>

#include "toolkit/async/subscription.h"
#include "toolkit/async/task.h"
#include "toolkit/ui/widgets/view.h"
#include "ui/base/native/core_api.h"

namespace zevo::ui {

struct TrayState {
  std::string title;
  std::string artist;
  bool playing = false;
  bool operator==(const TrayState&) const = default;
};

// The process-wide player, once the "audio" phase created it.
class PlayerPort {
 public:
  virtual ~PlayerPort() = default;
  // Title, artist and playing flag of the current item.
  virtual TrayState trayState() const = 0;
  // Runs `fn` on each change of the current item or the playing flag.
  [[nodiscard]] virtual kit::Subscription onTrayStateChanged(std::function<void()> fn) = 0;
  // Saves the playback snapshot (queue, position) to the store.
  virtual kit::Task<void> persistSnapshot() = 0;
  virtual kit::Task<void> handleMediaAction(std::string action) = 0;
  virtual kit::Task<void> playSingle(native::Track track) = 0;
  virtual void setCrossfadeSeconds(int seconds) = 0;
  virtual kit::Task<void> restorePlayback() = 0;
};

// The service client's session.
class SessionPort {
 public:
  virtual ~SessionPort() = default;
  // Restores a stored session; true when one was restored.
  virtual kit::Task<bool> restore() = 0;
  virtual bool hasBearerToken() const = 0;
  // The signed-in user's id, 0 when absent.
  virtual long long currentUserId() const = 0;
  virtual std::optional<std::string> currentUsername() const = 0;
  // What the sidebar's account card shows of the signed-in user: the
  // display name (its fallbacks included), the handle and the address of
  // the picture. None while nobody is signed in. The default knows none.
  struct UserCard {
    std::string name;
    std::optional<std::string> username, avatarUrl;
    bool operator==(const UserCard&) const = default;
  };
  virtual std::optional<UserCard> currentUserCard() const { return std::nullopt; }
  // Runs `fn` whenever the signed-in user changes (sign-in, sign-out). The
  // default never calls it.
  [[nodiscard]] virtual kit::Subscription onCurrentUserChanged(std::function<void()> fn) {
    (void)fn;
    return {};
  }
  // Whether a service address is configured; without one nobody can sign
  // in. The default: not configured.
  virtual bool isConfigured() const { return false; }
  // Whether a user is signed in (a restored session counts before its user
  // is fetched again).
  virtual bool hasCurrentUser() const { return currentUserId() > 0; }
  // The session generation, raised by every sign-in and sign-out.
  virtual int generation() const { return 0; }
  // Tells the realtime connection the app came back to the foreground.
  virtual void onAppResumed() = 0;
  struct Share {
    std::string source, id, title, artist;
    std::optional<std::string> artwork;
  };
  // Looks up a short share code; throws when unknown or unreachable.
  virtual kit::Task<Share> getShare(std::string code) = 0;
};

// The root view's navigator, once it exists.
class NavigatorPort {
 public:
  virtual ~NavigatorPort() = default;
  virtual bool ready() const = 0;
  virtual void openSharedPlaylist(const std::string& code) = 0;
  virtual void openProfileByHandle(const std::string& handle) = 0;
  // Pushes a page of its own over the shell, in the window frame; the page
  // is made when the route is first shown.
  virtual void pushPage(std::function<kit::ViewPtr()> makePage) { (void)makePage; }
};

// The root view's transient notices (snack bars), once it exists.
class NoticePort {
 public:
  virtual ~NoticePort() = default;
  // Shows the Russian `text` (translated for the UI language) for
  // `seconds`, replacing a notice still shown.
  virtual void showNotice(const std::string& text, int seconds) = 0;
  // The same with an action button: its Russian `actionLabel` (translated
  // when shown) runs `action` and closes the notice. The default shows the
  // notice without the button.
  virtual void showNoticeWithAction(const std::string& text, int seconds,
                                    const std::string& actionLabel, std::function<void()> action) {
    (void)actionLabel;
    (void)action;
    showNotice(text, seconds);
  }
  // Takes away the notice still shown, if any.
  virtual void hideNotice() {}
};

// The ports in use; null until installed.
struct AppPorts {
  PlayerPort* player = nullptr;
  SessionPort* session = nullptr;
  NavigatorPort* navigator = nullptr;
  NoticePort* notices = nullptr;
};
AppPorts& appPorts();

// The root view installs its navigator once it exists, and null on
// teardown; a deep link that arrived before is opened then (through the
// window controller, when one is installed).
void installNavigator(NavigatorPort* navigator);

// Per-user state a sign-out clears. Each subsystem that keeps some (the
// notification count, profile and home caches, the offline store) adds its
// own step; resetUserState runs them in the order added, and a failing step
// does not stop the others.
void addUserStateReset(std::function<kit::Task<void>()> step);
kit::Task<void> resetUserState();

// What the sync layer's sign-out path runs to clear per-user state; the
// start-up's sign-out step sets it to resetUserState. Empty before.
using SignOutHook = std::function<kit::Task<void>()>;
SignOutHook& signOutHook();

// Start-up steps that belong to other subsystems (audio platform, sync,
// account, offline store, realtime client). Each module installs its own
// before the UI starts; an empty one is skipped.
struct StartupHooks {
  // Empty: the program uses registerNativeAudioPlatform (the player's).
  std::function<void()> registerAudioPlatform;
  // Empty: the program sets signOutHook() to resetUserState.
  std::function<void()> installSignOutHook;
  // The sync layer's: points the API client's sign-in and sign-out hooks
  // and the tile layout's change hook at the sync service. Empty until
  // the sync layer exists.
  std::function<void()> wireSyncHooks;
  std::function<kit::Task<void>()> restoreProfileTheme;
  std::function<kit::Task<void>()> restoreAudioPrefs;
  std::function<kit::Task<void>()> restoreWavePrefs;
  std::function<kit::Task<void>(long long userId)> initialSync;
  std::function<void()> startOfflineStore;
  // The realtime client's and presence reporting's start (with its sync
  // triggers). Empty until the realtime client exists.
  std::function<void()> startRealtime;
};
StartupHooks& startupHooks();

// Makes the player in the start-up's "audio" phase; installed by the player
// module. Without one the phase yields no player.
using PlayerFactory = std::function<kit::Task<PlayerPort*>()>;
PlayerFactory& playerFactory();

}  // namespace zevo::ui
