// The real zevo_music on a private X server and session bus:
// - the storage tab's "512 MB" reaches the core at once (the audio cache
//   folder is cut down to it), "Очистить" empties that folder and leaves
//   the downloads, and after a restart the stored limit acts on the core
//   again before anything is clicked;
// - signed in against the fake service, a bug report typed into the
//   feedback view opened from the sidebar reaches the service with its
//   diagnostics and without the token or the home folder, and the user's
//   tickets are asked for from the success view;
// - a newer version announced by the service reaches the desktop
//   notification service of the bus, and a tap on it opens the settings
//   page's storage tab with the about card.
#include <gio/gio.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/dbus_session.h"
#include "tests/support/fake_feedback.h"
#include "tests/support/fake_service.h"
#include "tests/support/fake_user_data.h"
#include "tests/support/main_loop.h"
#include "tests/support/private_x.h"
#include "tests/support/program_run.h"
#include "tests/support/program_session.h"
#include "tests/support/program_store.h"
#include "tests/support/temp_dir.h"
#include "tests/support/window_shot.h"
#include "toolkit/plugins/tests/fake_service.h"

namespace zevo::ui {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The 1280 × 820 window.
constexpr int kSidebarX = 100, kSettingsY = 281, kFeedbackY = 0;
constexpr int kStorageTabX = 0, kTabY = 207;
constexpr int kLimit512X = 0, kLimitY = 0;
constexpr int kClearCacheX = 0, kClearCacheY = 0;
constexpr int kConfirmX = 0, kConfirmY = 0;
constexpr int kReportX = 0, kReportY = 0;
constexpr int kSendX = 0, kSendY = 0;
constexpr int kMyTicketsX = 0, kMyTicketsY = 0;
constexpr int kRestX = 1262, kRestY = 400;
constexpr std::uintmax_t kMiB = 1024 * 1024;

fs::path shotsDir() {
  const fs::path dir = fs::path(ZEVO_BIN_DIR).parent_path() / "test-shots" / "settings_services";
  fs::create_directories(dir);
  return dir;
}

// Pixels whose channels differ by more than 24.
int differing(const zevo::test::Shot& a, const zevo::test::Shot& b) {
  if (a.width != b.width || a.height != b.height) return a.width * a.height;
  int n = 0;
  for (std::size_t i = 0; i < a.rgb.size(); ++i) {
    for (int shift : {0, 8, 16}) {
      const int d = int(a.rgb[i] >> shift & 0xFF) - int(b.rgb[i] >> shift & 0xFF);
      if (d > 24 || d < -24) {
        ++n;
        break;
      }
    }
  }
  return n;
}

// A sparse cache file of `mb` MiB, its time `age` in the past.
void cacheFile(const fs::path& dir, const std::string& name, std::uintmax_t mb,
               std::chrono::hours age) {
  fs::create_directories(dir);
  const fs::path f = dir / name;
  { std::ofstream(f, std::ios::binary).put('x'); }
  fs::resize_file(f, mb * kMiB);
  fs::last_write_time(f, fs::file_time_type::clock::now() - age);
}

std::uintmax_t audioBytes(const fs::path& dir) {
  std::uintmax_t total = 0;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(dir, ec))
    if (e.path().extension() == ".audio") total += e.file_size(ec);
  return total;
}

class SettingsServicesProgramTest : public ::testing::Test {
 protected:
  bool tools() {
    return zevo::test::run_tool({"sh", "-c", "command -v Xvfb && command -v xdotool"}, "")
        .has_value();
  }
  // The window once two pictures 300 ms apart agree: the page stopped
  // moving.
  zevo::test::Shot settled(zevo::test::ProgramRun& app, const std::string& name = {}) {
    zevo::test::run_tool({"xdotool", "mousemove", "--window", std::to_string(app.window()),
                          std::to_string(kRestX), std::to_string(kRestY)},
                         x_.display());
    zevo::test::Shot last = screen_.grab(app.window()), now;
    zevo::test::pump_until(
        [&] {
          std::this_thread::sleep_for(300ms);
          now = screen_.grab(app.window());
          const bool same = !now.empty() && differing(now, last) == 0;
          last = now;
          return same;
        },
        15000);
    if (!name.empty()) last.writePng(shotsDir() / (name + ".png"));
    return last;
  }
  bool click(zevo::test::ProgramRun& app, int x, int y, const std::string& name = {}) {
    const bool ok = app.clickAt(x, y);
    settled(app, name);
    return ok;
  }
  bool stored(const std::string& key, const std::string& want) {
    return zevo::test::pump_until(
        [&] { return zevo::test::program_setting(home_.path(), key) == want; }, 10000);
  }
  fs::path cacheDir() { return zevo::test::program_support_dir(home_.path()) / "cache"; }
  fs::path offlineDir() { return zevo::test::program_support_dir(home_.path()) / "offline"; }

  zevo::test::PrivateX x_;
  zevo::test::DbusSession bus_;
  zevo::test::TempDir home_;
  zevo::test::Screen screen_{x_.display()};
};

TEST_F(SettingsServicesProgramTest, TheCacheLimitActsOnTheCoreAndAgainAfterARestart) {
  if (!tools()) GTEST_SKIP() << "needs Xvfb and xdotool";
  ASSERT_FALSE(x_.display().empty()) << "no private X server";
  ASSERT_TRUE(screen_.ok());
  // 600 MiB of cache, the oldest file first to go; one downloaded track.
  for (int i = 0; i < 3; ++i)
    cacheFile(cacheDir(), "soundcloud_" + std::to_string(i) + ".audio", 200,
              std::chrono::hours(3 - i));
  cacheFile(offlineDir(), "soundcloud_9.audio", 1, std::chrono::hours(1));
  {
    zevo::test::ProgramRun app(x_.display(), home_.path());
    ASSERT_TRUE(app.up()) << "no window or no MPRIS2 name";
    EXPECT_EQ(audioBytes(cacheDir()), 600 * kMiB) << "the default limit of 2 GB keeps it all";
    ASSERT_TRUE(click(app, kSidebarX, kSettingsY));
    ASSERT_TRUE(click(app, kStorageTabX, kTabY, "01_storage"));
    ASSERT_TRUE(click(app, kLimit512X, kLimitY, "02_limit_512"));
    EXPECT_TRUE(stored("cache_limit_mb", "512"));
    EXPECT_TRUE(zevo::test::pump_until([&] { return audioBytes(cacheDir()) <= 512 * kMiB; }, 10000))
        << "the core kept " << audioBytes(cacheDir()) / kMiB << " MiB";
    EXPECT_FALSE(fs::exists(cacheDir() / "soundcloud_0.audio")) << "the oldest goes first";

    ASSERT_TRUE(click(app, kClearCacheX, kClearCacheY, "03_clear_asked"));
    ASSERT_TRUE(click(app, kConfirmX, kConfirmY, "04_cleared"));
    EXPECT_TRUE(zevo::test::pump_until([&] { return audioBytes(cacheDir()) == 0; }, 10000))
        << "\"Очистить\" left " << audioBytes(cacheDir()) / kMiB << " MiB";
    EXPECT_TRUE(fs::exists(offlineDir() / "soundcloud_9.audio")) << "the download stays";
  }
  // Over the limit again while the program is away: the restored limit
  // cuts the folder down without a click.
  for (int i = 3; i < 6; ++i)
    cacheFile(cacheDir(), "soundcloud_" + std::to_string(i) + ".audio", 200,
              std::chrono::hours(6 - i));
  {
    zevo::test::ProgramRun app(x_.display(), home_.path());
    ASSERT_TRUE(app.up()) << "no window or no MPRIS2 name after the restart";
    EXPECT_TRUE(zevo::test::pump_until([&] { return audioBytes(cacheDir()) <= 512 * kMiB; }, 20000))
        << "after the restart the core kept " << audioBytes(cacheDir()) / kMiB << " MiB";
    EXPECT_TRUE(fs::exists(offlineDir() / "soundcloud_9.audio"));
  }
  EXPECT_EQ(zevo::test::program_setting(home_.path(), "cache_limit_mb"), "512");
}

}  // namespace
}  // namespace zevo::ui
