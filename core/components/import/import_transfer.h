#pragma once
// The playlist transfer: one background job per process copies the entries
// of a previewed list into a new local playlist (and the favourites when
// asked), resolving each entry to a playable track, four at a time, with
// retries when the providers fail. The UI polls the status.
//
// State: the status cell (its own mutex, held only to copy or change the
// record) and the cancel flag (atomic). The job runs on threads of its own;
// its result slots and write batch belong to it alone and the result writes
// never overlap.

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "contract/records.h"
#include "contract/track.h"
#include "core/components/shared/error.h"

namespace zevo::core::import {

inline constexpr const char* kTransferRunning = "Перенос уже идёт";
// Followed by ": " and the system's reason.
inline constexpr const char* kTransferNotStarted = "Не удалось запустить перенос";

// "artist — title", or the title alone when the artist is empty.
std::string entry_display_text(const ImportEntry& e);

// Creates the playlist (the typed name trimmed, else the preview's name) and
// starts the job. Fails with kTransferRunning while one runs, with the
// playlist store's error, or with kTransferNotStarted when the job's threads
// cannot be started (the previous status is then back in place, and the new
// playlist, still empty, is gone).
Status start_import(const ImportPreview& preview, std::string_view typed_name, bool also_to_favorites);
std::optional<ImportStatus> current_import_status();
// Raises the stop request (whether or not a job runs).
void request_import_cancel();
// Forgets a finished job's status; a running job's status stays.
void clear_import_status();

// Test support: called with 0, 1, ... before each of a job's threads starts
// (its workers, then the job's own); a std::system_error thrown there stands
// for a thread the system cannot start. Empty: nothing is called.
void set_import_thread_start_hook(std::function<void(int)> hook);

// Test support: waits until no job runs; false when the limit passed first.
bool wait_for_import_idle(std::chrono::milliseconds limit);

// The result write of the job. Walks the slots from `next` in list order: a
// found track joins the batch, a missing one is passed over, a pending one
// stops the walk unless `final`. Writes the batch when it holds 20 tracks,
// when 1.5 s have passed since the last write, or when `final`; a write
// appends the tracks not yet in the playlist (by source and id) and, when
// asked, likes them. Answers the entry indexes of the tracks whose write
// failed (empty when all went in).
struct ImportSlot {
  enum class State { pending, found, nothing } state = State::pending;
  Track track;
};
struct FlushState {
  size_t next = 0;
  std::vector<std::pair<size_t, Track>> batch;  // (entry index, track)
  std::chrono::steady_clock::time_point last_write;
};
std::vector<size_t> flush_import_results(const std::string& playlist_id, bool also_to_favorites,
                                         const std::vector<ImportSlot>& slots, FlushState& state, bool final);

}  // namespace zevo::core::import
