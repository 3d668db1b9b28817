// The offline store's jobs and key cache on the virtual clock: progress
// records, supersede and cancel, the favourites auto-download timing, and
// a cache that writers keep current.
#include <gtest/gtest.h>

#include "ui/common/tracks/favourites.h"
#include "ui/downloads/tests/store_fixture.h"

namespace zevo::ui {
namespace {

using namespace std::chrono_literals;
using testing::remote;
using testing::StoreFixture;

using OfflineStoreJobs = StoreFixture;

// Each record holds the job's id, its total, the tracks done and the tracks failed.
TEST_F(OfflineStoreJobs, PublishesARecordPerTrackAndReportsFailures) {
  failing = {"2"};
  run(store->downloadCollection(ActionScope::root(), "Mix", "pl1",
                                {remote("1"), remote("2"), remote("3")}));
  // One record opens the job, one follows each of the three tracks, and an empty one clears it.
  ASSERT_EQ(jobs.size(), 5u);
  EXPECT_EQ(jobs[0], (OfflineJob{"pl1", 3, 0, 0}));
  EXPECT_EQ(jobs[3], (OfflineJob{"pl1", 3, 2, 1}));
  EXPECT_EQ(jobs[4], std::nullopt);
  EXPECT_EQ(messages, (std::vector<std::string>{"Скачиваю «Mix» (3)…", "Скачано 2 из 3"}));
  // Failed tracks count as progress too: (2 + 1) / 3 is 1, so a job with failures still fills its
  // bar.
  EXPECT_DOUBLE_EQ(jobProgress(*jobs[3]), 1.0);
  // A total of zero must give 0 instead of dividing by it.
  EXPECT_DOUBLE_EQ(jobProgress(OfflineJob{"x", 0, 0, 0}), 0.0);
}

TEST_F(OfflineStoreJobs, FetchesEachRemoteTrackOnceAndSkipsLocalOnes) {
  core::Track local = remote("/music/a.mp3");
  local.source = "local";
  run(store->downloadCollection(ActionScope::root(), "Mix", "pl1",
                                {remote("1"), local, remote("1"), remote("2")}));
  // Four tracks were passed, but the local one and the repeated "1" are dropped before the total
  // is taken.
  EXPECT_EQ(jobs.front(), (OfflineJob{"pl1", 2, 0, 0}));
  EXPECT_EQ(downloads, (std::map<std::string, int>{{"1", 1}, {"2", 1}}));
  EXPECT_EQ(messages.back(), "«Mix» скачан для офлайна (2)");
  // Everything is there now: no job, one message; silently, nothing.
  jobs.clear();
  messages.clear();
  run(store->downloadCollection(ActionScope::root(), "Mix", "pl1", {remote("1"), remote("2")}));
  EXPECT_TRUE(jobs.empty());
  EXPECT_EQ(messages, (std::vector<std::string>{"Все треки уже скачаны для офлайна"}));
  // The last argument makes the run silent, so the count below stays at the one message of the run
  // before.
  run(store->downloadCollection(ActionScope::root(), "Mix", "pl1", {remote("1")}, true));
  EXPECT_EQ(messages.size(), 1u);
}

TEST_F(OfflineStoreJobs, ANewerJobSupersedesTheRunningOne) {
  // Held downloads wait for release(). These two occupy the job's workers, so a3 cannot start
  // while they wait.
  held = {"a1", "a2"};
  auto first = kit::start(store->downloadCollection(ActionScope::root(), "A", "A",
                                                    {remote("a1"), remote("a2"), remote("a3")}));
  settle();
  EXPECT_EQ(store->job().value(), (OfflineJob{"A", 3, 0, 0}));
  auto second =
      kit::start(store->downloadCollection(ActionScope::root(), "B", "B", {remote("b1")}));
  settle();
  // B finishes while A's tracks are still held, so a new job does not wait for the old one.
  EXPECT_TRUE(second.ready());
  release("a1");
  release("a2");
  EXPECT_TRUE(first.ready());
  // A's tracks end after B is over, and their late results must not publish a record again.
  EXPECT_EQ(store->job().value(), std::nullopt);
  EXPECT_EQ(downloads.count("a3"), 0u);  // the old workers stopped after their tracks
  EXPECT_EQ(messages, (std::vector<std::string>{"Скачиваю «A» (3)…", "Скачиваю «B» (1)…",
                                                "«B» скачан для офлайна (1)"}));
}

TEST_F(OfflineStoreJobs, SignOutCancelsTheJobAndDropsTheCache) {
  held = {"1", "2"};
  auto f = kit::start(store->downloadCollection(ActionScope::root(), "A", "A",
                                                {remote("1"), remote("2"), remote("3")}));
  settle();
  ASSERT_TRUE(store->job().value());
  // This one call clears the job's record at once, stops further tracks from starting and empties
  // the key cache.
  store->invalidateDownloadedKeys();
  EXPECT_EQ(store->job().value(), std::nullopt);
  release("1");
  release("2");
  EXPECT_TRUE(f.ready());
  EXPECT_EQ(downloads.count("3"), 0u);
  EXPECT_EQ(messages.size(), 1u);  // no end message
  // Tracks 1 and 2 ended after the cache was dropped, and they must not bring it back.
  EXPECT_FALSE(store->cachedDownloadedKeys());
}

TEST_F(OfflineStoreJobs, TheKeyCacheFollowsItsWritersWithoutReloading) {
  listing["soundcloud:1"] = remote("1");
  writeAudio("soundcloud", "1", "ID3");
  auto keys = run(store->downloadedKeys());
  EXPECT_EQ(keys, (std::set<std::string>{"soundcloud:1"}));
  EXPECT_EQ(listingReads, 1);
  // Two askers of a stale cache share one load.
  bump(downloadsRevision());
  // Both calls start before either is settled, so the second finds the first one's load under way.
  // The count goes from 1 to 2, not 3.
  auto a = kit::start(store->downloadedKeys());
  auto b = kit::start(store->downloadedKeys());
  settle();
  EXPECT_TRUE(a.ready() && b.ready());
  EXPECT_EQ(listingReads, 2);
  // The key goes straight into the loaded cache, with no new read of the listing.
  store->markDownloaded("soundcloud", "9");
  ASSERT_TRUE(store->cachedDownloadedKeys());
  EXPECT_TRUE(store->cachedDownloadedKeys()->contains("soundcloud:9"));
  // Removing 25 downloads bumps the revision once and keeps the cache.
  std::vector<core::Track> many;
  for (int i = 0; i < 25; ++i) {
    many.push_back(remote("r" + std::to_string(i)));
    writeAudio("soundcloud", many.back().id, "ID3");
    store->markDownloaded("soundcloud", many.back().id);
  }
  const int before = downloadsRevision().value();
  int bumps = 0;
  auto sub = downloadsRevision().listen([&] { ++bumps; });
  run(store->removeDownloads(many));
  EXPECT_EQ(bumps, 1);
  EXPECT_EQ(downloadsRevision().value(), before + 1);
  ASSERT_TRUE(store->cachedDownloadedKeys());
  EXPECT_FALSE(store->cachedDownloadedKeys()->contains("soundcloud:r3"));
  // Still 2: the store's own bump after a removal must not mark its cache stale, or each removal
  // would cost a reload.
  EXPECT_EQ(listingReads, 2);
  // A failed listing answers an empty set and is not cached.
  listingFails = true;
  // Without this bump the cached keys would be answered and the failing listing never asked.
  bump(downloadsRevision());
  EXPECT_TRUE(run(store->downloadedKeys()).empty());
  EXPECT_FALSE(store->cachedDownloadedKeys());
}

// Removals run ten at a time in list order; one that fails keeps its key
// in the cache and its file on disk, local tracks are left alone.
TEST_F(OfflineStoreJobs, RemovalsRunInChunksOfTenAndAFailureStaysDownloaded) {
  std::vector<core::Track> many;
  for (int i = 0; i < 25; ++i) {
    many.push_back(remote("r" + std::to_string(i)));
    writeAudio("soundcloud", many.back().id, "ID3");
  }
  core::Track local = remote("/music/a.mp3");
  local.source = "local";
  // The local track sits among the first ten, so a chunk that counted it would end at r8 and the
  // next would begin with r9.
  many.insert(many.begin() + 3, local);
  std::vector<kit::Completer<void>> open;
  std::vector<std::vector<std::string>> chunks;
  // Taken before the member is replaced below, so the wrapper can still do the real removal
  // without calling itself.
  const auto plainRemove = store->native().removeDownloadFile;
  OfflineNative native = store->native();
  native.removeDownloadFile = [&, plainRemove](std::string s, std::string id) -> kit::Task<void> {
    // No open gate means the previous chunk has been let go, so this call begins a new one.
    if (open.empty()) chunks.emplace_back();
    chunks.back().push_back(id);
    kit::Completer<void> gate;
    open.push_back(gate);
    co_await gate.future();
    // Thrown before the real removal runs, so the file of r12 is still on disk.
    if (id == "r12") throw std::runtime_error("device busy");
    co_await plainRemove(s, id);
  };
  auto own = std::make_unique<OfflineStore>(native);
  OfflineStore* batched = own.get();
  OfflineStore::resetInstance(std::move(own));
  // The fixture's pointer must follow the replaced instance, or the calls below would go to the
  // old store.
  store = batched;
  // The folder's files make the cache the removals keep current.
  EXPECT_EQ(run(store->downloadedKeys()).size(), 25u);
  const int before = downloadsRevision().value();
  // Started rather than run to its end, because every removal waits for a gate that the loop below
  // opens.
  auto f = kit::start(store->removeDownloads(many));
  std::vector<std::size_t> widths;
  // Three rounds are enough for 25 tracks; the bound makes a stuck removal fail the test instead
  // of looping forever.
  for (int round = 0; round < 5 && !f.ready(); ++round) {
    settle();
    if (open.empty()) continue;
    widths.push_back(open.size());
    // The gates are moved out and the list emptied before any is completed, since completing them
    // can start the next chunk, which adds its own gates to the list and takes its emptiness as
    // the sign of a new chunk.
    auto gates = std::move(open);
    open.clear();
    for (auto& g : gates) g.complete();
    settle();
  }
  ASSERT_TRUE(f.ready());
  EXPECT_EQ(widths, (std::vector<std::size_t>{10, 10, 5}));
  ASSERT_EQ(chunks.size(), 3u);
  EXPECT_EQ(chunks[0].front(), "r0");
  EXPECT_EQ(chunks[1].front(), "r10");
  EXPECT_EQ(chunks[2].back(), "r24");
  EXPECT_EQ(downloadsRevision().value(), before + 1);
  ASSERT_TRUE(store->cachedDownloadedKeys());
  // Only the failed key is left; r11, from the same chunk, went as usual.
  EXPECT_EQ(*store->cachedDownloadedKeys(), (std::set<std::string>{"soundcloud:r12"}));
  EXPECT_TRUE(offlineAudioFile("soundcloud", "r12"));
  EXPECT_FALSE(offlineAudioFile("soundcloud", "r11"));
  // Nothing to remove: no bump.
  run(store->removeDownloads({}));
  EXPECT_EQ(downloadsRevision().value(), before + 1);
}

TEST_F(OfflineStoreJobs, AutoDownloadRunsAfter4sAndAfterFavouritesSettle) {
  settings["auto_offline_favs_wifi"] = "1";
  favourites = {remote("f1")};
  run(store->startAutoOffline());
  EXPECT_TRUE(store->autoOffline().value());
  // 3.9 s is just short of the 4 s delay, and the next 200 ms pass it.
  advance(3900ms);
  EXPECT_TRUE(downloads.empty());
  advance(200ms);
  EXPECT_EQ(downloads["f1"], 1);
  EXPECT_TRUE(messages.empty());  // silent
  favourites.push_back(remote("f2"));
  bump(favouritesRevision());
  advance(1000ms);
  bump(favouritesRevision());  // restarts the 1.2 s
  // 2.1 s after the first change but only 1.1 s after the second, so nothing runs yet; 200 ms more
  // make 1.3 s and pass the wait.
  advance(1100ms);
  EXPECT_EQ(downloads.count("f2"), 0u);
  advance(200ms);
  EXPECT_EQ(downloads["f2"], 1);
  // The second run covers all favourites, yet f1 is already there and is not fetched again.
  EXPECT_EQ(downloads["f1"], 1);
}

TEST_F(OfflineStoreJobs, AutoDownloadStaysOffWithoutTheSetting) {
  favourites = {remote("f1")};
  run(store->startAutoOffline());
  bump(favouritesRevision());
  // Longer than both the start delay and the wait after a change, so neither trigger can still be
  // pending.
  advance(10s);
  EXPECT_TRUE(downloads.empty());
}

}  // namespace
}  // namespace zevo::ui
