// The offline folder, downloads through the stream proxy, the audio cache
// and its limit, and the playback settings. The offline folder is set once
// per process: the first test checks the unset state; the others share one
// folder and use track ids of their own.
#include <gtest/gtest.h>

#include <utime.h>

#include <algorithm>
#include <fstream>
#include <set>
#include <thread>

#include "core/components/db/library.h"
#include "core/components/proxy/audio_store.h"
#include "core/components/proxy/stream_resolution_cache.h"
#include "core/components/tracks/normalize_track.h"
#include "core/src/api/bodies.h"
#include "core/src/api/library/codecs.h"
#include "core/src/api/services/core_services.h"
#include "core/src/api/services/local_wave.h"
#include "tests/support/fake_provider.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_server.h"

namespace zevo::core {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;
using test::FakeProvider;

// Creates missing parent folders and replaces an existing file. The temporary stream closes at the
// end of the statement, so the size on disk is final when the function returns.
void write_file(const fs::path& p, size_t n, char c = 'x') {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << std::string(n, c);
}

// A missing file reads as an empty string, so comparing with a non-empty body also proves that the
// file exists.
std::string read_file(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Polls every 5 ms until the limit. The predicate is asked once more after the loop, so a
// condition met at the last moment still counts; it therefore runs at least twice on success and
// must be repeatable.
bool wait_for(const std::function<bool()>& pred, std::chrono::milliseconds limit = 3s) {
  auto end = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < end && !pred()) std::this_thread::sleep_for(5ms);
  return pred();
}

// State shared by the Storage tests: one temporary folder, one upstream server and two scripted
// providers. Files, routes and library rows left by one test are visible to the next.
struct Env {
  test::TempDir dir;
  test::TestServer upstream;
  std::shared_ptr<FakeProvider> sc = std::make_shared<FakeProvider>("soundcloud", "SoundCloud");
  std::shared_ptr<FakeProvider> yt = std::make_shared<FakeProvider>("youtube", "YouTube");
  fs::path offline() const { return dir / "app/offline"; }
  fs::path cache() const { return dir / "app/cache"; }
  // Built on the first call and never deleted, so the folder, the server and the providers stay
  // valid for background work until the process ends.
  static Env& get() {
    static Env* e = new Env;
    return *e;
  }

 private:
  // The members are ready before this body runs, so the providers and the folder are in place
  // before the engine starts. EXPECT is used because ASSERT returns from the function, which a
  // constructor does not allow.
  Env() {
    install_providers({sc, yt});
    EXPECT_TRUE(api::set_offline_dir(offline().string()));
    EXPECT_TRUE(api::start_engine());
  }
};

// A plain TEST, not a Storage one: the fixture would create Env and with it set the folder.
TEST(StorageUnset, BeforeTheOfflineFolderNothingCountsAndDownloadsFail) {
  // The folder cannot be unset again, so under another test order this state is gone and the test
  // skips.
  if (offline_dir()) GTEST_SKIP() << "another test of this process set the folder first";
  // Without a folder the queries still succeed and answer empty values; only the download below
  // reports an error.
  EXPECT_EQ(*api::downloads_index(), "");
  EXPECT_FALSE(*api::is_downloaded("youtube", "a"));
  EXPECT_EQ(*api::downloads_stats(), FileTotals{});
  EXPECT_EQ(*api::audio_cache_stats(), FileTotals{});
  auto d = api::download_track("youtube", "a");
  ASSERT_FALSE(d);
  EXPECT_EQ(d.error().display(), "папка загрузок не задана");
}

class Storage : public ::testing::Test {
 protected:
  // The first Storage test to be constructed creates the environment here; later ones get the same
  // object.
  Env& env = Env::get();
  // Back to 2 GiB before each test, since the eviction test ends with the limit at its maximum and
  // passes through 1 MB on the way.
  void SetUp() override { set_audio_cache_limit_bytes(2048ull << 20); }
};

TEST_F(Storage, OfflineFolderIsSetOnceAndStartEngineBindsOnce) {
  auto other = env.dir / "elsewhere/offline";
  // A second folder is accepted and even created on disk, yet offline_dir() keeps the first one.
  ASSERT_TRUE(api::set_offline_dir(other.string()));
  EXPECT_TRUE(fs::is_directory(other));
  EXPECT_EQ(offline_dir(), env.offline());
  auto blocked = env.dir / "file";
  // A regular file stands where a parent folder is needed, so creating "sub" below it must fail.
  write_file(blocked, 1);
  EXPECT_FALSE(api::set_offline_dir((blocked / "sub").string()));
  uint16_t port = *api::start_engine();
  EXPECT_NE(port, 0);
  // A repeated start answers the port already bound instead of opening another.
  EXPECT_EQ(*api::start_engine(), port);
  EXPECT_EQ(proxy_port(), port);
}

TEST_F(Storage, DownloadGoesThroughTheProxyWithoutFillingTheCache) {
  const std::string body(200000, 'a');
  env.upstream.route("GET", "/audio/d1", test::Reply::bytes(body, "audio/mpeg").with_ranges());
  // The provider hands out an upstream address, so the bytes must travel from the test server
  // through the proxy into the download folder.
  env.sc->set_stream("d1", FakeProvider::ranged(env.upstream.url("/audio/d1")));
  ASSERT_TRUE(api::download_track("soundcloud", "d1"));
  auto file = download_file_path_for("soundcloud", "d1");
  ASSERT_TRUE(file);
  EXPECT_EQ(read_file(*file), body);
  EXPECT_TRUE(*api::is_downloaded("soundcloud", "d1"));
  // Gives a late cache write time to appear before its absence is checked.
  std::this_thread::sleep_for(50ms);
  EXPECT_FALSE(cache_file_path("soundcloud", "d1"));
  // Cuts the five letters of "audio" from the path and appends "part": "name.audio" becomes
  // "name.part".
  EXPECT_FALSE(fs::exists(file->string().substr(0, file->string().size() - 5) + "part"));

  // Already there: nothing is fetched.
  size_t before = env.upstream.request_count();
  ASSERT_TRUE(api::download_track("soundcloud", "d1"));
  EXPECT_EQ(env.upstream.request_count(), before);
}

// No stream is scripted for c1, so the cached file is the only source. It is moved rather than
// copied: afterwards the cache no longer has it, and the upstream has seen no request.
TEST_F(Storage, DownloadTakesTheCachedCopy) {
  auto cached = *cache_path("soundcloud", "c1");
  write_file(cached, 1234, 'c');
  size_t before = env.upstream.request_count();
  ASSERT_TRUE(api::download_track("soundcloud", "c1"));
  EXPECT_FALSE(fs::exists(cached));
  EXPECT_EQ(read_file(*download_file_path("soundcloud", "c1")), std::string(1234, 'c'));
  EXPECT_EQ(env.upstream.request_count(), before);
}

TEST_F(Storage, FailedDownloadsLeaveNoPartFile) {
  // The provider's "not found" reaches the download as the proxy's 502, not as a 404.
  env.sc->set_stream("missing", std::unexpected(ProviderError::not_found("gone")));
  auto bad = api::download_track("soundcloud", "missing");
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error().display(), "HTTP 502 Bad Gateway");

  auto final_path = env.dir / "dl/x.audio";
  fs::create_directories(final_path.parent_path());
  // Sorted because a directory iterator gives no fixed order. Listing the whole folder catches a
  // leftover part file under whatever name.
  auto folder_names = [&] {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(final_path.parent_path())) names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  };
  env.upstream.route("GET", "/404", test::Reply::status_only(404));
  // Calls the download step directly with an upstream address, bypassing the proxy, so the
  // server's own status shows in the error.
  auto nf = download_task(env.upstream.url("/404"), final_path);
  ASSERT_FALSE(nf);
  EXPECT_EQ(nf.error().display(), "HTTP 404 Not Found");
  EXPECT_TRUE(folder_names().empty());

  // The connection breaks before the announced 100000 bytes have arrived; a partial body must not
  // become the final file.
  env.upstream.route("GET", "/short", test::Reply::bytes(std::string(100000, 's')).drop_mid_body(5000));
  auto cut = download_task(env.upstream.url("/short"), final_path);
  EXPECT_FALSE(cut);
  EXPECT_TRUE(folder_names().empty());

  // A successful reply without any bytes also counts as a failure, so no empty audio file is left.
  env.upstream.route("GET", "/empty", test::Reply::bytes(""));
  EXPECT_FALSE(download_task(env.upstream.url("/empty"), final_path));
  EXPECT_TRUE(folder_names().empty());

  // Another download's part file of the same track is neither reused nor removed.
  write_file(final_path.parent_path() / "x.audio.part", 7);
  env.upstream.route("GET", "/ok", test::Reply::bytes("data"));
  ASSERT_TRUE(download_task(env.upstream.url("/ok"), final_path));
  EXPECT_EQ(read_file(final_path), "data");
  EXPECT_EQ(folder_names(), (std::vector<std::string>{"x.audio", "x.audio.part"}));
  // Still the 7 bytes written above, so the download used a different temporary name.
  EXPECT_EQ(fs::file_size(final_path.parent_path() / "x.audio.part"), 7u);
  // The download itself sends this header, which asks the proxy not to keep a copy in the audio
  // cache.
  EXPECT_EQ(env.upstream.requests().back().header("X-Zevo-NoCache"), "1");
}

TEST_F(Storage, StatsCountAudioFilesOnly) {
  auto dir = env.offline();
  // Earlier tests leave downloads in the shared folder, and the totals below are exact.
  for (const auto& e : fs::directory_iterator(dir)) fs::remove_all(e.path());
  write_file(dir / "a.audio", 10);
  write_file(dir / "b.audio", 6);
  write_file(dir / "c.mp3", 5);
  write_file(dir / ".audio", 5);
  write_file(dir / "d.audio.part", 5);
  fs::create_directories(dir / "sub");
  write_file(dir / "sub/e.audio", 5);
  auto stats = *api::downloads_stats();
  // Only a.audio and b.audio count. The bare name ".audio", other endings, part files and files in
  // subfolders are left out.
  EXPECT_EQ(stats.files, 2);
  // 10 + 6 = 16 bytes, with a megabyte taken as 1048576 bytes.
  EXPECT_DOUBLE_EQ(stats.size_mb, 16 / 1048576.0);
}

// Audio, part and index files directly in the folder go. The folder itself, foreign files,
// subfolders with their content and the separate audio cache stay.
TEST_F(Storage, ClearDownloadsRemovesOnlyWhatTheAppKeeps) {
  auto dir = env.offline();
  write_file(dir / "a.audio", 10);
  write_file(dir / "a.part", 10);
  write_file(dir / "_index.json", 10);
  write_file(dir / "notes.txt", 10);
  fs::create_directories(dir / "photos");
  write_file(dir / "photos/p.audio", 1);
  write_file(*cache_path("soundcloud", "keep"), 10);
  ASSERT_TRUE(api::clear_downloads());
  EXPECT_TRUE(fs::is_directory(dir));
  EXPECT_FALSE(fs::exists(dir / "a.audio"));
  EXPECT_FALSE(fs::exists(dir / "a.part"));
  EXPECT_FALSE(fs::exists(dir / "_index.json"));
  EXPECT_TRUE(fs::exists(dir / "notes.txt"));
  EXPECT_TRUE(fs::exists(dir / "photos/p.audio"));
  EXPECT_TRUE(cache_file_path("soundcloud", "keep"));
}

TEST_F(Storage, CacheLimitEvictsOldestAndZeroKeepsAll) {
  // Starts from an empty cache, as files of other tests would change the counts.
  ASSERT_TRUE(api::clear_audio_cache());
  EXPECT_EQ(api::audio_cache_stats()->files, 0);
  const char* ids[] = {"t1", "t2", "t3"};
  for (int i = 0; i < 3; ++i) {
    auto p = *cache_path("soundcloud", ids[i]);
    write_file(p, 600 << 10);
    // Modification times 1000, 1010 and 1020 make t1 the oldest and t3 the newest, whatever the
    // speed of the writes.
    struct utimbuf t{1000 + i * 10, 1000 + i * 10};
    ::utime(p.c_str(), &t);
  }
  ASSERT_TRUE(api::set_cache_limit_mb(0));
  // Leaves time for a wrong eviction to happen; a limit of 0 means unlimited, so all three files
  // must remain.
  std::this_thread::sleep_for(100ms);
  EXPECT_EQ(api::audio_cache_stats()->files, 3);
  ASSERT_TRUE(api::set_cache_limit_mb(1));
  // Each file has 614400 bytes. Three make 1843200 and two 1228800, both above 1048576, so
  // eviction must go on until one is left. It may finish after the setter returns, hence the wait.
  ASSERT_TRUE(wait_for([] { return api::audio_cache_stats()->files == 1; }));
  EXPECT_TRUE(cache_file_path("soundcloud", "t3"));
  auto stats = *api::audio_cache_stats();
  EXPECT_DOUBLE_EQ(stats.size_mb, (600 << 10) / 1048576.0);
  ASSERT_TRUE(api::set_cache_limit_mb(UINT64_MAX));  // saturates: no limit is reached
  EXPECT_EQ(audio_cache_limit_bytes(), UINT64_MAX);
}

TEST_F(Storage, StreamKbpsDropsYoutubeResolutionsOnly) {
  // One empty entry serves all keys, since only the provider prefix of the key decides what is
  // dropped.
  auto entry = std::make_shared<const ResolvedStream>();
  stream_resolution_cache().insert("youtube:abc", entry);
  stream_resolution_cache().insert("youtube:def", entry);
  stream_resolution_cache().insert("soundcloud:123", entry);
  ASSERT_TRUE(api::set_stream_kbps(160));
  EXPECT_EQ(preferred_stream_kbps().load(), 160u);
  EXPECT_FALSE(stream_resolution_cache().find("youtube:abc"));
  EXPECT_FALSE(stream_resolution_cache().find("youtube:def"));
  EXPECT_TRUE(stream_resolution_cache().find("soundcloud:123"));
}

TEST_F(Storage, DownloadsIndexKeepsLinesWithAFile) {
  ASSERT_TRUE(api::init_library((env.dir / "data").string()));  // later calls change nothing
  auto line = [](const std::string& id) { return lists::encode_track_line(Track{"youtube", id, "T", "A", std::nullopt, 60, ""}); };
  // A file of zero bytes is treated like a missing one, so its line is left out of the index.
  write_file(*download_file_path("youtube", "empty"), 0);
  write_file(*download_file_path("youtube", "four"), 4);
  // Three stored lines, of which only the last has a usable file; the answer is that line alone,
  // without a newline.
  ASSERT_TRUE(db::settings_set("app_downloads_v1", line("missing") + "\n" + line("empty") + "\n" + line("four")));
  EXPECT_EQ(*api::downloads_index(), line("four"));
  ASSERT_TRUE(api::remove_download_file("youtube", "four"));
  EXPECT_EQ(*api::downloads_index(), "");
  // Removing a file that does not exist is a success.
  EXPECT_TRUE(api::remove_download_file("youtube", "never"));
}

std::vector<ProviderTrack> yt_tracks(std::vector<std::string> ids) {
  std::vector<ProviderTrack> out;
  for (auto& id : ids) out.push_back(FakeProvider::track("youtube", id, "t " + id, "a"));
  return out;
}

TEST(LocalWave, MergeTakesRanksInSeedOrder) {
  auto t = [](std::string id) { return Track{"youtube", std::move(id)}; };
  // Rank 0 of each list gives a1 and b1, rank 1 gives a2, rank 2 gives a3; the exhausted second
  // list is passed over.
  auto merged = merge_wave_lists({{t("a1"), t("a2"), t("a3")}, {t("b1")}}, {});
  std::vector<std::string> ids;
  for (const auto& x : merged) ids.push_back(x.id);
  EXPECT_EQ(ids, (std::vector<std::string>{"a1", "b1", "a2", "a3"}));
  // Rank 0 gives s and y. At rank 1, x is excluded by its key and s is already taken, so nothing
  // is added.
  auto shared = merge_wave_lists({{t("s"), t("x")}, {t("y"), t("s")}}, {"youtube:x"});
  ids.clear();
  for (const auto& x : shared) ids.push_back(x.id);
  EXPECT_EQ(ids, (std::vector<std::string>{"s", "y"}));
}

TEST_F(Storage, WaveFromFavouritesWithoutFavouritesOrNotInterested) {
  ASSERT_TRUE(api::init_library((env.dir / "data").string()));
  std::vector<ProviderTrack> charts;
  for (int i = 0; i < 10; ++i) charts.push_back(FakeProvider::track("soundcloud", "c" + std::to_string(i), "c"));
  env.sc->set_charts(charts);
  auto none = api::make_wave();  // no favourites yet: the charts
  ASSERT_TRUE(none) << none.error().display();
  EXPECT_EQ(none->size(), 10u);
  // A wave made from the charts is not stored, so the next call looks at the favourites again.
  EXPECT_FALSE(db::settings_get("wave_cache_v1"));

  ASSERT_TRUE(api::like_tracks({Track{"youtube", "fa", "A", "X", std::nullopt, 1, ""},
                                Track{"youtube", "fb", "B", "Y", std::nullopt, 1, ""}}));
  ASSERT_TRUE(api::mark_not_interested("youtube", "bad"));
  // From this list fb drops out as a favourite and bad as not interesting, leaving x, p1 and p2.
  env.yt->set_related("fa", yt_tracks({"x", "fb", "bad", "p1", "p2"}));
  env.yt->set_related("fb", yt_tracks({"x", "z", "q1", "q2", "q3"}));
  auto wave = api::make_wave();
  ASSERT_TRUE(wave) << wave.error().display();
  // A multiset ignores the order but still reveals a duplicate: x is related to both favourites
  // and must appear once.
  std::multiset<std::string> ids;
  for (const auto& t : *wave) ids.insert(t.id);
  EXPECT_EQ(ids, (std::multiset<std::string>{"x", "z", "q1", "q2", "q3", "p1", "p2"}));
  auto cached = api::cached_wave_tracks();
  ASSERT_TRUE(cached);
  // A wave built from favourites is stored, with the same seven tracks.
  EXPECT_EQ(cached->size(), 7u);
}

}  // namespace
}  // namespace zevo::core
