// The real zevo_music on an X server of its own, its outside catalogues and
// SoundCloud played by saved answers: a track chosen from the quick results
// and played for 1.2 s gets its album looked up in the iTunes catalogue
// (the service, not configured here, is skipped) and the album is written
// to "zevo_album_cache_v2.json" in the app support folder; signed in, the
// service is asked first and, when the catalogues know nothing, last.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <thread>

#include "tests/support/fake_service.h"
#include "tests/support/fake_user_data.h"
#include "tests/support/main_loop.h"
#include "tests/support/private_x.h"
#include "tests/support/program_run.h"
#include "tests/support/program_session.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_server.h"
#include "ui/catalogue/readers/tests/fixture_json.h"
#include "ui/shell/search/tests/saved_soundcloud.h"

namespace zevo::ui::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using zevo::test::poll_until;
using zevo::test::Reply;

bool requested(const std::vector<zevo::test::RecordedRequest>& log, const std::string& path) {
  for (const auto& r : log)
    if (r.path == path) return true;
  return false;
}

// Once the program is up (MPRIS2 answers), nothing is looked up until
// "night" typed into the shell's search field plays the first quick result;
// true when it plays and its audio was asked for.
::testing::AssertionResult playFirstQuickResult(zevo::test::ProgramRun& program,
                                                const zevo::test::TestServer& server) {
  if (!program.up()) return ::testing::AssertionFailure() << "no window or no MPRIS player";
  if (requested(server.requests(), "/itunes/search"))
    return ::testing::AssertionFailure() << "something was looked up before a track played";
  if (!program.playFirstQuickResult(server, "night") ||
      !poll_until([&] { return requested(server.requests(), "/cdn/1001.128.mp3"); }, 20s))
    return ::testing::AssertionFailure() << "the chosen track did not start";
  return ::testing::AssertionSuccess();
}

TEST(AlbumProgram, APlayedTrackGetsItsAlbumLookedUpAndCached) {
  if (!zevo::test::tools_present({"Xvfb", "xdotool"})) GTEST_SKIP() << "needs Xvfb and xdotool";
  SoundCloudProgramBed bed;
  ASSERT_TRUE(bed.serve());
  zevo::test::TestServer& server = *bed.server;
  server.route("GET", "/itunes/search",
               Reply::json(catalogueFixtureText("night_drive_itunes_search.json")));
  server.route("GET", "/itunes/lookup",
               Reply::json(catalogueFixtureText("night_drive_itunes_lookup.json")));
  server.route("GET", "/deezer/search", Reply::json(R"({"data":[]})"));

  zevo::test::EnvGuard serviceUrl("ZEVO_SERVICE_URL", std::nullopt);
  zevo::test::EnvGuard itunesUrl("ZEVO_ITUNES_URL", server.url("/itunes"));
  zevo::test::EnvGuard deezerUrl("ZEVO_DEEZER_URL", server.url("/deezer"));
  zevo::test::ProgramRun program(bed.x.display(), bed.home.path());
  ASSERT_TRUE(playFirstQuickResult(program, server));

  // 1.2 s after it became current: the iTunes song search and lookup.
  ASSERT_TRUE(poll_until([&] { return requested(server.requests(), "/itunes/search"); }, 15s))
      << "the album was not looked up";
  for (const auto& r : server.requests()) {
    if (r.path == "/itunes/search") {
      EXPECT_NE(r.query_param("term").value_or("").find("Night Drive"), std::string::npos);
    }
  }
  ASSERT_TRUE(poll_until([&] { return requested(server.requests(), "/itunes/lookup"); }, 15s));
  const fs::path file =
      zevo::test::program_support_dir(bed.home.path()) / "zevo_album_cache_v2.json";
  ASSERT_TRUE(poll_until([&] { return fs::exists(file); }, 15s)) << "no album cache file";
  std::this_thread::sleep_for(200ms);
  const auto doc = nlohmann::json::parse(zevo::test::read_file(file), nullptr, false);
  ASSERT_TRUE(doc.is_object());
  EXPECT_EQ(doc["v"], 3);
  ASSERT_TRUE(doc["albums"].contains("alb:soundcloud:itunes:9001")) << doc.dump();
  const auto& album = doc["albums"]["alb:soundcloud:itunes:9001"];
  EXPECT_EQ(album["title"], "Midnight");
  EXPECT_EQ(album["tracks"][0]["id"], "1001");
  EXPECT_EQ(doc["index"]["id:soundcloud:1001"], "alb:soundcloud:itunes:9001");
  EXPECT_EQ((fs::status(file).permissions() & fs::perms::all),
            fs::perms::owner_read | fs::perms::owner_write);
}

TEST(AlbumProgram, SignedInTheServiceIsAskedFirstAndLastWithTheSession) {
  if (!zevo::test::tools_present({"Xvfb", "xdotool"})) GTEST_SKIP() << "needs Xvfb and xdotool";
  SoundCloudProgramBed bed;
  ASSERT_TRUE(bed.serve());
  zevo::test::TestServer& server = *bed.server;
  // The outside catalogues know no album of it.
  server.route("GET", "/itunes/search", Reply::json(R"({"resultCount":0,"results":[]})"));
  server.route("GET", "/deezer/search", Reply::json(R"({"data":[]})"));
  zevo::test::EnvGuard itunesUrl("ZEVO_ITUNES_URL", server.url("/itunes"));
  zevo::test::EnvGuard deezerUrl("ZEVO_DEEZER_URL", server.url("/deezer"));

  zevo::test::FakeService svc;
  zevo::test::FakeUserData data(svc);
  data.add_user("tok-al", 7, "seven");
  svc.answer("GET", "/api/albums/resolve", Reply::json(R"({"album":null})"));
  svc.answer("GET", "/api/music/album",
             Reply::json(R"({"album":{"title":"Midnight","artist":"Neon Rider","tracks":[]}})"));
  zevo::test::EnvGuard serviceUrl("ZEVO_SERVICE_URL", svc.base_url());
  zevo::test::write_program_session(bed.home.path(), "tok-al", 7, "seven");

  zevo::test::ProgramRun program(bed.x.display(), bed.home.path());
  ASSERT_TRUE(playFirstQuickResult(program, server));

  auto at = [&](const std::string& path) {
    const auto log = svc.requests();
    for (std::size_t i = 0; i < log.size(); ++i)
      if (log[i].path == path) return i;
    return log.size();
  };
  ASSERT_TRUE(poll_until(
      [&] {
        for (const auto& r : svc.requests())
          if (r.path == "/api/music/album") return true;
        return false;
      },
      30s))
      << "the service's album endpoint was not asked";
  std::vector<zevo::test::RecordedRequest> resolve, album;
  for (const auto& r : svc.requests()) {
    if (r.path == "/api/albums/resolve") resolve.push_back(r);
    if (r.path == "/api/music/album") album.push_back(r);
  }
  ASSERT_EQ(resolve.size(), 1u);
  ASSERT_EQ(album.size(), 1u);
  EXPECT_LT(at("/api/albums/resolve"), at("/api/music/album"));
  EXPECT_TRUE(requested(server.requests(), "/itunes/search")) << "the catalogues come between";
  for (const auto* r : {&resolve[0], &album[0]})
    EXPECT_EQ(r->header("Authorization"), std::optional<std::string>("Bearer tok-al")) << r->path;
  EXPECT_EQ(resolve[0].query_param("title"), "Night Drive");
  EXPECT_EQ(resolve[0].query_param("source"), "soundcloud");
  EXPECT_EQ(resolve[0].query_param("id"), "1001");
  EXPECT_EQ(album[0].query_param("source"), "soundcloud");
  EXPECT_EQ(album[0].query_param("id"), "1001");
  EXPECT_EQ(album[0].query_param("title"), "Night Drive");
  EXPECT_EQ(album[0].query_param("dur"), "202");
}

}  // namespace
}  // namespace zevo::ui::test
