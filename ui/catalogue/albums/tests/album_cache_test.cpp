// The album cache file: the 24-hour boundary, the older layout, the 129th
// album, a damaged or oversized file, coalesced writes and a failed write
// that keeps the old file.
#include <gtest/gtest.h>

#include <fstream>

#include "ui/catalogue/albums/tests/resolver_fixture.h"
#include "ui/service/private_write.h"

namespace zevo::ui {
namespace {

using namespace std::chrono_literals;
using test::makeTrack;
namespace fs = std::filesystem;

// A fixed wall time in milliseconds, so ages in these tests are exact to the millisecond.
constexpr int64_t kNow = 1'750'000'000'000;

class AlbumCacheTest : public test::ResolverTest {
 protected:
  fs::path file() const { return dir_ / kAlbumCacheFileName; }
  void writeFile(const std::string& text) { std::ofstream(file(), std::ios::binary) << text; }
  // The cache reads its wall clock through a reference to now: a test ages albums by changing that
  // variable, which has to outlive the cache. Timers such as the save delay move separately, with
  // advance().
  std::unique_ptr<AlbumCache> cacheAt(int64_t& now) {
    return std::make_unique<AlbumCache>(
        AlbumCache::Options{.file = file(), .wallMs = [&now] { return now; }},
        search_.conversion());
  }
  // Albums made with the default ids share the tracks a1 and a2, so only the album id tells them
  // apart.
  static AlbumInfo album(const std::string& id, std::vector<std::string> trackIds = {"a1", "a2"}) {
    AlbumInfo a;
    a.id = id;
    a.source = "youtube";
    a.title = "Album " + id;
    a.artist = "Nova Fields";
    for (const auto& t : trackIds)
      a.tracks.push_back(makeTrack("youtube", t, "Song " + t, "Nova Fields", 100));
    return a;
  }
  static Json entry(const std::string& id, int64_t storedAt) {
    return albumToJson(album(id), storedAt);
  }
  int64_t now_ = kNow;
};

TEST_F(AlbumCacheTest, TheDayBoundaryOnLoadAndLookup) {
  // "fresh" is exactly 24 h old and stays, while "stale" is 1 ms older and goes. Of the index
  // rows, one points to the stale album and one to an album that is not in the file, so a single
  // row is left.
  Json doc = {{"v", 3},
              {"albums",
               {{"alb:youtube:fresh", entry("fresh", kNow - AlbumCache::kLifetimeMs)},
                {"alb:youtube:stale", entry("stale", kNow - AlbumCache::kLifetimeMs - 1)},
                {"alb:youtube:future", entry("future", kNow + 60'000)},
                {"alb:youtube:nostamp", Json{{"id", "x"}, {"title", "X"}}}}},
              {"index",
               {{"id:youtube:f", "alb:youtube:fresh"},
                {"id:youtube:s", "alb:youtube:stale"},
                {"id:youtube:gone", "alb:youtube:missing"}}}};
  writeFile(doc.dump());
  auto cache = cacheAt(now_);
  await(cache->ensureLoaded());
  EXPECT_EQ(cache->albumCount(), 1u)
      << "older than 24 h, stored in the future or without a time: dropped";
  EXPECT_EQ(cache->indexCount(), 1u);
  auto hit = await(cache->lookup(makeTrack("youtube", "f", "x")));
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->title, "Album fresh");
  EXPECT_EQ(hit->tracks.size(), 2u);
  // The album was exactly at the limit; one more millisecond makes the lookup itself drop it,
  // along with its index row.
  now_ += 1;
  EXPECT_FALSE(await(cache->lookup(makeTrack("youtube", "f", "x"))))
      << "24 h and 1 ms: dropped at lookup";
  EXPECT_EQ(cache->albumCount(), 0u);
  EXPECT_EQ(cache->indexCount(), 0u);
}

TEST_F(AlbumCacheTest, TheOlderLayoutIsReadEntryByEntry) {
  // Here the lookup keys sit at the top level and hold whole albums, with no "albums" or "index"
  // part. "v" is not an entry and A2 is too old, which leaves two.
  Json old = {{"id:youtube:v1", entry("A1", kNow - 1000)},
              {"at:novafields|song", Json{{"stored_at", kNow - 5},
                                          {"source", "youtube"},
                                          {"title", "Loose"},
                                          {"artist", "Nova Fields"},
                                          {"tracks", Json::array()}}},
              {"id:youtube:old", entry("A2", kNow - AlbumCache::kLifetimeMs - 5)},
              {"v", 2}};
  writeFile(old.dump());
  auto cache = cacheAt(now_);
  await(cache->ensureLoaded());
  EXPECT_EQ(cache->albumCount(), 2u);
  const Json doc = cache->document();
  EXPECT_TRUE(doc["albums"].contains("alb:youtube:A1"));
  // This entry has no id, so its key is built from the normalized artist and title.
  EXPECT_TRUE(doc["albums"].contains("alb:youtube:novafields|loose"));
  EXPECT_EQ(doc["index"]["id:youtube:v1"], "alb:youtube:A1");
  EXPECT_TRUE(await(cache->lookup(makeTrack("youtube", "v1", "x"))));
}

TEST_F(AlbumCacheTest, DamagedOrHugeFilesLeaveAnEmptyCache) {
  // In turn: JSON cut off in the middle, an array instead of an object, 300 nested arrays, and
  // bytes that are not UTF-8.
  for (const std::string& text : {std::string("{\"v\":3,\"albums\":{\"a\":"), std::string("[1,2]"),
                                  std::string(300, '['), std::string("\xff\xfe{}")}) {
    writeFile(text);
    auto cache = cacheAt(now_);
    await(cache->ensureLoaded());
    // A file that cannot be used still counts as loaded, with no albums.
    EXPECT_TRUE(cache->loaded());
    EXPECT_EQ(cache->albumCount(), 0u);
  }
  {
    std::ofstream out(file(), std::ios::binary);
    // The text is well-formed JSON, so only its size can rule it out: the padding alone fills the
    // limit and the wrapping adds 10 bytes.
    out << "{\"pad\":\"" << std::string(AlbumCache::kMaxFileBytes, 'x') << "\"}";
  }
  auto cache = cacheAt(now_);
  await(cache->ensureLoaded());
  EXPECT_EQ(cache->albumCount(), 0u) << "a file over 8 MiB is not read";
  // The next store writes a good file over the damaged one.
  await(cache->store(makeTrack("youtube", "a1", "Song a1"), album("Z")));
  // The delay has to pass before the write starts; flush() then waits for it to end.
  advance(AlbumCache::kSaveDelay);
  await(cache->flush());
  // A small size shows that the huge file was replaced, not added to.
  EXPECT_LT(fs::file_size(file()), 4096u);
}

TEST_F(AlbumCacheTest, The129thAlbumDropsTheOldestWithItsIndex) {
  auto cache = cacheAt(now_);
  // Each album has a track of its own and is asked for by yet another id, so it gets two index
  // rows, such as t0 and ask0.
  for (int i = 0; i < 129; ++i) {
    const std::string id = "A" + std::to_string(i);
    await(cache->store(makeTrack("youtube", "ask" + std::to_string(i), "Song"),
                       album(id, {"t" + std::to_string(i)})));
  }
  EXPECT_EQ(cache->albumCount(), AlbumCache::kMaxAlbums);
  const Json doc = cache->document();
  // The first stored album goes, and both of its rows go with it, so no row points to a missing
  // album. A1 is untouched.
  EXPECT_FALSE(doc["albums"].contains("alb:youtube:A0"));
  EXPECT_FALSE(doc["index"].contains("id:youtube:t0"));
  EXPECT_FALSE(doc["index"].contains("id:youtube:ask0"));
  EXPECT_EQ(doc["index"]["id:youtube:t1"], "alb:youtube:A1");
}

TEST_F(AlbumCacheTest, TenStoresAreOneWriteAndTheFileReadsBack) {
  auto cache = cacheAt(now_);
  for (int i = 0; i < 10; ++i) {
    await(cache->store(makeTrack("youtube", "v" + std::to_string(i), "Song"),
                       album("B" + std::to_string(i))));
    advance(100ms);
  }
  EXPECT_EQ(cache->writesStarted(), 0) << "each store restarts the 400 ms delay";
  // The last store came at 900 ms and the loop ended at 1000 ms, so 300 ms more completes its 400
  // ms delay.
  advance(300ms);
  EXPECT_EQ(cache->writesStarted(), 1);
  await(cache->flush());
  ASSERT_TRUE(fs::exists(file()));
  // The file is readable and writable by its owner only.
  EXPECT_EQ(fs::status(file()).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);
  const Json doc = Json::parse(readWholeFile(file()));
  EXPECT_EQ(doc["v"], 3);
  EXPECT_EQ(doc["albums"].size(), 10u);
  // A new cache on the same file finds what was stored.
  auto again = cacheAt(now_);
  // v3 is not among the album's tracks a1 and a2, so this hit shows that the asking track gets an
  // index row too.
  auto hit = await(again->lookup(makeTrack("youtube", "v3", "Song")));
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->id, "B3");
}

TEST_F(AlbumCacheTest, AFailedWriteKeepsTheOldFile) {
  auto cache = cacheAt(now_);
  await(cache->store(makeTrack("youtube", "v1", "Song"), album("Keep")));
  advance(AlbumCache::kSaveDelay);
  await(cache->flush());
  const std::string before = readWholeFile(file());
  // The temporary file of the next write already exists: the write fails.
  for (int n = 1; n < 200; ++n)
    std::ofstream(file().string() + "." + std::to_string(n) + ".tmp") << "x";
  // Write numbers 1 to 199 are all taken, so the test need not know which one the next write uses.
  await(cache->store(makeTrack("youtube", "v2", "Song"), album("Lost")));
  advance(AlbumCache::kSaveDelay);
  await(cache->flush());
  // The comparison covers the whole content: a failed write may neither cut the old file short nor
  // change it.
  EXPECT_EQ(readWholeFile(file()), before);
}

TEST_F(AlbumCacheTest, AForcedLookupSkipsTheCacheButStoresWhatItFinds) {
  int64_t now = kNow;
  auto cache = cacheAt(now);
  await(
      cache->store(makeTrack("youtube", "v1", "Song v1", "Nova Fields"), album("Cached", {"v1"})));
  // The resolver's findAlbum is replaced by a counter with a fixed answer, so the count tells
  // whether the cache or a search gave the album.
  int searches = 0;
  AlbumResolver resolver{
      sources_, search_, *cache,
      AlbumResolver::Options{.testEnvironment = [] { return false; },
                             .findAlbum = [&](Track) -> kit::Task<std::optional<AlbumInfo>> {
                               ++searches;
                               co_return album("Found", {"v1", "v2"});
                             }}};
  auto cached = await(resolver.findInCatalogues(makeTrack("youtube", "v1", "Song v1"), false, 14s));
  ASSERT_TRUE(cached);
  EXPECT_EQ(cached->id, "Cached");
  EXPECT_EQ(searches, 0);
  // The same track as before, now forced: the cached album is passed over and the count rises to
  // 1.
  auto forced = await(resolver.findInCatalogues(makeTrack("youtube", "v1", "Song v1"), true, 14s));
  ASSERT_TRUE(forced);
  EXPECT_EQ(forced->id, "Found");
  EXPECT_EQ(searches, 1);
  // The forced result was stored under its own key, ready for later lookups.
  EXPECT_TRUE(cache->document()["albums"].contains("alb:youtube:Found"));
  // Without a source, an id or a title beyond blanks the resolver gives none before any search, so
  // the count stays at 1.
  EXPECT_FALSE(await(resolver.findInCatalogues(makeTrack("", "", " "), false, 14s)))
      << "nothing to look up";
  EXPECT_EQ(searches, 1);
}

}  // namespace
}  // namespace zevo::ui
