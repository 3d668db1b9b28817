#include "core/components/db/wal_sync.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace zevo::core::db {

namespace {
int sync_data(int fd) {
  return ::fdatasync(fd) == 0 ? 0 : errno;
}
}  // namespace

std::shared_ptr<WalSync> WalSync::open(const std::string& wal_path, SyncFn sync) {
  const int fd = ::open(wal_path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return nullptr;
  return std::shared_ptr<WalSync>(new WalSync(fd, sync ? sync : sync_data));
}

WalSync::~WalSync() {
  ::close(fd_);
}

void WalSync::join(Waiter& w) {
  std::lock_guard l(mutex_);
  w.ticket = ++issued_;
  w.error = -1;
  waiting_.push_back(&w);
}

SqlResult<void> WalSync::wait(Waiter& w) {
  std::unique_lock l(mutex_);
  while (w.error < 0) {
    if (syncing_) {
      ended_.wait(l);
      continue;
    }
    // Lead one sync for every holder that has joined by now.
    syncing_ = true;
    const uint64_t through = issued_;
    l.unlock();
    const int error = sync_(fd_);
    l.lock();
    syncing_ = false;
    std::erase_if(waiting_, [&](Waiter* x) {
      if (x->ticket > through) return false;
      x->error = error;
      return true;
    });
    ended_.notify_all();
    if (error != 0)
      std::fprintf(stderr, "library: syncing player.db-wal failed: %s\n", std::strerror(error));
  }
  if (w.error == 0) return {};
  // A failed sync may have dropped the pages it could not write: what it
  // covered is not known to be stored, and the holder hears so.
  if (w.error == ENOSPC || w.error == EDQUOT)
    return std::unexpected(SqliteError{SQLITE_FULL, "database or disk is full"});
  return std::unexpected(SqliteError{SQLITE_IOERR_FSYNC, "disk I/O error"});
}

}  // namespace zevo::core::db
