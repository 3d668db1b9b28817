// The ETag cache on a private folder: memory bounds, disk reads, pruning
// and clearing on the write chain.
#include "ui/service/etag_cache.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "tests/support/temp_dir.h"

namespace zevo::ui {
namespace {

namespace fs = std::filesystem;
using zevo::test::TempDir;

// Runs the ETag cache on a temporary folder and checks both its answers and the files it leaves.
// Memory and disk are told apart in two ways: a second cache on the same folder starts with empty
// memory, and deleting files shows what memory alone still answers. Stores and clears return
// futures and take effect on disk in the order they were requested, so tests wait for them before
// looking at files.
class EtagCacheTest : public ::testing::Test {
 protected:
  template <class T>
  T run(kit::Task<T> t) {
    return kit::block_on(std::move(t));
  }
  // Wraps the future in a coroutine, because run() takes a task. The lambda captures nothing and
  // receives the future as a parameter, which keeps it alive in the coroutine frame.
  void wait(kit::Future<void> f) {
    run([](kit::Future<void> f) -> kit::Task<void> { co_await std::move(f); }(std::move(f)));
  }
  fs::path dir() const { return tmp_ / "zevo_json_cache"; }
  TempDir tmp_;
  long long user_ = 0;
  // Declared last because its folder comes from tmp_ and its callback reads user_. Changing user_
  // in a test therefore switches the user of the running cache.
  EtagCache cache_{{dir(), [this] { return user_; }}};
};

// The same path gives different keys for users 0 and 5. Keys are signed hexadecimal, hence the
// leading minus. They are also file names, so a change to the hash would leave files already on
// disk unreachable.
TEST_F(EtagCacheTest, KeysHashUserAndPath) {
  EXPECT_EQ(cache_.cacheKey("/api/me"), "-6bd27514076c943b");
  user_ = 5;
  EXPECT_EQ(cache_.cacheKey("/api/me"), "637d8906c386bac2");
}

TEST_F(EtagCacheTest, StoresPrivateFilesAndReadsThemBack) {
  wait(cache_.store("/api/a?x=1", Json{{"v", "ё"}}, std::string("W/\"1\"")));
  const fs::path body = dir() / cache_.cacheKey("/api/a?x=1");
  EXPECT_EQ(zevo::test::read_file(body), R"({"v":"ё"})");
  EXPECT_EQ(zevo::test::read_file(body.string() + ".etag"), "W/\"1\"");
  struct stat st {};
  ASSERT_EQ(::stat(dir().c_str(), &st), 0);
  // Only the owner may enter the folder or read a body, since the answers belong to one user.
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  ASSERT_EQ(::stat(body.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  // Uses user 0 like cache_, so both compute the same key, but has to answer from the files.
  EtagCache fresh({dir(), [] { return 0LL; }});
  EXPECT_EQ(run(fresh.readBody("/api/a?x=1")), (Json{{"v", "ё"}}));
  EXPECT_EQ(run(fresh.readEtag("/api/a?x=1")), "W/\"1\"");
}

TEST_F(EtagCacheTest, UsersGetSeparateEntries) {
  wait(cache_.store("/api/me", Json{{"u", 0}}, std::nullopt));
  user_ = 5;
  wait(cache_.store("/api/me", Json{{"u", 5}}, std::nullopt));
  EXPECT_TRUE(fs::exists(dir() / "-6bd27514076c943b"));
  EXPECT_TRUE(fs::exists(dir() / "637d8906c386bac2"));
  EXPECT_EQ(run(cache_.readBody("/api/me")).value()["u"], 5);
}

TEST_F(EtagCacheTest, SixtyFifthBodyEvictsTheFirstWithItsEtag) {
  // Indexes 0 to 64 make 65 bodies, one more than memory holds, so /p/0 drops out. With its files
  // gone too it is absent, while /p/1 still answers without its body file.
  for (int i = 0; i < 65; ++i)
    wait(cache_.store("/p/" + std::to_string(i), Json{{"i", i}}, std::string("e")));
  // Remove the disk copies: what still answers comes from memory.
  fs::remove(dir() / cache_.cacheKey("/p/0"));
  fs::remove(dir() / (cache_.cacheKey("/p/0") + ".etag"));
  fs::remove(dir() / cache_.cacheKey("/p/1"));
  EXPECT_FALSE(run(cache_.readBody("/p/0")));
  EXPECT_FALSE(run(cache_.readEtag("/p/0")));
  EXPECT_EQ(run(cache_.readBody("/p/1")).value()["i"], 1);
}

// The first lookup finds no tag file and remembers that result, so a file that appears later goes
// unnoticed by this cache.
TEST_F(EtagCacheTest, MissingEtagIsRememberedAsNone) {
  wait(cache_.store("/x", Json::object(), std::nullopt));
  EtagCache fresh({dir(), [] { return 0LL; }});
  EXPECT_FALSE(run(fresh.readEtag("/x")));
  zevo::test::write_file(dir() / (fresh.cacheKey("/x") + ".etag"), "late");
  EXPECT_FALSE(run(fresh.readEtag("/x")));  // not looked up again
}

// A tag left over from the earlier body would be sent with the new one, and a 304 could then
// confirm the wrong content.
TEST_F(EtagCacheTest, NoneEtagDeletesTheOldFile) {
  wait(cache_.store("/x", Json::object(), std::string("\"a\"")));
  const fs::path etag = dir() / (cache_.cacheKey("/x") + ".etag");
  ASSERT_TRUE(fs::exists(etag));
  wait(cache_.store("/x", Json::object(), std::nullopt));
  EXPECT_FALSE(fs::exists(etag));
}

// Neither valid JSON of another type nor broken JSON raises an error; both read as if nothing were
// stored.
TEST_F(EtagCacheTest, BodyThatIsNotAnObjectIsAbsent) {
  fs::create_directories(dir());
  zevo::test::write_file(dir() / cache_.cacheKey("/arr"), "[1,2]");
  zevo::test::write_file(dir() / cache_.cacheKey("/bad"), "{not json");
  EXPECT_FALSE(run(cache_.readBody("/arr")));
  EXPECT_FALSE(run(cache_.readBody("/bad")));
}

TEST_F(EtagCacheTest, SixteenthStorePrunesToTheNewest102) {
  fs::create_directories(dir());
  const auto now = fs::file_time_type::clock::now();
  for (int i = 0; i < 130; ++i) {
    const fs::path p = dir() / ("old" + std::to_string(i));
    zevo::test::write_file(p, "{}");
    zevo::test::write_file(p.string() + ".etag", "e");
    // Each body is one second newer than the one before, so old0 is the oldest, and all are older
    // than the stores below.
    fs::last_write_time(p, now - std::chrono::hours(2) + std::chrono::seconds(i));
  }
  zevo::test::write_file(dir() / "a.1.tmp", "");
  // A temporary file 400 seconds old counts as abandoned and is removed; the fresh one may belong
  // to a write in progress and stays.
  fs::last_write_time(dir() / "a.1.tmp", now - std::chrono::seconds(400));
  zevo::test::write_file(dir() / "b.2.tmp", "");
  for (int i = 0; i < 16; ++i)
    wait(cache_.store("/n/" + std::to_string(i), Json::object(), std::nullopt));
  int bodies = 0;
  for (auto& e : fs::directory_iterator(dir())) {
    const auto name = e.path().filename().string();
    if (!name.ends_with(".etag") && !name.ends_with(".tmp")) ++bodies;
  }
  // 130 old bodies and 16 new ones make 146; keeping 102 removes the 44 oldest, old0 to old43,
  // each with its tag file.
  EXPECT_EQ(bodies, 102);
  for (int i = 0; i < 16; ++i)
    EXPECT_TRUE(fs::exists(dir() / cache_.cacheKey("/n/" + std::to_string(i))));
  EXPECT_FALSE(fs::exists(dir() / "old43"));
  EXPECT_FALSE(fs::exists(dir() / "old43.etag"));
  EXPECT_TRUE(fs::exists(dir() / "old44"));
  EXPECT_FALSE(fs::exists(dir() / "a.1.tmp"));
  EXPECT_TRUE(fs::exists(dir() / "b.2.tmp"));
}

TEST_F(EtagCacheTest, APendingClearHidesWhatTheDiskStillHolds) {
  wait(cache_.store("/a", Json{{"a", 1}}, std::string("\"e1\"")));
  ASSERT_TRUE(fs::exists(dir() / cache_.cacheKey("/a")));
  // A store ahead of it keeps the clear waiting on the chain.
  auto busy = cache_.store("/c", Json{{"c", 1}}, std::nullopt);
  auto clear = cache_.clear();
  // The file for /a may still be there, because the clear has not had its turn. A read that went
  // to disk now would bring back an entry the caller has already cleared.
  EXPECT_FALSE(run(cache_.readBody("/a")));
  EXPECT_FALSE(run(cache_.readEtag("/a")));
  wait(std::move(busy));
  wait(std::move(clear));
  EXPECT_FALSE(run(cache_.readBody("/a")));
  // Stored after the clear: read again from the disk once it has run.
  wait(cache_.store("/b", Json{{"b", 2}}, std::nullopt));
  EtagCache fresh({.directory = dir(), .userId = [] { return 0LL; }});
  EXPECT_TRUE(run(fresh.readBody("/b")));
}

// All three are requested without waiting in between, so the result rests on their order alone:
// the clear removes /a, stored before it, and spares /b, stored after it.
TEST_F(EtagCacheTest, ClearRunsAfterEarlierStoresAndBeforeLaterOnes) {
  auto before = cache_.store("/a", Json{{"a", 1}}, std::nullopt);
  auto clear = cache_.clear();
  auto after = cache_.store("/b", Json{{"b", 1}}, std::nullopt);
  EXPECT_FALSE(run(cache_.readBody("/a")));  // memory emptied at once
  wait(std::move(before));
  wait(std::move(clear));
  wait(std::move(after));
  EXPECT_FALSE(fs::exists(dir() / cache_.cacheKey("/a")));
  EXPECT_TRUE(fs::exists(dir() / cache_.cacheKey("/b")));
}

}  // namespace
}  // namespace zevo::ui
