#pragma once
// What the settings tests of the real program share: a private X server
// and session bus, a home folder, pictures of the window once it stopped
// moving (kept under test-shots/<name>), and the program's stored values.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>

#include "tests/support/dbus_session.h"
#include "tests/support/main_loop.h"
#include "tests/support/private_x.h"
#include "tests/support/program_run.h"
#include "tests/support/program_store.h"
#include "tests/support/temp_dir.h"
#include "tests/support/window_shot.h"

namespace zevo::ui::test {

// Pixels whose channels differ by more than 24.
inline int differing(const zevo::test::Shot& a, const zevo::test::Shot& b) {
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

// The box around the pixels that differ as `differing` counts them; none
// when the pictures agree (or differ in size).
inline std::optional<zevo::test::Shot::Box> differingBox(const zevo::test::Shot& a,
                                                         const zevo::test::Shot& b) {
  if (a.width != b.width || a.height != b.height) return std::nullopt;
  std::optional<zevo::test::Shot::Box> box;
  for (int y = 0; y < a.height; ++y)
    for (int x = 0; x < a.width; ++x)
      for (int shift : {0, 8, 16}) {
        const int d = int(a.at(x, y) >> shift & 0xFF) - int(b.at(x, y) >> shift & 0xFF);
        if (d <= 24 && d >= -24) continue;
        if (!box) box = zevo::test::Shot::Box{x, y, x + 1, y + 1};
        box->x0 = std::min(box->x0, x);
        box->y0 = std::min(box->y0, y);
        box->x1 = std::max(box->x1, x + 1);
        box->y1 = std::max(box->y1, y + 1);
        break;
      }
  return box;
}

class SettingsProgramTest : public ::testing::Test {
 protected:
  // Where the pointer rests for pictures: on no control of the 1280 × 820
  // window.
  static constexpr int kRestX = 1262, kRestY = 400;

  explicit SettingsProgramTest(std::string shots) : shots_(std::move(shots)) {}

  void SetUp() override {
    if (!zevo::test::tools_present({"Xvfb", "xdotool"})) GTEST_SKIP() << "needs Xvfb and xdotool";
    ASSERT_FALSE(x_.display().empty()) << "no private X server";
    ASSERT_TRUE(screen_.ok());
  }
  std::filesystem::path shotsDir() const { return zevo::test::test_shots_dir(shots_); }
  // The window with the pointer off every control, once two pictures
  // 300 ms apart agree (kept as `name`.png when named).
  zevo::test::Shot settled(zevo::test::ProgramRun& app, const std::string& name = {}) {
    using namespace std::chrono_literals;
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
  // The stored value reaches `want` (the program writes after acting).
  bool stored(const std::string& key, const std::string& want) {
    return zevo::test::pump_until(
        [&] { return zevo::test::program_setting(home_.path(), key) == want; }, 10000);
  }
  std::string setting(const std::string& key) {
    return zevo::test::program_setting(home_.path(), key).value_or("(none)");
  }

  std::string shots_;
  zevo::test::PrivateX x_;
  zevo::test::DbusSession bus_;
  zevo::test::TempDir home_;
  zevo::test::Screen screen_{x_.display()};
};

}  // namespace zevo::ui::test
