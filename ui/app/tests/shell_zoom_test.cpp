// The shell's zoom factor, its logical size and the compact rule.
#include "ui/shell/frame/shell_zoom.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "ui/app/root_app.h"
#include "ui/base/desktop_nav_state.h"

namespace zevo::ui {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

TEST(ShellZoom, EffectiveZoomTable) {
  struct Case {
    double w, h, user, want;
  };
  const Case cases[] = {
      {1280, 820, 1.0, 1.0},
      {1280, 820, 1.25, 1.25},
      {1280, 820, 0.9, 0.9},
      {2100, 1150, 1.0, 1.12},
      {2100, 1149, 1.0, 1.0},  // both sides must reach the step
      {2099, 1150, 1.0, 1.0},
      {3000, 1600, 1.0, 1.28},
      {3000, 1600, 1.25, 1.6},
      {3000, 1600, 1.1, 1.408},
      {2999, 1600, 1.0, 1.12},
      {1280, 820, kNaN, 1.0},
      {1280, 820, kInf, 1.0},
      {1280, 820, 0.5, 0.85},  // clamped below
      {4000, 2000, 2.0, 1.65},  // clamped above
      {4000, 2000, nearestUiZoom(2.0), 1.6},  // a stored 2.0 snaps to 1.25 first
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " user " << c.user);
    EXPECT_NEAR(effectiveUiZoom({c.w, c.h}, c.user), c.want, 1e-9);
  }
}

// The steps are 0.9, 1.0, 1.1 and 1.25. The middle of the last two is 1.175, so 1.17 goes down and
// 1.18 goes up; 1.05, midway between its neighbours, takes the lower one.
TEST(ShellZoom, NearestZoomSnapsToItsSteps) {
  struct Case {
    double in, want;
  };
  const Case cases[] = {{1.05, 1.0}, {kNaN, 1.0}, {kInf, 1.0}, {0.0, 0.9},  {0.95, 0.9},
                        {1.17, 1.1}, {1.18, 1.25}, {2.0, 1.25}, {1.1, 1.1}, {-3, 0.9}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_DOUBLE_EQ(nearestUiZoom(c.in), c.want);
  }
}

// Logical size is window size divided by zoom, and a logical width under 1040 is compact: 1280 /
// 1.25 = 1024 is, 1300 / 1.25 = 1040 is not.
TEST(ShellZoom, LogicalSizeAndCompactTable) {
  struct Case {
    double w, h, zoom;
    double logicalW, logicalH;
    bool compact;
  };
  const Case cases[] = {
      {1280, 820, 1.0, 1280, 820, false},
      {1000, 700, 1.0, 1000, 700, true},
      {1039, 700, 1.0, 1039, 700, true},
      {1040, 700, 1.0, 1040, 700, false},
      {1280, 820, 1.25, 1024, 656, true},  // zoom makes a wide window compact
      {1300, 820, 1.25, 1040, 656, false},
      {1280, 820, 1.0005, 1280, 820, false},  // within 0.001: not scaled
      {0, 820, 1.25, 0, 820, true},           // no window yet: not scaled
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " @" << c.zoom);
    const kit::Size s = logicalShellSize({c.w, c.h}, c.zoom);
    EXPECT_NEAR(s.width, c.logicalW, 1e-9);
    EXPECT_NEAR(s.height, c.logicalH, 1e-9);
    EXPECT_EQ(isCompactShell(s.width), c.compact);
  }
  EXPECT_DOUBLE_EQ(shellTopInset(1.0), 34);
  // 34 / 1.25, so that the inset keeps its height in window units at any zoom.
  EXPECT_DOUBLE_EQ(shellTopInset(1.25), 27.2);
}

TEST(ShellZoom, TextScaleClampFollowsTheWidth) {
  struct Case {
    double scale, width, want;
  };
  const Case cases[] = {{1.0, 1280, 1.0},  {1.5, 1280, 1.18}, {0.5, 1280, 0.85}, {1.5, 344, 1.12},
                        {1.5, 345, 1.18},  {1.5, 309, 1.04},  {1.5, 310, 1.12},  {kNaN, 1280, 1.0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.scale << " at " << c.width);
    EXPECT_DOUBLE_EQ(clampedTextScale(c.scale, c.width), c.want);
  }
}

}  // namespace
}  // namespace zevo::ui
