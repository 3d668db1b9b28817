// Group commit of the library: a write is answered only after a sync of the
// WAL that began once its commit was in the file, writers that commit while
// a sync runs share the next one, reads never sync, and a failed sync is the
// writer's failure. The sync is waited for with the shortest slice, and the
// WAL is lengthened ahead of its frames so that commits seldom grow it.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <time.h>

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "core/components/db/core_state.h"
#include "core/components/db/library.h"
#include "core/components/shared/late_failure.h"
#include "core/src/bridge/wire_function.h"
#include "tests/support/temp_dir.h"
#include "toolkit/bridge/prompt_wake.h"

namespace zevo::core::db {
namespace {

// The WAL's sync as the tests see it: each call counted, the file's size at
// the call kept, an answer chosen by the test, and a gate that holds a call
// until the test opens it.
struct FakeSync {
  std::atomic<int> calls{0};
  std::atomic<long long> size_seen{-1};
  std::atomic<int> answer{0};
  std::atomic<uint64_t> slice_seen{0};  // of the thread that synced
  std::atomic<bool> look{true};         // whether a call reads the file's size
  std::mutex m;
  std::condition_variable cv;
  bool closed = false;
  bool held = false;  // a call waits at the closed gate

  static int run(int fd) {
    FakeSync& s = the();
    if (s.look) {
      struct stat st {};
      ::fstat(fd, &st);
      s.size_seen = st.st_size;
    }
    s.slice_seen = kit::bridge::PromptWake::slice();
    std::unique_lock l(s.m);
    if (s.closed) {
      s.held = true;
      s.cv.notify_all();
      s.cv.wait(l, [&] { return !s.closed; });
    }
    ++s.calls;
    return s.answer.load();
  }
  static FakeSync& the() {
    static FakeSync s;
    return s;
  }
  void reset() {
    calls = 0;
    size_seen = -1;
    answer = 0;
    slice_seen = 0;
    look = true;
    closed = held = false;
  }
  void close() {
    std::lock_guard l(m);
    closed = true;
  }
  void wait_held() {
    std::unique_lock l(m);
    cv.wait(l, [&] { return held; });
  }
  void open() {
    std::lock_guard l(m);
    closed = false;
    cv.notify_all();
  }
};

class GroupCommit : public ::testing::Test {
 protected:
  void SetUp() override {
    FakeSync::the().reset();
    reset_library_for_tests();
    auto db = Database::open(path(), &FakeSync::run);
    ASSERT_TRUE(db) << db.error().message;
    ASSERT_TRUE(db->wal_sync());
    ASSERT_TRUE(
        install_library(std::make_unique<CoreState>(CoreState{dir_.path().string(),
                                                              library_dir_for(dir_.path().string()),
                                                              {},
                                                              "session",
                                                              "device",
                                                              std::move(*db)})));
    (void)take_late_failure();
  }
  void TearDown() override { reset_library_for_tests(); }
  std::string path() const { return (dir_ / "player.db").string(); }
  long long wal_size() const {
    struct stat st {};
    return ::stat((path() + "-wal").c_str(), &st) == 0 ? st.st_size : -1;
  }
  FakeSync& sync() { return FakeSync::the(); }

  zevo::test::TempDir dir_;
};

TEST_F(GroupCommit, AWriteIsAnsweredAfterASyncThatSawItsCommit) {
  for (int i = 0; i < 20; ++i) {
    const int before = sync().calls;
    ASSERT_TRUE(settings_set("k" + std::to_string(i), std::string(3000, 'v')));
    EXPECT_EQ(sync().calls, before + 1) << i;
    // Every write here makes the WAL longer: the sync ran on the longer file.
    EXPECT_EQ(sync().size_seen, wal_size()) << i;
  }
  // SQLite itself no longer syncs each commit: the group commit does.
  auto lib = lock_library();
  ASSERT_TRUE(lib);
  auto st = lib->db().connection().prepare("PRAGMA synchronous");
  ASSERT_TRUE(st && *st->step());
  EXPECT_EQ(st->column_int(0), 1);  // NORMAL
}

TEST_F(GroupCommit, TheSyncIsWaitedForWithTheShortestSlice) {
  using kit::bridge::PromptWake;
  const uint64_t before = PromptWake::slice();
  {
    const PromptWake probe;
    if (!probe.active() || PromptWake::slice() != PromptWake::kSliceNs)
      GTEST_SKIP() << "this kernel keeps no slice of its threads";
  }
  ASSERT_NE(before, PromptWake::kSliceNs);
  ASSERT_TRUE(settings_set("k", "v"));
  EXPECT_EQ(sync().slice_seen, PromptWake::kSliceNs);
  // The writer's own slice is given back with the answer.
  EXPECT_EQ(PromptWake::slice(), before);
}

// Nothing reads the WAL's times between commits. Once they have been read,
// the kernel stamps the next write with a fine-grained time and the inode is
// dirty at every commit, which a filesystem without a journal writes in the
// commit's fdatasync. Left unread, a commit's write keeps the stamp an
// earlier commit of the same clock tick got. (A kernel that always stamps
// coarsely passes either way.) Only trials within one tick of the coarse
// clock tell: a tick between two commits restamps the file however it is
// treated, and on a loaded machine most commits can take longer than one.
// Another process's file stamped finely in a trial also restamps ours: the
// kernel raises the floor of every coarse stamp to that time. Where the
// commits read the times, every telling trial is restamped; where they do
// not, only those another process happened to cross, so one trial left
// alone is enough.
TEST_F(GroupCommit, CommitsLeaveTheWalsTimesUnread) {
  sync().look = false;  // the sync itself does not look at the file either
  ASSERT_TRUE(settings_set("k", "0"));
  constexpr int kTrials = 40, kAttempts = 4000;
  int telling = 0, restamped = 0, last = 0;
  for (int i = 0; i < kAttempts && telling < kTrials; ++i) {
    struct stat st {};
    ASSERT_EQ(::stat((path() + "-wal").c_str(), &st), 0);  // the times are read here
    ASSERT_TRUE(settings_set("k", std::to_string(i) + "a"));
    struct timespec tick {}, between {}, after {};
    ::clock_gettime(CLOCK_REALTIME_COARSE, &tick);
    ::clock_gettime(CLOCK_REALTIME, &between);
    ASSERT_TRUE(settings_set("k", std::to_string(i) + "b"));
    ASSERT_TRUE(settings_set("k", std::to_string(i) + "c"));
    last = i;
    ::clock_gettime(CLOCK_REALTIME_COARSE, &after);
    if (after.tv_sec != tick.tv_sec || after.tv_nsec != tick.tv_nsec) continue;
    ++telling;
    ASSERT_EQ(::stat((path() + "-wal").c_str(), &st), 0);
    const bool later =
        st.st_mtim.tv_sec > between.tv_sec ||
        (st.st_mtim.tv_sec == between.tv_sec && st.st_mtim.tv_nsec >= between.tv_nsec);
    if (later) ++restamped;
  }
  ASSERT_GT(telling, 0) << "no two commits fell within one clock tick in " << kAttempts
                        << " attempts";
  EXPECT_LT(restamped, telling) << "all " << telling
                                << " commits were stamped again after the first";
  EXPECT_EQ(settings_get("k"), std::optional<std::string>(std::to_string(last) + "c"));
}

// SQLite's WAL layout with the library's 4096-byte pages.
constexpr long long kFrame = 4096 + 24;

TEST_F(GroupCommit, TheWalGrowsAChunkAtATimeAndStopsAtItsWorkingSize) {
  std::set<long long> sizes;
  long long largest = 0;
  constexpr int kWrites = 1500;  // past the checkpoint at 1000 frames
  for (int i = 0; i < kWrites; ++i) {
    ASSERT_TRUE(settings_set("k" + std::to_string(i), std::string(1000, 'v')));
    sizes.insert(wal_size());
    largest = std::max(largest, wal_size());
  }
  // Grown with every commit, the WAL would show a size for each; a chunk of
  // 256 KiB at a time, some twenty in all.
  EXPECT_LT(sizes.size(), 40u);
  // The checkpoint still runs at 1000 frames and the WAL starts over: it
  // never holds much more than that.
  EXPECT_LT(largest, 32 + 1020 * kFrame + 2 * 256 * 1024);
  for (int i = 0; i < kWrites; i += 97)
    EXPECT_EQ(settings_get("k" + std::to_string(i)),
              std::optional<std::string>(std::string(1000, 'v')));
}

// The files as a crash would leave them while the library is open: the WAL,
// lengthened with zeros after its frames, is read back to its last commit.
TEST_F(GroupCommit, AWalEndingInZerosIsReadBackToItsLastCommit) {
  constexpr int kWrites = 300;
  for (int i = 0; i < kWrites; ++i)
    ASSERT_TRUE(settings_set("k" + std::to_string(i), "value " + std::to_string(i)));
  namespace fs = std::filesystem;
  zevo::test::TempDir copy;
  const fs::path db = copy / "player.db";
  fs::copy_file(path(), db);
  fs::copy_file(path() + "-wal", db.string() + "-wal");
  std::ifstream wal(db.string() + "-wal", std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(wal)), {});
  ASSERT_GT(bytes.size(), 4096u);
  EXPECT_EQ(bytes.find_first_not_of('\0', bytes.size() - 4096), std::string::npos)
      << "the WAL ends in frames, not in zeros";

  auto reopened = Database::open(db.string());  // checks the file's integrity
  ASSERT_TRUE(reopened) << reopened.error().message;
  for (int i = 0; i < kWrites; ++i)
    ASSERT_EQ(*reopened->get_setting("k" + std::to_string(i)),
              std::optional<std::string>("value " + std::to_string(i)))
        << i;
}

TEST_F(GroupCommit, ReadsAndAFailedWriteDoNotSync) {
  ASSERT_TRUE(settings_set("k", "v"));
  const int before = sync().calls;
  EXPECT_EQ(settings_get("k"), std::optional<std::string>("v"));
  EXPECT_EQ(settings_get_cached("k"), std::optional<std::string>("v"));
  {
    auto lib = lock_library();
    ASSERT_TRUE(lib);
    // A transaction that fails leaves nothing to sync.
    auto r = lib->db().in_transaction([&]() -> Status {
      if (auto w = lib->write("k", "dropped"); !w) return w;
      return fail("a later step failed");
    });
    ASSERT_FALSE(r);
  }
  EXPECT_EQ(sync().calls, before);
  EXPECT_EQ(settings_get("k"), std::optional<std::string>("v"));
}

TEST_F(GroupCommit, WritersThatCommitDuringASyncShareTheNextOne) {
  sync().close();
  std::thread first([] { EXPECT_TRUE(settings_set("first", "1")); });
  sync().wait_held();
  // While the first writer's sync is held, four more commit and wait.
  constexpr int kWriters = 4;
  std::vector<int> calls_when_answered(kWriters, -1);
  std::vector<std::thread> writers;
  for (int i = 0; i < kWriters; ++i)
    writers.emplace_back([&, i] {
      EXPECT_TRUE(settings_set("w" + std::to_string(i), "v"));
      calls_when_answered[i] = sync().calls;
    });
  // A commit another holder of the library can read was made, and joined
  // the next sync, before its writer let the library go.
  for (int i = 0; i < kWriters; ++i)
    while (settings_get("w" + std::to_string(i)) != std::optional<std::string>("v"))
      std::this_thread::yield();
  for (int answered : calls_when_answered) EXPECT_EQ(answered, -1);
  sync().open();
  first.join();
  for (auto& t : writers) t.join();
  // The held sync began before they committed, so it answers none of them;
  // one more answers all four.
  EXPECT_EQ(sync().calls, 2);
  for (int answered : calls_when_answered) EXPECT_EQ(answered, 2);
}

TEST_F(GroupCommit, AFailedSyncIsTheWritersFailureAndTheNextSyncIsTriedAgain) {
  struct Case {
    int error;            // the sync's answer, 0 for success
    const char* failure;  // what the writer hears afterwards, null for nothing
  } cases[] = {
      {EIO, "disk I/O error"},
      {ENOSPC, "database or disk is full"},
      {EDQUOT, "database or disk is full"},
      {0, nullptr},
  };
  for (const Case& c : cases) {
    sync().answer = c.error;
    // The store itself took the value: the disk may still have it.
    ASSERT_TRUE(settings_set("k", std::to_string(c.error)));
    auto late = take_late_failure();
    if (!c.failure) {
      EXPECT_FALSE(late) << c.error;
      continue;
    }
    ASSERT_TRUE(late) << c.error;
    EXPECT_EQ(late->display(), c.failure);
  }
}

// Through the bridge the call that wrote answers the failed sync as its
// error, where success would tell the UI the value is kept.
TEST_F(GroupCommit, TheBridgeAnswersAFailedSyncAsTheCallsError) {
  constexpr int kSetSetting = 56;
  static_assert(ApiRow<kSetSetting>::name == "set_setting");
  struct Case {
    int error;
    uint8_t reply;
    const char* text;  // of an error reply
  } cases[] = {
      {EIO, bridge::kReplyError, "disk I/O error"},
      {ENOSPC, bridge::kReplyError, "database or disk is full"},
      {0, bridge::kReplyValue, nullptr},
  };
  for (const Case& c : cases) {
    sync().answer = c.error;
    wire::HeapWriter out;
    bridge::run_body<kSetSetting>({"k", std::to_string(c.error)}, out);
    ASSERT_GT(out.size(), 0u);
    EXPECT_EQ(out.data()[0], c.reply) << c.error;
    if (c.text) {
      wire::Reader r(out.data() + 1, out.size() - 1);
      EXPECT_EQ(wire::decode<std::string>(r), c.text);
    }
    EXPECT_FALSE(take_late_failure()) << "the bridge took it";
  }
}

}  // namespace
}  // namespace zevo::core::db
