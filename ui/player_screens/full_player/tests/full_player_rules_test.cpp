// The full-screen player's layout classes, pull-down, swipe, velocity,
// best moment, times, sleep-timer label and up-next slice.
#include "ui/player_screens/full_player/full_player_rules.h"

#include <gtest/gtest.h>

#include <cmath>

#include "ui/base/i18n/translate.h"
#include "ui/common/helpers/player_time.h"

namespace zevo::ui {
namespace {

// In the 400 × 800 row the width decides the artwork: 400 − 44 = 356 is below the height's limit
// of 420. In the 600 × 900 row the width would allow 556, so the height's 420 wins.
TEST(FullPlayerRules, LayoutClassesAndTheArtworkEdge) {
  struct Case {
    double w, h;
    bool wide, compact;
    double artwork;
  } cases[] = {
      {1000, 700, true, false, 340},  // 1000 > 805
      {600, 900, false, false, 420},  // min(max(600 − 44, 180), clamp(900 − 344, 116, 420))
      {400, 800, false, false, 356},
      {600, 550, true, true, 222.4},  // h < 560: wide although 600 ≤ 632.5
  };
  for (const auto& c : cases) {
    const FullPlayerLayout l = fullPlayerLayout(c.w, c.h, c.w);
    EXPECT_EQ(l.wide, c.wide) << c.w << "×" << c.h;
    EXPECT_EQ(l.compactHeight, c.compact) << c.w << "×" << c.h;
    EXPECT_NEAR(l.artwork, c.artwork, 1e-9) << c.w << "×" << c.h;
  }
  const FullPlayerLayout narrow = fullPlayerLayout(400, 800, 400);
  // Two sides of 22 make up the 44 taken off the width in the artwork formula above.
  EXPECT_EQ(narrow.padding, 22);
  EXPECT_EQ(fullPlayerLayout(300, 800, 300).button, 34);
  EXPECT_EQ(fullPlayerLayout(340, 800, 340).icon, 24);
}

TEST(FullPlayerRules, PullDownClosesStrictlyAboveItsThresholds) {
  // Either condition closes alone: more than 125 px at rest, or a short pull faster than 650 px/s.
  // The limits themselves stay open.
  EXPECT_TRUE(settleCloses(126, 0));
  EXPECT_FALSE(settleCloses(125, 0));
  EXPECT_TRUE(settleCloses(40, 651));
  EXPECT_FALSE(settleCloses(40, 650));
  EXPECT_EQ(dragProgressOf(900), 1);
  EXPECT_EQ(dragProgressOf(160), 0.5);
  // Scale: none at 0.4 px; 50 of 800 px; the floor far down.
  EXPECT_EQ(pulledScale(0.4, 800), 1);
  // Fits 1 − 0.12 × 50 / 800 = 0.9925. The same slope would give 0.895 at 700 px, so the next
  // result is the floor of 0.93.
  EXPECT_NEAR(pulledScale(50, 800), 0.9925, 1e-12);
  EXPECT_NEAR(pulledScale(700, 800), 0.93, 1e-12);
  // The artwork's drag ending with no offset: a 400 px/s fling down
  // closes, 300 px/s does not; with an offset the pull's rules decide.
  EXPECT_TRUE(artworkFlingCloses(0, 400));
  EXPECT_FALSE(artworkFlingCloses(0, 300));
  EXPECT_FALSE(artworkFlingCloses(0, 320));
  EXPECT_FALSE(artworkFlingCloses(20, 400));
  // At 520 px a further 10 px down moves the page by only 5, while a step back up counts in full.
  EXPECT_NEAR(dampedDragStep(520, 10), 5, 1e-12);
  EXPECT_EQ(dampedDragStep(520, -10), -10);
}

// A leftward swipe gives 1, a rightward one −1. Both limits are strict: 72 px at rest and 280 px/s
// without an offset give 0.
TEST(FullPlayerRules, ArtworkSwipeAndTheVelocityWindow) {
  struct Case {
    double offset, velocity;
    int step;
  } cases[] = {{-73, 0, 1}, {-72, 0, 0}, {-10, -300, 1}, {73, 0, -1}, {10, 300, -1}, {0, 280, 0}};
  for (const auto& c : cases)
    EXPECT_EQ(artworkSwipeStep(c.offset, c.velocity), c.step) << c.offset << "/" << c.velocity;
  // 10 px in 20 ms is 500 px/s. Samples 150 ms or 1 ms apart leave the earlier velocity as it was;
  // 10 px in 1 ms would otherwise read as 10,000 px/s.
  EXPECT_EQ(trackedPointerVelocity(0, 10, 20), 500);
  EXPECT_EQ(trackedPointerVelocity(500, 10, 150), 500);  // too far apart: kept
  EXPECT_EQ(trackedPointerVelocity(500, 10, 1), 500);
}

TEST(FullPlayerRules, BestMomentTimesAndLabels) {
  // Without a duration there is nothing to divide by, so no best moment.
  EXPECT_FALSE(bestMomentOf(30, 60, 0));
  const auto b = bestMomentOf(80, 400, 200);
  ASSERT_TRUE(b);
  EXPECT_EQ(b->start, 0.4);
  EXPECT_EQ(b->end, 1);  // beyond the end: drawn at the end
  // 0.45 of 200 s is 90 s, which leaves 110 s for the remaining time.
  EXPECT_EQ(elapsedTimeText(200, 0.45), "1:30");
  EXPECT_EQ(remainingTimeText(200, 0.45), "-1:50");
  EXPECT_EQ(elapsedTimeText(0, 0), "0:00");
  EXPECT_EQ(remainingTimeText(0, 0), "-0:00");
  EXPECT_EQ(elapsedTimeText(std::nan(""), 0.5), "0:00");
}

TEST(FullPlayerRules, SleepLabelUpNextAndTabs) {
  i18n::uiLanguage().set("ru");
  EXPECT_EQ(sleepTimerLabel(std::pair{7, 5}, std::nullopt), "Таймер сна · До 07:05");
  EXPECT_EQ(sleepTimerLabel(std::nullopt, 3), "Таймер сна · Ещё 3 трек(а/ов)");
  EXPECT_EQ(sleepTimerLabel(std::nullopt, std::nullopt), "Таймер сна");
  // Track 4 is current, so the slice starts at 5; 40 tracks remain and the cap cuts them to 30.
  // With 5 tracks nothing follows and the count is 0.
  const UpNextSlice s = upNextSlice(45, 4);
  EXPECT_EQ(s.first, 5);
  EXPECT_EQ(s.count, 30);
  EXPECT_EQ(upNextSlice(5, 4).count, 0);
  EXPECT_EQ(clampedPlayerTab(7), 2);
  EXPECT_EQ(clampedPlayerTab(-1), 0);
}

// The sizes step up at 310 and 380, while the side margin reaches 10 somewhere between 344 and
// 379. A compact bar takes the smallest sizes even at a width of 800.
TEST(FullPlayerRules, CompactBarSizesSwipesAndScrub) {
  struct Size {
    double w;
    bool compact;
    double artwork, play, next, panelRadius, side, bottom;
  } sizes[] = {{300, false, 38, 38, 34, 20, 6, 8},  {309, false, 38, 38, 34, 20, 6, 8},
               {310, false, 44, 42, 38, 24, 8, 8},  {344, false, 44, 42, 38, 24, 8, 8},
               {379, false, 44, 42, 38, 24, 10, 8}, {380, false, 48, 46, 42, 24, 10, 8},
               {800, true, 38, 38, 34, 20, 10, 4}};
  for (const Size& k : sizes) {
    const CompactBarMetrics m = compactBarMetrics(k.w, k.compact);
    EXPECT_EQ(m.artwork, k.artwork) << k.w;
    EXPECT_EQ(m.play, k.play) << k.w;
    EXPECT_EQ(m.next, k.next) << k.w;
    EXPECT_EQ(m.panelRadius, k.panelRadius) << k.w;
    EXPECT_EQ(m.sideMargin, k.side) << k.w;
    EXPECT_EQ(m.bottomMargin, k.bottom) << k.w;
  }
  // Here the limits are inclusive: 56 px or 250 px/s is enough. When offset and velocity disagree,
  // as in {100, −300} and {−120, 400}, the step to the next track wins.
  struct Swipe {
    double offset, velocity;
    int step;
  } swipes[] = {{-60, 0, 1},  {60, 0, -1}, {30, 300, -1}, {100, -300, 1},
                {-55, 0, 0},  {-56, 0, 1}, {55, 0, 0},    {56, 0, -1},
                {0, -250, 1}, {0, 249, 0}, {0, 250, -1},  {-120, 400, 1}};
  for (const Swipe& k : swipes)
    EXPECT_EQ(compactSwipeStep(k.offset, k.velocity), k.step) << k.offset << " " << k.velocity;

  using std::chrono::seconds;
  // 300 of 400 px is 0.75, and 0.75 of 240 s is 180 s, shown as "3:00". Positions off either end
  // are held to 0 and 1.
  EXPECT_EQ(scrubFractionAt(300, 400, seconds(240)), 0.75);
  EXPECT_EQ(formatSeekTime(std::chrono::microseconds(std::llround(240e6 * 0.75))), "3:00");
  EXPECT_EQ(scrubFractionAt(-5, 400, seconds(240)), 0.0);
  EXPECT_EQ(scrubFractionAt(900, 400, seconds(240)), 1.0);
  EXPECT_FALSE(scrubFractionAt(100, 400, seconds(0))) << "no duration: no scrub";
  EXPECT_FALSE(scrubFractionAt(100, 0, seconds(240)));
  EXPECT_EQ(scrubBubbleLeft(400, 0), 0);
  // The bubble takes 48 px: 400 − 48 = 352 at the end, and 200 − 24 = 176 when centred on the
  // middle.
  EXPECT_EQ(scrubBubbleLeft(400, 1), 352);
  EXPECT_EQ(scrubBubbleLeft(400, 0.5), 176);
  EXPECT_EQ(scrubBubbleLeft(30, 0.5), 0);  // narrower than the bubble
}

}  // namespace
}  // namespace zevo::ui
