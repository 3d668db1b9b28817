// The marquee title: a title that fits never scrolls; one that does not
// scrolls only while hovered, after a 350 ms pause, one pass of its width
// plus the 48 px gap at 32 px/s, then snaps back and pauses again; leaving
// puts it back at once; a closed animation gate keeps the ellipsis; the
// reduced quality moves it by 32 × dt on the shared clock's ticks.

#include "ui/player_screens/marquee_title.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "toolkit/ui/tests/pump.h"
#include "toolkit/ui/text/text_layout.h"
#include "ui/common/motion/tests/motion_fixture.h"

namespace zevo::ui {
namespace {

using motion_testing::MotionHarness;

const char* kLong = "A rather long title that cannot fit";
const char* kShort = "Fits";

kit::TextStyle style() {
  kit::TextStyle s;
  s.size = 16;
  s.weight = 700;
  return s;
}

struct Marquee {
  MotionHarness h{{300, 40}};
  std::shared_ptr<kit::ValueNotifier<double>> offset =
      std::make_shared<kit::ValueNotifier<double>>(0.0);
  kit::AnimationClock clock;
  std::unique_ptr<kit::testing::FakePointer> mouse =
      std::make_unique<kit::testing::FakePointer>(h.root(), 1, kit::PointerDeviceKind::mouse);

  void show(const std::string& text, double width) {
    h.show(kit::sizedBox(
        width, 30,
        marqueeTitle({.text = text, .style = style(), .clock = &clock, .offset = offset})));
    h.frame(16);
    h.frame(16);
  }
  void hover(bool on) {
    mouse->hover(on ? kit::Offset{20, 12} : kit::Offset{290, 35});
    h.frame(0);
  }
  long copies(const std::string& text) {
    const auto texts = kit::testing::textsOf(h.root());
    return std::count(texts.begin(), texts.end(), text);
  }
};

TEST(MarqueeTitle, PassDurationIsWidthPlusGapOverSpeed) {
  EXPECT_EQ(marqueePassDuration(200, 48, 32).count(), 7750);
  EXPECT_EQ(marqueePassDuration(10, 48, 32).count(), 1813);  // 1812.5 rounds up
  EXPECT_EQ(marqueePassDuration(200, 48, 0).count(), 1);     // no speed: no endless pass
}

TEST(MarqueeTitle, AHoveredTitleThatDoesNotFitScrollsOnePassAfterEachPause) {
  Marquee m;
  const double w = kit::measureTextWidth(kLong, style());
  ASSERT_GT(w, 160);
  const double distance = w + 48;
  const double pass = std::round(distance / 32 * 1000);
  m.show(kLong, 150);
  EXPECT_EQ(m.copies(kLong), 1);  // at rest: one ellipsised line

  m.hover(true);
  EXPECT_EQ(m.copies(kLong), 2);  // the doubled row
  m.h.run(340);
  EXPECT_EQ(m.offset->value(), 0.0);  // still pausing
  m.h.run(20 + pass / 2);
  EXPECT_NEAR(m.offset->value(), -distance / 2, 32 * 0.05);
  m.h.run(pass / 2 + 20);
  EXPECT_EQ(m.offset->value(), 0.0);  // snapped back at the end of the pass
  m.h.run(300);
  EXPECT_EQ(m.offset->value(), 0.0);  // and pausing before the next one
  m.h.run(200);
  EXPECT_LT(m.offset->value(), -1.0);  // the next pass runs

  // Leaving in the middle of a pass: back at the start with an ellipsis.
  m.hover(false);
  EXPECT_EQ(m.offset->value(), 0.0);
  EXPECT_EQ(m.copies(kLong), 1);
  m.h.run(1000);
  EXPECT_EQ(m.offset->value(), 0.0);
}

TEST(MarqueeTitle, NoScrollingWhenTheTitleFitsOrAnimationsMayNotRun) {
  struct Case {
    const char* name;
    const char* text;
    kit::AnimationQuality quality;
    bool platformDisabled;
    bool tickers;
  } cases[] = {
      {"fits", kShort, kit::AnimationQuality::smooth, false, true},
      {"quality off", kLong, kit::AnimationQuality::off, false, true},
      {"platform stops animations", kLong, kit::AnimationQuality::smooth, true, true},
      {"covered page", kLong, kit::AnimationQuality::smooth, false, false},
  };
  for (const Case& c : cases) {
    Marquee m;
    m.h.quality = c.quality;
    m.h.tickers = c.tickers;
    m.h.setPlatformDisabled(c.platformDisabled);
    m.show(c.text, 150);
    m.hover(true);
    m.h.run(2000);
    EXPECT_EQ(m.offset->value(), 0.0) << c.name;
    EXPECT_EQ(m.copies(c.text), 1) << c.name;
  }
}

TEST(MarqueeTitle, ReducedQualityMovesOnTheClockTicks) {
  Marquee m;
  m.h.quality = kit::AnimationQuality::reduced;
  m.clock.configure(kit::AnimationQuality::reduced);
  m.show(kLong, 150);
  m.hover(true);
  m.h.frame(360);  // the pause is over: the pass rides on the clock
  ASSERT_TRUE(m.clock.timerInterval());
  EXPECT_EQ(m.clock.timerInterval()->count(),
            std::chrono::nanoseconds(std::chrono::milliseconds(85)).count());
  const double before = m.offset->value();
  m.h.frame(85);
  EXPECT_NEAR(m.offset->value() - before, -32 * 0.085, 1e-6);  // 2.72 px a tick

  // A text change resets the row.
  m.show("Another title that is far too long to fit", 150);
  EXPECT_EQ(m.offset->value(), 0.0);
}

}  // namespace
}  // namespace zevo::ui
