// The real zevo_music on an X server of its own, signed in against the
// fake service, its core's SoundCloud on saved answers. The home page is
// the first page and fills from the service: the greeting with the
// user's name, the hero's wave, the hub's artists and the friends of the
// "Общая волна" row; a friend's card plays the shared wave built from the
// friend's taste (the seeds' related tracks, without the seeds).
#include <gio/gio.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>

#include "core/components/audio/tests/audio_test_support.h"
#include "tests/support/dbus_session.h"
#include "tests/support/fake_service.h"
#include "tests/support/fake_social.h"
#include "tests/support/fake_user_data.h"
#include "tests/support/main_loop.h"
#include "tests/support/private_x.h"
#include "tests/support/program_run.h"
#include "tests/support/program_session.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_server.h"
#include "tests/support/window_shot.h"
#include "ui/shell/search/tests/saved_soundcloud.h"

namespace zevo::ui::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using nlohmann::json;
using zevo::test::Reply;
using zevo::test::run_tool;

bool waitFor(const std::function<bool()>& done, std::chrono::milliseconds limit) {
  return zevo::test::pump_until(done, int(limit.count()));
}

fs::path shotsDir() {
  const fs::path dir = fs::path(ZEVO_BIN_DIR).parent_path() / "test-shots" / "home_program";
  fs::create_directories(dir);
  return dir;
}

std::string otherTrack(const std::string& search, int id, const std::string& title,
                       const std::string& artist) {
  json t = json::parse(search)["collection"][0];
  t["id"] = id;
  t["title"] = title;
  t["publisher_metadata"]["artist"] = artist;
  t["user"]["username"] = artist;
  return t.dump();
}

std::size_t requestsTo(const zevo::test::TestServer& server, const std::string& path) {
  std::size_t n = 0;
  for (const auto& r : server.requests())
    if (r.path == path) ++n;
  return n;
}

constexpr const char* kSeedPage = "https://soundcloud.com/neon-rider/night-drive";
// The first card of "Общая волна" once the page is wheeled six steps down
// (1280 × 820 window, side panel open).
constexpr int kFriendCardX = 344, kFriendCardY = 680;

TEST(HomeProgram, SignedInTheHomeRowsComeFromTheServiceAndAFriendsCardPlaysTheSharedWave) {
  if (!run_tool({"sh", "-c", "command -v Xvfb && command -v xdotool && command -v ffmpeg"}, ""))
    GTEST_SKIP() << "needs Xvfb, xdotool and ffmpeg";
  zevo::test::PrivateX x("1400x900x24");
  ASSERT_FALSE(x.display().empty()) << "no private X server";
  zevo::test::Screen screen(x.display());
  zevo::test::DbusSession bus;
  zevo::test::TempDir home;
  zevo::test::audio::AlsaCapture alsa(home.path());
  zevo::test::TestServer outside;
  ASSERT_TRUE(serveSavedSoundCloud(outside, home.path()));
  const std::string search =
      withBase(zevo::test::read_file(zevo::test::fixture("soundcloud/search_tracks.json")),
               outside.base_url());
  const std::string seed = json::parse(search)["collection"][0].dump();
  // The friend's seed's related tracks: the seed itself and five more (the
  // core looks further than a list of fewer).
  json related = {{"collection", {json::parse(seed)}}};
  for (int i = 1; i <= 5; ++i) {
    const std::string other =
        otherTrack(search, 3000 + i, "Sunset Loop " + std::to_string(i), "Looper");
    related["collection"].push_back(json::parse(other));
    outside.route("GET", "/tracks/" + std::to_string(3000 + i), Reply::json(other));
  }
  outside.route("GET", "/resolve", [seed](const zevo::test::RecordedRequest& r) {
    return r.query_param("url") == std::optional<std::string>(kSeedPage) ? Reply::json(seed)
                                                                         : Reply::status_only(404);
  });
  outside.route("GET", "/tracks/1001/related", Reply::json(related.dump()));
  auto providers = providersAt(outside);

  zevo::test::FakeService svc;
  zevo::test::FakeUserData data(svc);
  zevo::test::FakeSocial social(svc);
  data.add_user("tok-h", 7, "seven");
  social.add_user("tok-h", 7, "seven", "Семён");
  social.add_user("tok-a", 8, "anna", "Анна");
  social.befriend(7, 8);
  const json wave = {{"tracks",
                      {{{"source", "soundcloud"},
                        {"id", kSeedPage},
                        {"title", "Night Drive"},
                        {"artist", "Neon Rider"},
                        {"duration_sec", 8}}}}};
  svc.answer("POST", "/api/music/wave", Reply::json(wave.dump()));
  svc.answer("GET", "/api/music/wave/hub",
             Reply::json(R"({"top_artists":[{"name":"Кино","plays":40}],
                            "similar_artists":[{"name":"Moderat","because":"Кино"}]})"));
  const json taste = {{"seeds",
                       {{{"source", "soundcloud"},
                         {"id", kSeedPage},
                         {"title", "Night Drive"},
                         {"artist", "Neon Rider"}}}}};
  svc.answer("GET", "/api/u/anna/taste", Reply::json(taste.dump()));
  zevo::test::EnvGuard service("ZEVO_SERVICE_URL", svc.base_url());
  zevo::test::write_program_session(home.path(), "tok-h", 7, "seven");

  zevo::test::ProgramRun app(x.display(), home.path());
  ASSERT_TRUE(app.up()) << "no window or no MPRIS2 name";
  for (const char* path : {"/api/music/wave", "/api/music/wave/hub", "/api/friends"}) {
    EXPECT_TRUE(waitFor(
        [&] {
          for (const auto& r : svc.requests())
            if (r.path == path) return r.header("Authorization") == "Bearer tok-h";
          return false;
        },
        30s))
        << "the home page did not ask for " << path;
  }
  std::this_thread::sleep_for(2s);
  screen.grab(app.window()).writePng(shotsDir() / "10_home.png");
  EXPECT_EQ(requestsTo(outside, "/tracks/1001/related"), 0u) << "no shared wave before a tap";
  // The "Общая волна" row sits under the fold: the wheel brings it up.
  for (int i = 0; i < 6; ++i) ASSERT_TRUE(app.clickAt(640, 500, 5));
  std::this_thread::sleep_for(1500ms);
  screen.grab(app.window()).writePng(shotsDir() / "20_scrolled.png");
  // Anna's card, the row's only one.
  ASSERT_TRUE(app.clickAt(kFriendCardX, kFriendCardY));
  ASSERT_TRUE(waitFor([&] { return !svc.requests_to("GET", "/api/u/anna/taste").empty(); }, 20s))
      << "the friend's card asked for no taste";
  EXPECT_EQ(svc.requests_to("GET", "/api/u/anna/taste").front().header("Authorization"),
            std::optional<std::string>("Bearer tok-h"));
  ASSERT_TRUE(waitFor([&] { return app.status() == "Playing"; }, 30s))
      << "the shared wave did not play" << [&] {
           screen.grab(app.window()).writePng(shotsDir() / "29_not_playing.png");
           return app.log();
         }();
  EXPECT_GE(requestsTo(outside, "/tracks/1001/related"), 1u);
  // The seed's related tracks without the seed itself.
  EXPECT_TRUE(waitFor([&] { return app.title().rfind("Sunset Loop ", 0) == 0; }, 10s))
      << app.title();
  EXPECT_TRUE(waitFor(
      [&] {
        return zevo::test::audio::first_sound(zevo::test::audio::read_s16(alsa.capture()), 256) >=
               0;
      },
      20s))
      << "no sound reached the ALSA file PCM";
  screen.grab(app.window()).writePng(shotsDir() / "30_shared_wave.png");
}

}  // namespace
}  // namespace zevo::ui::test
