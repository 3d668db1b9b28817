// The pass, its scheduling, the dirty flag and the owner of the local data.
#include "ui/service/sync/sync_service.h"

#include <fmt/format.h>
#include <malloc.h>

#include <utility>

#include "toolkit/async/blocking.h"
#include "toolkit/async/serial_chain.h"
#include "ui/base/app_ports.h"
#include "ui/base/app_revisions.h"
#include "ui/base/settings_store.h"
#include "ui/service/api_client.h"
#include "ui/service/service_context.h"
#include "ui/service/sync/serial_tasks.h"
#include "ui/service/text_util.h"

namespace zevo::ui {
namespace {

std::string trim(const std::string& s) {
  return std::string(text::trim(s));
}

// The reset imports replacement text into the core for these documents, while kAllDocs lists the
// ones whose stored base and revision it rewrites. Each name here is also in kAllDocs, so a
// document emptied in the core loses its old base too.
const char* const kCoreDocs[] = {"favorites", "playlists", "stats", "history", "nope", "followed"};
const char* const kAllDocs[] = {"favorites",       "playlists",     "stats",
                                "history",         "nope",          "followed",
                                "profile_privacy", "profile_theme", "profile_showcase",
                                "tiles_layout",    "settings"};
// The list includes the owner key, so a reset wipes the record of whose data this is. Callers that
// need an owner must write it after the reset, never before.
const char* const kUserKeys[] = {"fav_order_v1",          "profile_privacy_v1",
                                 "profile_showcase_v1",   "profile_showcase_meta_v1",
                                 "profile_bio_v1",        "profile_banner_v1",
                                 "profile_order",         "stats_layout_v2",
                                 "playlist_share_cache",  "listen_history_v1",
                                 "listen_log_v1",         "listen_buckets_v1",
                                 "year_stats_v1",         "wave_cache_v1",
                                 "app_downloads_v1",      "cached_account_meta_v1",
                                 "cached_own_profile_v1", "sync_last",
                                 "sync_dirty_v1",         "sync_owner_account_id_v1"};
const char* const kTileKeys[] = {"tiles_order",  "tiles_pinned", "tiles_counts",   "tiles_fav",
                                 "tiles_covers", "tiles_view",   "tiles_layout_v1"};
const char* const kMixes[] = {"daily",        "dejavu",         "fresh",       "moment_morning",
                              "moment_focus", "moment_evening", "moment_night"};

}  // namespace

// The lambdas capture nothing and take their strings by value, so a suspended call keeps its own
// arguments in its frame and does not depend on this SyncCore staying alive.
SyncCore nativeSyncCore() {
  SyncCore c;
  c.exportDoc = [](std::string kind) -> kit::Task<std::string> {
    co_return co_await native::syncExport(kind);
  };
  // The call's arguments are sent as it is made: a long playlist's
  // documents are not held on to while the core works on them.
  c.importDoc = [](std::string kind, std::string text) {
    return native::syncImport(std::move(kind), std::move(text));
  };
  c.mergeDoc = [](std::string kind, std::string local, std::string remote) {
    return native::syncMerge(std::move(kind), std::move(local), std::move(remote));
  };
  c.downloadsIndex = []() -> kit::Task<std::string> {
    co_return co_await native::downloadsIndex();
  };
  c.follows = nativeFollowStore();
  return c;
}

SyncService::SyncService(ApiClient& api, SettingsStore& settings, SyncCore core)
    : api_(api),
      settings_(settings),
      core_(std::move(core)),
      dirtyWrites_(std::make_unique<kit::SerialChain>()) {}

SyncService::~SyncService() = default;

void SyncService::logLine(const std::string& line) {
  if (log) {
    log(line);
  } else {
    fmt::print(stderr, "{}\n", line);
  }
}

kit::Task<std::string> SyncService::getKey(std::string key) {
  auto v = co_await settings_.get(std::move(key));
  co_return std::move(v).value_or("");  // a document's base runs to megabytes
}

kit::Task<void> SyncService::setKey(std::string key, std::string value) {
  co_await settings_.set(std::move(key), std::move(value));
}

// The handlers hold a reference to the service, so it must outlive the returned subscriptions. The
// sync revision's handler raises the three revisions that askForSync listens to. It does so under
// suppression, because otherwise applied remote data would look like a local edit and start
// another pass.
std::vector<kit::Subscription> followLocalChanges(SyncService& sync) {
  std::vector<kit::Subscription> subs;
  auto askForSync = [&sync] {
    if (!sync.suppressed()) sync.scheduleSync();
  };
  subs.push_back(favouritesRevision().listen(askForSync));
  subs.push_back(libraryRevision().listen(askForSync));
  subs.push_back(profileRevision().listen(askForSync));
  subs.push_back(syncRevision().listen([&sync] {
    sync.runWithoutSync([] {
      bump(favouritesRevision());
      bump(libraryRevision());
      bump(profileRevision());
    });
  }));
  return subs;
}

void SyncService::bumpQuietly(kit::ValueNotifier<int>& revision) {
  Suppress s(*this);
  bump(revision);
}

// The guard lives in the coroutine's frame, so suppression lasts through each suspension of the
// action. Any scheduleSync call made meanwhile is dropped whole, including its dirty mark, even
// when it comes from unrelated code.
kit::Task<void> SyncService::runWithoutSync(kit::Task<void> action) {
  Suppress s(*this);
  co_await std::move(action);
}

// Returns at once; the write runs on the serial chain, so flags land in the order they were asked
// for. A true followed quickly by a false ends as "0", whichever write would have been faster
// alone.
void SyncService::writeSyncDirtyFlag(bool dirty) {
  (void)dirtyWrites_->run([this, dirty]() -> kit::Task<void> {
    try {
      co_await setKey("sync_dirty_v1", dirty ? "1" : "0");
    } catch (...) {
    }
  });
}

// Queues an empty task behind the writes already on the chain. When that task has run, the earlier
// writes are over, whether they succeeded or failed.
kit::Task<void> SyncService::dirtyWritesDone() {
  auto nothing = []() -> kit::Task<void> { co_return; };
  co_await dirtyWrites_->run(std::move(nothing));
}

void SyncService::cancelScheduledSync() {
  debounce_.cancel();
  rerunRequested_ = false;
}

// Ignored without a token or under suppression. Each new request cancels the waiting timer, so
// requests at 0, 200 and 400 ms with the default 300 ms delay give one pass at about 700 ms.
void SyncService::scheduleSync(kit::Duration delay, bool markDirty) {
  if (!api_.token() || suppressed()) return;
  // Counted before the running-pass test, so a change made during a pass moves dirtyCounter_ past
  // that pass's dirtyAtStart. The stored flag lets the change survive the end of the process.
  if (markDirty) {
    ++dirtyCounter_;
    writeSyncDirtyFlag(true);
  }
  // Two passes never overlap: syncNow reads this request when the running pass ends and starts
  // another one then.
  if (passRunning_) {
    rerunRequested_ = true;
    return;
  }
  debounce_.cancel();
  if (delay > kit::Duration::zero()) {
    debounce_ = kit::Timer::once(delay, [this] { tasks_.spawn(startScheduledPass()); });
  } else {
    tasks_.spawn(startScheduledPass());
  }
}

kit::Task<void> SyncService::startScheduledPass() {
  // The token, suppression and running pass may all have changed while the timer waited, so the
  // conditions of scheduleSync are tested again.
  if (!api_.token() || suppressed()) co_return;
  if (passRunning_) {
    rerunRequested_ = true;
    co_return;
  }
  try {
    co_await syncNow();
  } catch (...) {
    logLine("[sync] syncNow error: " + text::failureText(std::current_exception()));
  }
}

// Runs a pass if an earlier run of the process left the dirty flag set. A second call while the
// first is under way returns at once, and failures are logged or dropped, so the caller needs no
// handler.
kit::Task<void> SyncService::flushDirtySyncAtStart() {
  if (startupFlushRunning_) co_return;
  startupFlushRunning_ = true;
  try {
    // co_await binds tighter than the comparison, so the stored text is what is compared. Just "1"
    // counts as dirty.
    const bool dirty = co_await getKey("sync_dirty_v1") == "1";
    if (dirty && api_.token() && !suppressed()) {
      if (passRunning_) {
        rerunRequested_ = true;
      } else {
        try {
          co_await syncNow();
        } catch (...) {
          logLine("[sync] startup flush error: " + text::failureText(std::current_exception()));
        }
      }
    }
  } catch (...) {
    // An unreadable flag: the periodic pass comes anyway.
  }
  startupFlushRunning_ = false;
}

// Returns without a pass when signed out. When a pass is already running it asks for a rerun and
// returns without waiting for it, so a normal return does not mean the data is in step. A failure
// of the pass itself is rethrown after the bookkeeping.
kit::Task<void> SyncService::syncNow() {
  if (rewire) rewire();
  // Queued serial tasks, such as a session change, finish first. The token is read after this wait
  // because such a task may have altered it.
  co_await serialTasksDrained();
  if (!api_.token()) co_return;
  if (passRunning_) {
    rerunRequested_ = true;
    co_return;
  }
  debounce_.cancel();
  // There is no suspension between the passRunning_ test and this line, so two callers resumed
  // from the wait above cannot both start a pass.
  passRunning_ = true;
  ++passesStarted_;
  Pass pass;
  pass.dirtyAtStart = dirtyCounter_;
  pass.generation = api_.generation();
  std::exception_ptr failure;
  try {
    co_await runPassBody(pass);
  } catch (...) {
    failure = std::current_exception();
  }
  // Lowered before the rerun request is handled: scheduleSync would otherwise see a running pass
  // and just set the request again.
  passRunning_ = false;
  // Tested even when the pass failed, since documents applied before the failure are already
  // stored and the pages have to show them.
  if (pass.applied) {
    // The pages read what the pass brought in next: what a pass over long
    // documents freed goes back to the system first, or a long playlist's
    // new read comes on top of it.
    if (std::exchange(longTextsHandled_, false)) {
      auto giveBack = [] { return malloc_trim(0); };
      (void)co_await kit::run_blocking(std::move(giveBack));
    }
    bumpQuietly(syncRevision());
  }
  if (rerunRequested_) {
    rerunRequested_ = false;
    // The changes behind the rerun were marked when they were made, so it is not marked dirty
    // again.
    if (api_.token()) scheduleSync(kit::Duration::zero(), false);
  }
  if (failure) std::rethrow_exception(failure);
}

// Resets the local data if it belongs to another account. With owner "7" and user 9 it is foreign.
// With no owner the cached account id decides: 7 against user 9 is foreign, while a missing id or
// 0 lets user 9 take the data over.
kit::Task<void> SyncService::checkOwner(long long userId) {
  const std::string owner = trim(co_await getKey("sync_owner_account_id_v1"));
  std::optional<long long> metaId;
  try {
    // Parsing without exceptions gives a discarded value for bad text, which fails the is_object
    // test and leaves metaId unset.
    const Json meta = Json::parse(co_await getKey("cached_account_meta_v1"), nullptr, false);
    if (meta.is_object() && meta.contains("id") && meta["id"].is_number()) {
      metaId = meta["id"].is_number_integer() ? meta["id"].get<long long>()
                                              : static_cast<long long>(meta["id"].get<double>());
    }
  } catch (...) {
  }
  const std::string mine = std::to_string(userId);
  const bool foreign = (!owner.empty() && owner != mine) ||
                       (owner.empty() && metaId && *metaId > 0 && *metaId != userId);
  if (foreign) {
    // The reset clears both the owner key and pendingFirstPassUser_, so the new owner is recorded
    // after it.
    co_await resetLocalUserData();
    co_await setKey("sync_owner_account_id_v1", mine);
    pendingFirstPassUser_ = userId;
    confirmedOwnerUser_.reset();
  } else if (owner.empty()) {
    co_await setKey("sync_owner_account_id_v1", mine);
  }
}

kit::Task<void> SyncService::checkOwnerAtStart(long long userId) {
  co_await checkOwner(userId);
}

// Raising the epoch first makes a pass begun under the old session stale at its next check. Kept
// changes are read before adoptSession because that may reset the user state, and keptHeld_ stays
// up meanwhile. A failure is rethrown before dropKeptChanges, so the kept changes are not
// forgotten by a sign-in that did not complete.
kit::Task<void> SyncService::onSessionChanged(long long userId) {
  ++syncEpoch_;
  cancelScheduledSync();
  // Changes kept from a refused session go back to their own account only;
  // any other sign-in forgets them unread.
  std::optional<Json> kept;
  if (userId > 0) kept = co_await readKeptChanges(userId);
  keptHeld_ = kept.has_value();
  std::exception_ptr failure;
  try {
    co_await adoptSession(userId);
    if (kept) co_await restoreKeptChanges(userId, std::move(*kept));
  } catch (...) {
    failure = std::current_exception();
  }
  keptHeld_ = false;
  if (failure) std::rethrow_exception(failure);
  co_await dropKeptChanges();
}

// Settles whose data is on the device. The recorded owner signing in again keeps it and is
// confirmed, unowned data is adopted, and anything else is reset. A userId of 0 or less always
// resets and records no owner.
kit::Task<void> SyncService::adoptSession(long long userId) {
  const std::string owner = trim(co_await getKey("sync_owner_account_id_v1"));
  std::optional<long long> metaId;
  {
    const Json meta = Json::parse(co_await getKey("cached_account_meta_v1"), nullptr, false);
    if (meta.is_object() && meta.contains("id") && meta["id"].is_number_integer())
      metaId = meta["id"].get<long long>();
  }
  if (userId > 0 && owner == std::to_string(userId)) {
    confirmedOwnerUser_ = userId;
    pendingFirstPassUser_.reset();
    co_return;
  }
  // A first sign-in on a device that holds no account's data yet (no owner,
  // no other account cached) adopts the guest's data instead of wiping it.
  if (userId > 0 && owner.empty() && (!metaId || *metaId <= 0 || *metaId == userId)) {
    co_await setKey("sync_owner_account_id_v1", std::to_string(userId));
    confirmedOwnerUser_.reset();
    pendingFirstPassUser_.reset();
    co_return;
  }
  co_await resetLocalUserData();
  if (userId > 0) {
    co_await setKey("sync_owner_account_id_v1", std::to_string(userId));
    pendingFirstPassUser_ = userId;
    confirmedOwnerUser_.reset();
  }
}

// The epoch and dirty counter both move, so a running pass no longer matches what it noted at its
// start. The last-push records go too, so nothing sent for the old account counts as sent for the
// next.
kit::Task<void> SyncService::resetLocalUserData() {
  ++syncEpoch_;
  cancelScheduledSync();
  ++dirtyCounter_;
  confirmedOwnerUser_.reset();
  pendingFirstPassUser_.reset();
  lastThemePush_ = {};
  lastDownloadsPush_ = {};
  lastFollowsExchange_ = {};
  followsChangedLocally_ = false;
  lastSyncTime.set(std::nullopt);
  co_await runWithoutSync(clearLocalUserData());
  if (signOutHook()) {
    try {
      co_await signOutHook()();
    } catch (...) {
    }
  }
  // Waits out the flag writes already queued, so none of them lands after the caller goes on to
  // record a new owner.
  co_await dirtyWritesDone();
  // Raising the sync revision makes its listeners raise the others under a guard of their own.
  // Suppression is a depth count, so the inner guard's end does not lift this one.
  Suppress s(*this);
  bump(favouritesRevision());
  bump(libraryRevision());
  bump(profileRevision());
  bump(listenStatsRevision());
  bump(syncRevision());
}

// Each step has its own guard, so one failed write or hook does not leave the remaining data of
// the old account in place.
kit::Task<void> SyncService::clearLocalUserData() {
  auto quietly = [](kit::Task<void> t) -> kit::Task<void> {
    try {
      co_await std::move(t);
    } catch (...) {
    }
  };
  for (const char* doc : kCoreDocs) co_await quietly(core_.importDoc(doc, ""));
  // Base and revision are rewritten as a pair: a base left from the old account would otherwise
  // serve as the starting point for the next account's merge.
  for (const char* doc : kAllDocs) {
    co_await quietly(setKey(std::string("sync_base_") + doc, ""));
    co_await quietly(setKey(std::string("sync_rev_") + doc, "0"));
  }
  for (const char* key : kUserKeys) co_await quietly(setKey(key, ""));
  if (hooks.resetTilesLayout) {
    try {
      hooks.resetTilesLayout();
    } catch (...) {
    }
  }
  for (const char* key : kTileKeys) co_await quietly(setKey(key, ""));
  if (hooks.clearWaveCaches) {
    try {
      hooks.clearWaveCaches();
    } catch (...) {
    }
  }
  // The mix name sits in the middle of the key, as in wave_daily_mix_fresh_v1.
  for (const char* mix : kMixes)
    co_await quietly(setKey(std::string("wave_daily_mix_") + mix + "_v1", ""));
  if (hooks.resetWaveState) {
    try {
      hooks.resetWaveState();
    } catch (...) {
    }
  }
  if (hooks.dropPinnedThemeArtwork) {
    try {
      hooks.dropPinnedThemeArtwork();
    } catch (...) {
    }
  }
}

}  // namespace zevo::ui
