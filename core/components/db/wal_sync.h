#pragma once
// Group commit for player.db. The connection commits into the WAL without
// waiting for the disk (synchronous = NORMAL, which keeps the file whole on a
// power loss but may lose the last commits); whoever committed then waits,
// after it has let go of the library, for one fdatasync of the WAL that began
// after its commits were written. What a caller is told is stored is on disk
// as surely as with a sync inside every commit, yet writers that commit at the
// same time share one sync, and nobody waits for the library behind a sync.

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/components/db/sqlite.h"

namespace zevo::core::db {

class WalSync {
 public:
  // 0, or the errno of a failed sync of `fd`.
  using SyncFn = int (*)(int fd);

  // A place in the queue of one holder of the library.
  struct Waiter {
    uint64_t ticket = 0;
    int error = -1;  // -1 while its sync has not ended
  };

  // Keeps its own descriptor on the WAL at `wal_path` (SQLite keeps that file,
  // same inode, while the connection is open); null when it cannot be opened.
  static std::shared_ptr<WalSync> open(const std::string& wal_path, SyncFn sync = nullptr);
  ~WalSync();
  WalSync(const WalSync&) = delete;
  WalSync& operator=(const WalSync&) = delete;

  // Called while the library is still held, after the holder's last commit:
  // the next sync to begin covers that commit.
  void join(Waiter& w);
  // Called once the library is let go: returns when a sync that began after
  // join ended, with its failure ("database or disk is full" for ENOSPC and
  // EDQUOT, SQLite's "disk I/O error" for the rest).
  SqlResult<void> wait(Waiter& w);

 private:
  WalSync(int fd, SyncFn sync) : fd_(fd), sync_(sync) {}

  const int fd_;
  const SyncFn sync_;
  std::mutex mutex_;  // guards what follows
  std::condition_variable ended_;
  uint64_t issued_ = 0;
  bool syncing_ = false;
  std::vector<Waiter*> waiting_;
};

}  // namespace zevo::core::db
