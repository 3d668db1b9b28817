#include "ui/shell/frame/shell_columns.h"

#include <gtest/gtest.h>

namespace zevo::ui {
namespace {

struct ColumnsCase {
  const char* what;
  bool compact, navVisible, sideVisible;
  double nav, side, width;
  ShellColumns expected;
};

TEST(ShellColumns, Table) {
  const ColumnsCase cases[] = {
      // free = 1280 - 16 - 460 - 16 = 788: both stored widths fit.
      {"wide, both columns", false, true, true, 236, 340, 1280, {360, 540, 236, 340}},
      // free = 1000 - 16 - 460 - 16 = 508; compact nav 76, side keeps 340.
      {"compact, both columns", true, true, true, 236, 340, 1000, {76, 432, 76, 340}},
      // free = 1100 - 16 - 476 = 608; overflow 360 + 540 - 608 = 292: side
      // gives 280 (to 260), then nav gives 12.
      {"narrow: side first, then nav", false, true, true, 360, 540, 1100, {348, 260, 348, 260}},
      // free = 800 - 16 - 476 = 308: side to 260, nav to 180, still over.
      {"too narrow for both", false, true, true, 236, 340, 800, {180, 260, 180, 260}},
      {"both hidden", false, false, false, 500, 100, 1280, {360, 540, 360, 260}},
      // free = 1280 - 16 - 468 = 796 -> navMax 360; stored 400 clamps to 360.
      {"only sidebar", false, true, false, 400, 340, 1280, {360, 540, 360, 340}},
      {"only sidebar, compact", true, true, false, 236, 340, 900, {76, 540, 76, 340}},
      // free = 700 - 16 - 468 = 216 -> sideMax 260.
      {"only side panel, tiny window", false, false, true, 236, 500, 700, {360, 260, 236, 260}},
      {"zero width", false, true, true, 236, 340, 0, {180, 260, 180, 260}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const ShellColumns got = computeShellColumns(c.compact, c.navVisible, c.sideVisible, c.nav, c.side, c.width);
    EXPECT_DOUBLE_EQ(got.navMax, c.expected.navMax);
    EXPECT_DOUBLE_EQ(got.sideMax, c.expected.sideMax);
    EXPECT_DOUBLE_EQ(got.nav, c.expected.nav);
    EXPECT_DOUBLE_EQ(got.side, c.expected.side);
  }
}

}  // namespace
}  // namespace zevo::ui
