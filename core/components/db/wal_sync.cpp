#include "core/components/db/wal_sync.h"

#include <fcntl.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "toolkit/bridge/prompt_wake.h"

namespace zevo::core::db {

namespace {
int sync_data(int fd) {
  return ::fdatasync(fd) == 0 ? 0 : errno;
}
}  // namespace

std::shared_ptr<WalSync> WalSync::open(const std::string& wal_path, SyncFn sync) {
  bool writable = true;
  int fd = ::open(wal_path.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) {
    writable = false;
    fd = ::open(wal_path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  }
  if (fd < 0) return nullptr;
  return std::shared_ptr<WalSync>(new WalSync(fd, writable, sync ? sync : sync_data));
}

WalSync::~WalSync() {
  ::close(fd_);
}

// The WAL's length, read with lseek rather than fstat: a stat asks for the
// file's times, and once they have been asked for, the kernel stamps the
// next write with a fine-grained time, so every commit dirtied the inode; a
// filesystem without a journal then writes the inode in the commit's
// fdatasync, one more round trip to the disk each time.
int64_t WalSync::length() const {
  return static_cast<int64_t>(::lseek(fd_, 0, SEEK_END));
}

bool WalSync::needs_room(int64_t frames_end) const {
  if (!writable_) return false;
  const int64_t size = length();
  return size >= 0 && size - frames_end < kRoomChunk / 4;
}

void WalSync::make_room() {
  struct statvfs fs {};
  const int64_t size = writable_ ? length() : -1;
  if (size < 0 || ::fstatvfs(fd_, &fs) != 0) return;
  if (static_cast<uint64_t>(fs.f_bavail) * fs.f_frsize < kMinFreeForRoom) return;
  static const char zeros[64 * 1024] = {};
  // From the file's end on: nothing SQLite wrote is touched.
  for (int64_t at = size, end = size + kRoomChunk; at < end;) {
    const size_t n = static_cast<size_t>(std::min<int64_t>(end - at, sizeof zeros));
    const ssize_t put = ::pwrite(fd_, zeros, n, at);
    if (put <= 0) return;
    at += put;
  }
}

void WalSync::join(Waiter& w) {
  std::lock_guard l(mutex_);
  w.ticket = ++issued_;
  w.error = -1;
  waiting_.push_back(&w);
}

SqlResult<void> WalSync::wait(Waiter& w) {
  // The sync and the signal of its end are short waits the caller's answer
  // hangs on: on a busy machine a default slice would add a tick to each.
  const kit::bridge::PromptWake prompt;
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
