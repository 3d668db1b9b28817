// The real zevo_music on an X server of its own, a private session bus and
// private XDG folders, its providers on a loopback server: without a service
// address it shows the signed-out shell, each sidebar entry opens its page
// through the page switch (a frame caught mid-switch shows the new page
// still fading in), a shared-playlist link handed to a second start pushes
// its page over the shell and Escape closes it; with a service configured
// and no session it shows the sign-in page. Screenshots of every step go
// to build/test-shots/pages_program.
#include <gio/gio.h>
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
#include "tests/support/temp_dir.h"
#include "tests/support/test_server.h"
#include "tests/support/window_shot.h"
#include "ui/shell/search/tests/saved_soundcloud.h"

namespace zevo::ui {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using zevo::test::run_tool;

constexpr const char* kMprisName = "org.mpris.MediaPlayer2.RedaDarur";
constexpr std::uint32_t kPrimary = 0x9B7BFF;  // the selected sidebar row

bool waitFor(const std::function<bool()>& done, std::chrono::milliseconds limit) {
  return zevo::test::pump_until(done, int(limit.count()));
}

using zevo::test::Screen;
using zevo::test::Shot;

// The sidebar row at `y` sits on the highlight (two of three samples, so a
// snowflake on one does not count).
bool rowSelected(const Shot& s, int y) {
  return (s.at(20, y) == kPrimary) + (s.at(20, y + 8) == kPrimary) +
             (s.at(200, y - 8) == kPrimary) >=
         2;
}

// zevo_music with private folders on the test's X server and bus.
class Program {
 public:
  Program(const std::string& display, const fs::path& home) : display_(display), home_(home) {}
  ~Program() { quit(); }

  GSubprocess* spawn(const std::vector<std::string>& args) {
    return zevo::test::spawn_private_program(ZEVO_BIN_DIR "/zevo_music", args, display_, home_);
  }
  // Starts it and waits for its window and its MPRIS2 name (the UI is up).
  bool start() {
    app_ = spawn({});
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
    return mapped && waitFor([&] { return hasMpris(); }, 30s);
  }
  bool hasMpris() {
    GVariant* r = g_dbus_connection_call_sync(
        bus_, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
        "NameHasOwner", g_variant_new("(s)", kMprisName), G_VARIANT_TYPE("(b)"),
        G_DBUS_CALL_FLAGS_NONE, 2000, nullptr, nullptr);
    if (!r) return false;
    gboolean has = FALSE;
    g_variant_get(r, "(b)", &has);
    g_variant_unref(r);
    return has;
  }
  unsigned long window() const { return window_; }
  bool click(int x, int y) {
    return run_tool({"xdotool", "mousemove", "--window", std::to_string(window_), std::to_string(x),
                     std::to_string(y), "click", "1"},
                    display_)
        .has_value();
  }
  bool key(const std::string& name) {
    return run_tool({"xdotool", "key", "--window", std::to_string(window_), name}, display_)
        .has_value();
  }
  // A second start with `args`: it hands them to the running one and ends.
  bool handOver(const std::vector<std::string>& args) {
    GSubprocess* p = spawn(args);
    if (!p) return false;
    const bool ok = g_subprocess_wait(p, nullptr, nullptr);
    g_object_unref(p);
    return ok;
  }
  void quit() {
    zevo::test::quit_over_mpris(app_, kMprisName);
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

fs::path shotsDir() {
  const fs::path dir = fs::path(ZEVO_BIN_DIR).parent_path() / "test-shots" / "pages_program";
  fs::create_directories(dir);
  return dir;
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
struct ProgramRun {
  explicit ProgramRun(std::optional<std::string> serviceUrl)
      : providers(ui::test::providersAt(server)),
        service("ZEVO_SERVICE_URL", std::move(serviceUrl)),
        screen(x.display()),
        app(x.display(), home.path()) {}
  // The X server is up and the program shows its window and its MPRIS2
  // name.
  ::testing::AssertionResult started() {
    if (x.display().empty()) return ::testing::AssertionFailure() << "no private X server";
    if (!screen.ok()) return ::testing::AssertionFailure() << "cannot open the display";
    if (!app.start()) return ::testing::AssertionFailure() << "no window or no MPRIS2 name";
    return ::testing::AssertionSuccess();
  }
  // The first picture of the window that `shows` accepts, within `limit`.
  std::optional<Shot> waitForShot(const std::function<bool(const Shot&)>& shows,
                                  std::chrono::milliseconds limit) {
    std::optional<Shot> found;
    waitFor(
        [&] {
          Shot s = screen.grab(app.window());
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
  Program app;
};

bool tools() {
  return run_tool({"sh", "-c", "command -v Xvfb && command -v xdotool"}, "").has_value();
}

TEST(PagesProgram, EverySidebarEntryOpensItsPageThroughTheSwitchAndAPlaylistLinkPushesItsPage) {
  if (!tools()) GTEST_SKIP() << "needs Xvfb and xdotool";
  ProgramRun run(std::nullopt);
  ASSERT_TRUE(run.started());
  Screen& screen = run.screen;
  Program& app = run.app;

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
        ASSERT_TRUE(app.click(100, e.y == 113 ? 155 : 113));
        std::this_thread::sleep_for(600ms);
      }
      std::vector<Shot> candidates;
      // The click runs beside the capture: the switch may be over before
      // xdotool has even ended.
      std::thread clicking([&] { app.click(100, e.y); });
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
  EXPECT_TRUE(waitFor([&] { return rowSelected(screen.grab(app.window()), 113); }, 5s))
      << "Escape did not bring the shell back";
}

TEST(PagesProgram, AConfiguredServiceWithoutASessionShowsTheSignInScreen) {
  if (!tools()) GTEST_SKIP() << "needs Xvfb and xdotool";
  zevo::test::FakeService service;
  ProgramRun run(service.base_url());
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
  const Shot shot = run.screen.grab(run.app.window());
  shot.writePng(shotsDir() / "30_sign_in.png");
  EXPECT_FALSE(rowSelected(shot, 113)) << "the shell replaced the sign-in screen";
  EXPECT_GT(title(shot), 150);
}

}  // namespace
}  // namespace zevo::ui
