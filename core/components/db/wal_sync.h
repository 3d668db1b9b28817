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
  // Opened read-only where it cannot be written: then make_room does nothing.
  static std::shared_ptr<WalSync> open(const std::string& wal_path, SyncFn sync = nullptr);
  ~WalSync();
  WalSync(const WalSync&) = delete;
  WalSync& operator=(const WalSync&) = delete;

  // Called while the library is still held, after the holder's last commit:
  // the next sync to begin covers that commit.
  void join(Waiter& w);
  // The WAL lengthened ahead of its frames, which end at `frames_end`: when
  // they come near the end of the file, zeros are written after it, so that
  // the commits that follow overwrite blocks the file has rather than grow
  // it. A file that grows makes each fdatasync commit the filesystem's
  // journal too (about as long again as the sync itself); lengthened a chunk
  // at a time, one commit in many pays that. SQLite reads no frame past the
  // last one whose checksum holds, so the zeros are never taken for frames;
  // it overwrites the WAL from its start after a checkpoint, so the file
  // stops growing at its working size. No room is taken from a disk with
  // less than kMinFreeForRoom free: there a write that cannot be kept must
  // fail at once, and the space is the user's. The caller holds SQLite's
  // write lock (no frame is being written); a failure leaves SQLite to grow
  // the file.
  bool needs_room(int64_t frames_end) const;
  void make_room();

  // Called once the library is let go: returns when a sync that began after
  // join ended, with its failure ("database or disk is full" for ENOSPC and
  // EDQUOT, SQLite's "disk I/O error" for the rest). The calling thread asks
  // for the shortest slice meanwhile (prompt_wake.h), so the end of the sync
  // reaches it at once on a busy machine.
  SqlResult<void> wait(Waiter& w);

 private:
  WalSync(int fd, bool writable, SyncFn sync) : fd_(fd), writable_(writable), sync_(sync) {}
  // The file's length in bytes, -1 on failure.
  int64_t length() const;

  const int fd_;
  const bool writable_;  // fd_ may lengthen the file
  const SyncFn sync_;
  static constexpr int64_t kRoomChunk = 256 * 1024;
  static constexpr uint64_t kMinFreeForRoom = 64ull << 20;

  std::mutex mutex_;  // guards what follows
  std::condition_variable ended_;
  uint64_t issued_ = 0;
  bool syncing_ = false;
  std::vector<Waiter*> waiting_;
};

}  // namespace zevo::core::db
