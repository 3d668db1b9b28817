// The snow: its step arithmetic, the field's respawn and wrap, and the
// overlay's use of the animation clock (ticking only while it can be seen,
// no frames otherwise), with a drawn frame compared to a golden.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/png_compare.h"
#include "tests/support/temp_dir.h"
#include "toolkit/ui/widgets/views.h"
#include "ui/shell/ambient/snow_field.h"
#include "ui/shell/ambient/snow_overlay.h"
#include "ui/shell/ambient/tests/ambient_fixture.h"

namespace zevo::ui {
namespace {

namespace fs = std::filesystem;
using testing_ambient::AmbientHarness;

// The size of the overlay's own box.
kit::Size overlaySize(kit::Element* e) {
  // Negative sizes mean not found, which keeps a missing overlay apart from one that was found
  // with a size of 0 by 0.
  if (!e) return {-1, -1};
  if (dynamic_cast<const SnowOverlay*>(&e->view())) return e->renderNode()->size();
  kit::Size found{-1, -1};
  e->visitChildren([&](kit::Element& c) {
    // Searches depth first and skips the remaining children once a size has been found, so the
    // first overlay wins.
    if (found.width < 0) found = overlaySize(&c);
  });
  return found;
}

// Two ticks make 0.033 s, short of the 0.038 s needed, and three make 0.050 s. The surplus of
// 0.012 s is not carried over: if it were, the second step would come at tick 5 and not at 6.
TEST(SnowStepper, ReducedQualityAt60TicksStepsEveryThirdTick) {
  SnowStepper s;
  std::vector<int> steppedAt;
  for (int i = 0; i <= 12; ++i)
    if (s.tick(i / 60.0, true)) steppedAt.push_back(i);
  // Tick 0 only starts the clock; 1/60 s each, 0.038 s reached on every third.
  EXPECT_EQ(steppedAt, (std::vector<int>{3, 6, 9, 12}));
}

// A gap of two seconds, as after a stall, gives a step of 0.05 s, so the flakes do not leap. Time
// that stands still or runs backwards gives no step.
TEST(SnowStepper, SmoothStepsByTheClampedElapsedTime) {
  struct Case {
    double from, to;
    std::optional<double> step;
  } cases[] = {{1.0, 1.016, 0.016}, {1.0, 3.0, 0.05}, {1.0, 1.0, std::nullopt}, {2.0, 1.0, std::nullopt}};
  for (const Case& c : cases) {
    // A fresh stepper for each row, since it remembers the last tick.
    SnowStepper s;
    EXPECT_EQ(s.tick(c.from, false), std::nullopt);  // the first tick never steps
    const auto got = s.tick(c.to, false);
    ASSERT_EQ(got.has_value(), c.step.has_value()) << c.from << "→" << c.to;
    if (got) {
      EXPECT_NEAR(*got, *c.step, 1e-9);
    }
  }
}

// The smooth count drops between 900 and 899, so 900 itself belongs to the wide side. A width of
// zero gives no flakes, and stepping such a field must leave its time at 0.
TEST(SnowField, FlakeCountsBySizeAndQuality) {
  const std::tuple<double, bool, int> cases[] = {{1280, false, 52}, {900, false, 52}, {899, false, 34},
                                                 {1280, true, 20},  {640, true, 14}};
  for (auto [w, reduced, n] : cases) EXPECT_EQ(SnowField::flakeCount(w, reduced), n) << w << reduced;
  SnowField empty;
  empty.populate({0, 600}, false);
  EXPECT_TRUE(empty.flakes().empty());
  empty.step(0.05);  // no size: nothing moves, the time stands
  EXPECT_EQ(empty.time(), 0);
}

TEST(SnowField, LeavingTheBottomRespawnsAboveAndSidesWrap) {
  // A fixed seed makes the starting flakes the same on each run.
  SnowField f(7);
  f.populate({800, 600}, false);
  ASSERT_FALSE(f.flakes().empty());
  SnowFlake& low = f.flakes()[0];
  // Placed just past the lower edge including its margin, so that even a 1 ms step finds it
  // outside. Its drift is stopped to leave the fall alone in play.
  low.y = 600 + SnowField::margin(low) + 0.5;
  low.driftSpeed = 0;
  SnowFlake& right = f.flakes()[1];
  right.x = 800 + SnowField::margin(right) + 40;
  // Half way down, so that the bottom rule cannot apply and the side wrap is tested alone.
  right.y = 300;
  f.step(0.001);
  EXPECT_LT(f.flakes()[0].y, -SnowField::margin(f.flakes()[0]) + 0.01);
  // A respawned flake starts within 12 units above its own margin, at an x inside the width; 0.01
  // is slack for the comparison.
  EXPECT_GE(f.flakes()[0].y, -SnowField::margin(f.flakes()[0]) - 12.01);
  EXPECT_GE(f.flakes()[0].x, 0);
  EXPECT_LE(f.flakes()[0].x, 800);
  // The flake was 40 past its margin on the right but lands exactly one margin left of the edge,
  // so the overshoot is dropped.
  EXPECT_NEAR(f.flakes()[1].x, -SnowField::margin(f.flakes()[1]), 1e-9);
}

class SnowOverlayTest : public ::testing::Test {
 protected:
  void mount() {
    h.root.setView(snowOverlay(true, &h.env));
    h.frame(size);
  }
  // The overlay may be driven by frames or by the clock's timer, so both must be quiet as well as
  // the root.
  bool idle() { return !h.root.needsFrame() && !h.clock.framePending() && !h.clock.timerInterval(); }

  AmbientHarness h;
  kit::Size size{640, 360};
};

TEST_F(SnowOverlayTest, SwitchOffOrQualityOffGiveNoSizeAndNoTicks) {
  struct Case {
    bool snow;
    kit::AnimationQuality quality;
  } cases[] = {{false, kit::AnimationQuality::smooth}, {true, kit::AnimationQuality::off}};
  for (const Case& c : cases) {
    AmbientHarness local;
    local.snow.set(c.snow);
    local.quality.set(c.quality);
    // Aligning leaves the overlay free to choose its size. Under tight constraints it would get
    // the forced size, and the 0 by 0 check would say nothing.
    local.root.setView(kit::align(kit::Alignment::topLeft(), snowOverlay(true, &local.env)));
    local.frame(size);
    EXPECT_EQ(overlaySize(local.root.rootElement()), (kit::Size{0, 0}));
    EXPECT_FALSE(local.root.needsFrame());
    EXPECT_FALSE(local.clock.framePending());
  }
}

// Starts with falling snow, then takes one reason for hiding at a time. Each row undoes its
// change, so the next starts visible again and a failure points to a single cause.
TEST_F(SnowOverlayTest, StopsWhileItCannotBeSeenAndSchedulesNothing) {
  mount();
  EXPECT_TRUE(h.clock.framePending());
  for (int i = 0; i < 3; ++i) h.advance(size, 16);
  ASSERT_TRUE(h.root.needsFrame());

  struct Case {
    const char* name;
    std::function<void()> hide, show;
  } cases[] = {
      {"minimised", [&] { h.minimized.set(true); }, [&] { h.minimized.set(false); }},
      {"unfocused", [&] { h.focused.set(false); }, [&] { h.focused.set(true); }},
      {"hidden", [&] { h.lifecycle.set_state(kit::AppLifecycleState::hidden); },
       [&] { h.lifecycle.set_state(kit::AppLifecycleState::resumed); }},
      {"switch off", [&] { h.snow.set(false); }, [&] { h.snow.set(true); }},
  };
  for (const Case& c : cases) {
    c.hide();
    h.advance(size, 16);  // a frame already asked for may still arrive
    // The second frame shows that the first did not ask for another one.
    h.advance(size, 16);
    EXPECT_TRUE(idle()) << c.name;
    c.show();
    // Drawn without moving the time, so the pending clock frame comes from the overlay taking up
    // the clock again.
    h.frame(size);
    EXPECT_TRUE(h.clock.framePending()) << c.name;
    h.advance(size, 16);
  }
}

TEST_F(SnowOverlayTest, UnfocusedKeepsFallingUnderTheNeverPolicy) {
  // The harness starts with the unfocused policy, under which the test above expects the snow to
  // stop. Set before mounting.
  h.policy.set(kit::AnimPausePolicy::never);
  mount();
  h.lifecycle.set_state(kit::AppLifecycleState::inactive);
  h.focused.set(false);
  h.advance(size, 16);
  h.advance(size, 16);
  EXPECT_TRUE(h.clock.framePending());
}

TEST_F(SnowOverlayTest, ReducedQualityTicksOnTheFastTimerNotOnFrames) {
  // The clock and the env hold the quality separately, so both are switched. Otherwise the overlay
  // and the clock would disagree about how to tick.
  h.clock.configure(kit::AnimationQuality::reduced);
  h.quality.set(kit::AnimationQuality::reduced);
  mount();
  // One timer tick of 85 ms is longer than the 38 ms a reduced step needs.
  EXPECT_EQ(h.clock.timerInterval(), kit::Duration(std::chrono::milliseconds(85)));
  EXPECT_FALSE(h.clock.framePending());
  h.root.setView(nullptr);  // disposed: leaves the clock
  h.frame(size);
  EXPECT_FALSE(h.clock.timerInterval());
}

TEST_F(SnowOverlayTest, GoldenAfterTwoFrames) {
  zevo::test::TempDir tmp;
  // The dark fill gives the flakes an opaque ground, since the image surface starts out
  // transparent.
  h.root.setView(kit::colored(kit::Color::fromARGB(0xFF101018), snowOverlay(true, &h.env)));
  h.frame(size);
  h.advance(size, 16);
  auto img = h.advance(size, 16);
  EXPECT_TRUE(zevo::test::matches_golden(
      img.get(), fs::path(ZEVO_SOURCE_DIR) / "ui/shell/ambient/tests/golden/snow_two_frames.png", tmp.path(),
      {24, 40, {}}));
}

}  // namespace
}  // namespace zevo::ui
