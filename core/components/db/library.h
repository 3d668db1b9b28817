#pragma once
// The open library: one process-wide slot holding the CoreState behind one
// lock. It is filled once by init_library and never emptied. Every store
// operation checks the slot first ("библиотека не открыта" while empty), then
// takes the lock for its database work.

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "core/components/db/core_state.h"
#include "core/components/shared/error.h"

namespace zevo::core::db {

// Holds the library lock; the state is reachable only through it. When the
// hold committed anything, letting go waits (after the lock is free) until
// that is on disk; a failure of that wait is kept for the bridge job on this
// thread (take_late_failure), which answers it instead of success.
class LibraryLock {
 public:
  LibraryLock(LibraryLock&&) noexcept = default;
  LibraryLock& operator=(LibraryLock&&) = delete;
  ~LibraryLock();

  CoreState& state() const { return *state_; }
  Database& db() const { return state_->db; }

  // Three-state read of a setting under this lock: a value, absent, or the
  // database error. Callers that change a list and write it back must stop
  // on the error rather than treat it as absent.
  Result<std::optional<std::string>> read(std::string_view key) const;
  // read()'s value handed to `fn` in place, valid only while it runs
  // (Database::read_setting).
  Status read_in_place(std::string_view key,
                       const std::function<void(std::optional<std::string_view>)>& fn) const;
  Status write(std::string_view key, std::string_view value) const;

 private:
  friend Result<LibraryLock> lock_library();
  LibraryLock(std::unique_lock<std::mutex> l, CoreState* s) : lock_(std::move(l)), state_(s) {}
  std::unique_lock<std::mutex> lock_;
  CoreState* state_;
};

bool library_is_open();
// Installs the state unless one is installed already; answers whether this
// one was installed (a state that lost is destroyed, closing its connection).
bool install_library(std::unique_ptr<CoreState> state);
// Fails with "библиотека не открыта" while the slot is empty.
Result<LibraryLock> lock_library();

// The value of a key, or absent when it was never written, when the library
// is not open or when the read fails. Never fails.
std::optional<std::string> settings_get(std::string_view key);
// The same from the database's in-memory copy after the first read: the
// get_setting call, which the UI makes for every preference it shows.
std::optional<std::string> settings_get_cached(std::string_view key);
// Upserts the key. Fails with "библиотека не открыта" or the database error;
// on failure the stored value is unchanged.
Status settings_set(std::string_view key, std::string_view value);

// The data folder of the first successful init_library, set once; absent
// before. Read by the parts that keep files under it (imports, lyrics cache).
std::optional<std::string> library_folder();
void set_library_folder(const std::string& data_dir);

// Test support only: empties the slot so that one test process can open
// several libraries in turn. The program never calls it.
void reset_library_for_tests();

}  // namespace zevo::core::db
