/*
 * Keeps a pointer to the process's one CoreState in an atomic slot and hands it out as a
 * LibraryLock, which couples that pointer to a held mutex. The settings functions here go through
 * lock_library and do their database work while the returned object lives. When a LibraryLock is
 * destroyed it collects the commits made under it, frees the mutex and only then waits for the
 * disk. The data folder sits in a separate write-once slot that is read without the mutex.
 */
#include "core/components/db/library.h"

#include <atomic>

#include "core/components/shared/late_failure.h"

namespace zevo::core::db {
namespace {

std::mutex& library_mutex() {
  static std::mutex m;
  return m;
}
// Filled once under library_mutex(); read without the lock to decide
// "not open" before taking it.
std::atomic<CoreState*> g_state{nullptr};

}  // namespace

// A moved-from LibraryLock owns no mutex and leaves at once, so the commits are handled by the
// final holder only. Joining must come before the unlock, while no other thread can touch the
// connection; waiting comes after it, so others can work during the sync. The shared_ptr copy
// keeps the WalSync alive without the lock.
LibraryLock::~LibraryLock() {
  if (!lock_.owns_lock()) return;
  WalSync::Waiter waiter;
  std::shared_ptr<WalSync> sync;
  if (state_->db.take_commits()) {
    state_->db.make_wal_room();
    sync = state_->db.wal_sync();
    sync->join(waiter);
  }
  lock_.unlock();
  if (!sync) return;
  // A destructor has no result to return, so the failure is noted for the thread's job instead.
  if (auto r = sync->wait(waiter); !r) note_late_failure(to_boxed(r.error()));
}

Result<std::optional<std::string>> LibraryLock::read(std::string_view key) const {
  auto r = state_->db.get_setting(key);
  if (!r) return std::unexpected(to_boxed(r.error()));
  return std::move(*r);
}

Status LibraryLock::read_in_place(
    std::string_view key, const std::function<void(std::optional<std::string_view>)>& fn) const {
  auto r = state_->db.read_setting(key, fn);
  if (!r) return std::unexpected(to_boxed(r.error()));
  return {};
}

Status LibraryLock::write(std::string_view key, std::string_view value) const {
  auto r = state_->db.set_setting(key, value);
  if (!r) return std::unexpected(to_boxed(r.error()));
  return {};
}

bool library_is_open() { return g_state.load(std::memory_order_acquire) != nullptr; }

// Ownership is released only after the check under the mutex, so a state that loses still belongs
// to the parameter and is destroyed with it.
bool install_library(std::unique_ptr<CoreState> state) {
  std::lock_guard l(library_mutex());
  if (g_state.load(std::memory_order_acquire) != nullptr) return false;
  g_state.store(state.release(), std::memory_order_release);
  return true;
}

Result<LibraryLock> lock_library() {
  if (!library_is_open()) return std::unexpected(error_from_static(kLibraryNotOpen));
  std::unique_lock l(library_mutex());
  return LibraryLock(std::move(l), g_state.load(std::memory_order_acquire));
}

std::optional<std::string> settings_get(std::string_view key) {
  auto lib = lock_library();
  if (!lib) return std::nullopt;
  auto r = lib->read(key);
  if (!r) return std::nullopt;
  return std::move(*r);
}

std::optional<std::string> settings_get_cached(std::string_view key) {
  auto lib = lock_library();
  if (!lib) return std::nullopt;
  auto r = lib->db().get_setting_cached(key);
  if (!r) return std::nullopt;
  return std::move(*r);
}

// The Status is built before `lib` is destroyed, so it reports the write alone; a failed sync
// afterwards goes through note_late_failure.
Status settings_set(std::string_view key, std::string_view value) {
  auto lib = lock_library();
  if (!lib) return std::unexpected(std::move(lib.error()));
  return lib->write(key, value);
}

namespace {
std::once_flag g_folder_once;
std::atomic<const std::string*> g_folder{nullptr};
}  // namespace

std::optional<std::string> library_folder() {
  const std::string* f = g_folder.load(std::memory_order_acquire);
  if (f == nullptr) return std::nullopt;
  return *f;
}

void set_library_folder(const std::string& data_dir) {
  // Later calls are ignored, even with another folder. The string is never freed, which lets
  // library_folder read it through the pointer without a lock.
  std::call_once(g_folder_once, [&] { g_folder.store(new std::string(data_dir), std::memory_order_release); });
}

void reset_library_for_tests() {
  std::lock_guard l(library_mutex());
  delete g_state.exchange(nullptr);
}

}  // namespace zevo::core::db
