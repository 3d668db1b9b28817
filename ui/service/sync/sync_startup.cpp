/*
 * Connects the sync service, the API client and the realtime client, and keeps the profile theme's
 * stored, shown and sent forms together. installSyncModules just fills the startup hooks; when the
 * app calls them, the owner check runs, the theme is restored, and startRealtimeAndSync wires the
 * parts and adds the listeners. Network work begins after that, through the after-frame callback
 * when there is one. Local revisions then ask for passes, and account changes start a pass or
 * clear the user's state, judged against the session last noted in runtime().
 */
#include "ui/service/sync/sync_startup.h"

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
#include "ui/service/ordered_json.h"
#include "ui/service/realtime/realtime_client.h"
#include "ui/service/service_context.h"
#include "ui/service/sync/serial_tasks.h"
#include "ui/service/sync/sync_service.h"
#include "ui/shell/ambient/profile_theme.h"
#include "ui/shell/ambient/profile_theme_json.h"
#include "ui/shell/search/quick_search.h"

namespace zevo::ui {
namespace {

using Json = nlohmann::json;

// Lets a task be spawned with nobody to receive its failure. The task is owned by this frame, so
// it lives until it ends.
kit::Task<void> quietly(kit::Task<void> task) {
  try {
    co_await std::move(task);
  } catch (...) {
  }
}

// What startRealtimeAndSync keeps for the life of the process.
struct SyncRuntime {
  bool signedIn = false;
  long long userId = 0;
  std::vector<kit::Subscription> subscriptions;
  kit::Timer period;
  kit::TaskScope tasks;
};
// Allocated once and never deleted, so its subscriptions, timer and tasks are not torn down during
// static destruction at exit, when the objects they refer to may already be gone.
SyncRuntime& runtime() {
  static auto* r = new SyncRuntime();
  return *r;
}

// The artwork of the first showcase track: from the favourites, else from
// the showcase meta; only "https://" addresses.
kit::Task<std::optional<std::string>> resolveShowcaseArtwork(SettingsStore& settings) {
  try {
    const Json keys =
        Json::parse((co_await settings.get("profile_showcase_v1")).value_or("[]"), nullptr, false);
    if (!keys.is_array() || keys.empty() || !keys[0].is_string()) co_return std::nullopt;
    const std::string first = keys[0].get<std::string>();
    std::vector<native::Track> favourites;
    // A failed read leaves the list empty and the search goes on to the showcase meta. The same
    // happens when the track is a favourite but its artwork is not an https address.
    try {
      favourites = co_await native::favoriteTracks();
    } catch (...) {
    }
    for (const auto& t : favourites)
      if (t.key() == first && t.artwork && t.artwork->starts_with("https://")) co_return t.artwork;
    const Json meta = readJsonMap(co_await settings.get("profile_showcase_meta_v1"));
    auto it = meta.find(first);
    if (it != meta.end() && it->is_object()) {
      auto art = it->find("artwork");
      if (art != it->end() && art->is_string() && art->get<std::string>().starts_with("https://"))
        co_return art->get<std::string>();
    }
  } catch (...) {
  }
  co_return std::nullopt;
}

}  // namespace

// This hook and the two below start as empty functions, and calling an empty std::function throws,
// so callers test it first. They return a reference to one shared object, so an owner may fill it
// at any time.
std::function<void(const Json&)>& applyWaveStateHook() {
  static auto* hook = new std::function<void(const Json&)>();
  return *hook;
}
std::function<kit::Task<void>()>& fetchWaveStateHook() {
  static auto* hook = new std::function<kit::Task<void>()>();
  return *hook;
}
std::function<void()>& clearProfileCacheHook() {
  static auto* hook = new std::function<void()>();
  return *hook;
}

// If reading or parsing throws, the default theme is set instead. The result goes to the app's
// current theme; nothing is written back to the store here.
kit::Task<void> restoreProfileTheme(SettingsStore& settings) {
  ProfileTheme theme;
  try {
    theme = profileThemeFromJson(
        Json::parse((co_await settings.get("profile_theme_v1")).value_or(""), nullptr, false));
  } catch (...) {
  }
  // A pinned theme needs an artwork address it can load. If the showcase offers none either, the
  // theme keeps what it had.
  if (theme.mode == ProfileThemeMode::pinned &&
      !(theme.artworkUrl && theme.artworkUrl->starts_with("https://"))) {
    if (auto art = co_await resolveShowcaseArtwork(settings)) theme.artworkUrl = art;
  }
  appProfileTheme().set(theme);
}

// Goes through the stored string form and parses it back, so the document has the same shape as
// the saved theme, with the accent currently in use filled in.
Json currentProfileThemeJson() {
  return Json::parse(
      profileThemeToJsonString(withAccent(appProfileTheme().value(), publishedAccent())));
}

// The named accent wins unless it is "system". In that case the first one present is taken: the
// dynamic colour, then the profile theme's own accent, then the default.
std::uint32_t publishedAccent() {
  const UiPreferences& p = uiPreferences();
  if (p.accentName.value() == "system") {
    if (p.dynamicAccentColor) return *p.dynamicAccentColor;
    if (auto own = appProfileTheme().value().accent) return *own;
    return kDefaultAccent.argb;
  }
  return accentColorByName(p.accentName.value()).argb;
}

kit::Task<void> putProfileTheme(ApiClient& api, Json theme) {
  ApiRequestOptions o;  // named: see addFollowedArtist
  OrderedJson body = OrderedJson::object();
  // The theme's keys in the order of its stored form.
  body["theme"] = orderedObject(theme, {"mode", "color", "art", "accent", "vivid"});
  o.body = std::move(body);
  (void)co_await api.request("PUT", "/api/me/theme", std::move(o));
}

// The new theme shows at once and is stored afterwards. The stored callback runs when the write is
// over, even if it failed, because quietly swallows the error.
void publishProfileTheme(kit::ValueNotifier<ProfileTheme>& current, SettingsStore& store,
                         const ProfileTheme& theme, std::function<void()> stored) {
  current.set(theme);
  // The coroutine lambda takes its values as parameters, which are copied into its frame. Captures
  // would live in the temporary closure, which is gone by the time the coroutine resumes. The
  // store is passed by pointer and must outlive the write.
  kit::spawn(
      [](SettingsStore* store, std::string json, std::function<void()> stored) -> kit::Task<void> {
        co_await quietly(store->set("profile_theme_v1", std::move(json)));
        if (stored) stored();
      }(&store, profileThemeToJsonString(theme), std::move(stored)));
}

// Plain assignments, so calling it again replaces the hooks instead of adding to them; the service
// does this through rewire at the start of syncNow.
void wireSyncHooks(ApiClient& api, SyncService& sync) {
  api.sessionChangedHook = [&sync](long long id) -> kit::Task<void> {
    // Runs on the serial queue that syncNow drains before it starts, so a pass does not begin
    // while the local data is still changing owner.
    co_await runSerially([&sync, id]() -> kit::Task<void> { co_await sync.onSessionChanged(id); });
  };
  api.loggedOutHook = [&sync]() -> kit::Task<void> { co_await sync.onLoggedOut(); };
  followsChangedHook() = [&sync] {
    // Marked before the request, so the follow change is remembered even when scheduleSync ignores
    // the call.
    sync.markFollowsChangedLocally();
    sync.scheduleSync();
  };
  syncRequestHook() = [&sync] { sync.scheduleSync(); };
}

void wireRealtimeHooks(RealtimeClient& rt, SyncService& sync) {
  auto& h = rt.hooks;
  // The news comes from the service, so there is no local change to mark dirty and no burst of
  // edits to wait out.
  h.syncNow = [&sync] { sync.scheduleSync(kit::Duration::zero(), false); };
  h.pollNotifications = []() -> kit::Task<void> {
    // The hook is looked up at each call, not at wiring time, so one filled later still takes
    // effect.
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
  // Suppressed because the change was made elsewhere: the profile revision's listener would
  // otherwise send it back as a local edit.
  h.bumpProfileRevision = [&sync] { sync.runWithoutSync([] { bump(profileRevision()); }); };
  h.bumpSyncRevision = [&sync] { sync.runWithoutSync([] { bump(syncRevision()); }); };
  h.applyFollowsChanged = [&sync](Json m) { return sync.applyFollowsChanged(std::move(m)); };
}

void startRealtimeAndSync(ApiClient& api, SyncService& sync, RealtimeClient& rt,
                          const AfterFrame& afterFrame) {
  auto& r = runtime();
  // Filled just when empty, so a hook installed earlier stays. resetLocalUserData awaits it during
  // each reset.
  if (!signOutHook()) signOutHook() = [] { return resetUserState(); };
  wireSyncHooks(api, sync);
  sync.rewire = [&api, &sync] { wireSyncHooks(api, sync); };
  wireRealtimeHooks(rt, sync);
  addUserStateReset([&rt]() -> kit::Task<void> {
    rt.clearUserEvents();
    co_return;
  });
  // Noted before the listener is added, so the first notification is compared with the session the
  // app started with.
  r.signedIn = api.token().has_value();
  r.userId = api.currentUserId();
  r.subscriptions.push_back(api.currentUser().listen([&api, &sync, &rt] {
    auto& r = runtime();
    const bool signedIn = api.token().has_value();
    const long long id = api.currentUserId();
    // True for a sign-in and for a direct switch, such as user 7 to 9. A move from 0 to 9 while
    // signed in is the id becoming known, not a switch, and starts nothing here.
    if (signedIn && (!r.signedIn || (id > 0 && r.userId > 0 && id != r.userId))) {
      r.tasks.spawn(quietly(sync.syncNow()));
      if (auto& fetch = fetchWaveStateHook()) r.tasks.spawn(quietly(fetch()));
    } else if (!signedIn && r.signedIn) {
      // The waiting pass is cancelled and the realtime client reset before the user state is
      // cleared, and the player is stopped as well.
      sync.cancelScheduledSync();
      rt.reset();
      r.tasks.spawn(quietly(resetUserState()));
      if (auto* player = playerController()) {
        r.tasks.spawn(quietly(player->stop()));
        player->resetForLogout();
      }
    }
    // Updated after the comparison above, which needs the previous values.
    r.signedIn = signedIn;
    r.userId = signedIn ? id : 0;
  }));
  auto askForSync = [&sync] {
    if (!sync.suppressed()) sync.scheduleSync();
  };
  // The same listeners as followLocalChanges adds, so a change to one set probably belongs in the
  // other. Using both on one service would handle each change twice.
  r.subscriptions.push_back(favouritesRevision().listen(askForSync));
  r.subscriptions.push_back(libraryRevision().listen(askForSync));
  r.subscriptions.push_back(profileRevision().listen(askForSync));
  r.subscriptions.push_back(syncRevision().listen([&sync] {
    sync.runWithoutSync([] {
      bump(favouritesRevision());
      bump(libraryRevision());
      bump(profileRevision());
    });
  }));
  // May run long after this function returns, so the clients it captures by reference must still
  // be alive.
  auto network = [&api, &sync, &rt] {
    auto& r = runtime();
    // The flush and the pass below may meet. Whichever comes second finds passRunning_ set and
    // asks for a rerun instead of overlapping.
    r.tasks.spawn(sync.flushDirtySyncAtStart());
    rt.start();
    if (api.token()) r.tasks.spawn(quietly(sync.syncNow()));
    // The timer keeps running while signed out; syncNow then returns before starting a pass.
    r.period = kit::Timer::periodic(
        kSyncPeriod, [&sync](std::int64_t) { runtime().tasks.spawn(quietly(sync.syncNow())); });
  };
  if (afterFrame) {
    afterFrame(network);
  } else {
    network();
  }
}

SyncService& syncService() {
  static auto* service = new SyncService(apiClient(), nativeSettings(), nativeSyncCore());
  return *service;
}

void scheduleSync(kit::Duration delay, bool markDirty) {
  syncService().scheduleSync(delay, markDirty);
}

void installSyncModules(AfterFrame afterFrame) {
  auto& hooks = startupHooks();
  // The clients are looked up inside the lambdas, so installing the modules does not itself create
  // the sync service.
  hooks.wireSyncHooks = [] { wireSyncHooks(apiClient(), syncService()); };
  hooks.initialSync = [](long long userId) -> kit::Task<void> {
    // Uses the same serial queue as session changes, so the two owner checks do not interleave.
    co_await runSerially(
        [userId]() -> kit::Task<void> { co_await syncService().checkOwnerAtStart(userId); });
  };
  hooks.restoreProfileTheme = [] { return restoreProfileTheme(nativeSettings()); };
  hooks.startRealtime = [afterFrame] {
    auto& sync = syncService();
    // These hooks are filled before startRealtimeAndSync, which may start a pass straight away
    // when there is no frame to wait for.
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
      // Other modes, and a pinned theme that has no artwork, are left alone and cause no store
      // write.
      if (t.mode != ProfileThemeMode::pinned || !t.artworkUrl) return;
      t.artworkUrl.reset();
      publishProfileTheme(appProfileTheme(), nativeSettings(), t);
    };
    startRealtimeAndSync(apiClient(), sync, realtimeClient(), afterFrame);
  };
  appResumedHook() = [] { realtimeClient().onAppResumed(); };
}

}  // namespace zevo::ui
