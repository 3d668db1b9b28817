// The real zevo_music on an X server of its own, its core's SoundCloud on
// saved answers. Signed in against the fake service, the home page is the
// first page and fills from the service: the greeting with the user's name,
// the hero's wave, the hub's artists and the friends of the "Общая волна"
// row; a friend's card plays the shared wave built from the friend's taste
// (the seeds' related tracks, without the seeds). Signed out, it fills from
// the library: the favourite, "На повторе" from the listen log; that mix's
// tile opens its page, whose play button plays it, and Back returns home.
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
#include "tests/support/program_store.h"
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

bool programToolsHere() {
  return run_tool({"sh", "-c", "command -v Xvfb && command -v xdotool && command -v ffmpeg"}, "")
      .has_value();
}

// What each program test runs in: its own X server, session bus, home
// folder, ALSA file PCM and outside server.
struct World {
  zevo::test::PrivateX x{"1400x900x24"};
  zevo::test::Screen screen{x.display()};
  zevo::test::DbusSession bus;
  zevo::test::TempDir home;
  zevo::test::audio::AlsaCapture alsa{home.path()};
  zevo::test::TestServer outside;
};

std::string savedSearch(const zevo::test::TestServer& outside) {
  return withBase(zevo::test::read_file(zevo::test::fixture("soundcloud/search_tracks.json")),
                  outside.base_url());
}

// The seed's page address resolves to the saved track.
void resolveSeedPage(zevo::test::TestServer& outside, const std::string& seed) {
  outside.route("GET", "/resolve", [seed](const zevo::test::RecordedRequest& r) {
    return r.query_param("url") == std::optional<std::string>(kSeedPage) ? Reply::json(seed)
                                                                         : Reply::status_only(404);
  });
}

// The service's wave: the seed alone.
json nightDriveWave() {
  return {{"tracks",
           {{{"source", "soundcloud"},
             {"id", kSeedPage},
             {"title", "Night Drive"},
             {"artist", "Neon Rider"},
             {"duration_sec", 8}}}}};
}
// The first card of "Общая волна" once the page is wheeled six steps down
// (1280 × 820 window, side panel open).
constexpr int kFriendCardX = 344, kFriendCardY = 680;

TEST(HomeProgram, SignedInTheHomeRowsComeFromTheServiceAndAFriendsCardPlaysTheSharedWave) {
  if (!programToolsHere()) GTEST_SKIP() << "needs Xvfb, xdotool and ffmpeg";
  World w;
  auto& [x, screen, bus, home, alsa, outside] = w;
  ASSERT_FALSE(x.display().empty()) << "no private X server";
  ASSERT_TRUE(serveSavedSoundCloud(outside, home.path()));
  const std::string search = savedSearch(outside);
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
  resolveSeedPage(outside, seed);
  outside.route("GET", "/tracks/1001/related", Reply::json(related.dump()));
  auto providers = providersAt(outside);

  zevo::test::FakeService svc;
  zevo::test::FakeUserData data(svc);
  zevo::test::FakeSocial social(svc);
  data.add_user("tok-h", 7, "seven");
  social.add_user("tok-h", 7, "seven", "Семён");
  social.add_user("tok-a", 8, "anna", "Анна");
  social.befriend(7, 8);
  svc.answer("POST", "/api/music/wave", Reply::json(nightDriveWave().dump()));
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

// The "На повторе" quick tile of the signed-out home page, the mix page's
// round play button and its "Назад" (1280 × 820 window, side panel open).
constexpr int kOnRepeatTileX = 430, kOnRepeatTileY = 403;
constexpr int kMixPlayX = 328, kMixPlayY = 468;
constexpr int kMixBackX = 326, kMixBackY = 128;
// The hero's round play button on the home page.
constexpr int kHeroPlayX = 870, kHeroPlayY = 180;

TEST(HomeProgram, SignedOutTheListenLogsMixOpensItsPageWhichPlaysItAndBackReturnsHome) {
  if (!programToolsHere()) GTEST_SKIP() << "needs Xvfb, xdotool and ffmpeg";
  World w;
  auto& [x, screen, bus, home, alsa, outside] = w;
  ASSERT_FALSE(x.display().empty()) << "no private X server";
  ASSERT_TRUE(serveSavedSoundCloud(outside, home.path()));
  auto providers = providersAt(outside);
  zevo::test::EnvGuard noService("ZEVO_SERVICE_URL", std::nullopt);
  {  // A first run makes the library; the favourite and the log go in after.
    zevo::test::ProgramRun first(x.display(), home.path());
    ASSERT_TRUE(first.up()) << "no window or no MPRIS2 name";
  }
  ASSERT_TRUE(zevo::test::program_exec(
      home.path(),
      "INSERT INTO favorites (id, provider_id, external_id, title, artist, duration_sec, "
      "added_at) VALUES ('fav-1', 'soundcloud', '1001', 'Night Drive', 'Neon Rider', 8, "
      "'2026-12-01T10:00:00Z')"));
  // Three listens of the favourite an hour ago: the on-repeat mix.
  const long long now = std::chrono::duration_cast<std::chrono::milliseconds>(
                            std::chrono::system_clock::now().time_since_epoch())
                            .count();
  json log = json::array();
  for (int i = 0; i < 3; ++i)
    log.push_back({{"s", "soundcloud"},
                   {"i", "1001"},
                   {"t", "Night Drive"},
                   {"a", "Neon Rider"},
                   {"d", 8},
                   {"at", now - 3600000 + i * 60000}});
  std::string text = log.dump(), quoted;
  for (char c : text) quoted += c == '\'' ? std::string("''") : std::string(1, c);
  ASSERT_TRUE(zevo::test::program_exec(
      home.path(),
      "INSERT OR REPLACE INTO settings (key, value) VALUES ('listen_log_v1', '" + quoted + "')"));

  zevo::test::ProgramRun app(x.display(), home.path());
  ASSERT_TRUE(app.up()) << "no window or no MPRIS2 name";
  std::this_thread::sleep_for(4s);
  screen.grab(app.window()).writePng(shotsDir() / "50_signed_out_home.png");
  const auto homeShot = screen.grab(app.window());
  ASSERT_FALSE(homeShot.empty());
  // The hero's accent fill, found again once Back has brought the page back.
  const std::uint32_t accent = homeShot.at(kHeroPlayX - 18, kHeroPlayY);
  auto heroShown = [&](const zevo::test::Shot& shot) {
    return shot.findInRows(accent, kHeroPlayY - 30, kHeroPlayY + 30, 6, 800).has_value();
  };
  ASSERT_TRUE(heroShown(homeShot)) << "no hero play button on the home page";
  ASSERT_TRUE(app.clickAt(kOnRepeatTileX, kOnRepeatTileY));
  std::this_thread::sleep_for(2s);
  const auto mixShot = screen.grab(app.window());
  mixShot.writePng(shotsDir() / "51_mix_page.png");
  EXPECT_FALSE(heroShown(mixShot)) << "the mix page did not open";
  ASSERT_TRUE(app.clickAt(kMixPlayX, kMixPlayY));
  ASSERT_TRUE(waitFor([&] { return app.status() == "Playing"; }, 30s))
      << "the mix did not play" << [&] {
           screen.grab(app.window()).writePng(shotsDir() / "59_not_playing.png");
           return app.log();
         }();
  EXPECT_EQ(app.title(), "Night Drive");
  EXPECT_TRUE(waitFor(
      [&] {
        return zevo::test::audio::first_sound(zevo::test::audio::read_s16(alsa.capture()), 256) >=
               0;
      },
      20s))
      << "no sound reached the ALSA file PCM";
  screen.grab(app.window()).writePng(shotsDir() / "52_mix_playing.png");
  ASSERT_TRUE(app.clickAt(kMixBackX, kMixBackY));
  std::this_thread::sleep_for(2s);
  const auto backShot = screen.grab(app.window());
  backShot.writePng(shotsDir() / "53_back_home.png");
  EXPECT_TRUE(heroShown(backShot)) << "Back did not return to the home page";
  EXPECT_EQ(app.status(), "Playing") << "going back stopped the mix";
}

// Signed in, the hero's round play button plays the wave the page asked the
// service for, and once its one track plays the queue asks the service for
// the next batch.
TEST(HomeProgram, TheHerosPlayStartsTheWaveWhichAsksForMoreAsItRunsOut) {
  if (!programToolsHere()) GTEST_SKIP() << "needs Xvfb, xdotool and ffmpeg";
  World w;
  auto& [x, screen, bus, home, alsa, outside] = w;
  ASSERT_FALSE(x.display().empty()) << "no private X server";
  ASSERT_TRUE(serveSavedSoundCloud(outside, home.path()));
  const std::string search = savedSearch(outside);
  const std::string seed = json::parse(search)["collection"][0].dump();
  resolveSeedPage(outside, seed);
  auto providers = providersAt(outside);

  zevo::test::FakeService svc;
  zevo::test::FakeUserData data(svc);
  data.add_user("tok-h", 7, "seven");
  svc.answer("POST", "/api/music/wave", Reply::json(nightDriveWave().dump()));
  zevo::test::EnvGuard service("ZEVO_SERVICE_URL", svc.base_url());
  zevo::test::write_program_session(home.path(), "tok-h", 7, "seven");

  zevo::test::ProgramRun app(x.display(), home.path());
  ASSERT_TRUE(app.up()) << "no window or no MPRIS2 name";
  auto waveAsks = [&] { return svc.requests_to("POST", "/api/music/wave").size(); };
  ASSERT_TRUE(waitFor([&] { return waveAsks() >= 1; }, 30s)) << "no wave preview asked for";
  std::this_thread::sleep_for(3s);
  const auto homeShot = screen.grab(app.window());
  homeShot.writePng(shotsDir() / "60_signed_in_home.png");
  EXPECT_NE(app.status(), std::optional<std::string>("Playing"));
  const std::size_t before = waveAsks();
  ASSERT_TRUE(app.clickAt(kHeroPlayX, kHeroPlayY));
  ASSERT_TRUE(waitFor([&] { return app.status() == "Playing"; }, 30s))
      << "the hero did not start the wave" << [&] {
           screen.grab(app.window()).writePng(shotsDir() / "69_not_playing.png");
           return app.log();
         }();
  EXPECT_EQ(app.title(), "Night Drive");
  EXPECT_TRUE(waitFor(
      [&] {
        return zevo::test::audio::first_sound(zevo::test::audio::read_s16(alsa.capture()), 256) >=
               0;
      },
      20s))
      << "no sound reached the ALSA file PCM";
  screen.grab(app.window()).writePng(shotsDir() / "61_wave_playing.png");
  EXPECT_TRUE(waitFor([&] { return waveAsks() > before; }, 40s))
      << "the playing wave never asked for its next batch";
  for (const auto& r : svc.requests_to("POST", "/api/music/wave"))
    EXPECT_EQ(r.header("Authorization"), std::optional<std::string>("Bearer tok-h"));
}

}  // namespace
}  // namespace zevo::ui::test
