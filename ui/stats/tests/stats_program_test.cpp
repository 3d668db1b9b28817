// The real zevo_music on a private X server and session bus, its core's
// providers on saved answers: a short SoundCloud track (8 s, counted at
// half its length) played from the quick results through the real
// controller is kept in the listening record; after a restart "Моя неделя"
// lists it in "Топ недели" and "История" under "Сегодня", and a click on
// either row plays it again. From "Моя неделя" the year in review opens
// over the same listens; its year card is saved twice as new files.
// Signed in against the fake service, the listens another device synced
// fill both pages, and a listen here goes back merged with them.
#include <gio/gio.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <thread>
#include <vector>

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
using zevo::test::run_tool;

constexpr const char* kMprisName = "org.mpris.MediaPlayer2.RedaDarur";
constexpr int kFieldX = 540, kFieldY = 68;
constexpr int kFirstResultY = 102 + 8 + 2 * 48 + 9 + 30;
// The sidebar rows and where each page's first track row lies.
constexpr int kSidebarX = 100, kWeekRowY = 365, kHistoryRowY = 407;
constexpr int kRowX = 500, kWeekTopRowY = 553, kHistoryFirstRowY = 258;
constexpr int kPlayPauseX = 603, kPlayPauseY = 772;  // with a track loaded
constexpr int kShareX = 830, kShareY = 131;
constexpr int kSaveX = 527, kSaveY = 658;
constexpr int kYearX = 640, kYearY = 131;  // "Итоги года 2026" on the week page
constexpr std::uint32_t kReviewBackground = 0x090B14, kGold = 0xFFE082;

bool waitFor(const std::function<bool()>& done, std::chrono::milliseconds limit) {
  return zevo::test::pump_until(done, int(limit.count()));
}

fs::path shotsDir() {
  const fs::path dir = fs::path(ZEVO_BIN_DIR).parent_path() / "test-shots" / "stats_program";
  fs::create_directories(dir);
  return dir;
}

// The value stored under `key` in the program's settings, read from its
// library file (the program may be running: SQLite readers are welcome).
std::optional<std::string> storedSetting(const fs::path& home, const std::string& key) {
  std::optional<fs::path> db;
  for (const auto& e : fs::recursive_directory_iterator(home))
    if (e.path().filename() == "player.db") db = e.path();
  if (!db) return std::nullopt;
  const std::string script =
      "import sqlite3,sys\n"
      "c=sqlite3.connect('file:'+sys.argv[1]+'?mode=ro',uri=True)\n"
      "r=c.execute('select value from settings where key=?',(sys.argv[2],)).fetchone()\n"
      "print(r[0] if r else '')\n";
  auto out = run_tool({"/usr/bin/python3", "-c", script, db->string(), key}, "");
  if (!out || out->size() < 2) return std::nullopt;
  return out->substr(0, out->find_last_not_of('\n') + 1);
}

class Program {
 public:
  Program(const std::string& display, const fs::path& home) : display_(display), home_(home) {}
  ~Program() { quit(); }
  bool start() {
    app_ = zevo::test::spawn_private_program(ZEVO_BIN_DIR "/zevo_music", {}, display_, home_);
    if (!app_) return false;
    const std::string pid = g_subprocess_get_identifier(app_);
    const bool mapped = waitFor(
        [&] {
          auto found = run_tool({"xdotool", "search", "--onlyvisible", "--pid", pid}, display_);
          if (!found || found->empty()) return false;
          window_ = std::stoul(found->substr(0, found->find('\n')));
          return true;
        },
        30s);
    bus_ = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    return mapped && waitFor([&] { return status().has_value(); }, 30s);
  }
  std::optional<std::string> status() {
    return zevo::test::mpris_player_property(bus_, kMprisName, "PlaybackStatus");
  }
  std::optional<std::string> title() {
    return zevo::test::mpris_player_property(bus_, kMprisName, "Metadata");
  }
  bool click(int x, int y) {
    return run_tool({"xdotool", "mousemove", "--window", std::to_string(window_), std::to_string(x),
                     std::to_string(y), "click", "1"},
                    display_)
        .has_value();
  }
  bool key(const std::string& name) {
    // Through XTEST, as a keyboard would (GTK may drop sent key events).
    return run_tool({"xdotool", "key", name}, display_).has_value();
  }
  bool type(const std::string& text) {
    return run_tool({"xdotool", "type", "--delay", "50", text}, display_).has_value();
  }
  unsigned long window() const { return window_; }
  void quit() {
    if (app_) zevo::test::quit_over_mpris(app_, kMprisName);
    app_ = nullptr;
    if (bus_) g_object_unref(bus_);
    bus_ = nullptr;
  }

 private:
  std::string display_;
  fs::path home_;
  GSubprocess* app_ = nullptr;
  GDBusConnection* bus_ = nullptr;
  unsigned long window_ = 0;
};

// What every run here needs: its own X server, session bus and home, the
// ALSA file PCM, and SoundCloud's saved answers for the core.
struct Stage {
  zevo::test::PrivateX x;
  zevo::test::DbusSession bus;
  zevo::test::TempDir home;
  zevo::test::audio::AlsaCapture alsa{home.path()};
  zevo::test::TestServer server;
  bool served = serveSavedSoundCloud(server, home.path());
  std::vector<std::unique_ptr<zevo::test::EnvGuard>> providers = providersAt(server);
  bool ready() const { return !x.display().empty() && served; }
};

TEST(StatsProgram, APlayedTrackShowsInMyWeekAndHistoryAfterARestart) {
  if (!run_tool({"sh", "-c", "command -v Xvfb && command -v xdotool && command -v ffmpeg"}, ""))
    GTEST_SKIP() << "needs Xvfb, xdotool and ffmpeg";
  Stage stage;
  ASSERT_TRUE(stage.ready());
  zevo::test::PrivateX& x = stage.x;
  zevo::test::TempDir& home = stage.home;
  // The posters' downloads folder, and a temporary folder that must stay
  // empty.
  fs::create_directories(home.path() / "XDG_CONFIG_HOME");
  fs::create_directories(home.path() / "Downloads");
  fs::create_directories(home.path() / "tmp");
  {
    std::ofstream dirs(home.path() / "XDG_CONFIG_HOME" / "user-dirs.dirs");
    dirs << "XDG_DOWNLOAD_DIR=\"$HOME/Downloads\"\n";
  }
  zevo::test::EnvGuard tmp("TMPDIR", (home.path() / "tmp").string());
  zevo::test::Screen screen(x.display());
  ASSERT_TRUE(screen.ok());
  const fs::path shots = shotsDir();

  {
    Program app(x.display(), home.path());
    ASSERT_TRUE(app.start());
    std::this_thread::sleep_for(1000ms);
    ASSERT_TRUE(app.click(kFieldX, kFieldY));
    std::this_thread::sleep_for(300ms);
    ASSERT_TRUE(app.type("night"));
    ASSERT_TRUE(waitFor(
        [&] {
          for (const auto& r : stage.server.requests())
            if (r.path == "/search/tracks" && r.query_param("q") == "night") return true;
          return false;
        },
        10s));
    std::this_thread::sleep_for(1500ms);
    ASSERT_TRUE(app.click(kFieldX, kFirstResultY));
    ASSERT_TRUE(waitFor([&] { return app.status() == "Playing"; }, 20s)) << "nothing played";
    EXPECT_EQ(app.title(), "Night Drive");
    // Counted at 4 s of the 8 s track: the history, the log and the year.
    ASSERT_TRUE(waitFor(
        [&] {
          auto log = storedSetting(home.path(), "listen_log_v1");
          return log && log->find("Night Drive") != std::string::npos;
        },
        30s))
        << "the listen was not recorded";
    const auto hist =
        nlohmann::json::parse(storedSetting(home.path(), "listen_history_v1").value_or("[]"));
    ASSERT_EQ(hist.size(), 1u) << hist.dump();
    EXPECT_EQ(hist[0]["t"], "Night Drive");
    EXPECT_EQ(hist[0]["s"], "soundcloud");
    const auto year =
        nlohmann::json::parse(storedSetting(home.path(), "year_stats_v1").value_or("{}"));
    ASSERT_EQ(year.size(), 1u);
    EXPECT_EQ(year.begin().value()["plays"], 1);
    const auto buckets =
        nlohmann::json::parse(storedSetting(home.path(), "listen_buckets_v1").value_or("{}"));
    ASSERT_TRUE(buckets.contains("days"));
    EXPECT_EQ(buckets["days"].begin().value(), 8.0) << "a listen counts the whole track";
    ASSERT_TRUE(waitFor([&] { return app.status() != "Playing"; }, 20s));
  }

  Program app(x.display(), home.path());
  ASSERT_TRUE(app.start());
  std::this_thread::sleep_for(1500ms);
  ASSERT_TRUE(app.click(kSidebarX, kWeekRowY));
  std::this_thread::sleep_for(1500ms);
  zevo::test::Shot week = screen.grab(app.window());
  ASSERT_FALSE(week.empty());
  week.writePng(shots / "week.png");
  // "Топ недели" lists the track: its row plays it.
  ASSERT_NE(app.status(), "Playing");
  ASSERT_TRUE(app.click(kRowX, kWeekTopRowY));
  ASSERT_TRUE(waitFor([&] { return app.status() == "Playing"; }, 20s))
      << "the week's top row did not play";
  EXPECT_EQ(app.title(), "Night Drive");
  ASSERT_TRUE(app.click(kPlayPauseX, kPlayPauseY));
  ASSERT_TRUE(waitFor([&] { return app.status() == "Paused"; }, 10s));

  // "Поделиться" → "Сохранить PNG" twice: two new files in Downloads.
  ASSERT_TRUE(app.click(kShareX, kShareY));
  std::this_thread::sleep_for(1200ms);
  zevo::test::Shot sheet = screen.grab(app.window());
  sheet.writePng(shots / "share.png");
  ASSERT_TRUE(app.click(kSaveX, kSaveY));
  std::this_thread::sleep_for(1200ms);
  ASSERT_TRUE(app.click(kSaveX, kSaveY));
  auto posters = [&] {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(home.path() / "Downloads"))
      names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  };
  EXPECT_TRUE(waitFor([&] { return posters().size() == 2; }, 10s));
  const auto names = posters();
  ASSERT_EQ(names.size(), 2u);
  EXPECT_TRUE(names[0].starts_with("zevo-week-") && names[0].ends_with(" (2).png")) << names[0];
  EXPECT_TRUE(names[1].starts_with("zevo-week-") && names[1].ends_with(".png")) << names[1];
  for (const auto& e : fs::recursive_directory_iterator(home.path() / "tmp"))
    EXPECT_TRUE(e.path().extension() != ".png" &&
                e.path().filename().string().find("zevo-week") == std::string::npos)
        << "a poster landed in $TMPDIR: " << e.path();
  zevo::test::Shot saved = screen.grab(app.window());
  saved.writePng(shots / "saved.png");
  ASSERT_TRUE(app.key("Escape"));
  std::this_thread::sleep_for(600ms);

  // "История" shows it under "Сегодня": its row plays it. (The first click
  // after the dialog may only give the window back its pointer.)
  ASSERT_TRUE(app.click(kSidebarX, kHistoryRowY));
  std::this_thread::sleep_for(800ms);
  ASSERT_TRUE(app.click(kSidebarX, kHistoryRowY));
  std::this_thread::sleep_for(1500ms);
  zevo::test::Shot history = screen.grab(app.window());
  history.writePng(shots / "history.png");
  ASSERT_TRUE(app.click(kRowX, kHistoryFirstRowY));
  ASSERT_TRUE(waitFor([&] { return app.status() == "Playing"; }, 20s))
      << "the history row did not play";
  EXPECT_EQ(app.title(), "Night Drive");
  ASSERT_TRUE(app.click(kPlayPauseX, kPlayPauseY));
  ASSERT_TRUE(waitFor([&] { return app.status() == "Paused"; }, 10s));

  // The year in review from "Моя неделя": the page covers the window; six
  // steps reach the year card, whose gold "Поделиться" saves it.
  ASSERT_TRUE(app.click(kSidebarX, kWeekRowY));
  std::this_thread::sleep_for(1500ms);
  ASSERT_TRUE(app.click(kYearX, kYearY));
  auto reviewShown = [&] {
    zevo::test::Shot s = screen.grab(app.window());
    return !s.empty() && s.at(8, s.height / 2) == kReviewBackground;
  };
  ASSERT_TRUE(waitFor(reviewShown, 10s)) << "the year in review did not open";
  std::this_thread::sleep_for(800ms);
  screen.grab(app.window()).writePng(shots / "year_opening.png");
  for (int i = 0; i < 6; ++i) {
    ASSERT_TRUE(app.key("Right"));
    std::this_thread::sleep_for(250ms);
  }
  // The card's buttons show once the last step has run (a loaded machine
  // may take a while); the lowest rows of gold are the button's fill.
  std::optional<zevo::test::Shot::Box> share;
  zevo::test::Shot card;
  auto cardButtons = [&] {
    card = screen.grab(app.window());
    for (int y = card.height - 1; y > 0 && !share; --y)
      if (card.findInRows(kGold, y, y + 1, 2, 120))
        share = card.findInRows(kGold, y - 30, y + 1, 2, 200);
    return share.has_value();
  };
  const bool buttons = waitFor(cardButtons, 15s);
  card.writePng(shots / "year_card.png");
  ASSERT_TRUE(buttons) << "no year card buttons";
  auto yearCards = [&] {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(home.path() / "Downloads"))
      if (e.path().filename().string().starts_with("zevo-music-2026"))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  };
  ASSERT_TRUE(app.click(share->centreX(), share->centreY()));
  ASSERT_TRUE(waitFor([&] { return yearCards().size() == 1; }, 10s))
      << "the year card was not saved";
  std::this_thread::sleep_for(600ms);
  ASSERT_TRUE(app.click(share->centreX(), share->centreY()));
  ASSERT_TRUE(waitFor([&] { return yearCards().size() == 2; }, 10s));
  EXPECT_EQ(yearCards(),
            (std::vector<std::string>{"zevo-music-2026 (2).png", "zevo-music-2026.png"}));
  screen.grab(app.window()).writePng(shots / "year_saved.png");
  ASSERT_TRUE(app.key("Escape"));
  EXPECT_TRUE(waitFor([&] { return !reviewShown(); }, 10s)) << "Escape did not close the review";
}

// Signed in, with nothing listened on this device: the pass pulls the
// statistics another device synced ("settings"), "Моя неделя" and "История"
// list its track and play it, and the listen counted here reaches the
// service merged with the other device's.
TEST(StatsProgram, SignedInTheListensOfAnotherDeviceShowAndALocalOneGoesBackMerged) {
  if (!run_tool({"sh", "-c", "command -v Xvfb && command -v xdotool && command -v ffmpeg"}, ""))
    GTEST_SKIP() << "needs Xvfb, xdotool and ffmpeg";
  Stage stage;
  ASSERT_TRUE(stage.ready());
  zevo::test::PrivateX& x = stage.x;
  zevo::test::TempDir& home = stage.home;
  zevo::test::Screen screen(x.display());
  ASSERT_TRUE(screen.ok());
  const fs::path shots = shotsDir();

  // Three listens of "Night Drive" in the last hours on the other device.
  const std::int64_t now = std::chrono::duration_cast<std::chrono::milliseconds>(
                               std::chrono::system_clock::now().time_since_epoch())
                               .count();
  auto entry = [](std::int64_t at) {
    return nlohmann::json{{"s", "soundcloud"}, {"i", "1001"},  {"t", "Night Drive"},
                          {"a", "Neon Rider"}, {"w", nullptr}, {"d", 8.0},
                          {"at", at}};
  };
  const std::vector<std::int64_t> remoteAts{now - 3 * 3600'000, now - 2 * 3600'000, now - 3600'000};
  nlohmann::json log = nlohmann::json::array();
  for (std::int64_t at : remoteAts) log.push_back(entry(at));
  const nlohmann::json remote{{"v", 1}, {"log", log}, {"hist", {entry(remoteAts.back())}}};
  zevo::test::FakeService svc;
  zevo::test::FakeUserData data(svc);
  data.add_user("tok-s", 7, "liza");
  data.set_doc(7, "settings", remote.dump());
  zevo::test::EnvGuard service("ZEVO_SERVICE_URL", svc.base_url());
  zevo::test::write_program_session(home.path(), "tok-s", 7, "liza");

  Program app(x.display(), home.path());
  ASSERT_TRUE(app.start());
  ASSERT_TRUE(waitFor(
      [&] {
        auto hist = storedSetting(home.path(), "listen_history_v1");
        return hist && hist->find("Night Drive") != std::string::npos;
      },
      30s))
      << "the other device's statistics were not applied";
  std::this_thread::sleep_for(1000ms);
  ASSERT_TRUE(app.click(kSidebarX, kWeekRowY));
  std::this_thread::sleep_for(1500ms);
  screen.grab(app.window()).writePng(shots / "signed_in_week.png");
  // The week's top row is the other device's track.
  ASSERT_NE(app.status(), "Playing");
  ASSERT_TRUE(app.click(kRowX, kWeekTopRowY));
  ASSERT_TRUE(waitFor([&] { return app.status() == "Playing"; }, 20s))
      << "the week's top row did not play";
  EXPECT_EQ(app.title(), "Night Drive");
  // Counted here at 4 s; the statistics go out 2 s later, merged.
  auto pushedLog = [&] {
    const auto doc = data.doc(7, "settings");
    if (!doc) return nlohmann::json::array();
    const auto value = nlohmann::json::parse(doc->value, nullptr, false);
    return value.is_object() && value.contains("log") ? value["log"] : nlohmann::json::array();
  };
  ASSERT_TRUE(waitFor([&] { return pushedLog().size() == 4; }, 30s))
      << "the local listen did not reach the service: " << pushedLog().dump();
  std::vector<std::int64_t> ats;
  for (const auto& e : pushedLog()) ats.push_back(e.value("at", std::int64_t(0)));
  for (std::int64_t at : remoteAts)
    EXPECT_NE(std::find(ats.begin(), ats.end(), at), ats.end())
        << "a listen of the other device was lost";
  EXPECT_GT(ats.back(), now) << "the newest listen is this device's";
  ASSERT_TRUE(app.click(kPlayPauseX, kPlayPauseY));
  ASSERT_TRUE(waitFor([&] { return app.status() == "Paused"; }, 10s));

  // "История" shows the track under "Сегодня"; its row plays it.
  ASSERT_TRUE(app.click(kSidebarX, kHistoryRowY));
  std::this_thread::sleep_for(1500ms);
  screen.grab(app.window()).writePng(shots / "signed_in_history.png");
  ASSERT_TRUE(app.click(kRowX, kHistoryFirstRowY));
  ASSERT_TRUE(waitFor([&] { return app.status() == "Playing"; }, 20s))
      << "the history row did not play";
  EXPECT_EQ(app.title(), "Night Drive");
}

}  // namespace
}  // namespace zevo::ui::test
