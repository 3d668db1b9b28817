// The real zevo_music on a private X server and session bus, its core's
// providers on saved answers: a short SoundCloud track (8 s, counted at
// half its length) played from the quick results through the real
// controller is kept in the listening record; after a restart "Моя неделя"
// lists it in "Топ недели" and "История" under "Сегодня", and a click on
// either row plays it again. From "Моя неделя" the year in review opens
// over the same listens; its year card is saved twice over the same file and
// shared (no portal on the program's bus: to the clipboard, from $TMPDIR).
// Signed in against the fake service, the listens another device synced
// fill both pages, and a listen here goes back merged with them.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <thread>
#include <vector>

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
#include "tests/support/x_clipboard.h"
#include "ui/shell/search/tests/saved_soundcloud.h"

namespace zevo::ui::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using zevo::test::poll_until;
using zevo::test::program_setting;
using zevo::test::pump_until;

// The sidebar rows and where each page's first track row lies.
constexpr int kSidebarX = 100, kWeekRowY = 365, kHistoryRowY = 407;
constexpr int kRowX = 500, kWeekTopRowY = 553, kHistoryFirstRowY = 258;
constexpr int kPlayPauseX = 603, kPlayPauseY = 772;  // with a track loaded
constexpr int kShareX = 830, kShareY = 131;
constexpr int kSaveX = 527, kSaveY = 658;
constexpr int kYearX = 640, kYearY = 131;  // "Итоги года 2026" on the week page
constexpr std::uint32_t kReviewBackground = 0x090B14, kGold = 0xFFE082;

// A click on the track row at `y` of the page shown plays "Night Drive";
// `row` names it.
::testing::AssertionResult rowPlays(zevo::test::ProgramRun& app, int y, const std::string& row) {
  if (!app.clickAt(kRowX, y)) return ::testing::AssertionFailure() << "no click";
  if (!pump_until([&] { return app.status() == "Playing"; }, 20s))
    return ::testing::AssertionFailure() << row << " did not play";
  EXPECT_EQ(app.title(), "Night Drive");
  return ::testing::AssertionSuccess();
}

// The bar's play button pauses.
::testing::AssertionResult pausedFromTheBar(zevo::test::ProgramRun& app) {
  if (!app.clickAt(kPlayPauseX, kPlayPauseY)) return ::testing::AssertionFailure() << "no click";
  if (!pump_until([&] { return app.status() == "Paused"; }, 10s))
    return ::testing::AssertionFailure() << "the bar did not pause";
  return ::testing::AssertionSuccess();
}

fs::path shotsDir() {
  return zevo::test::test_shots_dir("stats_program");
}

TEST(StatsProgram, APlayedTrackShowsInMyWeekAndHistoryAfterARestart) {
  if (!zevo::test::tools_present({"Xvfb", "xdotool", "ffmpeg"}))
    GTEST_SKIP() << "needs Xvfb, xdotool and ffmpeg";
  SoundCloudProgramBed bed;
  ASSERT_TRUE(bed.serve());
  zevo::test::PrivateX& x = bed.x;
  zevo::test::TempDir& home = bed.home;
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
    zevo::test::ProgramRun app(x.display(), home.path());
    ASSERT_TRUE(app.up()) << "no window or no MPRIS player";
    std::this_thread::sleep_for(1000ms);
    ASSERT_TRUE(app.playFirstQuickResult(*bed.server, "night")) << "nothing played";
    EXPECT_EQ(app.title(), "Night Drive");
    // Counted at 4 s of the 8 s track: the history, the log, the year and
    // the day's time (each a setting of its own, stored one after another).
    ASSERT_TRUE(poll_until(
        [&] {
          auto log = program_setting(home.path(), "listen_log_v1");
          return log && log->find("Night Drive") != std::string::npos &&
                 program_setting(home.path(), "listen_history_v1") &&
                 program_setting(home.path(), "year_stats_v1") &&
                 program_setting(home.path(), "listen_buckets_v1");
        },
        30s))
        << "the listen was not recorded";
    const auto hist =
        nlohmann::json::parse(program_setting(home.path(), "listen_history_v1").value_or("[]"));
    ASSERT_EQ(hist.size(), 1u) << hist.dump();
    EXPECT_EQ(hist[0]["t"], "Night Drive");
    EXPECT_EQ(hist[0]["s"], "soundcloud");
    const auto year =
        nlohmann::json::parse(program_setting(home.path(), "year_stats_v1").value_or("{}"));
    ASSERT_EQ(year.size(), 1u);
    EXPECT_EQ(year.begin().value()["plays"], 1);
    const auto buckets =
        nlohmann::json::parse(program_setting(home.path(), "listen_buckets_v1").value_or("{}"));
    ASSERT_TRUE(buckets.contains("days"));
    EXPECT_EQ(buckets["days"].begin().value(), 8.0) << "a listen counts the whole track";
    ASSERT_TRUE(pump_until([&] { return app.status() != "Playing"; }, 20s));
  }

  zevo::test::ProgramRun app(x.display(), home.path());
  ASSERT_TRUE(app.up()) << "no window or no MPRIS player";
  std::this_thread::sleep_for(1500ms);
  ASSERT_TRUE(app.clickAt(kSidebarX, kWeekRowY));
  std::this_thread::sleep_for(1500ms);
  zevo::test::Shot week = screen.grab(app.window());
  ASSERT_FALSE(week.empty());
  week.writePng(shots / "week.png");
  // "Топ недели" lists the track: its row plays it.
  ASSERT_NE(app.status(), "Playing");
  ASSERT_TRUE(rowPlays(app, kWeekTopRowY, "the week's top row"));
  ASSERT_TRUE(pausedFromTheBar(app));

  // "Поделиться" → "Сохранить PNG" twice: two files in Downloads, the
  // second with the time after the date.
  ASSERT_TRUE(app.clickAt(kShareX, kShareY));
  std::this_thread::sleep_for(1200ms);
  zevo::test::Shot sheet = screen.grab(app.window());
  sheet.writePng(shots / "share.png");
  ASSERT_TRUE(app.clickAt(kSaveX, kSaveY));
  std::this_thread::sleep_for(1200ms);
  ASSERT_TRUE(app.clickAt(kSaveX, kSaveY));
  // The posters written (a file still being written has a hidden name).
  auto posters = [&] {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(home.path() / "Downloads"))
      if (!e.path().filename().string().starts_with("."))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  };
  EXPECT_TRUE(pump_until([&] { return posters().size() == 2; }, 10s));
  const auto names = posters();
  ASSERT_EQ(names.size(), 2u);
  ASSERT_EQ(names[1].size(), std::string("zevo-week-2026-03-11.png").size()) << names[1];
  EXPECT_TRUE(names[1].starts_with("zevo-week-") && names[1].ends_with(".png")) << names[1];
  EXPECT_EQ(names[0].substr(0, names[1].size() - 4) + ".png", names[1]) << names[0];
  EXPECT_EQ(names[0][names[1].size() - 4], '-') << names[0];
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
  ASSERT_TRUE(app.clickAt(kSidebarX, kHistoryRowY));
  std::this_thread::sleep_for(800ms);
  ASSERT_TRUE(app.clickAt(kSidebarX, kHistoryRowY));
  std::this_thread::sleep_for(1500ms);
  zevo::test::Shot history = screen.grab(app.window());
  history.writePng(shots / "history.png");
  ASSERT_TRUE(rowPlays(app, kHistoryFirstRowY, "the history row"));
  ASSERT_TRUE(pausedFromTheBar(app));

  // The year in review from "Моя неделя": the page covers the window; six
  // steps reach the year card. "Сохранить PNG" (left of the gold
  // "Поделиться") saves it, twice over the same file; "Поделиться" puts it
  // in $TMPDIR for the share.
  ASSERT_TRUE(app.clickAt(kSidebarX, kWeekRowY));
  std::this_thread::sleep_for(1500ms);
  ASSERT_TRUE(app.clickAt(kYearX, kYearY));
  auto reviewShown = [&] {
    zevo::test::Shot s = screen.grab(app.window());
    return !s.empty() && s.at(8, s.height / 2) == kReviewBackground;
  };
  ASSERT_TRUE(pump_until(reviewShown, 10s)) << "the year in review did not open";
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
  const bool buttons = pump_until(cardButtons, 15s);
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
  const int saveX = share->x0 - (share->x1 - share->x0) / 2 - 5;
  ASSERT_TRUE(app.clickAt(saveX, share->centreY()));
  ASSERT_TRUE(pump_until([&] { return yearCards().size() == 1; }, 10s))
      << "the year card was not saved";
  const auto firstWrite = fs::last_write_time(home.path() / "Downloads" / "zevo-music-2026.png");
  std::this_thread::sleep_for(600ms);
  ASSERT_TRUE(app.clickAt(saveX, share->centreY()));
  EXPECT_TRUE(pump_until(
      [&] {
        return fs::last_write_time(home.path() / "Downloads" / "zevo-music-2026.png") != firstWrite;
      },
      10s))
      << "the second save did not replace the file";
  EXPECT_EQ(yearCards(), (std::vector<std::string>{"zevo-music-2026.png"}));
  screen.grab(app.window()).writePng(shots / "year_saved.png");
  std::this_thread::sleep_for(600ms);
  ASSERT_TRUE(app.clickAt(share->centreX(), share->centreY()));
  EXPECT_TRUE(
      pump_until([&] { return fs::exists(home.path() / "tmp" / "zevo-music-2026.png"); }, 10s))
      << "the shared copy is not in $TMPDIR";
  EXPECT_EQ(yearCards(), (std::vector<std::string>{"zevo-music-2026.png"}));
  // No portal on the program's bus: the picture is on the X clipboard, as
  // a paste elsewhere gets it, and its caption as text beside it.
  std::optional<std::vector<std::uint8_t>> pasted;
  EXPECT_TRUE(pump_until(
      [&] {
        pasted = zevo::test::clipboard_contents(x.display(), "image/png");
        return pasted.has_value();
      },
      10s))
      << "no picture on the clipboard";
  if (pasted) {
    std::ifstream shared(home.path() / "tmp" / "zevo-music-2026.png", std::ios::binary);
    const std::vector<std::uint8_t> file(std::istreambuf_iterator<char>(shared), {});
    EXPECT_EQ(*pasted, file) << "the clipboard holds another picture";
  }
  const auto caption = zevo::test::clipboard_contents(x.display(), "UTF8_STRING");
  EXPECT_EQ(caption ? std::string(caption->begin(), caption->end()) : "",
            "Мои итоги 2026 в Zevo Music");
  std::this_thread::sleep_for(600ms);
  screen.grab(app.window()).writePng(shots / "year_shared.png");
  ASSERT_TRUE(app.key("Escape"));
  EXPECT_TRUE(pump_until([&] { return !reviewShown(); }, 10s)) << "Escape did not close the review";
}

// Signed in, with nothing listened on this device: the pass pulls the
// statistics another device synced ("settings"), "Моя неделя" and "История"
// list its track and play it, and the listen counted here reaches the
// service merged with the other device's.
TEST(StatsProgram, SignedInTheListensOfAnotherDeviceShowAndALocalOneGoesBackMerged) {
  if (!zevo::test::tools_present({"Xvfb", "xdotool", "ffmpeg"}))
    GTEST_SKIP() << "needs Xvfb, xdotool and ffmpeg";
  SoundCloudProgramBed bed;
  ASSERT_TRUE(bed.serve());
  zevo::test::PrivateX& x = bed.x;
  zevo::test::TempDir& home = bed.home;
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

  zevo::test::ProgramRun app(x.display(), home.path());
  ASSERT_TRUE(app.up()) << "no window or no MPRIS player";
  ASSERT_TRUE(pump_until(
      [&] {
        auto hist = program_setting(home.path(), "listen_history_v1");
        return hist && hist->find("Night Drive") != std::string::npos;
      },
      30s))
      << "the other device's statistics were not applied";
  std::this_thread::sleep_for(1000ms);
  ASSERT_TRUE(app.clickAt(kSidebarX, kWeekRowY));
  std::this_thread::sleep_for(1500ms);
  screen.grab(app.window()).writePng(shots / "signed_in_week.png");
  // The week's top row is the other device's track.
  ASSERT_NE(app.status(), "Playing");
  ASSERT_TRUE(rowPlays(app, kWeekTopRowY, "the week's top row"));
  // Counted here at 4 s; the statistics go out 2 s later, merged.
  auto pushedLog = [&] {
    const auto doc = data.doc(7, "settings");
    if (!doc) return nlohmann::json::array();
    const auto value = nlohmann::json::parse(doc->value, nullptr, false);
    return value.is_object() && value.contains("log") ? value["log"] : nlohmann::json::array();
  };
  ASSERT_TRUE(pump_until([&] { return pushedLog().size() == 4; }, 30s))
      << "the local listen did not reach the service: " << pushedLog().dump();
  std::vector<std::int64_t> ats;
  for (const auto& e : pushedLog()) ats.push_back(e.value("at", std::int64_t(0)));
  for (std::int64_t at : remoteAts)
    EXPECT_NE(std::find(ats.begin(), ats.end(), at), ats.end())
        << "a listen of the other device was lost";
  EXPECT_GT(ats.back(), now) << "the newest listen is this device's";
  ASSERT_TRUE(pausedFromTheBar(app));

  // "История" shows the track under "Сегодня"; its row plays it.
  ASSERT_TRUE(app.clickAt(kSidebarX, kHistoryRowY));
  std::this_thread::sleep_for(1500ms);
  screen.grab(app.window()).writePng(shots / "signed_in_history.png");
  ASSERT_TRUE(rowPlays(app, kHistoryFirstRowY, "the history row"));
}

}  // namespace
}  // namespace zevo::ui::test
