// The real zevo_music on an X server of its own, a private session bus and
// private XDG folders, its providers on a loopback server: without a service
// address it shows the signed-out shell, each sidebar entry opens its page
// through the page switch (a frame caught mid-switch shows the new page
// still fading in), a shared-playlist link handed to a second start pushes
// its page over the shell and Escape closes it; with a service configured
// and no session it shows the sign-in page. Screenshots of every step go
// to build/test-shots/pages_program.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/dbus_session.h"
#include "tests/support/fake_service.h"
#include "tests/support/main_loop.h"
#include "tests/support/private_x.h"
#include "tests/support/program_run.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_server.h"
#include "tests/support/window_shot.h"
#include "ui/shell/search/tests/saved_soundcloud.h"

namespace zevo::ui {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using zevo::test::pump_until;

constexpr std::uint32_t kPrimary = 0x9B7BFF;  // the selected sidebar row

using zevo::test::Screen;
using zevo::test::Shot;

// The sidebar row at `y` sits on the highlight (two of three samples, so a
// snowflake on one does not count).
bool rowSelected(const Shot& s, int y) {
  return (s.at(20, y) == kPrimary) + (s.at(20, y + 8) == kPrimary) +
             (s.at(200, y - 8) == kPrimary) >=
         2;
}

fs::path shotsDir() {
  return zevo::test::test_shots_dir("pages_program");
}

// Where the pages show their titles (the home page: its greeting and the
// "Моя волна" title under it), and the first sidebar row.
constexpr int kTitleX0 = 270, kTitleY0 = 100, kTitleX1 = 720, kTitleY1 = 200;
// Where a page shows its title: the top-left title box, or for the account
// tab the signed-out promo's title in the middle of its card.
struct TitleBox {
  int x0, y0, x1, y1;
};
constexpr TitleBox kTitleBox{kTitleX0, kTitleY0, kTitleX1, kTitleY1};
constexpr TitleBox kAccountTitleBox{380, 225, 800, 270};
// The week tab without listens: "Твоя неделя" over its empty-state line in
// the middle of the page.
constexpr TitleBox kWeekEmptyTitleBox{470, 410, 710, 445};

// One run of the program on its own X server, bus, folders and providers,
// with ZEVO_SERVICE_URL set to `serviceUrl` or unset.
struct PagesRun {
  explicit PagesRun(std::optional<std::string> serviceUrl)
      : providers(ui::test::providersAt(server)),
        service("ZEVO_SERVICE_URL", std::move(serviceUrl)),
        screen(x.display()) {}
  // The X server is up and the program shows its window and its MPRIS2
  // player.
  ::testing::AssertionResult started() {
    if (x.display().empty()) return ::testing::AssertionFailure() << "no private X server";
    if (!screen.ok()) return ::testing::AssertionFailure() << "cannot open the display";
    program = std::make_unique<zevo::test::ProgramRun>(x.display(), home.path());
    if (!program->up()) return ::testing::AssertionFailure() << "no window or no MPRIS2 name";
    return ::testing::AssertionSuccess();
  }
  // The first picture of the window that `shows` accepts, within `limit`.
  std::optional<Shot> waitForShot(const std::function<bool(const Shot&)>& shows,
                                  std::chrono::milliseconds limit) {
    std::optional<Shot> found;
    pump_until(
        [&] {
          Shot s = screen.grab(program->window());
          if (s.empty() || !shows(s)) return false;
          found = std::move(s);
          return true;
        },
        limit);
    return found;
  }
  zevo::test::PrivateX x;
  zevo::test::DbusSession bus;
  zevo::test::TempDir home;
  zevo::test::TestServer server;
  std::vector<std::unique_ptr<zevo::test::EnvGuard>> providers;
  zevo::test::EnvGuard service;
  Screen screen;
  std::unique_ptr<zevo::test::ProgramRun> program;
};

bool tools() {
  return zevo::test::tools_present({"Xvfb", "xdotool"});
}

TEST(PagesProgram, EverySidebarEntryOpensItsPageThroughTheSwitchAndAPlaylistLinkPushesItsPage) {
  if (!tools()) GTEST_SKIP() << "needs Xvfb and xdotool";
  PagesRun run(std::nullopt);
  ASSERT_TRUE(run.started());
  Screen& screen = run.screen;
  zevo::test::ProgramRun& app = *run.program;

  // No service: the signed-out shell with the home row selected.
  std::optional<Shot> home =
      run.waitForShot(
          [](const Shot& s) {
            // At rest: the home page's blocks fade in one after another.
            return s.width >= 1280 && rowSelected(s, 113) &&
                   s.count(kTitleX0, kTitleY0, kTitleX1, kTitleY1, 200, 255) > 150;
          },
          20s);
  ASSERT_TRUE(home) << "the shell did not show";
  const fs::path dir = shotsDir();
  home->writePng(dir / "00_home.png");

  struct Entry {
    const char* name;
    int y;
    bool highlighted;  // the sidebar highlight sits behind the entry
    TitleBox title = kTitleBox;
  };
  const Entry entries[] = {
      {"search", 155, true},   {"library", 197, true}, {"profile", 239, true},
      {"settings", 281, true}, {"week", 365, true, kWeekEmptyTitleBox},
      {"history", 407, true},
      {"account", 690, false, kAccountTitleBox}, {"home", 113, true},
  };
  // The title box's bright pixels: the page title at rest.
  auto bright = [](const Shot& s, const TitleBox& b, int ox = 0, int oy = 0) {
    return s.count(b.x0 - ox, b.y0 - oy, b.x1 - ox, b.y1 - oy, 200, 255);
  };
  auto dim = [](const Shot& s, const TitleBox& b, int ox = 0, int oy = 0) {
    return s.count(b.x0 - ox, b.y0 - oy, b.x1 - ox, b.y1 - oy, 50, 190);
  };
  TitleBox previousTitle = kTitleBox;
  int step = 1;
  int previousY = 113;
  for (const Entry& e : entries) {
    SCOPED_TRACE(e.name);
    const Shot before = screen.grab(app.window());
    const int full = bright(before, previousTitle);
    const TitleBox& t = e.title;
    ASSERT_GT(full, 150) << "no page title before the switch";
    // Frames where the title strokes are dim are the new page fading in;
    // which of them count is decided against the title at rest. A switch
    // the loop did not catch in motion (a loaded machine may draw few
    // frames in 115 ms) is tried again from another page.
    std::optional<Shot> mid;
    Shot after;
    for (int attempt = 0; attempt < 4 && !mid; ++attempt) {
      if (attempt > 0) {
        ASSERT_TRUE(app.clickNow(100, e.y == 113 ? 155 : 113));
        std::this_thread::sleep_for(600ms);
      }
      std::vector<Shot> candidates;
      // The click runs beside the capture: the switch may be over before
      // xdotool has even ended.
      std::thread clicking([&] { app.clickNow(100, e.y); });
      const auto end = std::chrono::steady_clock::now() + 600ms;
      while (std::chrono::steady_clock::now() < end && candidates.size() < 6) {
        const Shot box =
            screen.grab(app.window(), t.x0, t.y0, t.x1 - t.x0, t.y1 - t.y0);
        if (box.empty() || bright(box, t, t.x0, t.y0) > full / 2 || dim(box, t, t.x0, t.y0) < 120)
          continue;
        if (Shot whole = screen.grab(app.window()); !whole.empty())
          candidates.push_back(std::move(whole));
      }
      clicking.join();
      std::this_thread::sleep_for(400ms);
      after = screen.grab(app.window());
      ASSERT_FALSE(after.empty());
      const int rest = bright(after, t);
      for (Shot& c : candidates) {
        if (bright(c, t) < rest * 4 / 10 && dim(c, t) > rest * 3 / 10) {
          mid = std::move(c);
          break;
        }
      }
    }
    const std::string prefix = (step < 10 ? "0" : "") + std::to_string(step) + "_" + e.name;
    ++step;
    after.writePng(dir / (prefix + "_after.png"));
    ASSERT_TRUE(mid.has_value()) << "no frame of the page fading in";
    mid->writePng(dir / (prefix + "_mid.png"));
    // At rest the new page's title is drawn in full; the highlight left the
    // previous entry for this one.
    EXPECT_GT(bright(after, t), 150);
    EXPECT_FALSE(rowSelected(after, previousY));
    if (e.highlighted) {
      EXPECT_TRUE(rowSelected(after, e.y));
    }
    previousY = e.y;
    previousTitle = e.title;
  }

  // A shared-playlist link handed to a second start pushes its page over
  // the shell: the sidebar's highlight is covered, and the page shows its
  // text (loading, or that the playlist was not found: no service here) in
  // the middle. Escape closes it.
  ASSERT_TRUE(app.handOver({"redadarur://playlist/c0de"}));
  ASSERT_TRUE(run.waitForShot(
      [](const Shot& s) {
        return !rowSelected(s, 113) && s.count(400, 380, 880, 480, 200, 255) > 150;
      },
      20s))
      << "no shared playlist page";
  std::this_thread::sleep_for(400ms);
  const Shot shot = screen.grab(app.window());
  shot.writePng(dir / "20_shared_playlist.png");
  EXPECT_FALSE(rowSelected(shot, 113));
  ASSERT_TRUE(app.key("Escape"));
  EXPECT_TRUE(pump_until([&] { return rowSelected(screen.grab(app.window()), 113); }, 5s))
      << "Escape did not bring the shell back";
}

TEST(PagesProgram, AConfiguredServiceWithoutASessionShowsTheSignInScreen) {
  if (!tools()) GTEST_SKIP() << "needs Xvfb and xdotool";
  zevo::test::FakeService service;
  PagesRun run(service.base_url());
  ASSERT_TRUE(run.started());
  // The sign-in page: no sidebar, the card's title "Zevo Music" above the
  // window's middle.
  auto title = [](const Shot& s) {
    return s.count(s.width / 2 - 100, s.height / 2 - 200, s.width / 2 + 100, s.height / 2 - 160, 200,
                   255);
  };
  ASSERT_TRUE(
      run.waitForShot([&](const Shot& s) { return !rowSelected(s, 113) && title(s) > 150; }, 20s))
      << "no sign-in screen";
  std::this_thread::sleep_for(1s);
  const Shot shot = run.screen.grab(run.program->window());
  shot.writePng(shotsDir() / "30_sign_in.png");
  EXPECT_FALSE(rowSelected(shot, 113)) << "the shell replaced the sign-in screen";
  EXPECT_GT(title(shot), 150);
}

}  // namespace
}  // namespace zevo::ui
