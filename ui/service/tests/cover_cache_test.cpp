// Covers through the file cache: one download per URL, misses, variants,
// local files, the address rules and the trim.
#include "ui/service/cover_cache.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/fake_service.h"
#include "tests/support/temp_dir.h"
#include "toolkit/async/combinators.h"
#include "ui/service/fnv.h"

namespace zevo::ui {
namespace {

namespace fs = std::filesystem;
using zevo::test::FakeService;
using zevo::test::TempDir;

// Loads covers from a fake service into a temporary folder and checks the bytes returned, the
// files left behind and the number of downloads. Every test builds its own cache from options(),
// changing single fields where needed, and reads through load() or failure(), which block until
// the result is there. Cached files are found by the hash of their absolute URL, which lets tests
// plant a file or prove that none was written.
class CoverCacheTest : public ::testing::Test {
 protected:
  // The "own" folder is only named here; the test that reads local files creates it. The covers
  // folder is not created either, so its absence can be checked.
  CoverCache::Options options() {
    CoverCache::Options o;
    o.directory = tmp_ / "covers";
    o.serviceBaseUrl = fake_.base_url();
    o.fileRoots = {tmp_ / "own"};
    o.pruneAtOnce = true;
    return o;
  }
  std::string load(CoverCache& c, const std::string& url, int size = 200) {
    return kit::block_on(c.loadBytes(url, size));
  }
  // Returns the exception's text, or an empty string when the load succeeded, so comparing with ""
  // for inequality means "it failed".
  std::string failure(CoverCache& c, const std::string& url) {
    try {
      load(c, url);
    } catch (const std::exception& e) {
      return e.what();
    }
    return "";
  }
  TempDir tmp_;
  FakeService fake_;
};

TEST_F(CoverCacheTest, ConcurrentRequestsShareOneDownloadAndLaterOnesReadTheFile) {
  fake_.cover("a.jpg", "JPEGDATA");
  // The delay keeps the first download running while the second request for the same URL starts.
  fake_.server().route(
      "GET", "/covers/slow.jpg",
      zevo::test::Reply::bytes("SLOW", "image/jpeg").with_delay(std::chrono::milliseconds(100)));
  CoverCache cache(options());
  const std::string url = fake_.url("/covers/slow.jpg");
  auto a = kit::start(cache.loadBytes(url, 100));
  auto b = kit::start(cache.loadBytes(url, 100));
  auto wait = [](kit::Future<std::string> f) -> kit::Task<std::string> {
    co_return co_await std::move(f);
  };
  EXPECT_EQ(kit::block_on(wait(std::move(a))), "SLOW");
  EXPECT_EQ(kit::block_on(wait(std::move(b))), "SLOW");
  int hits = 0;
  // This route is registered directly on the server, so its hits are counted from the request log.
  for (auto& r : fake_.requests())
    if (r.path == "/covers/slow.jpg") ++hits;
  EXPECT_EQ(hits, 1);
  EXPECT_EQ(zevo::test::read_file(tmp_ / "covers" / fnv1a64Hex(url)), "SLOW");
  // A relative service path is made absolute and then read from disk.
  EXPECT_EQ(load(cache, "/covers/a.jpg"), "JPEGDATA");
  EXPECT_EQ(load(cache, "/covers/a.jpg"), "JPEGDATA");
  EXPECT_EQ(fake_.cover_hits("a.jpg"), 1);
}

// The second 404 must reach the service again, hence two hits: a missing cover may appear later.
// An empty body fails even with status 200, since storing it would leave a useless file.
TEST_F(CoverCacheTest, FailedAnswersAreNeverCached) {
  fake_.cover("empty.jpg", "");
  CoverCache cache(options());
  EXPECT_EQ(failure(cache, fake_.cover_url("none.jpg")), "cover http 404");
  EXPECT_EQ(failure(cache, fake_.cover_url("none.jpg")), "cover http 404");
  EXPECT_EQ(fake_.cover_hits("none.jpg"), 2);
  EXPECT_EQ(failure(cache, fake_.cover_url("empty.jpg")), "cover http 200");
  EXPECT_FALSE(fs::exists(tmp_ / "covers" / fnv1a64Hex(fake_.cover_url("none.jpg"))));
  EXPECT_FALSE(fs::exists(tmp_ / "covers" / fnv1a64Hex(fake_.cover_url("empty.jpg"))));
}

// An empty file under the right name must not be served as a cover; it is downloaded again.
TEST_F(CoverCacheTest, EmptyCachedFileIsAMiss) {
  fake_.cover("z.jpg", "BYTES");
  CoverCache cache(options());
  fs::create_directories(tmp_ / "covers");
  zevo::test::write_file(tmp_ / "covers" / fnv1a64Hex(fake_.cover_url("z.jpg")), "");
  EXPECT_EQ(load(cache, fake_.cover_url("z.jpg")), "BYTES");
  EXPECT_EQ(fake_.cover_hits("z.jpg"), 1);
}

TEST_F(CoverCacheTest, FailedVariantFallsBackToTheOriginal) {
  fake_.cover("big.jpg", "ORIGINAL");
  auto o = options();
  o.upgrade = [](const std::string& url, int size) {
    // Swaps the four-character ending, so big.jpg becomes big-huge.jpg at size 1000, while sizes
    // up to 500 keep the URL. The service has no such variant, and its failure leads to the
    // original.
    return size > 500 ? url.substr(0, url.size() - 4) + "-huge.jpg" : url;
  };
  CoverCache cache(o);
  EXPECT_EQ(load(cache, fake_.cover_url("big.jpg"), 1000), "ORIGINAL");
  EXPECT_EQ(fake_.cover_hits("big-huge.jpg"), 1);
  EXPECT_EQ(fake_.cover_hits("big.jpg"), 1);
}

TEST_F(CoverCacheTest, LocalFilesOnlyFromOwnFoldersAndNeverCopied) {
  fs::create_directories(tmp_ / "own");
  zevo::test::write_file(tmp_ / "own" / "c.png", "PNG");
  zevo::test::write_file(tmp_ / "elsewhere.png", "NO");
  CoverCache cache(options());
  EXPECT_EQ(load(cache, "file://" + (tmp_ / "own" / "c.png").string()), "PNG");
  // The file was read in place: not even the cache folder has been created.
  EXPECT_FALSE(fs::exists(tmp_ / "covers"));
  EXPECT_NE(failure(cache, "file://" + (tmp_ / "elsewhere.png").string()), "");
  // This path begins with the permitted folder but leads out of it through "..", so comparing the
  // text of the paths alone would let it through.
  EXPECT_NE(failure(cache, "file://" + (tmp_ / "own" / ".." / "elsewhere.png").string()), "");
}

// Plain http is accepted only for the service's own origin, and a different port already makes a
// different origin. The limit of 4 bytes makes the 10-byte cover fail without leaving a file.
TEST_F(CoverCacheTest, OnlyHttpsOrTheServiceOriginAndBoundedBodies) {
  auto o = options();
  o.maxBodyBytes = 4;
  CoverCache cache(o);
  EXPECT_TRUE(cache.isAllowedRemote("https://cdn.example/a.jpg"));
  EXPECT_TRUE(cache.isAllowedRemote(fake_.cover_url("a.jpg")));
  EXPECT_FALSE(cache.isAllowedRemote("http://cdn.example/a.jpg"));
  EXPECT_FALSE(cache.isAllowedRemote("ftp://cdn.example/a.jpg"));
  EXPECT_FALSE(cache.isAllowedRemote(FakeService::refusing_base_url() + "/a.jpg"));  // other port
  fake_.cover("large.jpg", "0123456789");
  EXPECT_NE(failure(cache, fake_.cover_url("large.jpg")), "");
  EXPECT_FALSE(fs::exists(tmp_ / "covers" / fnv1a64Hex(fake_.cover_url("large.jpg"))));
}

TEST_F(CoverCacheTest, TrimDeletesLeastRecentlyUsedDownTo240MiB) {
  const fs::path dir = tmp_ / "covers";
  fs::create_directories(dir);
  const auto now = fs::file_time_type::clock::now();
  auto fill = [&](int count) {
    // A higher index gets a later modification time, one minute apart, so f0 is the oldest and the
    // expected deletions follow the index.
    for (int i = 0; i < count; ++i) {
      const fs::path p = dir / ("f" + std::to_string(i));
      std::FILE* f = std::fopen(p.c_str(), "wb");
      ASSERT_TRUE(f);
      // Seeking to the last byte and writing it gives the file its full size without writing 10
      // MiB of data.
      ASSERT_EQ(std::fseek(f, 10 * 1024 * 1024 - 1, SEEK_SET), 0);  // sparse 10 MiB
      std::fputc(0, f);
      std::fclose(f);
      fs::last_write_time(p, now - std::chrono::hours(100) + std::chrono::minutes(i));
    }
  };
  fill(29);  // 290 MiB: nothing goes
  CoverCache(options()).prune();
  EXPECT_TRUE(fs::exists(dir / "f0"));
  // Trimming goes well below the point where it starts: 31 files make 310 MiB, and removing f0 to
  // f6 leaves 24 files, 240 MiB.
  fill(31);  // 310 MiB: the 7 oldest go (240 MiB remain)
  CoverCache(options()).prune();
  for (int i = 0; i < 7; ++i) EXPECT_FALSE(fs::exists(dir / ("f" + std::to_string(i)))) << i;
  for (int i = 7; i < 31; ++i) EXPECT_TRUE(fs::exists(dir / ("f" + std::to_string(i)))) << i;
}

TEST_F(CoverCacheTest, TrimRunsOnceAfterFifteenSecondsOutsideTheHarness) {
  kit::VirtualClock clock;
  // The override comes before the cache, so its timer lands on the virtual clock and the test need
  // not wait for the real delay.
  kit::ClockOverride use(clock);
  fake_.cover("a.jpg", "A");
  auto o = options();
  o.pruneAtOnce = false;
  CoverCache cache(o);
  // Creating the cache schedules nothing; the first load does.
  ASSERT_EQ(clock.pending(), 0u);
  kit::block_on(cache.loadBytes(fake_.cover_url("a.jpg"), 10));
  EXPECT_EQ(clock.pending(), 1u);
  kit::block_on(cache.loadBytes(fake_.cover_url("a.jpg"), 10));
  EXPECT_EQ(clock.pending(), 1u);  // once per run
  clock.advance(CoverCache::kPruneDelay);
  // The timer has fired and has not armed itself again.
  EXPECT_EQ(clock.pending(), 0u);
}

}  // namespace
}  // namespace zevo::ui
