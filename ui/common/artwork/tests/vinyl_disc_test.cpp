// The vinyl record: goldens with and without the arm and with the
// placeholder label or a cover served over loopback TLS; the turn under the
// virtual clock (5 s a turn, 160 ms steps in the reduced quality, standing
// still when paused, off, disabled or under a test binding) and the arm's
// 900 ms swing.
#include "ui/common/artwork/vinyl_disc.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/png_compare.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_server.h"
#include "toolkit/async/clock.h"
#include "toolkit/async/main_context.h"
#include "toolkit/ui/animation/curves.h"
#include "toolkit/ui/rendering/render_effects.h"
#include "toolkit/ui/scheduler/animation_clock.h"
#include "toolkit/ui/tests/golden.h"
#include "toolkit/ui/widgets/media.h"
#include "toolkit/ui/widgets/ui_root.h"
#include "toolkit/ui/widgets/views.h"
#include "ui/base/memory_profile.h"
#include "ui/base/tests/source_tree_fonts.h"
#include "ui/common/artwork/sized_artwork_image.h"
#include "ui/common/artwork/tests/artwork_fixture.h"

namespace zevo::ui {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr double kSize = 200;

// Turns of a rotation transform.
double turnsOf(const kit::Transform2D& t) {
  double a = std::atan2(t.yx, t.xx) / (2 * M_PI);
  return a < -1e-9 ? a + 1 : a;
}

// The rotation of the turning record (its child is the record's d × d box)
// and of the arm (the arm's 520 × 900 design box).
struct Angles {
  std::optional<double> record, arm;
};
Angles anglesIn(kit::RenderNode* root) {
  Angles out;
  std::function<void(kit::RenderNode*)> walk = [&](kit::RenderNode* n) {
    if (auto* t = dynamic_cast<kit::RenderTransform*>(n); t && !n->children().empty()) {
      const kit::RenderNode& child = *n->children().front();
      const double turns = turnsOf(t->childTransform(child));
      const kit::Size s = child.size();
      if (std::abs(s.width - kSize) < 0.5 && std::abs(s.height - kSize) < 0.5) out.record = turns;
      if (std::abs(s.width - kSize * 520 / 600) < 0.5) out.arm = turns < 0.5 ? turns : turns - 1;
    }
    for (auto& c : n->children()) walk(c.get());
  };
  walk(root);
  return out;
}

class VinylDiscTest : public ::testing::Test {
 protected:
  VinylDiscTest() { clock_.configure(kit::AnimationQuality::reduced); }
  // The records unsubscribe from the clock as the tree goes: before the
  // clock, which goes before the root's scheduler it asks for frames.
  ~VinylDiscTest() override { root_.setView(nullptr); }

  void show(VinylDiscOptions o, bool animations = true) {
    o.clock = &clock_;
    o.size = kSize;
    kit::MediaData media;
    media.size = {300, 220};
    media.disableAnimations = !animations;
    root_.setView(kit::mediaScope(media, kit::align(kit::Alignment::topLeft(), vinylDisc(o))));
    frame();
  }
  void frame() {
    root_.beginFrame(kit::FrameTime(std::int64_t(now_ * 1000)));
    kit::CairoSurface img(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 300, 220));
    kit::CairoContext cr(cairo_create(img.get()));
    root_.render(cr.get(), {300, 220});
  }
  // Virtual time with a frame every 16 ms (and the clock's timer ticks).
  void advance(double ms) {
    for (double left = ms; left > 0; left -= 16) {
      const double step = std::min(16.0, left);
      virt_.advance(std::chrono::microseconds(std::int64_t(step * 1000)));
      now_ += step;
      frame();
    }
  }
  double record() { return anglesIn(root_.renderRoot()).record.value_or(-1); }
  double arm() { return anglesIn(root_.renderRoot()).arm.value_or(-1); }

  kit::VirtualClock virt_;
  kit::ClockOverride use_{virt_};
  kit::UiRoot root_;
  kit::AnimationClock clock_{&root_.scheduler()};
  kit::ValueNotifier<bool> playing_{false};
  double now_ = 0;
};

TEST_F(VinylDiscTest, ReducedQualityTurnsInStepsOf160Milliseconds) {
  playing_.set(true);
  show({.playing = &playing_});
  EXPECT_EQ(record(), 0);
  advance(150);
  EXPECT_EQ(record(), 0) << "nothing between two timer ticks";
  advance(20);
  EXPECT_NEAR(record(), 0.16 / 5, 1e-6);
  advance(800 - 170);
  EXPECT_NEAR(record(), 0.16, 1e-6);
  // Five seconds of steps make one turn.
  advance(4160);
  EXPECT_NEAR(record(), 0.992, 1e-6);
  advance(160);
  EXPECT_NEAR(record(), 0.024, 1e-6);
}

TEST_F(VinylDiscTest, SmoothQualityTurnsOnFramesAndAPauseKeepsTheAngle) {
  clock_.configure(kit::AnimationQuality::smooth);
  playing_.set(true);
  show({.playing = &playing_});
  advance(1250);
  const double quarter = record();
  EXPECT_NEAR(quarter, 0.25, 0.01);
  playing_.set(false);
  advance(1000);
  EXPECT_EQ(record(), quarter) << "a stopped record keeps its angle";
  playing_.set(true);
  advance(1250);
  EXPECT_NEAR(record(), 0.5, 0.02) << "and resumes from it";
}

TEST_F(VinylDiscTest, StandsStillUnlessItMayTurn) {
  struct Case {
    const char* what;
    kit::AnimationQuality quality;
    bool animations, testBinding, notifier, playing;
  } cases[] = {
      {"paused", kit::AnimationQuality::reduced, true, false, true, false},
      {"no playing notifier", kit::AnimationQuality::reduced, true, false, false, true},
      {"animation quality off", kit::AnimationQuality::off, true, false, true, true},
      {"platform disables animations", kit::AnimationQuality::reduced, false, false, true, true},
      {"test binding", kit::AnimationQuality::reduced, true, true, true, true},
  };
  for (const Case& c : cases) {
    clock_.configure(c.quality);
    setTestBinding(c.testBinding);
    playing_.set(c.playing);
    show({.playing = c.notifier ? &playing_ : nullptr, .arm = VinylArm::shown}, c.animations);
    advance(1000);
    setTestBinding(false);
    EXPECT_EQ(record(), 0) << c.what;
    EXPECT_FALSE(clock_.timerInterval()) << c.what << ": nothing subscribed";
    EXPECT_NEAR(arm(), c.notifier && c.playing ? 0 : kVinylArmRestTurns, 1e-9) << c.what;
    root_.setView(kit::sizedBox(1, 1));
    frame();
  }
}

TEST_F(VinylDiscTest, ArmSwingsOver900MillisecondsEvenWithoutAnimations) {
  const kit::Cubic curve(0.645, 0.045, 0.355, 1.0);
  for (bool animations : {true, false}) {
    playing_.set(false);
    show({.playing = &playing_, .arm = VinylArm::shown}, animations);
    EXPECT_NEAR(arm(), -0.05, 1e-9);
    playing_.set(true);
    advance(450);
    EXPECT_NEAR(arm(), -0.05 * (1 - curve.transform(0.5)), 0.004) << animations;
    advance(466);  // the run starts with the frame after the change
    EXPECT_NEAR(arm(), 0, 1e-9) << animations;
    // Paused again: 18° off the record over the same 900 ms.
    playing_.set(false);
    advance(300);
    EXPECT_LT(arm(), 0);
    EXPECT_GT(arm(), -0.05);
    advance(616);
    EXPECT_NEAR(arm(), -0.05, 1e-9);
    root_.setView(kit::sizedBox(1, 1));
    frame();
  }
}

TEST_F(VinylDiscTest, ANewPlayingNotifierTakesOver) {
  kit::ValueNotifier<bool> other{true};
  playing_.set(false);
  show({.playing = &playing_});
  advance(400);
  EXPECT_EQ(record(), 0);
  show({.playing = &other});
  advance(330);
  EXPECT_GT(record(), 0) << "the new notifier says playing";
  const double angle = record();
  playing_.set(true);
  other.set(false);
  advance(400);
  EXPECT_EQ(record(), angle) << "the old notifier is no longer heard";
}

// A picture and the sheet of records: without the arm on the placeholder,
// with the arm lifted over a cover served over loopback TLS, with the arm
// on a playing record.
TEST(VinylDiscGolden, WithAndWithoutArmAndPlaceholder) {
  zevo::test::TempDir home;
  zevo::test::EnvGuard cache("XDG_CACHE_HOME", (home.path() / "cache").string());
  zevo::test::TestServer server({.tls = true});
  zevo::test::EnvGuard ca("ZEVO_TEST_CA_FILE", server.ca_file().string());
  const std::string png = testing::fixturePng(160, 160, 0.9, 0.55, 0.15);
  zevo::test::Reply cover;
  cover.headers = {{"Content-Type", "image/png"}};
  cover.body = png;
  server.route("GET", "/covers/night.png", cover);
  registerSourceTreeFonts();
  setArtworkPixelRatio(1);

  // Real time here: the process-wide cover cache keeps timers beyond the
  // test. The record stands still with the clock off.
  struct ClockedRoot {
    kit::UiRoot root;
    kit::AnimationClock clock{&root.scheduler()};
    ~ClockedRoot() { root.setView(nullptr); }  // the tree before the clock
  } clocked;
  kit::UiRoot& root = clocked.root;
  kit::AnimationClock& clock = clocked.clock;
  clock.configure(kit::AnimationQuality::off);
  kit::ValueNotifier<bool> stopped{false}, playing{true};
  const VinylPalette palette{0xFFB69DF8, 0xFFEFB8C8, 0xFF381E72};
  auto disc = [&](VinylDiscOptions o) {
    o.size = 180;
    o.clock = &clock;
    o.palette = palette;
    return vinylDisc(o);
  };
  auto gap = [] { return kit::sizedBox(24, 24); };
  root.setView(kit::colored(
      kit::Color::fromARGB(0xFF1C1B1F),
      kit::align(
          kit::Alignment::topLeft(),
          kit::padding(
              30, kit::row({disc({.playing = &stopped}), gap(),
                            disc({.artwork = server.url("/covers/night.png"),
                                  .playing = &stopped,
                                  .arm = VinylArm::shown}),
                            gap(), gap(), disc({.playing = &playing, .arm = VinylArm::shown})})))));
  const kit::Size size{760, 260};
  auto render = [&] {
    kit::CairoSurface img(
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(size.width), int(size.height)));
    kit::CairoContext cr(cairo_create(img.get()));
    root.render(cr.get(), size);
    return img;
  };
  render();
  // The cover arrives over the network and is decoded at the label's size.
  const SizedArtworkImage label(server.url("/covers/night.png"), 0.345 * 180, 1);
  testing::runUntil([&] { return ArtworkImages::shared().cached(label) != nullptr; });
  ASSERT_NE(ArtworkImages::shared().cached(label), nullptr);
  // The cover's 140 ms fade, on frames.
  for (int ms : {1000, 1100, 1200}) {
    root.beginFrame(kit::FrameTime(std::int64_t(ms) * 1000));
    render();
  }
  kit::CairoSurface img = render();
  zevo::test::TempDir out;
  EXPECT_TRUE(zevo::test::matches_golden(
      img.get(), fs::path(ZEVO_SOURCE_DIR) / "ui/common/artwork/tests/golden/vinyl_discs.png",
      out.path(), {24, 300, {}}));
}

}  // namespace
}  // namespace zevo::ui
