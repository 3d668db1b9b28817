// The real zevo_music on an X server of its own, signed in against the
// fake service, its core's SoundCloud on saved answers: "Моя волна" on the
// home page's hero plays the service's batch (the audio reaches the ALSA
// file PCM), the queue asks for the next batch before it runs out, and
// the player bar's "Не интересно" skips the track and tells the service
// "dislike" for it. The service names SoundCloud tracks by their pages.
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

constexpr const char* kMprisName = "org.mpris.MediaPlayer2.RedaDarur";
// In the 1280 × 820 window (side panel open): the hero's play button and
// the player bar's "Не интересно" beside the heart.
constexpr int kHeroPlayX = 870, kHeroPlayY = 180;
constexpr int kNotInterestedX = 352, kNotInterestedY = 773;

bool waitFor(const std::function<bool()>& done, std::chrono::milliseconds limit) {
  return zevo::test::pump_until(done, int(limit.count()));
}

fs::path shotsDir() {
  const fs::path dir = fs::path(ZEVO_BIN_DIR).parent_path() / "test-shots" / "wave_program";
  fs::create_directories(dir);
  return dir;
}

// Track 1001's saved answer under another id, title and artist, streaming
// the same audio.
std::string otherTrack(const std::string& search, int id, const std::string& title,
                       const std::string& artist) {
  json t = json::parse(search)["collection"][0];
  t["id"] = id;
  t["title"] = title;
  t["publisher_metadata"]["artist"] = artist;
  t["user"]["username"] = artist;
  return t.dump();
}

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
  ASSERT_TRUE(waitFor(
      [&] {
        auto found = run_tool({"xdotool", "search", "--onlyvisible", "--pid", pid}, x.display());
        if (!found || found->empty()) return false;
        window = std::stoul(found->substr(0, found->find('\n')));
        return true;
      },
      30s))
      << "no window";
  GDBusConnection* session = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
  ASSERT_TRUE(waitFor(
      [&] {
        return zevo::test::mpris_player_property(session, kMprisName, "PlaybackStatus").has_value();
      },
      30s));
  std::this_thread::sleep_for(2s);
  screen.grab(window).writePng(shotsDir() / "10_home.png");
  auto clickAt = [&](int wx, int wy) {
    return run_tool({"xdotool", "mousemove", "--window", std::to_string(window), std::to_string(wx),
                     std::to_string(wy), "click", "1"},
                    x.display())
        .has_value();
  };
  ASSERT_TRUE(clickAt(kHeroPlayX, kHeroPlayY));
  ASSERT_TRUE(waitFor([&] { return posts(svc, "/api/music/wave") >= 1; }, 20s))
      << "the hero asked the service for no wave";
  ASSERT_TRUE(waitFor(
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
  EXPECT_TRUE(waitFor([&] { return title() == "Night Drive"; }, 10s)) << title();
  ASSERT_TRUE(
      waitFor([&] { return zevo::test::audio::first_sound(alsa_samples(alsa), 256) >= 0; }, 20s))
      << "no sound reached the ALSA file PCM";
  // Two tracks left: the queue asks for more before it runs out.
  EXPECT_TRUE(waitFor([&] { return posts(svc, "/api/music/wave") >= 2; }, 20s))
      << "no refill was asked for";
  screen.grab(window).writePng(shotsDir() / "20_playing.png");

  // "Не интересно": the next track plays, the service hears "dislike".
  ASSERT_TRUE(clickAt(kNotInterestedX, kNotInterestedY));
  // The item rides the next request that carries feedback: the flush or
  // the refill the skip starts.
  ASSERT_TRUE(waitFor(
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
                item.value("source", "") == "soundcloud")
              return r.header("Authorization") == std::optional<std::string>("Bearer tok-w");
        }
        return false;
      },
      20s))
      << "no dislike reached the service";
  EXPECT_TRUE(waitFor([&] { return title() == "Second Song"; }, 20s)) << title();
  // The service's next batches still offer it; the queue takes it no more.
  EXPECT_NE(json::parse(svc.requests_to("POST", "/api/music/wave").back().body, nullptr, false)
                .value("skipped_artists", json::array())
                .dump()
                .find("Neon Rider"),
            std::string::npos);
  screen.grab(window).writePng(shotsDir() / "30_not_interested.png");
  g_object_unref(session);
}

}  // namespace
}  // namespace zevo::ui::test
