// lyrics_lookup through the bridge: the real libzevo_core.so of this build,
// opened with dlopen by the UI binding, answering from a loopback LRCLIB.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "core/components/lyrics/tests/lyrics_test_data.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_server.h"
#include "toolkit/async/main_context.h"
#include "toolkit/async/task.h"
#include "ui/base/native/core_api.h"
#include "ui/base/native/native_core.h"
#include "ui/base/native/native_errors.h"

namespace {

using namespace zevo;
using test::Reply;
using test::TestServer;

const std::string kCorePath = std::string(ZEVO_BIN_DIR) + "/libzevo_core.so";

using zevo::lyrics_test::fixture_text;

// Runs the task on the main context until it ends (or 30 s pass).
bool run(kit::Task<void> task) {
  kit::Future<void> f = kit::start(std::move(task));
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!f.ready() && std::chrono::steady_clock::now() < deadline) kit::drain_main_context();
  return f.ready();
}

struct Answer {
  std::optional<core::Lyrics> lyrics;
  std::string error;
};

kit::Task<void> lookup_into(Answer& a, std::string title, std::string artist, double duration) {
  try {
    a.lyrics = co_await ui::native::lyricsLookup(title, artist, duration);
  } catch (const ui::native::BridgeError& e) {
    a.error = e.message();
  }
}

Answer lookup(std::string title, std::string artist, double duration) {
  Answer a;
  EXPECT_TRUE(run(lookup_into(a, std::move(title), std::move(artist), duration)));
  return a;
}

kit::Task<void> setup_library(bool& liked, std::string dir) {
  co_await ui::native::initLibrary(dir);
  core::Track fav{"youtube", "abc123", "Ёлка (Official Video)", "Band - Topic", std::nullopt,
                  215.0,     ""};
  liked = co_await ui::native::toggleFavorite(fav);
}

std::size_t files_in(const std::filesystem::path& dir) {
  std::error_code ec;
  if (!std::filesystem::is_directory(dir, ec)) return 0;
  std::size_t n = 0;
  for (auto& e : std::filesystem::directory_iterator(dir)) n += e.is_regular_file() ? 1 : 0;
  return n;
}

class LyricsLookupBridge : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    home_ = new test::TempDir();
    server_ = new TestServer();
    for (const char* var : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME"})
      setenv(var, home_->path().c_str(), 1);
    setenv("XDG_CACHE_HOME", (home_->path() / "cache").c_str(), 1);
    setenv("ZEVO_CORE_PATH", kCorePath.c_str(), 1);
    setenv("ZEVO_LRCLIB_URL", server_->base_url().c_str(), 1);
    setenv("ZEVO_SERVICE_URL", "https://music.example.test", 1);
    auto& core = ui::native::NativeCore::instance();
    if (!core.initialised()) {
      ASSERT_TRUE(run(core.init()));
    }
  }

  static test::TempDir* home_;
  static TestServer* server_;
};
test::TempDir* LyricsLookupBridge::home_ = nullptr;
TestServer* LyricsLookupBridge::server_ = nullptr;

}  // namespace

TEST_F(LyricsLookupBridge, AnswersThroughTheBridgeWithCacheAndLibrary) {
  TestServer& server = *server_;
  server.route("GET", "/api/get", Reply::json(fixture_text("get_song.json")));
  server.route("GET", "/api/search", Reply::json("[]"));

  // Before init_library: the answer, and a cache file in the private folder.
  Answer first = lookup("Song", "Band", 187.5);
  ASSERT_EQ(first.error, "");
  ASSERT_TRUE(first.lyrics);
  EXPECT_EQ(first.lyrics->synced.size(), 5u);
  EXPECT_EQ(first.lyrics->synced[0], (core::LrcLine{10.2, "Morning comes over the hill"}));
  EXPECT_FALSE(first.lyrics->instrumental);
  ASSERT_EQ(server.request_count(), 1u);
  const auto req = server.requests()[0];
  EXPECT_EQ(req.target, "/api/get?track_name=Song&artist_name=Band&duration=188");
  EXPECT_EQ(req.header("User-Agent"), "RedaDarur/1.4 (https://music.example.test)");
  EXPECT_EQ(files_in(home_->path() / "cache" / "zevo_music" / "lyrics"), 1u);

  // The same song again: a cache hit, no request.
  Answer again = lookup("Song", "Band", 187.5);
  EXPECT_EQ(again.lyrics, first.lyrics);
  EXPECT_EQ(server.request_count(), 1u);

  // After init_library the cache lies below the data folder, and a missing
  // duration comes from a favourite of the same song (compared by compact
  // primary title and artist).
  const auto data = home_->path() / "data";
  bool liked = false;
  ASSERT_TRUE(run(setup_library(liked, data.string())));
  ASSERT_TRUE(liked);
  server.clear_log();
  server.route("GET", "/api/get", Reply::status_only(404));
  Answer none = lookup("ёлка!!", "band", 0.0);
  EXPECT_EQ(none.error, "");
  EXPECT_FALSE(none.lyrics);
  ASSERT_GE(server.request_count(), 1u);
  EXPECT_EQ(server.requests()[0].path, "/api/get");
  EXPECT_EQ(server.requests()[0].query_param("duration"), "215");
  EXPECT_EQ(files_in(data / "lyrics"), 1u);  // the negative entry

  // Remembered: no request the second time.
  server.clear_log();
  EXPECT_FALSE(lookup("ёлка!!", "band", 0.0).lyrics);
  EXPECT_EQ(server.request_count(), 0u);

  // A failing LRCLIB: the error text crosses the bridge and nothing is stored.
  server.route("GET", "/api/get", Reply::status_only(503));
  server.route("GET", "/api/search", Reply::status_only(503));
  Answer failed = lookup("Another Song", "Band", 200.0);
  EXPECT_EQ(failed.error, "LRCLIB: HTTP 503 Service Unavailable");
  EXPECT_EQ(files_in(data / "lyrics"), 1u);
}
