// The real zevo_music on an X server of its own, signed in against the
// fake service, its core's SoundCloud on saved answers: with nothing
// playing, the empty now-playing page's "Моя волна" starts My Wave from
// the service's batch. Its first track names a SoundCloud page that
// resolves to nothing: the player does not sit on it but goes on to the
// next track, which reaches the ALSA file PCM; the queue asks for more
// before it runs out, and the bar's "Не интересно" skips the playing track
// and tells the service "dislike". Signed out, the same button plays the
// core's own wave: first SoundCloud's charts, and once the playing track is
// liked, a refill made from that favourite's related tracks; "Не интересно"
// keeps a track out of the core's waves for good.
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
#include "tests/support/fake_user_data.h"
#include "tests/support/main_loop.h"
#include "tests/support/private_x.h"
#include "tests/support/program_run.h"
#include "tests/support/program_session.h"
#include "tests/support/program_store.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_server.h"
#include "tests/support/window_shot.h"
#include "ui/player_screens/tests/saved_related.h"
#include "ui/shell/search/tests/saved_soundcloud.h"

namespace zevo::ui::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using nlohmann::json;
using zevo::test::Reply;
using zevo::test::run_tool;

fs::path shotsDir() {
  return zevo::test::test_shots_dir("player_wave_program");
}

// In the 1280 × 820 window: the player bar's "Не интересно".
constexpr int kNotInterestedX = 352, kNotInterestedY = 773;
// Its like button (left of "Не интересно"), its play, next and expand
// buttons, and the empty now-playing page's "МОЯ ВОЛНА".
constexpr int kLikeX = 322, kPlayX = 603, kNextX = 691, kExpandX = 1204;
constexpr int kWaveButtonX = 762, kWaveButtonY = 638;
// The bar's strip at the window's foot.
constexpr int kBarTop = 690, kBarHeight = 130, kWindowWidth = 1280;

constexpr const char* kLostPage = "https://soundcloud.com/nobody/gone-song";
constexpr const char* kFirstPage = "https://soundcloud.com/neon-rider/night-drive";
constexpr const char* kSecondPage = "https://soundcloud.com/other-one/second-song";

// Night Drive plays and its sound reaches the ALSA file PCM; `stuck` names
// the picture kept when it does not play.
::testing::AssertionResult nightDrivePlaysAndSounds(zevo::test::ProgramRun& program,
                                                    zevo::test::Screen& screen,
                                                    zevo::test::audio::AlsaCapture& alsa,
                                                    const std::string& stuck) {
  auto status = [&] { return program.status().value_or("?"); };
  auto title = [&] { return program.title(); };
  if (!zevo::test::pump_until([&] { return title() == "Night Drive" && status() == "Playing"; },
                              30s)) {
    screen.grab(program.window()).writePng(shotsDir() / stuck);
    return ::testing::AssertionFailure() << "stuck on " << title() << " (" << status() << ")";
  }
  const bool heard = zevo::test::pump_until(
      [&] {
        return zevo::test::audio::first_sound(zevo::test::audio::read_s16(alsa.capture()), 256) >=
               0;
      },
      20s);
  if (!heard) return ::testing::AssertionFailure() << "no sound reached the ALSA file PCM";
  return ::testing::AssertionSuccess();
}

json waveTrack(const std::string& page, const std::string& title, const std::string& artist) {
  return {{"source", "soundcloud"},
          {"id", page},
          {"title", title},
          {"artist", artist},
          {"duration_sec", 8}};
}

std::size_t posts(zevo::test::FakeService& svc, const std::string& path) {
  return svc.requests_to("POST", path).size();
}

// "Развернуть" shows the now-playing page, empty: its "МОЯ ВОЛНА" comes up
// and is pressed. `shot` names the picture of the page.
::testing::AssertionResult myWaveFromNowPlaying(zevo::test::ProgramRun& program,
                                                zevo::test::Screen& screen,
                                                const std::string& shot) {
  const unsigned long window = program.window();
  const zevo::test::Shot before =
      screen.grab(window, kWaveButtonX - 120, kWaveButtonY - 24, 240, 48);
  if (!program.clickAt(kExpandX, kNotInterestedY))
    return ::testing::AssertionFailure() << "no click on \"Развернуть\"";
  if (zevo::test::changed_shot(screen, window, kWaveButtonX - 120, kWaveButtonY - 24, 240, 48,
                               before)
          .empty())
    return ::testing::AssertionFailure() << "the now-playing page did not come up";
  screen.grab(window).writePng(shotsDir() / shot);
  if (!program.clickAt(kWaveButtonX, kWaveButtonY))
    return ::testing::AssertionFailure() << "no click on \"МОЯ ВОЛНА\"";
  return ::testing::AssertionSuccess();
}

// Escape returns to the shell and its bar: its like and "Не интересно"
// show (they hold still while the line moves).
::testing::AssertionResult backToTheBar(zevo::test::ProgramRun& program, zevo::test::Screen& screen,
                                        const std::string& display) {
  const unsigned long window = program.window();
  const zevo::test::Shot pageFoot = screen.grab(window, kLikeX - 16, kNotInterestedY - 16, 64, 32);
  if (!run_tool({"xdotool", "key", "Escape"}, display))
    return ::testing::AssertionFailure() << "no Escape";
  if (zevo::test::changed_shot(screen, window, kLikeX - 16, kNotInterestedY - 16, 64, 32, pageFoot)
          .empty())
    return ::testing::AssertionFailure() << "Escape did not bring the bar back";
  return ::testing::AssertionSuccess();
}

TEST(PlayerWaveProgram, MyWaveFromNowPlayingSkipsATrackWithoutAStreamAndNotInterestedSkipsAgain) {
  if (!zevo::test::tools_present({"Xvfb", "xdotool", "ffmpeg"}))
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
  json secondTrack = json::parse(search)["collection"][0];
  secondTrack["id"] = 2002;
  secondTrack["title"] = "Second Song";
  secondTrack["publisher_metadata"]["artist"] = "Other One";
  secondTrack["user"]["username"] = "Other One";
  const std::string second = secondTrack.dump();
  outside.route("GET", "/tracks/2002", Reply::json(second));
  const std::string first = json::parse(search)["collection"][0].dump();
  // The lost page resolves to nothing.
  outside.route("GET", "/resolve", [first, second](const zevo::test::RecordedRequest& r) {
    const std::string url = r.query_param("url").value_or("");
    if (url == kFirstPage) return Reply::json(first);
    if (url == kSecondPage) return Reply::json(second);
    return Reply::status_only(404);
  });
  auto providers = providersAt(outside);

  zevo::test::FakeService svc;
  zevo::test::FakeUserData data(svc);
  data.add_user("tok-p", 9, "nine");
  const json batch = {{"tracks",
                       {waveTrack(kLostPage, "Gone Song", "Nobody"),
                        waveTrack(kFirstPage, "Night Drive", "Neon Rider"),
                        waveTrack(kSecondPage, "Second Song", "Other One")}}};
  svc.answer("POST", "/api/music/wave", Reply::json(batch.dump()));
  svc.answer("POST", "/api/music/wave/feedback", Reply::json(R"({"ok":true})"));
  zevo::test::EnvGuard service("ZEVO_SERVICE_URL", svc.base_url());
  zevo::test::write_program_session(home.path(), "tok-p", 9, "nine");

  zevo::test::ProgramRun program(x.display(), home.path());
  ASSERT_TRUE(program.up()) << "no window or no MPRIS player";
  const unsigned long window = program.window();
  auto mpris = [&](const char* name) { return program.property(name); };
  auto clickAt = [&](int wx, int wy) { return program.clickAt(wx, wy); };
  // The bar is drawn and still before the now-playing page is opened.
  zevo::test::settled_shot(screen, window, 0, kBarTop, kWindowWidth, kBarHeight);
  screen.grab(window).writePng(shotsDir() / "10_home.png");
  ASSERT_TRUE(myWaveFromNowPlaying(program, screen, "11_now_playing.png"));
  ASSERT_TRUE(zevo::test::pump_until([&] { return posts(svc, "/api/music/wave") >= 1; }, 20s))
      << "\"Моя волна\" asked the service for no wave";
  auto title = [&] { return mpris("Metadata").value_or(""); };
  // The lost track is tried, then left for the next one.
  EXPECT_TRUE(zevo::test::pump_until(
      [&] {
        for (const auto& r : outside.requests())
          if (r.path == "/resolve" && r.query_param("url") == kLostPage) return true;
        return false;
      },
      20s))
      << "the lost page was never asked for";
  ASSERT_TRUE(nightDrivePlaysAndSounds(program, screen, alsa, "29_stuck.png"));
  EXPECT_TRUE(zevo::test::pump_until([&] { return posts(svc, "/api/music/wave") >= 2; }, 20s))
      << "no refill was asked for";
  screen.grab(window).writePng(shotsDir() / "30_playing.png");
  ASSERT_TRUE(backToTheBar(program, screen, x.display()));

  ASSERT_TRUE(clickAt(kNotInterestedX, kNotInterestedY));
  EXPECT_TRUE(zevo::test::pump_until([&] { return title() == "Second Song"; }, 20s)) << title();
  EXPECT_TRUE(zevo::test::pump_until(
      [&] {
        for (const auto& r : svc.requests()) {
          if (r.method != "POST" ||
              (r.path != "/api/music/wave/feedback" && r.path != "/api/music/wave"))
            continue;
          const json body = json::parse(r.body, nullptr, false);
          if (!body.is_object() || !body.contains("feedback") || !body["feedback"].is_array())
            continue;
          for (const auto& item : body["feedback"])
            if (item.value("outcome", "") == "dislike" && item.value("id", "") == kFirstPage)
              return true;
        }
        return false;
      },
      20s))
      << "no dislike reached the service";
  screen.grab(window).writePng(shotsDir() / "40_not_interested.png");
}

// Signed out the wave is the core's: with no favourites SoundCloud's charts
// (Night Drive first), and after Night Drive is liked the wave's refill is
// built from it (its related tracks are asked for) and plays on; "Не
// интересно" skips a track and the core keeps it out for good. The wave
// starts from the empty now-playing page's "Моя волна".
TEST(PlayerWaveProgram, SignedOutMyWaveIsTheCoresOwnAndFollowsALikedTrack) {
  if (!zevo::test::tools_present({"Xvfb", "xdotool", "ffmpeg"}))
    GTEST_SKIP() << "needs Xvfb, xdotool and ffmpeg";
  zevo::test::PrivateX x("1400x900x24");
  ASSERT_FALSE(x.display().empty()) << "no private X server";
  zevo::test::Screen screen(x.display());
  zevo::test::DbusSession bus;
  zevo::test::TempDir home;
  zevo::test::audio::AlsaCapture alsa(home.path());
  zevo::test::TestServer outside;
  ASSERT_TRUE(serveSavedSoundCloud(outside, home.path()));
  const json related = serveRelatedTracks(outside);
  serveRelated(outside);
  const json search = json::parse(
      withBase(zevo::test::read_file(zevo::test::fixture("soundcloud/search_tracks.json")),
               outside.base_url()));
  const json charts = {{"collection",
                        {{{"track", search["collection"][0]}, {"score", 3}},
                         {{"track", related[0]}, {"score", 2}},
                         {{"track", related[1]}, {"score", 1}}}}};
  outside.route("GET", "/charts", Reply::json(charts.dump()));
  auto providers = providersAt(outside);
  // No service: nobody can be signed in (with one, the window would ask
  // for a sign-in first).
  zevo::test::EnvGuard service("ZEVO_SERVICE_URL", std::nullopt);

  zevo::test::ProgramRun program(x.display(), home.path());
  ASSERT_TRUE(program.up()) << "no window or no MPRIS player";
  const unsigned long window = program.window();
  auto mpris = [&](const char* name) { return program.property(name); };
  auto clickAt = [&](int wx, int wy) { return program.clickAt(wx, wy); };
  zevo::test::settled_shot(screen, window, 0, kBarTop, kWindowWidth, kBarHeight);
  auto asked = [&](const std::string& path) {
    std::size_t n = 0;
    for (const auto& r : outside.requests()) n += r.path == path;
    return n;
  };
  auto title = [&] { return mpris("Metadata").value_or(""); };

  ASSERT_TRUE(myWaveFromNowPlaying(program, screen, "50_signed_out_now_playing.png"));
  ASSERT_TRUE(zevo::test::pump_until([&] { return asked("/charts") >= 1; }, 20s))
      << "the core was asked for no wave" << [&] {
           std::string paths;
           for (const auto& r : outside.requests()) paths += " " + r.path;
           screen.grab(window).writePng(shotsDir() / "50_signed_out_no_wave.png");
           std::filesystem::copy_file(home.path() / "program.log", shotsDir() / "50_program.log",
                                      std::filesystem::copy_options::overwrite_existing);
           return paths;
         }();
  ASSERT_TRUE(nightDrivePlaysAndSounds(program, screen, alsa, "51_signed_out_stuck.png"));
  EXPECT_EQ(asked("/tracks/1001/related"), 0u) << "a wave from favourites before any";
  ASSERT_TRUE(backToTheBar(program, screen, x.display()));
  screen.grab(window).writePng(shotsDir() / "52_signed_out_playing.png");

  // Liked, Night Drive seeds the next refill, which one of the next tracks
  // brings about.
  ASSERT_TRUE(clickAt(kLikeX, kNotInterestedY));
  EXPECT_TRUE(zevo::test::pump_until(
      [&] {
        return zevo::test::program_query(
                   home.path(), "SELECT count(*) FROM favorites WHERE title = 'Night Drive'") ==
               "1";
      },
      10s))
      << "the like was not kept";
  screen.grab(window).writePng(shotsDir() / "53_signed_out_liked.png");
  for (int i = 0; i < 6 && asked("/tracks/1001/related") == 0; ++i) {
    ASSERT_TRUE(clickAt(kNextX, kNotInterestedY));
    zevo::test::pump_until([&] { return asked("/tracks/1001/related") > 0; }, 3s);
  }
  EXPECT_GE(asked("/tracks/1001/related"), 1u) << "the refill was not made from the liked track";
  // Related 3 to 5 come only with that refill (the charts hold Related 1
  // and 2): the next button reaches them.
  auto fromRefill = [&] {
    const std::string t = title();
    return t == "Related 3" || t == "Related 4" || t == "Related 5";
  };
  for (int i = 0; i < 10 && !fromRefill(); ++i) {
    ASSERT_TRUE(clickAt(kNextX, kNotInterestedY));
    zevo::test::pump_until(fromRefill, 3s);
  }
  // Three tracks without a stream in a row come before them (the searches
  // the charts were filled up with): the player may stop on the third skip
  // and wait for play. While it still moves on it may read "Paused" for a
  // moment, and a click then is taken as a pause: only a pause that holds
  // gets the bar's play button, and one that holds after a click gets it
  // again.
  auto status = [&] { return mpris("PlaybackStatus").value_or("?"); };
  auto refillPlays = [&] { return fromRefill() && status() == "Playing"; };
  for (int i = 0; i < 4 && !refillPlays(); ++i) {
    if (zevo::test::pump_until(refillPlays, 4s)) break;
    if (fromRefill() && status() == "Paused") {
      ASSERT_TRUE(clickAt(kPlayX, kNotInterestedY));
    }
  }
  EXPECT_TRUE(zevo::test::pump_until(refillPlays, 5s))
      << "the refill's tracks did not play: " << title() << " (" << status() << ")";
  screen.grab(window).writePng(shotsDir() / "54_signed_out_refilled.png");

  // "Не интересно" skips it, and the core keeps it out of its waves for
  // good: in the library file's list of tracks not to bring again.
  const std::string skipped = title();
  ASSERT_TRUE(clickAt(kNotInterestedX, kNotInterestedY));
  EXPECT_TRUE(zevo::test::pump_until([&] { return title() != skipped; }, 10s))
      << "still on " << skipped;
  const std::string id = "soundcloud:300" + skipped.substr(skipped.size() - 1);
  EXPECT_TRUE(zevo::test::pump_until(
      [&] {
        const auto kept = zevo::test::program_setting(home.path(), "app_not_interested_v1");
        return kept && kept->find(id) != std::string::npos;
      },
      10s))
      << id << " is not kept as not interesting: "
      << zevo::test::program_setting(home.path(), "app_not_interested_v1").value_or("(none)");
}

}  // namespace
}  // namespace zevo::ui::test
