/*
 * Runs offline downloads as cancellable jobs and answers which tracks are already on disk. A
 * collection is cut down to the tracks still missing, put in a JobRun and worked off by up to two
 * coroutines that call the functions held in native_. jobGeneration_ decides which run may still
 * report: starting or cancelling a job raises it, and workers compare it after their awaits. The
 * key cache is tied to downloadsRevision, so code that raises the revision either moves
 * cachedRevision_ along with it or accepts a reload. The folder scan feeds that cache beside the
 * core's own listing.
 */
#include "ui/downloads/offline_store.h"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <system_error>

#include "toolkit/async/combinators.h"
#include "ui/base/i18n/translate.h"
#include "ui/base/native/core_api.h"
#include "ui/common/helpers/shared_functions.h"
#include "ui/common/tracks/favourites.h"
#include "ui/downloads/music_folder.h"
#include "ui/downloads/offline_index.h"
#include "ui/downloads/offline_names.h"
#include "ui/downloads/text_rules.h"

namespace zevo::ui {
namespace fs = std::filesystem;
using namespace std::chrono_literals;
using i18n::fillPlaceholder;
using i18n::translate;

namespace {

// The one owner of the process's store, shared by instance(), ifMade() and resetInstance(). It
// starts null, and only instance() fills it by itself.
std::unique_ptr<OfflineStore>& storeCell() {
  static std::unique_ptr<OfflineStore> s;
  return s;
}

// Keeps empty pieces: "a\n" gives "a" and "", and an empty text gives one empty piece, so callers
// must skip blanks themselves.
std::vector<std::string> splitOn(const std::string& s, char sep) {
  std::vector<std::string> out;
  std::size_t start = 0;
  while (true) {
    const auto at = s.find(sep, start);
    out.push_back(s.substr(start, at == std::string::npos ? std::string::npos : at - start));
    if (at == std::string::npos) break;
    start = at + 1;
  }
  return out;
}

// A name in the offline folder the core never lists (it takes only
// "<key>.audio"): the good file waits there during its re-download.
fs::path asideName(const fs::path& file) {
  fs::path p = file;
  // Appends to the whole name, so "x.audio" becomes "x.audio.keep" and taking the stem later gives
  // "x.audio" back.
  p += ".keep";
  return p;
}

}  // namespace

// With done 3, failed 1 and total 8 this gives 0.5. Failures count as progress, so a job with
// failed tracks still reaches 1.
double jobProgress(const OfflineJob& job) {
  if (job.total <= 0) return 0;
  return std::clamp(double(job.done + job.failed) / job.total, 0.0, 1.0);
}

// The lambdas capture nothing and take their arguments by value, so each coroutine frame owns its
// strings and tracks while the core's call is suspended. A captured value would live in the lambda
// object instead and could be gone by then.
OfflineNative nativeOfflineCalls() {
  OfflineNative n;
  n.downloadTrack = [](std::string s, std::string id) -> kit::Task<void> {
    co_await native::downloadTrack(s, id);
  };
  n.rememberDownload = [](core::Track t) -> kit::Task<void> {
    co_await native::rememberDownload(t);
  };
  n.downloadsIndex = []() -> kit::Task<std::string> {
    co_return co_await native::downloadsIndex();
  };
  n.favoriteTracks = []() -> kit::Task<std::vector<core::Track>> {
    co_return co_await native::favoriteTracks();
  };
  n.myPlaylists = []() -> kit::Task<std::vector<core::Playlist>> {
    co_return co_await native::myPlaylists();
  };
  n.getSetting = [](std::string k) -> kit::Task<std::optional<std::string>> {
    co_return co_await native::getSetting(k);
  };
  n.setSetting = [](std::string k, std::string v) -> kit::Task<void> {
    co_await native::setSetting(k, v);
  };
  n.trackFromLink = [](std::string s, std::string id, std::string t, std::string a,
                       std::optional<std::string> art) -> kit::Task<core::Track> {
    co_return co_await native::trackFromLink(s, id, t, a, art);
  };
  n.removeDownloadFile = [](std::string s, std::string id) -> kit::Task<void> {
    co_await native::removeDownloadFile(s, id);
  };
  n.forgetDownload = [](std::string s, std::string id) -> kit::Task<void> {
    co_await native::forgetDownload(s, id);
  };
  n.searchProvider = [](std::string p, std::string q) -> kit::Task<std::vector<core::Track>> {
    co_return co_await native::searchProvider(p, q);
  };
  n.downloadsStats = []() -> kit::Task<core::FileTotals> {
    co_return co_await native::downloadsStats();
  };
  n.audioCacheStats = []() -> kit::Task<core::FileTotals> {
    co_return co_await native::audioCacheStats();
  };
  n.clearDownloads = []() -> kit::Task<void> { co_await native::clearDownloads(); };
  n.isDownloaded = [](std::string s, std::string id) -> kit::Task<bool> {
    co_return co_await native::isDownloaded(s, id);
  };
  return n;
}

OfflineStore::OfflineStore(OfflineNative native) : native_(std::move(native)) {}

OfflineStore& OfflineStore::instance() {
  auto& s = storeCell();
  if (!s) s = std::make_unique<OfflineStore>(nativeOfflineCalls());
  return *s;
}

OfflineStore* OfflineStore::ifMade() {
  return storeCell().get();
}

void OfflineStore::resetInstance(std::unique_ptr<OfflineStore> store) {
  storeCell() = std::move(store);
}

// ---- auto-download ----

kit::Task<void> OfflineStore::startAutoOffline() {
  if (autoStarted_) co_return;
  // Set before the first co_await, so a second call made while the setting is still being read
  // returns at once and does not subscribe twice.
  autoStarted_ = true;
  try {
    auto v = co_await native_.getSetting("auto_offline_favs_wifi");
    autoOffline_.set(v && *v == "1");
  } catch (...) {
  }
  // Subscribed even when the setting is off or could not be read, since onFavouritesChanged checks
  // autoOffline_ at each change and it may be switched on later.
  favouritesSub_ = favouritesRevision().listen([this] { onFavouritesChanged(); });
  if (autoOffline_.value()) {
    startTimer_ = kit::Timer::once(4s, [this] { kit::spawn(autoDownloadFavourites()); });
  }
}

void OfflineStore::onFavouritesChanged() {
  if (!autoOffline_.value()) return;
  // The timer goes into the same member at each change, taking the place of the one from the
  // change before.
  autoTimer_ = kit::Timer::once(1200ms, [this] { kit::spawn(autoDownloadFavourites()); });
}

kit::Task<void> OfflineStore::autoDownloadFavourites() {
  try {
    if (!autoOffline_.value()) co_return;
    // downloadCollection supersedes whatever job runs, so a job under another key is left alone
    // here. An earlier automatic job may be replaced, because the new run covers what that one had
    // not finished.
    if (job_.value() && job_.value()->key != kAutoFavouritesJob) co_return;
    if (!autoDownloadAllowed()) co_return;
    auto favourites = co_await native_.favoriteTracks();
    // The setting is checked again because it may have been switched off while the favourites were
    // loading.
    if (favourites.empty() || !autoOffline_.value()) co_return;
    co_await downloadCollection(ActionScope(), translate("Любимое"), kAutoFavouritesJob,
                                std::move(favourites), true);
  } catch (...) {
  }
}

// ---- jobs ----

struct OfflineStore::JobRun {
  std::string key;
  // The value of jobGeneration_ at the start of the run; the run is current only while the two are
  // equal.
  int generation = 0;
  std::vector<core::Track> tracks;
  // Index of the next track nobody has taken. With five tracks two workers start on 0 and 1, and
  // the first to finish takes 2.
  std::size_t cursor = 0;
  int done = 0, failed = 0;
};

// Drops local tracks, tracks whose key is already downloaded and repeats within the list, keeping
// the order of what remains. If the keys fail to load the set is empty, so tracks already on disk
// count as pending too.
kit::Task<std::vector<core::Track>> OfflineStore::pendingTracks(std::vector<core::Track> tracks) {
  std::vector<core::Track> out;
  if (tracks.empty()) co_return out;
  const auto keys = co_await downloadedKeys();
  std::set<std::string> seen;
  for (auto& t : tracks) {
    if (t.source == "local") continue;
    // Read before the track is moved into the result.
    const std::string k = t.key();
    if (!seen.insert(k).second || keys.contains(k)) continue;
    out.push_back(std::move(t));
  }
  co_return out;
}

kit::Task<void> OfflineStore::refetch(const core::Track& track) {
  // The good file waits aside until the new one is in; the core's listing
  // never names it, so playback of the old file is only paused, not lost.
  std::optional<fs::path> aside;
  if (auto file = offlineAudioFile(track)) {
    std::error_code ec;
    const fs::path to = asideName(*file);
    fs::rename(*file, to, ec);
    if (!ec) aside = to;
  }
  try {
    co_await native_.removeDownloadFile(track.source, track.id);
    co_await native_.downloadTrack(track.source, track.id);
  } catch (...) {
    // A failure can come after a new file has already landed. The old file returns to its name
    // only when offlineAudioFile finds nothing for the track; otherwise the new file stays and the
    // kept one is deleted.
    if (aside) {
      std::error_code ec;
      const fs::path back = aside->parent_path() / aside->stem();  // drops ".keep"
      if (!offlineAudioFile(track))
        fs::rename(*aside, back, ec);
      else
        fs::remove(*aside, ec);
    }
    // Passed on so that worker() counts the track as failed and skips the index and export steps.
    throw;
  }
  if (aside) {
    std::error_code ec;
    fs::remove(*aside, ec);
  }
}

// One of up to two loops over the same run. A track that throws is counted as failed and the loop
// goes on, so one bad track does not end the job.
kit::Task<void> OfflineStore::worker(std::shared_ptr<JobRun> run, bool redownload) {
  while (run->generation == jobGeneration_) {
    if (run->cursor >= run->tracks.size()) break;
    // The index is read and advanced with no co_await between, so two workers on the main thread
    // cannot take the same track. The copy stays in this frame across the awaits below.
    const core::Track track = run->tracks[run->cursor++];
    bool ok = true;
    try {
      if (redownload) {
        co_await refetch(track);
      } else {
        co_await native_.downloadTrack(track.source, track.id);
      }
      co_await native_.rememberDownload(track);
      std::vector<core::Track> one{track};
      // A repeated download waits for its index entry before exporting the copy; a first download
      // leaves its recording to the background, so the next track can start sooner.
      if (redownload) {
        co_await addTracksToOfflineIndex(std::move(one));
        (void)co_await exportToMusicFolder(track, false);
      } else {
        recordDownloadInBackground(track);
      }
    } catch (...) {
      ok = false;
    }
    // Checked again after the awaits: by now job_ may be empty or belong to a newer run, and this
    // one must not overwrite it.
    if (run->generation != jobGeneration_) co_return;
    if (ok) {
      ++run->done;
      markDownloaded(track.source, track.id);
    } else {
      ++run->failed;
    }
    job_.set(OfflineJob{run->key, int(run->tracks.size()), run->done, run->failed});
  }
}

kit::Task<void> OfflineStore::downloadCollection(ActionScope scope, std::string name,
                                                 std::string key, std::vector<core::Track> tracks,
                                                 bool silent) {
  auto pending = co_await pendingTracks(std::move(tracks));
  if (pending.empty()) {
    if (!silent) scope.show(translate("Все треки уже скачаны для офлайна"));
    co_return;
  }
  auto run = std::make_shared<JobRun>();
  run->key = key;
  // Raising the generation is what stops an earlier run; its workers leave at their next
  // comparison.
  run->generation = ++jobGeneration_;
  run->tracks = std::move(pending);
  const int total = int(run->tracks.size());
  job_.set(OfflineJob{key, total, 0, 0});
  if (!silent)
    scope.show(fillPlaceholder(fillPlaceholder(translate("Скачиваю «{n}» ({c})…"), "n", name), "c",
                               std::to_string(total)));
  std::vector<kit::Task<void>> workers;
  // Two workers at most, and a single one for a single track.
  for (int i = 0; i < std::min(2, total); ++i) workers.push_back(worker(run, false));
  co_await kit::when_all(std::move(workers));
  // A superseded or cancelled run ends without a message and leaves job_ to whoever changed it.
  if (run->generation != jobGeneration_) co_return;
  job_.set(std::nullopt);
  // The finished tracks were added to the cache by markDownloaded, so it is moved on with the bump
  // below instead of being read again.
  if (cachedKeys_ && cachedRevision_ == downloadsRevision().value()) ++cachedRevision_;
  bump(downloadsRevision());
  if (silent) co_return;
  if (run->failed > 0) {
    scope.show(fillPlaceholder(
        fillPlaceholder(translate("Скачано {d} из {t}"), "d", std::to_string(run->done)), "t",
        std::to_string(total)));
  } else {
    scope.show(
        fillPlaceholder(fillPlaceholder(translate("«{n}» скачан для офлайна ({d})"), "n", name),
                        "d", std::to_string(run->done)));
  }
}

// Works like downloadCollection but takes every listed track, since here being downloaded is the
// reason to fetch it. The cache is not moved on before the final bump, so the next lookup loads
// the keys afresh.
kit::Task<void> OfflineStore::redownloadAll(ActionScope scope) {
  std::vector<core::Track> list = co_await listDownloads();
  std::erase_if(list, [](const core::Track& t) { return t.source == "local"; });
  if (list.empty()) {
    scope.show(translate("Нет скачанных треков"));
    co_return;
  }
  auto run = std::make_shared<JobRun>();
  run->key = kRedownloadAllJob;
  run->generation = ++jobGeneration_;
  run->tracks = std::move(list);
  const int total = int(run->tracks.size());
  job_.set(OfflineJob{run->key, total, 0, 0});
  scope.show(fillPlaceholder(translate("Перекачиваю треки ({c})…"), "c", std::to_string(total)));
  std::vector<kit::Task<void>> workers;
  for (int i = 0; i < std::min(2, total); ++i) workers.push_back(worker(run, true));
  co_await kit::when_all(std::move(workers));
  if (run->generation != jobGeneration_) co_return;
  job_.set(std::nullopt);
  bump(downloadsRevision());
  if (run->failed > 0) {
    scope.show(fillPlaceholder(
        fillPlaceholder(translate("Перекачано {d} из {t}"), "d", std::to_string(run->done)), "t",
        std::to_string(total)));
  } else {
    scope.show(
        fillPlaceholder(translate("Перекачано треков: {d}"), "d", std::to_string(run->done)));
  }
}

// Does not interrupt a native download in progress. Its worker sees the new generation when that
// call returns, and takes no further track.
void OfflineStore::cancelJob() {
  ++jobGeneration_;
  job_.set(std::nullopt);
}

void OfflineStore::invalidateDownloadedKeys() {
  autoTimer_.cancel();
  startTimer_.cancel();
  // No load starts for revision -1, so one still under way, say for revision 7, finds a mismatch
  // at its end and does not refill the cache.
  cachedRevision_ = -1;
  cachedKeys_.reset();
  pendingKeys_.reset();
  cancelJob();
}

// ---- downloaded keys ----

std::optional<std::set<std::string>> OfflineStore::cachedDownloadedKeys() const {
  if (cachedKeys_ && cachedRevision_ == downloadsRevision().value()) return cachedKeys_;
  return std::nullopt;
}

kit::Task<std::set<std::string>> OfflineStore::sharedLoad(int revision) {
  std::set<std::string> keys;
  try {
    keys = co_await loadDownloadedKeys();
  } catch (...) {
    // Compared first so that a late failure of an old load does not drop the pending request of a
    // newer revision.
    if (cachedRevision_ == revision) pendingKeys_.reset();
    co_return std::set<std::string>{};
  }
  co_return keys;
}

// Answers from the cache when it fits the revision, else joins the load under way for that
// revision, else starts one.
kit::Task<std::set<std::string>> OfflineStore::downloadedKeys() {
  const int rev = downloadsRevision().value();
  if (cachedKeys_ && cachedRevision_ == rev) co_return *cachedKeys_;
  if (pendingKeys_ && cachedRevision_ == rev) {
    // Copied out of the member, because the load resets pendingKeys_ when it finishes, while
    // callers may still be waiting on it.
    kit::Future<std::set<std::string>> f = *pendingKeys_;
    co_return co_await std::move(f);
  }
  // Must be set before the load starts: loadDownloadedKeys reads it to know which revision its
  // result belongs to.
  cachedRevision_ = rev;
  cachedKeys_.reset();
  pendingKeys_ = kit::start(sharedLoad(rev));
  kit::Future<std::set<std::string>> f = *pendingKeys_;
  co_return co_await std::move(f);
}

// Joins the core's listing with the files found in the folder, so a track known to only one of
// them still counts as downloaded.
kit::Task<std::set<std::string>> OfflineStore::loadDownloadedKeys() {
  const int startedFor = cachedRevision_;
  std::set<std::string> keys;
  try {
    const std::string text = co_await native_.downloadsIndex();
    for (const auto& line : splitOn(text, '\n')) {
      if (line.empty()) continue;
      const auto f = splitOn(line, '\x1f');
      // The first two fields of a line are source and id; lines lacking either are skipped and
      // further fields ignored.
      if (f.size() >= 2 && !f[0].empty() && !f[1].empty()) keys.insert(f[0] + ":" + f[1]);
    }
    for (const auto& r : readIndex()) {
      if (!r.source.empty() && !r.id.empty()) keys.insert(r.source + ":" + r.id);
    }
  } catch (...) {
    if (cachedRevision_ == startedFor) pendingKeys_.reset();
    co_return std::set<std::string>{};
  }
  // If the load began for revision 7 and a lookup for 8 has started since, the result still goes
  // to those who waited for it but is not cached.
  if (cachedRevision_ == startedFor) {
    cachedKeys_ = keys;
    pendingKeys_.reset();
  }
  co_return keys;
}

// With a cache valid at revision 7, the key is added, the cache becomes valid for 8 and then the
// revision is set to 8. The cache moves first so that listeners asking for the keys find it
// current.
void OfflineStore::markDownloaded(const std::string& source, const std::string& id) {
  const int n = downloadsRevision().value();
  if (cachedKeys_ && cachedRevision_ == n) {
    cachedKeys_->insert(source + ":" + id);
    cachedRevision_ = n + 1;
  }
  downloadsRevision().set(n + 1);
}

// False for an empty list and for one holding only local tracks; local tracks among others are
// passed over.
kit::Task<bool> OfflineStore::allDownloaded(std::vector<core::Track> tracks) {
  if (tracks.empty()) co_return false;
  const auto keys = co_await downloadedKeys();
  bool seen = false;
  for (const auto& t : tracks) {
    if (t.source == "local") continue;
    if (!keys.contains(t.key())) co_return false;
    seen = true;
  }
  co_return seen;
}

kit::Task<bool> OfflineStore::removeOneDownload(core::Track t) {
  try {
    std::vector<std::string> copies;
    // Read before the index entry is removed below, as the names of the copies are recorded only
    // there.
    if (auto e = offlineEntry(readOfflineIndex(), t.key())) copies = e->musicFiles;
    co_await native_.removeDownloadFile(t.source, t.id);
    co_await native_.forgetDownload(t.source, t.id);
    co_await removeFromOfflineIndex(t.source, t.id);
    deleteMusicFolderFiles(copies);
  } catch (...) {
    // Turned into a result rather than thrown, so one failure does not disturb the rest of the
    // batch in removeDownloads.
    co_return false;
  }
  co_return true;
}

kit::Task<void> OfflineStore::removeDownloads(std::vector<core::Track> tracks) {
  if (tracks.empty()) co_return;
  std::vector<core::Track> remote;
  for (auto& t : tracks)
    if (t.source != "local") remote.push_back(std::move(t));
  // At most kRemovalBatch native deletions at a time, in list order.
  std::vector<std::string> removed;
  // With 25 tracks and a batch of 10 the rounds cover 0 to 9, 10 to 19 and 20 to 24, each awaited
  // before the next begins.
  for (std::size_t from = 0; from < remote.size(); from += kRemovalBatch) {
    const std::size_t to = std::min(remote.size(), from + kRemovalBatch);
    std::vector<kit::Task<bool>> batch;
    for (std::size_t i = from; i < to; ++i) batch.push_back(removeOneDownload(remote[i]));
    const std::vector<bool> done = co_await kit::when_all(std::move(batch));
    for (std::size_t i = from; i < to; ++i)
      if (done[i - from]) removed.push_back(remote[i].key());
  }
  // One bump; a cache built for the revision now moves on with it.
  const int n = downloadsRevision().value();
  if (cachedKeys_ && cachedRevision_ == n) {
    for (const auto& k : removed) cachedKeys_->erase(k);
    cachedRevision_ = n + 1;
  }
  downloadsRevision().set(n + 1);
}

// ---- the folder scan ----

std::vector<OfflineStore::FolderRow> OfflineStore::readIndex() {
  std::vector<FolderRow> rows;
  const fs::path dir = offlineFolder();
  std::error_code ec;
  if (!fs::is_directory(dir, ec)) return rows;
  try {
    const OfflineIndex index = readOfflineIndex();
    std::optional<std::map<std::uintmax_t, std::pair<std::string, std::string>>> bySize;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
      std::error_code e2;
      if (!it->is_regular_file(e2)) continue;
      const std::string name = it->path().filename().string();
      if (!name.ends_with(".audio")) continue;
      const auto size = it->file_size(e2);
      if (e2 || size == 0) continue;
      // The 6 is the length of ".audio". The name "613a62.audio" leaves "613a62", which decodes to
      // source "a" and id "b".
      const auto decoded = decodeOfflineFileKey(std::string_view(name).substr(0, name.size() - 6));
      if (!decoded) continue;
      FolderRow r;
      r.source = decoded->first;
      r.id = decoded->second;
      const auto entry = offlineEntry(index, r.source + ":" + r.id);
      if (entry) {
        r.title = trimmedText(entry->title);
        r.artist = trimmedText(entry->artist);
        r.artwork = entry->artwork;
        r.durationSec = entry->durationSec;
      }
      // Both are blanked together, so that the lookup by size below gets a chance to supply real
      // ones.
      if (isPlaceholderTrackInfo(r.title, r.artist)) r.title = r.artist = "";
      if (r.title.empty()) {
        // The Music folder is scanned at most once per call, and only when some row lacks a title.
        // A copy is matched by having exactly the same size in bytes.
        if (!bySize) bySize = musicFolderTitlesBySize();
        if (auto hit = bySize->find(size); hit != bySize->end()) {
          r.artist = hit->second.first;
          r.title = hit->second.second;
        }
      }
      if (entry && entry->hasSavedAt) {
        r.savedAt = entry->savedAt;
      } else {
        const auto mtime = fs::last_write_time(it->path(), e2);
        const auto sys = std::chrono::file_clock::to_sys(mtime);
        r.savedAt =
            std::chrono::duration_cast<std::chrono::milliseconds>(sys.time_since_epoch()).count();
      }
      rows.push_back(std::move(r));
    }
    // Newest first; rows with equal times keep the order in which the folder listed them.
    std::stable_sort(rows.begin(), rows.end(),
                     [](const auto& a, const auto& b) { return a.savedAt > b.savedAt; });
  } catch (...) {
    return {};
  }
  return rows;
}

kit::Task<void> deleteEveryDownload(OfflineStore& store) {
  // The copies are known from the index, read before it goes.
  const std::vector<std::string> copies = recordedMusicFiles();
  co_await store.native().clearDownloads();
  deleteOfflineIndexFile();
  clearMusicFolder(copies);
  co_await store.native().setSetting("app_downloads_v1", "");
  // Done before the bump, so that the running job and both timers are already stopped when
  // listeners hear of the new revision.
  store.invalidateDownloadedKeys();
  bump(downloadsRevision());
}

}  // namespace zevo::ui
