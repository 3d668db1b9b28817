/*
 * Checks the dialogs' size rules and colours by feeding fixed inputs and comparing exact results.
 * The layout tests build a LayoutMetrics by hand and change its fields between checks, so each
 * later expectation rests on the assignments before it. The palette test edits one ThemeContext in
 * the same way, then derives a whole confirm theme from it.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "ui/common/dialogs/dialog_palette.h"
#include "ui/common/dialogs/layout_metrics.h"
#include "ui/common/theme_colors/tests/theme_fixture.h"

using namespace zevo::ui;
namespace kit = zevo::kit;

TEST(LayoutMetrics, PaddingDialogWidthAndBreakpoints) {
  struct Case {
    double width, padding, dialogWidth;
    bool narrow, compact, small;
  } cases[] = {
      {300, 10, 248, true, true, true},    {250, 10, 220, true, true, true},
      {320, 12, 264, false, true, true},   {364, 12, 308, false, false, true},
      {365, 16, 301, false, false, true},  {400, 16, 336, false, false, false},
      {600, 24, 360, false, false, false}, {1280, 24, 360, false, false, false},
      {std::nan(""), 16, 360, false, false, false},
  };
  // The expected widths fit width − 2 × (padding + 16), held to 220..360: 300 − 52 = 248, 250 − 52
  // = 198 gives 220. NaN takes the middle padding and no flag.
  for (const Case& c : cases) {
    LayoutMetrics m{{c.width, 800}, {}, {}, {}};
    SCOPED_TRACE(c.width);
    EXPECT_EQ(m.pagePadding(), c.padding);
    EXPECT_EQ(m.dialogWidth(), c.dialogWidth);
    EXPECT_EQ(m.isNarrow(), c.narrow);
    EXPECT_EQ(m.isCompactWidth(), c.compact);
    EXPECT_EQ(m.isSmallWidth(), c.small);
  }
}

TEST(LayoutMetrics, UsableHeightAndCompactWindow) {
  // 600 − 30 − 20 of padding − 100 of view insets = 450.
  LayoutMetrics m{{800, 600}, {0, 30, 0, 20}, {}, {0, 0, 0, 100}};
  EXPECT_EQ(m.usableHeight(), 450);
  EXPECT_TRUE(isCompactWindow(m));  // usable height below 480
  EXPECT_TRUE(m.isShortHeight());
  m.viewInsets = {};
  EXPECT_EQ(m.usableHeight(), 550);
  EXPECT_FALSE(isCompactWindow(m));
  // All 559 are usable, well above 480, so only the window's own height makes it compact.
  m.size.height = 559;
  m.padding = {};
  EXPECT_TRUE(isCompactWindow(m));  // height below 560
  m.size.height = 10;
  m.padding = {0, 30, 0, 30};
  EXPECT_EQ(m.usableHeight(), 0);
}

TEST(DialogFrame, LimitsWithinTheView) {
  struct Case {
    kit::Size requested, view, expected;
  } cases[] = {
      {{680, 720}, {600, 500}, {552, 460}},
      {{680, 720}, {300, 200}, {280, 220}},
      {{200, 100}, {1000, 900}, {200, 220}},  // narrow asks keep their width
      {{480, 640}, {1280, 800}, {480, 640}},
  };
  // A 600 × 500 view loses 48 and 40; 300 × 200 would leave 252 × 160, raised to 280 × 220.
  for (const Case& c : cases) {
    kit::Size s = dialogFrameLimits(c.requested, c.view);
    EXPECT_EQ(s.width, c.expected.width);
    EXPECT_EQ(s.height, c.expected.height);
  }
}

TEST(DialogPalette, BorderAndConfirmTheme) {
  ThemeContext ctx = testing_fixture::violetContext();
  // 255 × 0.64 = 163 = 0xA3, and the alpha is 255 × 0.16 = 41 = 0x29.
  ctx.appBaseColor = Color(0xFF000000u);
  // Black at 36 % over white is #A3A3A3; at 16 %.
  EXPECT_EQ(dialogBorderColor(ctx), 0x29A3A3A3u);
  ctx.appBaseColor.reset();  // the theme's primary
  EXPECT_EQ(dialogBorderColor(ctx),
            kit::over(ctx.theme.colors.primary.withOpacity(0.36), kWhite).withOpacity(0.16).argb);

  ctx.theme.colors.errorContainer = Color(0x80FF0000u);
  AppTheme t = confirmDialogTheme(ctx);
  EXPECT_EQ(t.colors.surfaceContainerLowest, Color(0xFF1C1B20u));
  EXPECT_EQ(t.colors.surfaceContainerLow, Color(0xFF201F24u));
  EXPECT_EQ(t.colors.surfaceContainer, Color(0xFF2B292Fu));
  EXPECT_EQ(t.colors.surfaceContainerHigh, Color(0xFF36343Au));
  EXPECT_EQ(t.colors.surfaceContainerHighest, Color(0xFF3E3B44u));
  // The half-transparent red keeps its colour and only becomes opaque; it is not blended.
  EXPECT_EQ(t.colors.errorContainer, Color(0xFFFF0000u));
  EXPECT_EQ(t.dialog.backgroundColor, dialogSurfaceColor(ctx));
  EXPECT_EQ(t.dialog.surfaceTint, Color(0x00000000u));
  EXPECT_EQ(t.colors.surface, ctx.theme.colors.surface);
}

