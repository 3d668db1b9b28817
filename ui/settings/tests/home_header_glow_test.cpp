// The home header glow: its level from the published rectangle and the
// background, and the band drawn where the rectangle lies in the content
// area, across the whole layer, gone once the header is scrolled away.
#include "ui/settings/home_header_glow.h"

#include <glib.h>
#include <gtest/gtest.h>

#include "ui/common/helpers/header_scroll_state.h"
#include "ui/player_screens/tests/screen_harness.h"
#include "ui/settings/tests/settings_golden.h"

namespace zevo::ui {
namespace {

TEST(HomeHeaderGlow, LevelFromTheRectAndTheBackground) {
  HeaderRect r;
  r.top = 40;
  r.height = 80;
  r.opacity = 0.5;
  struct Case {
    std::optional<HeaderRect> rect;
    bool vivid, background;
    std::optional<double> level;
  };
  HeaderRect faded = r, flat = r;
  faded.opacity = 0.01;
  flat.height = 4;
  const Case cases[] = {{r, false, false, 0.5},
                        {r, false, true, 0.575},
                        {r, true, true, 0.65},
                        {std::nullopt, false, false, std::nullopt},
                        {faded, true, true, std::nullopt},
                        {flat, false, false, std::nullopt}};
  for (const auto& c : cases) {
    const auto got = homeGlowLevel(c.rect, c.vivid, c.background);
    ASSERT_EQ(got.has_value(), c.level.has_value());
    if (got) {
      EXPECT_NEAR(*got, *c.level, 1e-12);
    }
  }
}

TEST(HomeHeaderGlow, TheBandFollowsThePublishedRectangleAndLeavesWithIt) {
  test::ScreenHarness h;
  // A content area 200 px in and 30 px down, like the shell's page column.
  h.show(kit::stack({kit::positioned({.left = 200, .top = 30, .right = 0, .bottom = 0},
                                     kit::keyed(shellContentAreaKey(),
                                                kit::sizedBox(std::nullopt, std::nullopt))),
                     kit::fill(homeHeaderGlow())},
                    kit::Alignment::topLeft(), kit::StackFit::expand),
         {900, 400});
  HeaderRect r;
  r.top = 60;
  r.height = 80;
  r.left = 20;
  r.right = 600;
  r.opacity = 1;
  headerScrollState().publishHeaderRect(r);
  for (int i = 0; i < 4; ++i) {
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
    h.pump();
  }
  EXPECT_TRUE(test::settingsGolden(h, "home_header_glow"));
  // Scrolled away: nothing is drawn.
  r.opacity = 0.005;
  headerScrollState().publishHeaderRect(r);
  h.pump();
  EXPECT_TRUE(test::settingsGolden(h, "home_header_glow_gone"));
  headerScrollState().clearHeaderScrollState({});
}

}  // namespace
}  // namespace zevo::ui
