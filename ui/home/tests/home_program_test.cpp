// The real zevo_music on an X server of its own, its core's SoundCloud on
// saved answers. Signed in against the fake service, the home page is the
// first page and fills from the service: the greeting with the user's name,
// the hero's wave, the hub's artists and the friends of the "Общая волна"
// row; a friend's card plays the shared wave built from the friend's taste
// (the seeds' related tracks, without the seeds). Signed out, it fills from
// the library: the playlist's quick tile, "На повторе" from the listen log,
// the favourites row and "Для тебя", the core's own wave, each play what
// they show; the on-repeat tile opens its mix page, whose play button plays
// it, and Back returns home. The window backdrop's glow, drawn at the
// header rectangle the hero publishes, moves with the hero as the page
// scrolls and goes once the hero has scrolled away.
#include <gio/gio.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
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
#include "ui/home/tests/home_program_steps.h"
#include "ui/shell/search/tests/saved_soundcloud.h"

namespace zevo::ui::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using nlohmann::json;
using zevo::test::Reply;

fs::path shotsDir() {
  return zevo::test::test_shots_dir("home_program");
}

constexpr const char* kSeedPage = "https://soundcloud.com/neon-rider/night-drive";

bool programToolsHere() {
  return zevo::test::tools_present({"Xvfb", "xdotool", "ffmpeg"});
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
// Quoted for an SQL text literal.
std::string sqlText(const std::string& text) {
  std::string out = "'";
  for (char c : text) out += c == '\'' ? std::string("''") : std::string(1, c);
  return out + "'";
}

// Three listens of Night Drive an hour ago: the on-repeat mix.
bool seedListenLog(const fs::path& home) {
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
  return zevo::test::program_exec(
      home, "INSERT OR REPLACE INTO settings (key, value) VALUES ('listen_log_v1', " +
                sqlText(log.dump()) + ")");
}

bool seedFavourite(const fs::path& home, const std::string& id, const std::string& title,
                   const std::string& artist, const std::string& addedAt) {
  return zevo::test::program_exec(
      home,
      "INSERT INTO favorites (id, provider_id, external_id, title, artist, duration_sec, "
      "added_at) VALUES (" +
          sqlText("fav-" + id) + ", 'soundcloud', " + sqlText(id) + ", " + sqlText(title) + ", " +
          sqlText(artist) + ", 8, " + sqlText(addedAt) + ")");
}

// A playlist of the library as the core keeps it: one line of the id, the
// name and the tracks, parts split by 0x1e, a track's fields by 0x1f.
bool seedPlaylist(const fs::path& home, const std::string& id, const std::string& name,
                  const std::vector<std::pair<std::string, std::string>>& tracks,
                  const std::string& artist) {
  std::string line = id + '\x1e' + name;
  for (const auto& [trackId, title] : tracks)
    line += std::string("\x1e") + "soundcloud" + '\x1f' + trackId + '\x1f' + title + '\x1f' +
            artist + '\x1f' + '\x1f' + "8";
  return zevo::test::program_exec(
      home, "INSERT OR REPLACE INTO settings (key, value) VALUES ('app_playlists_v1', " +
                sqlText(line) + ")");
}

// Wheels the home page `steps` steps down (up when negative).
bool wheel(zevo::test::ProgramRun& app, int steps) {
  for (int i = 0; i < std::abs(steps); ++i)
    if (!app.clickAt(640, 500, steps > 0 ? 5 : 4)) return false;
  return true;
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
  // The friend's seed's related tracks: the seed itself and five more.
  const std::string related = serveSunsetLoops(outside, search);
  resolveSeedPage(outside, seed);
  outside.route("GET", "/tracks/1001/related", Reply::json(related));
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
    EXPECT_TRUE(zevo::test::pump_until(
        [&] {
          for (const auto& r : svc.requests())
            if (r.path == path) return r.header("Authorization") == "Bearer tok-h";
          return false;
        },
        30s))
        << "the home page did not ask for " << path;
  }
  ASSERT_TRUE(heroPlayShown(screen, app.window())) << "no hero play button";
  zevo::test::settled_shot(screen, app.window(), 0, 0, 0, 0).writePng(shotsDir() / "10_home.png");
  EXPECT_EQ(requestsTo(outside, "/tracks/1001/related"), 0u) << "no shared wave before a tap";
  // The "Общая волна" row sits under the fold: the wheel brings it up.
  ASSERT_TRUE(wheel(app, 6));
  zevo::test::settled_shot(screen, app.window(), 0, 0, 0, 0)
      .writePng(shotsDir() / "20_scrolled.png");
  // Anna's card, the row's only one.
  ASSERT_TRUE(app.clickAt(kFriendCardX, kFriendCardY));
  ASSERT_TRUE(zevo::test::pump_until(
      [&] { return !svc.requests_to("GET", "/api/u/anna/taste").empty(); }, 20s))
      << "the friend's card asked for no taste";
  EXPECT_EQ(svc.requests_to("GET", "/api/u/anna/taste").front().header("Authorization"),
            std::optional<std::string>("Bearer tok-h"));
  ASSERT_TRUE(zevo::test::pump_until([&] { return app.status() == "Playing"; }, 30s))
      << "the shared wave did not play" << [&] {
           screen.grab(app.window()).writePng(shotsDir() / "29_not_playing.png");
           return app.log();
         }();
  EXPECT_GE(requestsTo(outside, "/tracks/1001/related"), 1u);
  // The seed's related tracks without the seed itself.
  EXPECT_TRUE(
      zevo::test::pump_until([&] { return app.title().rfind("Sunset Loop ", 0) == 0; }, 10s))
      << app.title();
  EXPECT_TRUE(zevo::test::pump_until(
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

TEST(HomeProgram, SignedOutTheListenLogsMixOpensItsPageWhichPlaysItAndBackReturnsHome) {
  if (!programToolsHere()) GTEST_SKIP() << "needs Xvfb, xdotool and ffmpeg";
  World w;
  auto& [x, screen, bus, home, alsa, outside] = w;
  ASSERT_FALSE(x.display().empty()) << "no private X server";
  // Two minutes of sound: the mix still plays when Back is pressed, however
  // slowly the steps before went.
  const auto longTone = makeToneMp3(home.path(), "long.mp3", 120);
  ASSERT_TRUE(longTone) << "no MP3 made";
  ASSERT_TRUE(serveSavedSoundCloud(outside, home.path(), longTone));
  auto providers = providersAt(outside);
  zevo::test::EnvGuard noService("ZEVO_SERVICE_URL", std::nullopt);
  {  // A first run makes the library; the favourite and the log go in after.
    zevo::test::ProgramRun first(x.display(), home.path());
    ASSERT_TRUE(first.up()) << "no window or no MPRIS2 name";
  }
  ASSERT_TRUE(
      seedFavourite(home.path(), "1001", "Night Drive", "Neon Rider", "2026-12-01T10:00:00Z"));
  ASSERT_TRUE(seedListenLog(home.path()));

  zevo::test::ProgramRun app(x.display(), home.path());
  ASSERT_TRUE(app.up()) << "no window or no MPRIS2 name";
  ASSERT_TRUE(heroPlayShown(screen, app.window())) << "no hero play button";
  const auto homeShot = zevo::test::settled_shot(screen, app.window(), 0, 0, 0, 0);
  ASSERT_FALSE(homeShot.empty());
  homeShot.writePng(shotsDir() / "50_signed_out_home.png");
  // The hero's accent fill, found again once Back has brought the page back.
  const std::uint32_t accent = homeShot.at(kHeroPlayX - 18, kHeroPlayY);
  auto heroShown = [&](const zevo::test::Shot& shot) {
    return shot.findInRows(accent, kHeroPlayY - 30, kHeroPlayY + 30, 6, 800).has_value();
  };
  ASSERT_TRUE(heroShown(homeShot)) << "no hero play button on the home page";
  ASSERT_TRUE(app.clickAt(kOnRepeatTileX, kOnRepeatTileY));
  const auto mixShot = zevo::test::changed_shot(screen, app.window(), 0, 0, 0, 0, homeShot);
  mixShot.writePng(shotsDir() / "51_mix_page.png");
  ASSERT_FALSE(mixShot.empty()) << "nothing changed after the tile's click";
  EXPECT_FALSE(heroShown(mixShot)) << "the mix page did not open";
  ASSERT_TRUE(app.clickAt(kMixPlayX, kMixPlayY));
  ASSERT_TRUE(zevo::test::pump_until([&] { return app.status() == "Playing"; }, 30s))
      << "the mix did not play" << [&] {
           screen.grab(app.window()).writePng(shotsDir() / "59_not_playing.png");
           return app.log();
         }();
  EXPECT_EQ(app.title(), "Night Drive");
  EXPECT_TRUE(zevo::test::pump_until(
      [&] {
        return zevo::test::audio::first_sound(zevo::test::audio::read_s16(alsa.capture()), 256) >=
               0;
      },
      20s))
      << "no sound reached the ALSA file PCM";
  screen.grab(app.window()).writePng(shotsDir() / "52_mix_playing.png");
  ASSERT_TRUE(app.clickAt(kMixBackX, kMixBackY));
  // The mix plays as a wave-mode queue, so the hero's strip now moves and
  // the window never holds still: plain pictures until the hero is back.
  EXPECT_TRUE(zevo::test::pump_until([&] { return heroShown(screen.grab(app.window())); }, 20s))
      << "Back did not return to the home page";
  screen.grab(app.window()).writePng(shotsDir() / "53_back_home.png");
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
  ASSERT_TRUE(zevo::test::pump_until([&] { return waveAsks() >= 1; }, 30s))
      << "no wave preview asked for";
  ASSERT_TRUE(heroPlayShown(screen, app.window())) << "no hero play button";
  screen.grab(app.window()).writePng(shotsDir() / "60_signed_in_home.png");
  EXPECT_NE(app.status(), std::optional<std::string>("Playing"));
  const std::size_t before = waveAsks();
  ASSERT_TRUE(app.clickAt(kHeroPlayX, kHeroPlayY));
  ASSERT_TRUE(zevo::test::pump_until([&] { return app.status() == "Playing"; }, 30s))
      << "the hero did not start the wave" << [&] {
           screen.grab(app.window()).writePng(shotsDir() / "69_not_playing.png");
           return app.log();
         }();
  EXPECT_EQ(app.title(), "Night Drive");
  EXPECT_TRUE(zevo::test::pump_until(
      [&] {
        return zevo::test::audio::first_sound(zevo::test::audio::read_s16(alsa.capture()), 256) >=
               0;
      },
      20s))
      << "no sound reached the ALSA file PCM";
  screen.grab(app.window()).writePng(shotsDir() / "61_wave_playing.png");
  EXPECT_TRUE(zevo::test::pump_until([&] { return waveAsks() > before; }, 40s))
      << "the playing wave never asked for its next batch";
  for (const auto& r : svc.requests_to("POST", "/api/music/wave"))
    EXPECT_EQ(r.header("Authorization"), std::optional<std::string>("Bearer tok-h"));
}

// In the 1280 × 820 window (side panel open): the play buttons the quick
// tiles of "На повторе" and of the playlist show under the pointer, and
// the first card of a row, once the page is wheeled to its end ("Для
// тебя") and six steps back up from there (the favourites).
constexpr int kOnRepeatPlayX = 554, kRoadPlayX = 867, kTilePlayY = 403;
constexpr int kFirstCardX = 362, kWaveCardY = 544, kFavouriteCardY = 270;

TEST(HomeProgram, SignedOutTheHomePageShowsTheLibrarysFavouritesPlaylistsOnRepeatAndTheCoresWave) {
  if (!programToolsHere()) GTEST_SKIP() << "needs Xvfb, xdotool and ffmpeg";
  World w;
  auto& [x, screen, bus, home, alsa, outside] = w;
  ASSERT_FALSE(x.display().empty()) << "no private X server";
  ASSERT_TRUE(serveSavedSoundCloud(outside, home.path()));
  const std::string search = savedSearch(outside);
  // The favourites' related tracks, the core's wave: Night Drive itself and
  // five more (both favourites give the same, so the wave's order does not
  // hang on which it asks first).
  const std::string related = serveSunsetLoops(outside, search);
  for (const char* seed : {"/tracks/1001/related", "/tracks/4001/related"})
    outside.route("GET", seed, Reply::json(related));
  const std::vector<std::pair<int, std::string>> others = {
      {4001, "Second Favourite"}, {5001, "Road One"}, {5002, "Road Two"}};
  for (const auto& [id, title] : others)
    outside.route("GET", "/tracks/" + std::to_string(id),
                  Reply::json(otherTrack(search, id, title, id < 5000 ? "Neon Rider" : "Driver")));
  auto providers = providersAt(outside);
  zevo::test::EnvGuard noService("ZEVO_SERVICE_URL", std::nullopt);
  {  // A first run makes the library; what it holds goes in after.
    zevo::test::ProgramRun first(x.display(), home.path());
    ASSERT_TRUE(first.up()) << "no window or no MPRIS2 name";
  }
  ASSERT_TRUE(
      seedFavourite(home.path(), "1001", "Night Drive", "Neon Rider", "2026-12-01T10:00:00Z"));
  ASSERT_TRUE(
      seedFavourite(home.path(), "4001", "Second Favourite", "Neon Rider", "2026-12-02T10:00:00Z"));
  ASSERT_TRUE(seedPlaylist(home.path(), "pl-road", "Road",
                           {{"5001", "Road One"}, {"5002", "Road Two"}}, "Driver"));
  ASSERT_TRUE(seedListenLog(home.path()));

  zevo::test::ProgramRun app(x.display(), home.path());
  ASSERT_TRUE(app.up()) << "no window or no MPRIS2 name";
  ASSERT_TRUE(
      zevo::test::pump_until([&] { return requestsTo(outside, "/tracks/1001/related") >= 1; }, 30s))
      << "the core's wave was never built";
  ASSERT_TRUE(heroPlayShown(screen, app.window())) << "no hero play button";
  zevo::test::settled_shot(screen, app.window(), 0, 0, 0, 0)
      .writePng(shotsDir() / "70_local_home.png");
  auto plays = [&](const std::function<bool(const std::string&)>& title, const char* shot) {
    const bool ok = zevo::test::pump_until(
        [&] { return app.status() == "Playing" && title(app.title()); }, 30s);
    // A plain picture: a mix plays as a wave-mode queue, whose strip moves.
    screen.grab(app.window()).writePng(shotsDir() / shot);
    return ok;
  };
  auto is = [](const char* want) { return [want](const std::string& t) { return t == want; }; };
  // The library's playlist is a quick tile: its play button plays it.
  ASSERT_TRUE(app.clickAt(kRoadPlayX, kTilePlayY));
  EXPECT_TRUE(plays(is("Road One"), "71_playlist_tile.png")) << app.title();
  // "На повторе", the mix of the listen log: the favourite played three times.
  ASSERT_TRUE(app.clickAt(kOnRepeatPlayX, kTilePlayY));
  EXPECT_TRUE(plays(is("Night Drive"), "72_on_repeat_tile.png")) << app.title();
  // The page's last row, "Для тебя", is the wave preview: the core's wave.
  ASSERT_TRUE(wheel(app, 40));
  zevo::test::settled_shot(screen, app.window(), 0, 0, 0, 0)
      .writePng(shotsDir() / "73_local_bottom.png");
  ASSERT_TRUE(app.clickAt(kFirstCardX, kWaveCardY));
  EXPECT_TRUE(plays([](const std::string& t) { return t.rfind("Sunset Loop ", 0) == 0; },
                    "74_wave_card.png"))
      << app.title();
  // The favourites row above, the newest favourite first.
  ASSERT_TRUE(wheel(app, -6));
  zevo::test::settled_shot(screen, app.window(), 0, 0, 0, 0)
      .writePng(shotsDir() / "75_favourites.png");
  ASSERT_TRUE(app.clickAt(kFirstCardX, kFavouriteCardY));
  EXPECT_TRUE(plays(is("Second Favourite"), "76_favourite_card.png")) << app.title();
  EXPECT_TRUE(zevo::test::pump_until(
      [&] {
        return zevo::test::audio::first_sound(zevo::test::audio::read_s16(alsa.capture()), 256) >=
               0;
      },
      20s))
      << "no sound reached the ALSA file PCM";
}

// The row of the window backdrop's glow, drawn at the header rectangle the
// hero publishes: the brightest row in y0 .. y1 − 1 of the content column's
// middle (the median over columns 400 .. 759, so snowflakes do not count),
// when it stands out of the rows around it.
std::optional<int> glowRow(const zevo::test::Shot& shot, int y0, int y1) {
  std::vector<std::pair<int, int>> rows;  // (brightness, y)
  for (int y = y0; y < y1; ++y) {
    std::vector<int> v;
    for (int x = 400; x < 760; ++x) {
      const std::uint32_t p = shot.at(x, y);
      v.push_back(int(p >> 16 & 0xFF) + int(p >> 8 & 0xFF) + int(p & 0xFF));
    }
    std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
    rows.emplace_back(v[v.size() / 2], y);
  }
  std::vector<std::pair<int, int>> sorted = rows;
  std::sort(sorted.begin(), sorted.end());
  const int background = sorted[sorted.size() / 2].first;
  const auto& [peak, y] = sorted.back();
  if (peak - background < 30) return std::nullopt;
  return y;
}

// The centre row of the hero's play button: its accent fill in the column
// of the button, under the search bar (whose panel button has the same
// colour).
std::optional<int> heroPlayRow(zevo::test::Screen& screen, unsigned long window,
                               std::uint32_t accent) {
  constexpr int kTop = 98;
  const zevo::test::Shot column = screen.grab(window, kHeroPlayX - 30, kTop, 60, 400);
  if (column.empty()) return std::nullopt;
  const auto box = column.find(accent, 6, 300);
  if (!box) return std::nullopt;
  return kTop + box->centreY();
}

TEST(HomeProgram, TheGlowAtThePublishedHeaderRectangleFollowsTheHeroAsThePageScrolls) {
  if (!programToolsHere()) GTEST_SKIP() << "needs Xvfb, xdotool and ffmpeg";
  World w;
  auto& [x, screen, bus, home, alsa, outside] = w;
  ASSERT_FALSE(x.display().empty()) << "no private X server";
  ASSERT_TRUE(serveSavedSoundCloud(outside, home.path()));
  auto providers = providersAt(outside);
  zevo::test::EnvGuard noService("ZEVO_SERVICE_URL", std::nullopt);
  zevo::test::ProgramRun app(x.display(), home.path());
  ASSERT_TRUE(app.up()) << "no window or no MPRIS2 name";
  ASSERT_TRUE(heroPlayShown(screen, app.window())) << "no hero play button";
  auto settled = [&](const char* name) {
    auto shot = zevo::test::settled_shot(screen, app.window(), 0, 0, 0, 0);
    shot.writePng(shotsDir() / name);
    return shot;
  };
  const auto top = settled("80_glow_top.png");
  ASSERT_FALSE(top.empty());
  const std::uint32_t accent = top.at(kHeroPlayX - 18, kHeroPlayY);
  const auto heroTop = heroPlayRow(screen, app.window(), accent);
  ASSERT_TRUE(heroTop) << "no hero play button";
  // The band lies between the hero's buttons and the rows under it.
  const auto glowTop = glowRow(top, *heroTop + 20, *heroTop + 110);
  ASSERT_TRUE(glowTop) << "no glow under the hero";

  // One wheel step: the hero moves up and the glow with it, fainter.
  ASSERT_TRUE(wheel(app, 1));
  const auto one = settled("81_glow_one_step.png");
  const auto heroOne = heroPlayRow(screen, app.window(), accent);
  ASSERT_TRUE(heroOne) << "the hero's play button left the view";
  const int moved = *heroTop - *heroOne;
  EXPECT_GE(moved, 30) << "the page did not scroll";
  const auto glowOne = glowRow(one, *heroOne + 20, *heroOne + 110);
  ASSERT_TRUE(glowOne) << "the glow went at " << moved << " px";
  EXPECT_NEAR(*glowTop - *glowOne, moved, 4) << "the glow did not follow the hero";

  // A second step takes the offset past 90 px: the rectangle is withdrawn
  // and nothing glows where the band is.
  ASSERT_TRUE(wheel(app, 1));
  const auto two = settled("82_glow_two_steps.png");
  const int bandAt = *glowOne - moved;
  EXPECT_FALSE(glowRow(two, std::max(100, bandAt - 40), bandAt + 40))
      << "the glow stayed after the hero scrolled away";

  // Back at the top the glow is where it was.
  ASSERT_TRUE(wheel(app, -2));
  const auto back = settled("83_glow_back.png");
  const auto heroBack = heroPlayRow(screen, app.window(), accent);
  ASSERT_TRUE(heroBack);
  EXPECT_NEAR(*heroBack, *heroTop, 1);
  const auto glowBack = glowRow(back, *heroBack + 20, *heroBack + 110);
  ASSERT_TRUE(glowBack) << "no glow once back at the top";
  EXPECT_NEAR(*glowBack, *glowTop, 2);
}

}  // namespace
}  // namespace zevo::ui::test
