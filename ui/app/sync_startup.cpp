/*
 * Ties the API client, the sync service and the realtime client together through hooks, and starts
 * sync passes on a sign-in, on an account switch and on a timer. installSyncModules only stores
 * lambdas, which look the services up when start-up calls them. startRealtimeAndSync then wires
 * the clients, follows the current user and hands the network part to afterFrame. What must
 * outlive these calls (subscriptions, timer, running tasks, the last seen account) sits in one
 * SyncRuntime.
 */
#include "ui/app/sync_startup.h"

#include <fmt/format.h>

#include "toolkit/async/timer.h"
#include "ui/base/app_ports.h"
#include "ui/base/app_revisions.h"
#include "ui/base/native/core_api.h"
#include "ui/base/notification_center.h"
#include "ui/base/settings_store.h"
#include "ui/base/theme/accent.h"
#include "ui/base/ui_preferences.h"
#include "ui/player/player_controller.h"
#include "ui/service/api_client.h"
#include "ui/service/api_session_port.h"
#include "ui/service/realtime/realtime_client.h"
#include "ui/service/service_context.h"
#include "ui/service/sync/serial_tasks.h"
#include "ui/service/sync/sync_hooks.h"
#include "ui/service/sync/sync_service.h"
#include "ui/shell/ambient/profile_theme_store.h"
#include "ui/shell/search/quick_search.h"

namespace zevo::ui {
namespace {

using Json = nlohmann::json;

// Waits for the task and drops whatever it throws, so a failed pass or fetch ends here and does
// not reach the TaskScope that runs it.
kit::Task<void> quietly(kit::Task<void> task) {
  try {
    co_await std::move(task);
  } catch (...) {
  }
}

// What startRealtimeAndSync keeps for the life of the process.
struct SyncRuntime {
  // The account as the last notification left it; the listener in startRealtimeAndSync compares
  // with it to tell a sign-in, a switch and a sign-out apart.
  bool signedIn = false;
  long long userId = 0;
  std::vector<kit::Subscription> subscriptions;
  kit::Timer period;
  kit::TaskScope tasks;
};
// Made with new and never deleted, so its timer, tasks and subscriptions are not torn down among
// the other statics at exit.
SyncRuntime& runtime() {
  static auto* r = new SyncRuntime();
  return *r;
}

}  // namespace

void wireSyncHooks(ApiClient& api, SyncService& sync) {
  api.sessionChangedHook = [&sync](long long id) -> kit::Task<void> {
    auto change = [&sync, id]() -> kit::Task<void> { co_await sync.onSessionChanged(id); };
    co_await runSerially(std::move(change));
  };
  api.loggedOutHook = [&sync](SignOutCause cause) -> kit::Task<void> {
    co_await sync.onLoggedOut(cause);
  };
  // The change is marked before the pass is asked for, so that pass finds it already noted.
  followsChangedHook() = [&sync] {
    sync.markFollowsChangedLocally();
    sync.scheduleSync();
  };
  syncRequestHook() = [&sync] { sync.scheduleSync(); };
}

void wireRealtimeHooks(RealtimeClient& rt, SyncService& sync) {
  auto& h = rt.hooks;
  h.syncNow = [&sync] { sync.scheduleSync(kit::Duration::zero(), false); };
  // This hook and the next three look their owner up at each call, so an owner may fill its hook
  // after this wiring; until then the call does nothing.
  h.pollNotifications = []() -> kit::Task<void> {
    if (auto& poll = notificationPoller()) co_await poll(true);
  };
  h.fetchWaveState = []() -> kit::Task<void> {
    if (auto& fetch = fetchWaveStateHook()) co_await fetch();
  };
  h.applyWaveState = [](const Json& m) {
    if (auto& apply = applyWaveStateHook()) apply(m);
  };
  h.clearProfileCache = [] {
    if (auto& clear = clearProfileCacheHook()) clear();
  };
  h.bumpProfileRevision = [&sync] { sync.runWithoutSync([] { bump(profileRevision()); }); };
  h.bumpSyncRevision = [&sync] { sync.runWithoutSync([] { bump(syncRevision()); }); };
  h.applyFollowsChanged = [&sync](std::vector<Json> messages) {
    return sync.applyFollowsChanges(std::move(messages));
  };
}

// Meant to run once per process: each call adds another user listener to those already kept.
void startRealtimeAndSync(ApiClient& api, SyncService& sync, RealtimeClient& rt,
                          const AfterFrame& afterFrame) {
  auto& r = runtime();
  if (!signOutHook()) signOutHook() = [] { return resetUserState(); };
  wireSyncHooks(api, sync);
  sync.rewire = [&api, &sync] { wireSyncHooks(api, sync); };
  wireRealtimeHooks(rt, sync);
  addUserStateReset([&rt]() -> kit::Task<void> {
    rt.clearUserEvents();
    co_return;
  });
  addUserStateReset([&sync] { return sync.dropKeptChangesUnlessHeld(); });
  // Read before listening, so a session that is already there does not count as a sign-in; its
  // first pass comes from `network` below.
  r.signedIn = api.token().has_value();
  r.userId = api.currentUserId();
  r.subscriptions.push_back(api.currentUser().listen([&api, &sync, &rt] {
    auto& r = runtime();
    const bool signedIn = api.token().has_value();
    const long long id = api.currentUserId();
    // While signed in, an id going from 7 to 9 is a switch and starts a pass; from 0 to 7 it has
    // only become known and is just recorded.
    if (signedIn && (!r.signedIn || (id > 0 && r.userId > 0 && id != r.userId))) {
      r.tasks.spawn(quietly(sync.syncNow()));
      if (auto& fetch = fetchWaveStateHook()) r.tasks.spawn(quietly(fetch()));
    } else if (!signedIn && r.signedIn) {
      // Cancelled first, so that no pass still waiting on its delay starts while the user's state
      // is being reset.
      sync.cancelScheduledSync();
      rt.reset();
      r.tasks.spawn(quietly(resetUserState()));
      if (auto* player = playerController()) {
        r.tasks.spawn(quietly(player->stop()));
        player->resetForLogout();
      }
    }
    // Stored last, because both branches above need the previous values.
    r.signedIn = signedIn;
    r.userId = signedIn ? id : 0;
  }));
  for (kit::Subscription& s : followLocalChanges(sync)) r.subscriptions.push_back(std::move(s));
  // May run well after this function returns: it holds references, so the three objects must
  // outlive it, and it reads the token only then.
  auto network = [&api, &sync, &rt] {
    auto& r = runtime();
    r.tasks.spawn(sync.flushDirtySyncAtStart());
    rt.start();
    if (api.token()) r.tasks.spawn(quietly(sync.syncNow()));
    r.period = kit::Timer::periodic(
        kSyncPeriod, [&sync](std::int64_t) { runtime().tasks.spawn(quietly(sync.syncNow())); });
  };
  if (afterFrame) {
    afterFrame(network);
  } else {
    network();
  }
}

void installSyncModules(AfterFrame afterFrame) {
  auto& hooks = startupHooks();
  hooks.wireSyncHooks = [] { wireSyncHooks(apiClient(), syncService()); };
  hooks.initialSync = [](long long userId) -> kit::Task<void> {
    auto checkOwner = [userId]() -> kit::Task<void> {
      co_await syncService().checkOwnerAtStart(userId);
    };
    co_await runSerially(std::move(checkOwner));
  };
  hooks.restoreProfileTheme = [] { return restoreProfileTheme(nativeSettings()); };
  hooks.startRealtime = [afterFrame] {
    auto& sync = syncService();
    // Filled before startRealtimeAndSync, which with an empty afterFrame spawns the first pass
    // before it returns.
    sync.hooks.currentProfileThemeJson = [] { return currentProfileThemeJson(); };
    sync.hooks.putProfileTheme = [](Json theme) {
      return putProfileTheme(apiClient(), std::move(theme));
    };
    sync.hooks.restoreProfileTheme = [] { return restoreProfileTheme(nativeSettings()); };
    sync.hooks.profileThemePinned = [] {
      return appProfileTheme().value().mode == ProfileThemeMode::pinned;
    };
    sync.hooks.dropPinnedThemeArtwork = [] {
      ProfileTheme t = appProfileTheme().value();
      if (t.mode != ProfileThemeMode::pinned || !t.artworkUrl) return;
      t.artworkUrl.reset();
      publishProfileTheme(appProfileTheme(), nativeSettings(), t);
    };
    startRealtimeAndSync(apiClient(), sync, realtimeClient(), afterFrame);
  };
  appResumedHook() = [] { realtimeClient().onAppResumed(); };
}

}  // namespace zevo::ui
