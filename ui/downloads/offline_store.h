#pragma once
// The offline store: one object for the process, made at first use. It has
// the native core download tracks into the offline folder, keeps the index
// beside them and the copies in the Music folder, runs a collection's
// download as one job with progress (one job at a time, a newer one
// superseding), caches the set of downloaded keys per downloadsRevision and
// downloads the favourites by itself when that setting is on.
// Main thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "contract/records.h"
#include "contract/track.h"
#include "toolkit/async/completer.h"
#include "toolkit/async/listenable.h"
#include "toolkit/async/subscription.h"
#include "toolkit/async/task.h"
#include "toolkit/async/timer.h"
#include "ui/base/app_revisions.h"
#include "ui/downloads/action_scope.h"

namespace zevo::ui {

struct OfflineJob {
  std::string key;  // a collection id, "__auto_fav__" or "__redownload_all__"
  int total = 0, done = 0, failed = 0;
  bool operator==(const OfflineJob&) const = default;
};
// (done + failed) / total within 0..1; 0 for no tracks.
double jobProgress(const OfflineJob& job);

// Whether the network in use lets the favourites download by themselves.
// This platform tells no metered or mobile network apart, so every one does.
inline bool autoDownloadAllowed() {
  return true;
}

inline constexpr const char* kAutoFavouritesJob = "__auto_fav__";
inline constexpr const char* kRedownloadAllJob = "__redownload_all__";

// The native calls the store makes; the program's are the core's, tests may
// replace any of them.
struct OfflineNative {
  std::function<kit::Task<void>(std::string source, std::string id)> downloadTrack;
  std::function<kit::Task<void>(core::Track)> rememberDownload;
  std::function<kit::Task<std::string>()> downloadsIndex;
  std::function<kit::Task<std::vector<core::Track>>()> favoriteTracks;
  std::function<kit::Task<std::vector<core::Playlist>>()> myPlaylists;
  std::function<kit::Task<std::optional<std::string>>(std::string key)> getSetting;
  std::function<kit::Task<void>(std::string key, std::string value)> setSetting;
  std::function<kit::Task<core::Track>(std::string source, std::string id, std::string title,
                                       std::string artist, std::optional<std::string> artwork)>
      trackFromLink;
  std::function<kit::Task<void>(std::string source, std::string id)> removeDownloadFile;
  std::function<kit::Task<void>(std::string source, std::string id)> forgetDownload;
  std::function<kit::Task<std::vector<core::Track>>(std::string provider, std::string query)>
      searchProvider;
  std::function<kit::Task<core::FileTotals>()> downloadsStats;
  std::function<kit::Task<core::FileTotals>()> audioCacheStats;
  std::function<kit::Task<void>()> clearDownloads;
  std::function<kit::Task<bool>(std::string source, std::string id)> isDownloaded;
};
// The core's calls.
OfflineNative nativeOfflineCalls();

class OfflineStore {
 public:
  explicit OfflineStore(OfflineNative native);
  // The process's store, made at first use with the core's calls.
  static OfflineStore& instance();
  // The process's store when it was made, else null.
  static OfflineStore* ifMade();
  // Tests: replaces the process's store (null: the next instance() makes a
  // fresh one).
  static void resetInstance(std::unique_ptr<OfflineStore> store = nullptr);

  const OfflineNative& native() const { return native_; }
  kit::ValueNotifier<std::optional<OfflineJob>>& job() { return job_; }
  kit::ValueNotifier<bool>& autoOffline() { return autoOffline_; }

  // Once at start-up: reads "auto_offline_favs_wifi", follows the
  // favourites, and downloads them 4 s later when the setting is "1".
  kit::Task<void> startAutoOffline();
  kit::Task<void> autoDownloadFavourites();
  void onFavouritesChanged();

  // Downloads the tracks not downloaded yet as the job `key`; messages go
  // to `scope` unless silent.
  kit::Task<void> downloadCollection(ActionScope scope, std::string name, std::string key,
                                     std::vector<core::Track> tracks, bool silent = false);
  kit::Task<std::vector<core::Track>> pendingTracks(std::vector<core::Track> tracks);
  kit::Task<bool> allDownloaded(std::vector<core::Track> tracks);

  // The downloaded keys (source ":" id) for the current downloadsRevision;
  // loads share one request; a failed load answers an empty set uncached.
  kit::Task<std::set<std::string>> downloadedKeys();
  std::optional<std::set<std::string>> cachedDownloadedKeys() const;
  kit::Task<std::set<std::string>> loadDownloadedKeys();
  // The key joins the cache, which moves on with the revision it raises.
  void markDownloaded(const std::string& source, const std::string& id);
  // Sign-out and delete-all: timer cancelled, cache dropped, job cancelled.
  void invalidateDownloadedKeys();
  void cancelJob();

  struct FolderRow {
    std::string source, id, title, artist, artwork;
    double durationSec = 0;
    std::int64_t savedAt = 0;
  };
  // The downloaded files of the offline folder with their index metadata,
  // newest first.
  std::vector<FolderRow> readIndex();
  // Both listings merged into playable tracks (the native one's order
  // first), placeholders repaired from what the library knows; [] on any
  // failure. Starts the background repair of what is still missing.
  kit::Task<std::vector<core::Track>> listDownloads();
  kit::Task<void> recoverMetadata(std::vector<core::Track> tracks);
  // Downloads every non-local download again as the job
  // "__redownload_all__". The old file of a track is kept aside until its
  // new download arrived, and put back when that fails.
  kit::Task<void> redownloadAll(ActionScope scope);
  // Removes the downloads of the tracks that are not local, at most
  // kRemovalBatch at a time in list order, with one bump of the revision at
  // the end; a track whose removal fails stays downloaded.
  static constexpr std::size_t kRemovalBatch = 10;
  kit::Task<void> removeDownloads(std::vector<core::Track> tracks);

  // Fetches one track again keeping the good file until the new one is in.
  kit::Task<void> refetch(const core::Track& track);

  // Metadata repair lookups (oEmbed); tests replace them.
  std::function<kit::Task<std::optional<std::string>>(std::string url)> fetchOembed;

 private:
  struct JobRun;
  kit::Task<void> worker(std::shared_ptr<JobRun> run, bool redownload);
  kit::Task<std::set<std::string>> sharedLoad(int revision);
  // One track's file, listing line, index entry and recorded copies; false
  // when a step failed (the later ones are not taken).
  kit::Task<bool> removeOneDownload(core::Track track);

  OfflineNative native_;
  kit::ValueNotifier<std::optional<OfflineJob>> job_;
  kit::ValueNotifier<bool> autoOffline_{false};
  std::set<std::string> recoveryAttempted_;
  int jobGeneration_ = 0;
  kit::Timer autoTimer_;
  bool autoStarted_ = false;
  int cachedRevision_ = -1;
  std::optional<std::set<std::string>> cachedKeys_;
  std::optional<kit::Future<std::set<std::string>>> pendingKeys_;
  kit::Subscription favouritesSub_;
  kit::Timer startTimer_;
};

// Deletes every download: the core's files, the offline index, the
// Music-folder copies the index records (the user's own files there stay),
// the core's downloads index; then the key cache is dropped and
// downloadsRevision raised. The first failure stops it and is thrown.
kit::Task<void> deleteEveryDownload(OfflineStore& store);

}  // namespace zevo::ui
