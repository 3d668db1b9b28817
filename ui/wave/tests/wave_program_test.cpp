// The real zevo_music on an X server of its own, signed in against the
// fake service, its core's SoundCloud on saved answers: "Моя волна" on the
// home page's hero plays the service's batch (the audio reaches the ALSA
// file PCM), the queue asks for the next batch before it runs out, and
// the player bar's "Не интересно" skips the track and tells the service
// "dislike" for it. The service names SoundCloud tracks by their pages.
// Signed out, the hero plays the core's own wave (make_wave) built from
// the local favourites' related tracks, and it refills the same way.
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
#include "ui/home/tests/home_program_steps.h"
#include "ui/shell/search/tests/saved_soundcloud.h"

namespace zevo::ui::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using nlohmann::json;
using zevo::test::Reply;
using zevo::test::run_tool;

fs::path shotsDir() {
  return zevo::test::test_shots_dir("wave_program");
}

constexpr const char* kMprisName = "org.mpris.MediaPlayer2.RedaDarur";
// In the 1280 × 820 window (side panel open): the player bar's "Не
// интересно" beside the heart.
constexpr int kNotInterestedX = 352, kNotInterestedY = 773;

constexpr const char* kFirstPage = "https://soundcloud.com/neon-rider/night-drive";
constexpr const char* kSecondPage = "https://soundcloud.com/other-one/second-song";

json waveTrack(const std::string& page, const std::string& title, const std::string& artist) {
  return {{"source", "soundcloud"},
          {"id", page},
          {"title", title},
          {"artist", artist},
          {"duration_sec", 8}};
}

std::vector<int16_t> alsa_samples(zevo::test::audio::AlsaCapture& alsa) {
  return zevo::test::audio::read_s16(alsa.capture());
}

std::size_t posts(zevo::test::FakeService& svc, const std::string& path) {
  return svc.requests_to("POST", path).size();
}

TEST(WaveProgram, TheHeroPlaysTheServicesWaveAndNotInterestedSkipsAndTellsIt) {
  if (!zevo::test::tools_present({"Xvfb", "xdotool", "ffmpeg"}))
    GTEST_SKIP() << "needs Xvfb, xdotool and ffmpeg";
  zevo::test::PrivateX x("1400x900x24");
  ASSERT_FALSE(x.display().empty()) << "no private X server";
  zevo::test::Screen screen(x.display());
  zevo::test::DbusSession bus;
  zevo::test::TempDir home;
  zevo::test::audio::AlsaCapture alsa(home.path());
  zevo::test::TestServer outside;
  // Two minutes of sound: the first track still plays when "Не интересно"
  // is pressed, however slowly the steps before it went.
  const auto longTone = makeToneMp3(home.path(), "long.mp3", 120);
  ASSERT_TRUE(longTone) << "no MP3 made";
  ASSERT_TRUE(serveSavedSoundCloud(outside, home.path(), longTone));
  const std::string search =
      withBase(zevo::test::read_file(zevo::test::fixture("soundcloud/search_tracks.json")),
               outside.base_url());
  const std::string second = otherTrack(search, 2002, "Second Song", "Other One");
  outside.route("GET", "/tracks/2002", Reply::json(second));
  // The service names SoundCloud tracks by their page; the core resolves it.
  const std::string first = json::parse(search)["collection"][0].dump();
  outside.route("GET", "/resolve", [first, second](const zevo::test::RecordedRequest& r) {
    const std::string url = r.query_param("url").value_or("");
    if (url == kFirstPage) return Reply::json(first);
    if (url == kSecondPage) return Reply::json(second);
    return Reply::status_only(404);
  });
  auto providers = providersAt(outside);

  zevo::test::FakeService svc;
  zevo::test::FakeUserData data(svc);
  data.add_user("tok-w", 7, "seven");
  const json batch = {{"tracks",
                       {waveTrack(kFirstPage, "Night Drive", "Neon Rider"),
                        waveTrack(kSecondPage, "Second Song", "Other One")}}};
  svc.answer("POST", "/api/music/wave", Reply::json(batch.dump()));
  svc.answer("POST", "/api/music/wave/feedback", Reply::json(R"({"ok":true})"));
  zevo::test::EnvGuard service("ZEVO_SERVICE_URL", svc.base_url());
  zevo::test::write_program_session(home.path(), "tok-w", 7, "seven");

  GSubprocess* app = zevo::test::spawn_private_program(ZEVO_BIN_DIR "/zevo_music", {}, x.display(),
                                                       home.path(), home.path() / "program.log");
  ASSERT_NE(app, nullptr);
  struct Quit {
    GSubprocess* app;
    ~Quit() { zevo::test::quit_over_mpris(app, kMprisName); }
  } quit{app};
  const std::string pid = g_subprocess_get_identifier(app);
  unsigned long window = 0;
  ASSERT_TRUE(zevo::test::pump_until(
      [&] {
        auto found = run_tool({"xdotool", "search", "--onlyvisible", "--pid", pid}, x.display());
        if (!found || found->empty()) return false;
        window = std::stoul(found->substr(0, found->find('\n')));
        return true;
      },
      30s))
      << "no window";
  GDBusConnection* session = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
  ASSERT_TRUE(zevo::test::pump_until(
      [&] {
        return zevo::test::mpris_player_property(session, kMprisName, "PlaybackStatus").has_value();
      },
      30s));
  ASSERT_TRUE(heroPlayShown(screen, window)) << [&] {
    screen.grab(window).writePng(shotsDir() / "09_no_hero.png");
    return "no hero play button";
  }();
  screen.grab(window).writePng(shotsDir() / "10_home.png");
  auto clickAt = [&](int wx, int wy) {
    return zevo::test::click_at_rest(x.display(), window, wx, wy);
  };
  ASSERT_TRUE(clickAt(kHeroPlayX, kHeroPlayY));
  ASSERT_TRUE(zevo::test::pump_until([&] { return posts(svc, "/api/music/wave") >= 1; }, 20s))
      << "the hero asked the service for no wave";
  ASSERT_TRUE(zevo::test::pump_until(
      [&] {
        return zevo::test::mpris_player_property(session, kMprisName, "PlaybackStatus") ==
               "Playing";
      },
      30s))
      << "the wave did not play" << [&] {
           screen.grab(window).writePng(shotsDir() / "19_not_playing.png");
           std::string out;
           for (const auto& r : outside.requests()) out += r.target + "\n";
           return out;
         }();
  auto title = [&] {
    return zevo::test::mpris_player_property(session, kMprisName, "Metadata").value_or("");
  };
  EXPECT_TRUE(zevo::test::pump_until([&] { return title() == "Night Drive"; }, 10s)) << title();
  ASSERT_TRUE(zevo::test::pump_until(
      [&] { return zevo::test::audio::first_sound(alsa_samples(alsa), 256) >= 0; }, 20s))
      << "no sound reached the ALSA file PCM";
  // Two tracks left: the queue asks for more before it runs out.
  EXPECT_TRUE(zevo::test::pump_until([&] { return posts(svc, "/api/music/wave") >= 2; }, 20s))
      << "no refill was asked for";
  screen.grab(window).writePng(shotsDir() / "20_playing.png");

  // "Не интересно": the next track plays, the service hears "dislike".
  ASSERT_EQ(title(), "Night Drive") << "the first track ended before the skip";
  ASSERT_TRUE(clickAt(kNotInterestedX, kNotInterestedY));
  // The item rides the next request that carries feedback: the flush or
  // the refill the skip starts, whichever goes first.
  std::optional<zevo::test::RecordedRequest> carrier;
  ASSERT_TRUE(zevo::test::pump_until(
      [&] {
        for (const auto& r : svc.requests()) {
          if (r.method != "POST" ||
              (r.path != "/api/music/wave/feedback" && r.path != "/api/music/wave"))
            continue;
          const json body = json::parse(r.body, nullptr, false);
          if (!body.is_object() || !body.contains("feedback") || !body["feedback"].is_array())
            continue;
          for (const auto& item : body["feedback"])
            if (item.value("outcome", "") == "dislike" && item.value("id", "") == kFirstPage &&
                item.value("source", "") == "soundcloud") {
              carrier = r;
              return true;
            }
        }
        return false;
      },
      20s))
      << "no dislike reached the service";
  EXPECT_EQ(carrier->header("Authorization"), std::optional<std::string>("Bearer tok-w"));
  // A batch that carries the dislike also names its artist as skipped; a
  // flush carries the dislike alone, which tells the service as much.
  if (carrier->path == "/api/music/wave") {
    EXPECT_NE(json::parse(carrier->body, nullptr, false)
                  .value("skipped_artists", json::array())
                  .dump()
                  .find("Neon Rider"),
              std::string::npos)
        << "the batch that carried the dislike did not name the skipped artist";
  }
  EXPECT_TRUE(zevo::test::pump_until([&] { return title() == "Second Song"; }, 20s)) << title();
  screen.grab(window).writePng(shotsDir() / "30_not_interested.png");
  g_object_unref(session);
}

TEST(WaveProgram, SignedOutTheHeroPlaysTheCoresOwnWaveFromTheLocalFavourites) {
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
  // The favourite's related tracks: the favourite itself (never played
  // again by the wave) and five others streaming the same audio. They come
  // late, so the hero first shows while the wave is still being built (a
  // spinner that ignores presses): the click waits for its play icon.
  Reply related = Reply::json(serveSunsetLoops(outside, search));
  related.with_delay(1500ms);
  outside.route("GET", "/tracks/1001/related", related);
  auto providers = providersAt(outside);
  zevo::test::EnvGuard noService("ZEVO_SERVICE_URL", std::nullopt);

  {  // A first run makes the library; the favourite is put in after it.
    zevo::test::ProgramRun first(x.display(), home.path());
    ASSERT_TRUE(first.up()) << "no window or no MPRIS2 name";
  }
  ASSERT_TRUE(zevo::test::program_exec(
      home.path(),
      "INSERT INTO favorites (id, provider_id, external_id, title, artist, duration_sec, "
      "added_at) VALUES ('fav-1', 'soundcloud', '1001', 'Night Drive', 'Neon Rider', 8, "
      "'2026-12-01T10:00:00Z')"));

  zevo::test::ProgramRun app(x.display(), home.path());
  ASSERT_TRUE(app.up()) << "no window or no MPRIS2 name";
  // The home page's preview is the core's wave, asked of the favourite's
  // related tracks.
  ASSERT_TRUE(
      zevo::test::pump_until([&] { return requestsTo(outside, "/tracks/1001/related") >= 1; }, 30s))
      << "the core's wave was never built";
  ASSERT_TRUE(heroPlayShown(screen, app.window())) << "no hero play button";
  screen.grab(app.window()).writePng(shotsDir() / "40_signed_out_home.png");
  const std::size_t built = requestsTo(outside, "/tracks/1001/related");
  ASSERT_TRUE(app.clickAt(kHeroPlayX, kHeroPlayY));
  ASSERT_TRUE(zevo::test::pump_until([&] { return app.status() == "Playing"; }, 30s))
      << "the wave did not play" <<
      [&] {
        screen.grab(app.window()).writePng(shotsDir() / "49_not_playing.png");
        std::string out = app.log() + "\nwave_cache_v1: " +
                          zevo::test::program_setting(home.path(), "wave_cache_v1").value_or("-");
        for (const auto& r : outside.requests()) out += "\n" + r.target;
        return out;
      }();
  EXPECT_EQ(app.title().rfind("Sunset Loop ", 0), 0u) << app.title();
  ASSERT_TRUE(zevo::test::pump_until(
      [&] { return zevo::test::audio::first_sound(alsa_samples(alsa), 256) >= 0; }, 20s))
      << "no sound reached the ALSA file PCM";
  // Five tracks in the queue: the next batch is the core's wave again.
  EXPECT_TRUE(zevo::test::pump_until(
      [&] { return requestsTo(outside, "/tracks/1001/related") > built; }, 30s))
      << "no refill was built";
  EXPECT_NE(app.title(), "Night Drive") << "the favourite came back in its own wave";
  screen.grab(app.window()).writePng(shotsDir() / "41_signed_out_playing.png");
}

constexpr const char* kThirdPage = "https://soundcloud.com/neon-rider/late-night";
// The player bar's "Ещё" in the 1280 × 820 window.
constexpr int kBarMoreX = 1237, kBarMoreY = 773;
// Its menu's "Все действия с треком…" (the menu's foot 8 px above the
// window's, its fifth row).
constexpr int kAllActionsX = 1098, kAllActionsY = 564;
// The track sheet's last entry, "Не предлагать исполнителя".
constexpr int kHideArtistX = 520, kHideArtistY = 784;
// The fill of a confirming "Да" (the error colour).
constexpr std::uint32_t kConfirmFill = 0xffb4ab;

// "Next" over the program's MPRIS2 player, as a media key sends it: the
// bar's own button lies under the notice a track that cannot stream shows.
bool mprisNext() {
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
  if (!bus) return false;
  GVariant* r = g_dbus_connection_call_sync(
      bus, kMprisName, "/org/mpris/MediaPlayer2", "org.mpris.MediaPlayer2.Player", "Next", nullptr,
      nullptr, G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr);
  if (r) g_variant_unref(r);
  g_object_unref(bus);
  return r != nullptr;
}

TEST(WaveProgram, AHiddenArtistLeavesTheQueueAndItsBanComesBackAfterARestart) {
  if (!zevo::test::tools_present({"Xvfb", "xdotool", "ffmpeg"}))
    GTEST_SKIP() << "needs Xvfb, xdotool and ffmpeg";
  zevo::test::PrivateX x("1400x900x24");
  ASSERT_FALSE(x.display().empty()) << "no private X server";
  zevo::test::Screen screen(x.display());
  zevo::test::DbusSession bus;
  zevo::test::TempDir home;
  zevo::test::audio::AlsaCapture alsa(home.path());
  zevo::test::TestServer outside;
  // Two minutes of sound: Night Drive still plays while its menus open.
  const auto longTone = makeToneMp3(home.path(), "long.mp3", 120);
  ASSERT_TRUE(longTone) << "no MP3 made";
  ASSERT_TRUE(serveSavedSoundCloud(outside, home.path(), longTone));
  const std::string search =
      withBase(zevo::test::read_file(zevo::test::fixture("soundcloud/search_tracks.json")),
               outside.base_url());
  const std::string first = json::parse(search)["collection"][0].dump();
  const std::string second = otherTrack(search, 2002, "Second Song", "Other One");
  const std::string third = otherTrack(search, 2003, "Late Night", "Neon Rider");
  outside.route("GET", "/tracks/2002", Reply::json(second));
  outside.route("GET", "/tracks/2003", Reply::json(third));
  // When the batches hold nothing new, the queue may fall back on the last
  // track's related tracks: there the hidden artist stands beside another.
  const std::string fourth = otherTrack(search, 2004, "Fourth Song", "Other Two");
  outside.route("GET", "/tracks/2004", Reply::json(fourth));
  outside.route(
      "GET", "/tracks/2002/related",
      Reply::json(json{{"collection", {json::parse(first), json::parse(fourth)}}}.dump()));
  outside.route("GET", "/tracks/2004/related",
                Reply::json(json{{"collection", {json::parse(third)}}}.dump()));
  outside.route("GET", "/resolve", [first, second, third](const zevo::test::RecordedRequest& r) {
    const std::string url = r.query_param("url").value_or("");
    if (url == kFirstPage) return Reply::json(first);
    if (url == kSecondPage) return Reply::json(second);
    if (url == kThirdPage) return Reply::json(third);
    return Reply::status_only(404);
  });
  auto providers = providersAt(outside);

  zevo::test::FakeService svc;
  zevo::test::FakeUserData data(svc);
  data.add_user("tok-w", 7, "seven");
  // Every batch offers Neon Rider twice around Other One.
  const json batch = {{"tracks",
                       {waveTrack(kFirstPage, "Night Drive", "Neon Rider"),
                        waveTrack(kSecondPage, "Second Song", "Other One"),
                        waveTrack(kThirdPage, "Late Night", "Neon Rider")}}};
  svc.answer("POST", "/api/music/wave", Reply::json(batch.dump()));
  svc.answer("POST", "/api/music/wave/feedback", Reply::json(R"({"ok":true})"));
  const std::string bans = R"({"bans":[{"ak":"neon rider","name":"Neon Rider"}]})";
  svc.answer("POST", "/api/music/wave/ban", Reply::json(bans));
  svc.answer("GET", "/api/music/wave/state", Reply::json("{}"));
  zevo::test::EnvGuard service("ZEVO_SERVICE_URL", svc.base_url());
  zevo::test::write_program_session(home.path(), "tok-w", 7, "seven");

  {
    zevo::test::ProgramRun app(x.display(), home.path());
    ASSERT_TRUE(app.up()) << "no window or no MPRIS2 name";
    ASSERT_TRUE(heroPlayShown(screen, app.window())) << "no hero play button";
    ASSERT_TRUE(app.clickAt(kHeroPlayX, kHeroPlayY));
    ASSERT_TRUE(zevo::test::pump_until([&] { return app.title() == "Night Drive"; }, 30s))
        << app.title();
    // Each click waits for what the last one opened to be there and hold
    // still: the menu over the queue, then the sheet over the player bar.
    const auto underMenu = screen.grab(app.window(), 960, 494, 240, 40);
    ASSERT_TRUE(app.clickAt(kBarMoreX, kBarMoreY));
    ASSERT_FALSE(
        zevo::test::changed_shot(screen, app.window(), 960, 494, 240, 40, underMenu, 20s).empty())
        << "the bar's menu did not open";
    screen.grab(app.window()).writePng(shotsDir() / "50_bar_menu.png");
    const auto underSheet = screen.grab(app.window(), 380, 764, 500, 40);
    ASSERT_TRUE(app.clickAt(kAllActionsX, kAllActionsY));
    ASSERT_FALSE(
        zevo::test::changed_shot(screen, app.window(), 380, 764, 500, 40, underSheet, 20s).empty())
        << "the track sheet did not open";
    screen.grab(app.window()).writePng(shotsDir() / "51_track_sheet.png");
    ASSERT_TRUE(app.clickAt(kHideArtistX, kHideArtistY));
    // The question's "Да" is the one fill of the theme's error colour.
    std::optional<zevo::test::Shot::Box> yes;
    ASSERT_TRUE(zevo::test::pump_until(
        [&] {
          std::this_thread::sleep_for(300ms);
          yes = screen.grab(app.window()).findInRows(kConfirmFill, 0, 720, 3, 200);
          return yes.has_value();
        },
        20s))
        << "no question before hiding the artist";
    screen.grab(app.window()).writePng(shotsDir() / "52_confirm.png");
    // From now on the service knows the ban.
    svc.answer("GET", "/api/music/wave/state", Reply::json(bans));
    ASSERT_TRUE(app.clickAt(yes->centreX(), yes->centreY()));
    ASSERT_TRUE(zevo::test::pump_until([&] { return posts(svc, "/api/music/wave/ban") == 1; }, 20s))
        << "the ban never reached the service";
    const auto ban = svc.requests_to("POST", "/api/music/wave/ban").front();
    EXPECT_EQ(json::parse(ban.body, nullptr, false),
              (json{{"artist", "Neon Rider"}, {"unban", false}}));
    EXPECT_EQ(ban.header("Authorization"), std::optional<std::string>("Bearer tok-w"));
    // The playing track of the artist is skipped, its pending one dropped.
    EXPECT_TRUE(zevo::test::pump_until([&] { return app.title() == "Second Song"; }, 20s))
        << app.title();
    std::vector<std::string> played;
    for (int i = 0; i < 4; ++i) {
      const std::string before = app.title();
      ASSERT_TRUE(mprisNext());
      // The next track may repeat a title: a wait, not a condition.
      zevo::test::pump_until([&] { return app.title() != before; }, 10s);
      played.push_back(app.title());
    }
    screen.grab(app.window()).writePng(shotsDir() / "53_after_ban.png");
    // Looked for in the order the service got them: the refill may come
    // before the skip reaches MPRIS2, most of all on a loaded machine.
    const auto batchAfterBan = [&] {
      bool banned = false;
      for (const auto& r : svc.requests()) {
        if (r.method != "POST") continue;
        if (r.path == "/api/music/wave/ban") banned = true;
        if (banned && r.path == "/api/music/wave") return true;
      }
      return false;
    };
    EXPECT_TRUE(zevo::test::pump_until(batchAfterBan, 20s)) << "no batch came after the ban";
    for (const auto& t : played)
      EXPECT_TRUE(t != "Night Drive" && t != "Late Night")
          << "a hidden artist's track came back: " << ::testing::PrintToString(played) << "\n"
          << [&] {
               std::string out;
               for (const auto& r : outside.requests()) out += r.target + "\n";
               return out;
             }();
  }
  // After a restart the service's state brings the ban back: the hero's
  // fresh batch, played shuffled, holds only the other artist.
  const std::size_t states = svc.requests_to("GET", "/api/music/wave/state").size();
  const std::size_t batchesBefore = posts(svc, "/api/music/wave");
  zevo::test::ProgramRun again(x.display(), home.path());
  ASSERT_TRUE(again.up()) << "no window or no MPRIS2 name after the restart";
  ASSERT_TRUE(zevo::test::pump_until(
      [&] { return svc.requests_to("GET", "/api/music/wave/state").size() > states; }, 30s))
      << "the wave state was not asked for after the restart";
  ASSERT_TRUE(
      zevo::test::pump_until([&] { return posts(svc, "/api/music/wave") > batchesBefore; }, 30s))
      << "the home page asked for no batch after the restart";
  ASSERT_TRUE(heroPlayShown(screen, again.window())) << "no hero play button after the restart";
  ASSERT_TRUE(again.clickAt(kHeroShuffleX, kHeroShuffleY));
  ASSERT_TRUE(zevo::test::pump_until([&] { return again.status() == "Playing"; }, 30s)) << [&] {
    screen.grab(again.window()).writePng(shotsDir() / "59_restart_not_playing.png");
    return again.title() + "\n" + again.log();
  }();
  EXPECT_EQ(again.title(), "Second Song");
  screen.grab(again.window()).writePng(shotsDir() / "54_after_restart.png");
}

}  // namespace
}  // namespace zevo::ui::test
