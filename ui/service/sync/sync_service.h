#pragma once
// SyncService keeps the signed-in user's data on this device and on the
// service in step, one named document at a time: the debounced request
// (scheduleSync), the pass with its fixed order of documents, the dirty
// flag that outlives the process, the suppression that keeps applied
// remote data from asking for another pass, and the owner of the local
// data across account changes.
//
// Every step of a pass, and every exchange, tests after each wait that the
// pass is still current (same sync epoch, session generation, token and
// user) and stops without writing anything once it is not.
//
// One process-wide instance (syncService()); main thread only.

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "toolkit/async/listenable.h"
#include "toolkit/async/serial_chain.h"
#include "toolkit/async/task.h"
#include "toolkit/async/timer.h"
#include "toolkit/json/bounded_json.h"
#include "ui/service/api_client.h"
#include "ui/service/followed_artists/followed_artists.h"

namespace zevo::ui {

class ApiClient;
class SettingsStore;
using Json = nlohmann::json;

inline constexpr kit::Duration kSyncDebounce = std::chrono::milliseconds(300);
inline constexpr kit::Duration kSyncPeriod = std::chrono::seconds(600);

// The core's synced documents and the rest of the core the pass needs.
struct SyncCore {
  std::function<kit::Task<std::string>(std::string kind)> exportDoc;
  std::function<kit::Task<void>(std::string kind, std::string text)> importDoc;
  std::function<kit::Task<std::string>(std::string kind, std::string local, std::string remote)>
      mergeDoc;
  std::function<kit::Task<std::string>()> downloadsIndex;
  FollowStore follows;
};
SyncCore nativeSyncCore();

struct DocSyncResult {
  bool applied = false;
  bool ok = false;
  bool operator==(const DocSyncResult&) const = default;
};

// What a pass and a reset reach beyond the service and the core: the
// per-user state of other subsystems. Empty hooks are skipped.
struct SyncHooks {
  // The profile theme's JSON (currentProfileThemeJson) and its PUT.
  std::function<Json()> currentProfileThemeJson;
  std::function<kit::Task<void>(Json)> putProfileTheme;
  std::function<kit::Task<void>()> restoreProfileTheme;
  std::function<bool()> profileThemePinned;
  std::function<void()> dropPinnedThemeArtwork;
  // The quick-tiles layout (its owner fills these).
  std::function<kit::Task<void>(std::string text)> applyTilesLayoutJson;
  std::function<void()> resetTilesLayout;
  // My Wave's caches and state.
  std::function<void()> clearWaveCaches;
  std::function<void()> resetWaveState;
  // The signed-in user's record (cacheAccountMeta, refreshSessionUser).
  std::function<kit::Task<void>()> refreshSessionUser;
  std::function<int()> downloadsRevision;
  // A merge of two statistics documents (the statistics screens' own).
  std::function<std::string(const std::string& local, const std::string& remote)>
      mergeListeningStats;
  // Writes a statistics document to be kept (the statistics store's own,
  // ordered with its other writers); empty: applyStatsDoc.
  std::function<kit::Task<void>(std::string text)> applyListeningStats;
};

class SyncService {
 public:
  SyncService(ApiClient& api, SettingsStore& settings, SyncCore core);
  ~SyncService();
  SyncService(const SyncService&) = delete;
  SyncService& operator=(const SyncService&) = delete;

  SyncHooks hooks;

  void scheduleSync(kit::Duration delay = kSyncDebounce, bool markDirty = true);
  kit::Task<void> syncNow();
  void cancelScheduledSync();
  void writeSyncDirtyFlag(bool dirty);
  kit::Task<void> dirtyWritesDone();

  // Suppression: requests for a sync are ignored while it is above 0.
  template <class F>
  void runWithoutSync(F&& action) {
    Suppress s(*this);
    std::forward<F>(action)();
  }
  kit::Task<void> runWithoutSync(kit::Task<void> action);
  bool suppressed() const { return suppressDepth_ > 0; }

  kit::Task<void> onSessionChanged(long long userId);
  // A refused session (SignOutCause::refused) keeps the documents the
  // service has not confirmed for the same account's next sign-in, which
  // puts them back with their bases before its first pass; then, as for
  // every sign-out, the local user data is reset.
  kit::Task<void> onLoggedOut(SignOutCause cause = SignOutCause::asked);
  // The user-state reset's step: forgets kept changes unless a refused
  // session holds them for its account's next sign-in.
  kit::Task<void> dropKeptChangesUnlessHeld();
  // Where kept changes wait (a 0600 file in a 0700 folder); empty:
  // "sync_kept/changes.json" in the app's private data.
  std::filesystem::path keptChangesFile;
  kit::Task<void> checkOwnerAtStart(long long userId);
  kit::Task<void> resetLocalUserData();
  kit::Task<void> flushDirtySyncAtStart();

  // The follows reconciliation of a "follows_changed" message, and of
  // several at once (oldest first): one read of the service's list, and
  // each message's change only when that read fails.
  kit::Task<bool> applyFollowsChanged(Json message);
  kit::Task<bool> applyFollowsChanges(std::vector<Json> messages);
  void markFollowsChangedLocally() { followsChangedLocally_ = true; }

  bool passRunning() const { return passRunning_; }
  bool rerunRequested() const { return rerunRequested_; }
  bool timerPending() const { return debounce_.active(); }
  int syncEpoch() const { return syncEpoch_; }
  int passesStarted() const { return passesStarted_; }
  std::optional<long long> pendingFirstPassUser() const { return pendingFirstPassUser_; }
  std::optional<long long> confirmedOwnerUser() const { return confirmedOwnerUser_; }

  kit::ValueNotifier<std::optional<std::chrono::system_clock::time_point>> lastSyncTime;

  // Logs the pass's failures; the default writes to stderr.
  std::function<void(const std::string&)> log;
  // Re-installs the API client's hooks at the start of each pass.
  std::function<void()> rewire;
  // One line through `log`.
  void logLine(const std::string& line);

 private:
  struct Suppress {
    explicit Suppress(SyncService& s) : s_(s) { ++s_.suppressDepth_; }
    ~Suppress() { --s_.suppressDepth_; }
    SyncService& s_;
  };
  // One pass: its session generation, user, epoch and dirty count at the
  // start, and what its documents did.
  struct Pass {
    int generation = 0;
    long long userId = 0;
    int epoch = 0;
    int dirtyAtStart = 0;
    bool applied = false;
    bool allOk = true;
  };
  using Current = std::function<bool()>;

  kit::Task<void> runPassBody(Pass& pass);
  kit::Task<void> startScheduledPass();
  kit::Task<void> checkOwner(long long userId);
  kit::Task<void> adoptSession(long long userId);
  // Kept changes (kept_changes.cpp).
  std::filesystem::path keptFile() const;
  kit::Task<void> keepUnconfirmedChanges();
  kit::Task<std::optional<Json>> readKeptChanges(long long userId);
  kit::Task<void> restoreKeptChanges(long long userId, Json docs);
  kit::Task<void> dropKeptChanges();
  kit::Task<void> clearLocalUserData();
  void bumpQuietly(kit::ValueNotifier<int>& revision);

  // Document exchanges (sync_documents.cpp).
  kit::Task<DocSyncResult> syncCoreDoc(std::string doc, Json entry, Current isCurrent);
  kit::Task<DocSyncResult> syncPrefDoc(std::string doc, std::string key, Json entry,
                                       Current isCurrent);
  kit::Task<DocSyncResult> syncStatsDoc(Json entry, Current isCurrent);
  kit::Task<bool> syncDownloadsDoc(const Json& docs, Current isCurrent, int generation);
  kit::Task<DocSyncResult> syncFollowsWithService(Current isCurrent, std::string exportBefore,
                                                  std::string baseBefore, Json entry);
  kit::Task<long long> putDoc(std::string doc, std::string value, long long baseRev);
  kit::Task<void> saveBase(std::string doc, std::string text, long long rev);
  kit::Task<std::string> getKey(std::string key);
  kit::Task<void> setKey(std::string key, std::string value);

  ApiClient& api_;
  SettingsStore& settings_;
  SyncCore core_;
  bool passRunning_ = false;
  bool rerunRequested_ = false;
  kit::Timer debounce_;
  int suppressDepth_ = 0;
  int dirtyCounter_ = 0;
  int syncEpoch_ = 0;
  int passesStarted_ = 0;
  std::optional<long long> pendingFirstPassUser_;
  std::optional<long long> confirmedOwnerUser_;
  struct {
    int generation = -1;
    std::optional<std::string> text;
  } lastThemePush_;
  struct {
    int generation = -1;
    int revision = -1;
  } lastDownloadsPush_;
  struct {
    int generation = -1;
    std::optional<kit::Duration> at;
  } lastFollowsExchange_;
  bool followsChangedLocally_ = false;
  bool startupFlushRunning_ = false;
  bool keptHeld_ = false;          // kept changes wait for their account's sign-in
  bool longTextsHandled_ = false;  // a document of the pass ran to megabytes
  std::unique_ptr<kit::SerialChain> dirtyWrites_;
  kit::TaskScope tasks_;  // last
};

// The process-wide service over apiClient(), nativeSettings() and the core.
SyncService& syncService();
// The pages' side of `sync`: each change of the favourites, the library or
// the profile asks it for a pass (unless suppressed), and a pass that
// applied remote documents raises those three revisions for every page
// that follows them. Kept as long as the subscriptions are.
std::vector<kit::Subscription> followLocalChanges(SyncService& sync);
// The members of the GET "/api/sync" answer a pass reads: each document's
// value and revision.
std::shared_ptr<const kit::JsonFields> syncStateFields();
// scheduleSync on the process-wide service.
void scheduleSync(kit::Duration delay = kSyncDebounce, bool markDirty = true);

// Local documents (local_documents.cpp).
std::vector<Json> readJsonList(const std::optional<std::string>& text);
Json readJsonMap(const std::optional<std::string>& text);
kit::Task<std::vector<Json>> readJsonListPref(SettingsStore& settings, std::string key);
kit::Task<Json> readJsonMapPref(SettingsStore& settings, std::string key);
Json parseJsonObjectOrEmpty(const std::string& text);
bool bucketsAreEmpty(const Json& buckets);
kit::Task<std::string> buildStatsDoc(SettingsStore& settings);
kit::Task<void> applyStatsDoc(SettingsStore& settings, std::string text);
// The fallback merge of two statistics documents: the log and history
// joined without repeats, buckets and year totals of the larger side.
std::string mergeListeningStatsFallback(const std::string& local, const std::string& remote);
bool isTileCoverUrl(const std::string& text);

}  // namespace zevo::ui
