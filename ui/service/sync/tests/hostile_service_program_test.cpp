// The real zevo_music signed in against a fake service that turns hostile:
// the twenty favourites it synced down stay when the service's copy is cut
// short in the middle of a line, the pass says why in the log and on the
// account page, and the next like (the heart in the player bar) sends back
// only whole track lines, the cut one left out.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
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
#include "tests/support/window_shot.h"
#include "ui/shell/search/tests/saved_soundcloud.h"

namespace zevo::ui::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using zevo::test::program_query;
using zevo::test::program_setting;
using zevo::test::pump_until;

// The player bar's heart, the sidebar's account card, the account page's
// "Выйти" fill and "Синхронизировать сейчас" below it.
constexpr int kHeartX = 322, kHeartY = 773;
constexpr int kAccountCardX = 125, kAccountCardY = 690;
constexpr std::uint32_t kSignOutFill = 0x2f252a;
constexpr int kSyncNowX = 752, kSyncNowBelowSignOut = 124;

int favourites(const fs::path& home) {
  auto n = program_query(home, "SELECT count(*) FROM favorites");
  return n && !n->empty() ? std::stoi(*n) : -1;
}

std::string line(int i) {
  const std::string n = std::to_string(100 + i);
  return "youtube\x1fvid" + n + "\x1fSong " + n +
         "\x1f"
         "Band\x1f\x1f"
         "200";
}

TEST(HostileServiceProgram, ACutFavouritesCopyKeepsTheTwentyAndTheNextLikeSendsWholeLines) {
  if (!zevo::test::tools_present({"Xvfb", "xdotool", "ffmpeg"}))
    GTEST_SKIP() << "needs Xvfb, xdotool and ffmpeg";
  SoundCloudProgramBed bed;
  ASSERT_TRUE(bed.serve());
  zevo::test::Screen screen(bed.x.display());
  ASSERT_TRUE(screen.ok());
  const fs::path shots = zevo::test::test_shots_dir("hostile_service");
  const fs::path home = bed.home.path();

  std::string whole;
  for (int i = 0; i < 20; ++i) whole += (i ? "\n" : "") + line(i);
  zevo::test::FakeService svc;
  zevo::test::FakeUserData data(svc);
  data.add_user("tok-h", 7, "seven");
  data.set_doc(7, "favorites", whole);
  zevo::test::EnvGuard service("ZEVO_SERVICE_URL", svc.base_url());
  zevo::test::write_program_session(home, "tok-h", 7, "seven");

  zevo::test::ProgramRun app(bed.x.display(), home);
  ASSERT_TRUE(app.up()) << "no window or no MPRIS player";
  ASSERT_TRUE(pump_until([&] { return favourites(home) == 20; }, 30s))
      << "the service's favourites were not taken";
  ASSERT_TRUE(pump_until([&] { return program_setting(home, "sync_rev_favorites") == "1"; }, 30s));
  ASSERT_TRUE(pump_until([&] { return data.ws_connections() == 1; }, 30s)) << "no realtime socket";

  // The service's copy is cut in the middle of its second line, and the
  // socket says it changed.
  const std::string cut = line(0) + "\n" + line(1).substr(0, 12);
  data.set_doc(7, "favorites", cut);
  data.ws_send(7, R"({"type":"sync_doc","key":"favorites","rev":2})");
  auto refusedInLog = [&] {
    std::istringstream log(app.log());
    for (std::string l; std::getline(log, l);)
      if (l.starts_with("[sync] syncNow error: ") &&
          l.find("sync document \"favorites\": line 2 is not a track line") != std::string::npos)
        return true;
    return false;
  };
  ASSERT_TRUE(pump_until(refusedInLog, 30s)) << "no refusal in the log:\n" << app.log();
  std::this_thread::sleep_for(3s);
  EXPECT_EQ(favourites(home), 20);
  EXPECT_EQ(program_setting(home, "sync_rev_favorites"), "1");
  EXPECT_TRUE(svc.requests_to("PUT", "/api/sync/favorites").empty());

  // The account page's sync button asks again and shows the same refusal.
  ASSERT_TRUE(app.clickAt(kAccountCardX, kAccountCardY));
  std::optional<zevo::test::Shot::Box> signOut;
  ASSERT_TRUE(pump_until(
      [&] {
        signOut = screen.grab(app.window()).findInRows(kSignOutFill, 0, 420, 3, 200);
        return signOut.has_value();
      },
      20s))
      << "no account page";
  const std::size_t passes = svc.requests_to("GET", "/api/sync").size();
  ASSERT_TRUE(app.clickAt(kSyncNowX, signOut->centreY() + kSyncNowBelowSignOut));
  ASSERT_TRUE(pump_until([&] { return svc.requests_to("GET", "/api/sync").size() > passes; }, 20s))
      << "the sync button asked for no pass";
  std::this_thread::sleep_for(1500ms);
  screen.grab(app.window()).writePng(shots / "account_sync_refused.png");
  EXPECT_EQ(favourites(home), 20);

  // The next like merges with the cut copy: the push holds the core's
  // twenty-one whole lines and nothing of the cut one.
  ASSERT_TRUE(app.playFirstQuickResult(*bed.server, "night")) << "nothing played";
  ASSERT_TRUE(app.clickAt(kHeartX, kHeartY));
  ASSERT_TRUE(pump_until([&] { return favourites(home) == 21; }, 15s)) << "the heart added nothing";
  ASSERT_TRUE(
      pump_until([&] { return !svc.requests_to("PUT", "/api/sync/favorites").empty(); }, 30s))
      << "the like was not pushed";
  const auto put = svc.requests_to("PUT", "/api/sync/favorites").front();
  const std::string sent = nlohmann::json::parse(put.body)["value"].get<std::string>();
  std::istringstream lines(sent);
  int count = 0;
  for (std::string l; std::getline(lines, l); ++count)
    EXPECT_EQ(std::count(l.begin(), l.end(), '\x1f'), 5) << "not a whole track line: " << l;
  EXPECT_EQ(count, 21);
  EXPECT_EQ(sent.find(line(1).substr(0, 12) + "\n"), std::string::npos);
  EXPECT_NE(sent.find(line(1)), std::string::npos);
  EXPECT_NE(sent.find("\x1f"
                      "1001\x1f"),
            std::string::npos);
  screen.grab(app.window()).writePng(shots / "liked.png");
}

}  // namespace
}  // namespace zevo::ui::test
