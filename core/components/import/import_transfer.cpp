/*
 * Runs one transfer at a time: start_import claims the process-wide status, makes the playlist and
 * starts up to four workers plus a thread that ends the job. Workers take entries by index, match
 * them in parallel, then record the outcome and flush finished tracks one worker at a time.
 * Another thread joins them, makes the last write and marks the status as ended. Where both locks
 * are needed, flush_mutex is taken before g_status_mutex, and that order must stay to avoid a
 * deadlock. Readers get copies of the status, and cancelling is a flag the workers poll.
 */
#include "core/components/import/import_transfer.h"

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <thread>

#include "core/components/import/import_resolution.h"
#include "core/components/shared/text_helpers.h"
#include "core/src/api/library/favorites.h"
#include "core/src/api/library/playlists.h"

namespace zevo::core::import {

namespace {

constexpr int kParallelEntries = 4;
constexpr int kMaxAttempts = 6;
// Waits between the attempts at one entry. An entry that keeps failing waits 2 + 4 + 6 + 10 + 15 =
// 37 seconds in all, besides the time of its six attempts.
constexpr int kRetryWaitSec[kMaxAttempts] = {2, 4, 6, 10, 15, 15};
// Waits are slept in steps of this length, so a cancel is noticed within about half a second of
// waiting.
constexpr std::chrono::milliseconds kWaitStep{500};
constexpr size_t kBatchTracks = 20;
constexpr std::chrono::milliseconds kBatchAge{1500};

std::mutex g_status_mutex;
std::optional<ImportStatus> g_status;  // guarded by g_status_mutex
std::condition_variable g_idle_cv;     // with g_status_mutex
// Set when start_import claims the job and cleared when it ends or fails to start;
// wait_for_import_idle waits on it.
bool g_job_running = false;            // guarded by g_status_mutex; the job's threads are alive
std::atomic<bool> g_cancel{false};

enum class Outcome { found, not_found, failed, cancelled };

struct EntryResult {
  // The default makes "return {}" in run_entry mean cancelled.
  Outcome outcome = Outcome::cancelled;
  Track track;
};

EntryResult run_entry(const ImportEntry& e) {
  // A track that came with the entry is used without a search if it still plays; otherwise the
  // entry is matched like the others.
  if (e.matched && is_candidate_playable(*e.matched)) return {Outcome::found, *e.matched};
  for (int k = 1; k <= kMaxAttempts; ++k) {
    if (g_cancel.load()) return {};
    auto r = match_imported_track(e.title, e.artist, e.duration_sec);
    // Only an error leads to another attempt. "Nothing found" is a final answer and returns at
    // once.
    if (r) {
      if (*r) return {Outcome::found, std::move(**r)};
      return {Outcome::not_found, {}};
    }
    if (k == kMaxAttempts) return {Outcome::failed, {}};
    {
      std::lock_guard lock(g_status_mutex);
      if (g_status) g_status->waiting = true;
    }
    // Two steps of 500 ms per second: the third wait is 6 seconds, so 12 steps.
    const int steps = kRetryWaitSec[k - 1] * 2;
    for (int s = 0; s < steps; ++s) {
      if (g_cancel.load()) return {};
      import_clock().sleep_for(kWaitStep);
    }
  }
  return {};
}

// The caller holds flush_mutex, which guards slots; the status lock is taken inside it.
void record_outcome(size_t i, const ImportEntry& e, const EntryResult& r, std::vector<ImportSlot>& slots) {
  std::lock_guard lock(g_status_mutex);
  switch (r.outcome) {
    case Outcome::found:
      slots[i] = {ImportSlot::State::found, r.track};
      break;
    case Outcome::not_found:
    case Outcome::failed:
    case Outcome::cancelled:
      // No outcome may leave its slot pending, since flush_import_results stops at a pending slot
      // and would hold back everything behind it.
      slots[i].state = ImportSlot::State::nothing;
      break;
  }
  // A cancelled entry is not counted as done, so done can stay below total after a cancel.
  if (!g_status || r.outcome == Outcome::cancelled) return;
  ImportStatus& st = *g_status;
  st.done += 1;
  switch (r.outcome) {
    case Outcome::found:
      st.found += 1;
      st.waiting = false;
      break;
    case Outcome::not_found:
      st.missing.push_back(entry_display_text(e));
      st.waiting = false;
      break;
    case Outcome::failed:
      st.failed.push_back(entry_display_text(e));
      break;
    case Outcome::cancelled:
      break;
  }
}

// A failed write: the tracks of the batch were not transferred, so they move
// from the found count to the failed list.
void report_failed_write(const std::vector<size_t>& lost, const std::vector<ImportEntry>& entries) {
  if (lost.empty()) return;
  std::lock_guard lock(g_status_mutex);
  if (!g_status) return;
  for (size_t i : lost) {
    // record_outcome counted each of these as found before it could enter a batch, so the count
    // cannot drop below zero. The done count stays as it is.
    g_status->found -= 1;
    g_status->failed.push_back(entry_display_text(entries[i]));
  }
}

// Called before each thread start with its ordinal: 0 to n-1 for the n workers, then n for the
// job's own thread. A std::system_error thrown here acts like a failed start.
std::function<void(int)> g_thread_start_hook;  // tests only

// Starts a thread of the job; throws std::system_error when it cannot.
std::thread start_job_thread(int ordinal, std::function<void()> fn) {
  if (g_thread_start_hook) g_thread_start_hook(ordinal);
  return std::thread(std::move(fn));
}

// One transfer: what its workers share. The workers wait for `go`, so that
// a job whose threads cannot all be started is called off before any entry
// is looked at.
struct TransferJob {
  // The entries, the playlist id and the favorites flag are filled in before the threads start and
  // not changed afterwards, so workers read them without a lock.
  std::vector<ImportEntry> entries;
  std::string playlist_id;
  bool favorites = false;
  // One slot per entry at the same index, sized before the start.
  std::vector<ImportSlot> slots;
  FlushState flush;
  std::mutex flush_mutex;  // one result write at a time; guards slots and flush
  std::atomic<size_t> next{0};
  std::mutex go_mutex;
  std::condition_variable go_cv;
  bool go = false;          // guarded by go_mutex
  bool called_off = false;  // guarded by go_mutex

  // Both flags change under one lock, so a woken worker cannot see go without the matching
  // called_off.
  void release(bool off) {
    {
      std::lock_guard lock(go_mutex);
      go = true;
      called_off = off;
    }
    go_cv.notify_all();
  }

  void work() {
    {
      std::unique_lock lock(go_mutex);
      go_cv.wait(lock, [this] { return go; });
      if (called_off) return;
    }
    for (;;) {
      // The atomic increment gives each index to one worker. With 10 entries, a worker that draws
      // 10 or more is done.
      const size_t i = next.fetch_add(1);
      if (i >= entries.size()) return;
      // Runs without flush_mutex, because matching can take minutes and would otherwise block the
      // other workers.
      EntryResult r = run_entry(entries[i]);
      std::lock_guard lock(flush_mutex);
      record_outcome(i, entries[i], r, slots);
      report_failed_write(flush_import_results(playlist_id, favorites, slots, flush, false),
                          entries);
    }
  }
};

// The job's own thread: waits for the workers, writes what is left and
// ends the status.
void import_transfer(TransferJob& job, std::vector<std::thread>& workers) {
  // All entries are settled after this, so the final flush below finds no slot still to come.
  for (auto& t : workers) t.join();
  {
    std::lock_guard lock(job.flush_mutex);
    report_failed_write(
        flush_import_results(job.playlist_id, job.favorites, job.slots, job.flush, true),
        job.entries);
  }
  // The status and g_job_running change under one lock, so nobody sees an ended status while the
  // job still counts as running.
  std::lock_guard lock(g_status_mutex);
  if (g_status) {
    g_status->running = false;
    g_status->waiting = false;
    g_status->cancelled = g_cancel.load();
  }
  g_job_running = false;
  g_idle_cv.notify_all();
}

// Starts the job's workers and its own thread. When one cannot be started
// (the system is out of threads), those that were are called off and
// joined before they looked at any entry, and the error is answered.
Status start_transfer(const std::shared_ptr<TransferJob>& job) {
  auto workers = std::make_shared<std::vector<std::thread>>();
  // With no entries n is 0: only the job's own thread starts, and it ends the status straight
  // away.
  const size_t n = std::min<size_t>(kParallelEntries, job->entries.size());
  try {
    for (size_t w = 0; w < n; ++w)
      workers->push_back(start_job_thread(static_cast<int>(w), [job] { job->work(); }));
    // Started last, because it joins the workers. If this start fails, no other thread is joining
    // them and the handler below can.
    start_job_thread(static_cast<int>(n), [job, workers] {
      import_transfer(*job, *workers);
    }).detach();
  } catch (const std::system_error& e) {
    // Must come before the joins: the workers wait for go, and joining them first would block
    // forever.
    job->release(true);
    for (auto& t : *workers) t.join();
    return fail(std::string(kTransferNotStarted) + ": " + e.what());
  }
  job->release(false);
  return {};
}

// The playlist made for a transfer that never started, while it is empty.
void remove_unused_playlist(const std::string& id) {
  (void)lists::edit_playlists([&](std::vector<Playlist>& lists) -> Status {
    // The check for no tracks keeps a playlist that something was added to in the meantime.
    std::erase_if(lists, [&](const Playlist& p) { return p.id == id && p.tracks.empty(); });
    return {};
  });
}

}  // namespace

std::string entry_display_text(const ImportEntry& e) {
  if (e.artist.empty()) return e.title;
  return e.artist + " — " + e.title;
}

// Collects settled slots in entry order and appends their tracks to the playlist in batches.
// Returns the indices of tracks whose write failed, or an empty list when nothing was due or all
// went well. Transfer threads call it with flush_mutex held.
std::vector<size_t> flush_import_results(const std::string& playlist_id, bool also_to_favorites,
                                         const std::vector<ImportSlot>& slots, FlushState& state, bool final) {
  while (state.next < slots.size()) {
    const ImportSlot& s = slots[state.next];
    // Stops at the first unsettled entry, so the playlist keeps the import's order whatever order
    // the workers finish in. With slots found, pending, found, only the first enters the batch;
    // the third waits for the second.
    if (s.state == ImportSlot::State::pending && !final) break;
    if (s.state == ImportSlot::State::found) state.batch.emplace_back(state.next, s.track);
    ++state.next;
  }
  const auto now = import_clock().now();
  if (state.batch.empty()) return {};
  // The age is tested only when a call comes in, so a small batch waits for the next finished
  // entry or the final flush.
  if (!(final || state.batch.size() >= kBatchTracks || now - state.last_write >= kBatchAge)) return {};

  std::vector<Track> tracks;
  for (auto& [i, t] : state.batch) tracks.push_back(t);
  auto written = lists::edit_playlists([&](std::vector<Playlist>& lists) -> Status {
    for (auto& p : lists) {
      if (p.id != playlist_id) continue;
      std::set<std::pair<std::string, std::string>> have;
      for (const auto& t : p.tracks) have.emplace(t.source, t.id);
      for (const auto& t : tracks)
        if (have.emplace(t.source, t.id).second) p.tracks.push_back(t);
      break;
    }
    return {};
  });
  bool ok = written.has_value();
  if (ok && also_to_favorites) ok = lists::add_favorites(tracks).has_value();
  std::vector<size_t> lost;
  if (!ok)
    for (auto& [i, t] : state.batch) lost.push_back(i);
  // Cleared after a failed write as well: those tracks are not tried again, only reported through
  // the returned indices.
  state.batch.clear();
  state.last_write = now;
  return lost;
}

Status start_import(const ImportPreview& preview, std::string_view typed_name, bool also_to_favorites) {
  std::string name(trim_white_space(typed_name));
  if (name.empty()) name = preview.name;
  std::optional<ImportStatus> old;
  {
    std::lock_guard lock(g_status_mutex);
    // Checked and claimed under one lock, so of two simultaneous calls one gets the job. The claim
    // comes before the playlist is made, so a refused call creates nothing.
    if ((g_status && g_status->running) || g_job_running) return fail(kTransferRunning);
    // Done after the check, so a refused start does not undo a cancel meant for the running
    // transfer.
    g_cancel.store(false);
    // Kept so that a failed start can put the previous transfer's result back.
    old = g_status;
    ImportStatus st;
    st.running = true;
    st.name = name;
    st.total = static_cast<int32_t>(preview.entries.size());
    g_status = st;
    g_job_running = true;
  }
  reset_youtube_pacing();
  auto playlist = lists::add_playlist(name);
  if (!playlist) {
    std::lock_guard lock(g_status_mutex);
    g_status = std::move(old);
    g_job_running = false;
    g_idle_cv.notify_all();
    return fail(std::move(playlist.error()));
  }
  {
    std::lock_guard lock(g_status_mutex);
    if (g_status) g_status->playlist_id = playlist->id;
  }
  auto job = std::make_shared<TransferJob>();
  job->entries = preview.entries;
  job->playlist_id = playlist->id;
  job->favorites = also_to_favorites;
  job->slots.resize(job->entries.size());
  // The batch age counts from here, so the first small batch is written once 1.5 seconds have
  // passed since the start.
  job->flush.last_write = import_clock().now();
  if (auto started = start_transfer(job); !started) {
    // Nothing was transferred: the transfer is as if never asked for.
    remove_unused_playlist(playlist->id);
    std::lock_guard lock(g_status_mutex);
    g_status = std::move(old);
    g_job_running = false;
    g_idle_cv.notify_all();
    return fail(std::move(started.error()));
  }
  return {};
}

std::optional<ImportStatus> current_import_status() {
  std::lock_guard lock(g_status_mutex);
  return g_status;
}

void request_import_cancel() { g_cancel.store(true); }

void clear_import_status() {
  std::lock_guard lock(g_status_mutex);
  // The status of a running transfer stays, as its workers still count in it.
  if (g_status && !g_status->running) g_status.reset();
}

// The hook is stored and read without a lock, so set it while no transfer is being started.
void set_import_thread_start_hook(std::function<void(int)> hook) {
  g_thread_start_hook = std::move(hook);
}

// The job's thread is detached, so this is how to wait for its end. False means the limit passed
// with the job still running.
bool wait_for_import_idle(std::chrono::milliseconds limit) {
  std::unique_lock lock(g_status_mutex);
  return g_idle_cv.wait_for(lock, limit, [] { return !g_job_running; });
}

}  // namespace zevo::core::import
