/*
 * Checks the segmented control's arithmetic, taps and looks, together with the text-scale clamp
 * and the hover scale. The pure functions run over tables of cases; behaviour goes through a real
 * UiRoot: set a view, pump it, send pointer events, pump again and read the outcome. The sheet
 * test paints into a cairo image and compares it with a stored picture. Probes and callbacks write
 * into locals of their test, which therefore have to outlive the last pump.
 */
#include "ui/common/controls/segmented_choice.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <limits>

#include "tests/support/png_compare.h"
#include "tests/support/temp_dir.h"
#include "toolkit/async/clock.h"
#include "toolkit/ui/foundation/cairo_handles.h"
#include "toolkit/ui/rendering/render_effects.h"
#include "toolkit/ui/tests/pump.h"
#include "toolkit/ui/widgets/media.h"
#include "toolkit/ui/widgets/ui_root.h"
#include "toolkit/ui/widgets/views.h"
#include "ui/common/controls/hover_scale.h"
#include "ui/common/controls/tests/palette_fixture.h"

using namespace zevo::ui;
namespace kit = zevo::kit;

namespace {
// Metrics with nothing but a view size; the other members stay empty.
LayoutMetrics view(double w, double h) { return {{w, h}, {}, {}, {}}; }
}  // namespace

// The expected widths follow (available - 2 * 4) / n: (260 - 8) / 3 = 84, (300 - 8) / 4 = 73, (400
// - 8) / 2 = 196. The same 73 px count as very tight in the normal mode and as not tight at all in
// compact mode, so the flags depend on the mode as well as on the width.
TEST(SegmentedChoice, LayoutByWidthAndMode) {
  struct Case {
    int n;
    std::optional<double> width;
    bool compact;
    LayoutMetrics m;
    double height, per;
    bool tight, veryTight, icons;
    double side, icon, gap, label;
  } cases[] = {
      // Three in 260: tight, not very tight.
      {3, 260, false, view(900, 700), 44, 84, true, false, true, 4, 15, 4, 12.5},
      // Four in 300: very tight, icons hidden.
      {4, 300, false, view(900, 700), 44, 73, true, true, false, 4, 15, 4, 12.5},
      // Compact keeps icons, 13 px labels, side padding by the view width.
      {4, 300, true, view(900, 700), 32, 73, false, false, true, 14, 15, 6, 13},
      {4, 300, true, view(340, 700), 32, 73, false, false, true, 10, 15, 6, 13},
      // A short window makes the normal choice 38 high.
      {2, 400, false, view(900, 500), 38, 196, false, false, true, 8, 18, 6, 14},
      // Unbounded: 120 per option; one option divides by one.
      {3, std::nullopt, false, view(900, 700), 44, 120, false, false, true, 8, 18, 6, 14},
      {1, 208, false, view(900, 700), 44, 200, false, false, true, 8, 18, 6, 14},
  };
  for (const Case& c : cases) {
    SegmentLayout l = segmentLayout(c.n, c.width, c.compact, c.m);
    // In a failure message -1 stands for an unbounded width.
    EXPECT_EQ(l.height, c.height) << c.n << " " << c.width.value_or(-1);
    EXPECT_DOUBLE_EQ(l.perOption, c.per);
    EXPECT_EQ(l.tight, c.tight);
    EXPECT_EQ(l.veryTight, c.veryTight);
    EXPECT_EQ(l.showIcons, c.icons);
    EXPECT_EQ(l.sidePadding, c.side);
    EXPECT_EQ(l.iconSize, c.icon);
    EXPECT_EQ(l.iconGap, c.gap);
    EXPECT_EQ(l.labelSize, c.label);
  }
}

// The cap is found first, then the range applies: 1.3 in a 340 px view with maximum 1.18 meets
// min(1.18, 1.12) = 1.12, and 0.7 is raised to 0.85. A NaN scale yields 1.0 and not none, so the
// subtree gets a usable number in its place.
TEST(ClampedTextScale, CapsByViewWidth) {
  struct Case {
    double ambient, width, max;
    std::optional<double> want;
  } cases[] = {
      {1.3, 900, 1.08, 1.08}, {1.3, 900, 1.18, 1.18},  // under a choice, at the root
      {1.3, 300, 1.08, 1.04}, {1.3, 300, 1.18, 1.04},  // narrow view: both 1.04
      {1.3, 340, 1.18, 1.12}, {0.7, 900, 1.18, 0.85},
      {1.0, 900, 1.18, std::nullopt},  // already within: unchanged
      {std::numeric_limits<double>::quiet_NaN(), 900, 1.18, 1.0},
  };
  for (const Case& c : cases) EXPECT_EQ(clampedTextScale(c.ambient, c.width, 0.85, c.max), c.want) << c.ambient;
  // Applied to the subtree's metrics; none above leaves the child as it is.
  double seen = 0;
  // Records the text scale its own build sees. `seen` starts at 0, so a probe that never ran fails
  // the check below.
  auto probe = kit::builder([&](kit::BuildContext& ctx) {
    seen = kit::mediaOf(ctx).textScale;
    return kit::sizedBox(1, 1);
  });
  kit::MediaData media;
  media.size = {300, 600};
  media.textScale = 1.15;
  kit::UiRoot root;
  // The media scope has to lie outside the clamp, which reads the metrics above it. 1.15 is under
  // the maximum of 1.18, but the 300 px view lowers the cap to 1.04.
  root.setView(kit::mediaScope(media, clampedTextScaleView(probe, 0.85, 1.18)));
  kit::testing::pump(root, {300, 600});
  EXPECT_DOUBLE_EQ(seen, 1.04);
}

// The view is set once with option 1 selected and no tap replaces it, so both taps at 150 hit the
// selected option and must still report 1.
TEST(SegmentedChoice, EveryTapReportsItsIndex) {
  ControlPalette p = testing_fixture::violetControls();
  std::vector<int> got;
  kit::UiRoot root;
  root.setView(kit::align(kit::Alignment::topLeft(),
                          kit::sizedBox(308, std::nullopt,
                                        segmentedChoice(p, {{ControlIcon::play, "Далее"}, {std::nullopt, "Текст"},
                                                            {std::nullopt, "Похожие"}},
                                                        1, [&](int i) { got.push_back(i); }, false, view(900, 700), 308))));
  kit::Size size{400, 100};
  kit::testing::pump(root, size);
  kit::testing::pump(root, size);
  kit::testing::FakePointer m(root, 1, kit::PointerDeviceKind::mouse);
  // Options share 300 px (100 each) after the 4 px track padding; taps on
  // the transparent edge of an option count as well.
  for (double x : {6.0, 150.0, 300.0, 150.0}) {
    // The options span 4..104, 104..204 and 204..304, so x = 6 and x = 300 lie close to the outer
    // edges of the first and the last.
    m.tap({x, 24});
    kit::testing::pump(root, size);
  }
  EXPECT_EQ(got, (std::vector<int>{0, 1, 2, 1}));
}

// A press beats hover and also drops the hover offset: with both set the target is {0.92, 0}, not
// {1.04, -2}. Reduced quality keeps the press and loses hover; quality off, a control not enabled
// and the platform's request each give the resting {1, 0}.
TEST(HoverScale, TargetsByStateAndQuality) {
  using Q = kit::AnimationQuality;
  struct Case {
    HoverScaleOptions o;
    bool pressed, hovered, disabled;
    HoverScaleTarget want;
  } cases[] = {
      {{0.92, 1.04, -2, true, Q::smooth}, true, true, false, {0.92, 0}},
      {{0.92, 1.04, -2, true, Q::smooth}, false, true, false, {1.04, -2}},
      {{0.92, 1.04, -2, true, Q::smooth}, false, false, false, {1, 0}},
      {{0.92, 1.04, -2, true, Q::reduced}, false, true, false, {1, 0}},  // no hover effects
      {{0.92, 1.04, -2, true, Q::reduced}, true, false, false, {0.92, 0}},
      {{0.92, 1.04, -2, true, Q::off}, true, true, false, {1, 0}},
      {{0.92, 1.04, -2, false, Q::smooth}, true, true, false, {1, 0}},   // not enabled
      {{0.92, 1.04, -2, true, Q::smooth}, true, true, true, {1, 0}},     // platform asks
  };
  for (const Case& c : cases) EXPECT_EQ(hoverScaleTarget(c.o, c.pressed, c.hovered, c.disabled), c.want);
}

// The rows show the wide, tight, short-window and compact looks. They are 44 + 44 + 38 + 32 = 158
// px high; with 3 * 12 of spacing and 2 * 12 of padding that makes 218 of the image's 236 px. A
// further row needs a larger image and a new golden picture.
TEST(SegmentedChoice, Sheet) {
  zevo::test::TempDir tmp;
  ControlPalette p = testing_fixture::violetControls();
  std::vector<SegmentOption> three{{ControlIcon::play, "Далее"}, {ControlIcon::musicNote, "Текст"},
                                   {ControlIcon::people, "Похожие"}};
  std::vector<SegmentOption> four{{ControlIcon::play, "Один"}, {ControlIcon::musicNote, "Два"},
                                  {ControlIcon::people, "Три"}, {ControlIcon::image, "Четыре"}};
  // Each row states its width twice, to this box and as `available` to the control, which sizes
  // its options from the number it is told; the two must agree.
  auto at = [&](double w, kit::ViewPtr v) { return kit::sizedBox(w, std::nullopt, v); };
  auto sheet = kit::column(
      {at(400, segmentedChoice(p, three, 0, nullptr, false, view(900, 700), 400)),
       at(260, segmentedChoice(p, three, 1, nullptr, false, view(900, 700), 260)),
       at(300, segmentedChoice(p, four, 3, nullptr, false, view(900, 500), 300)),
       at(400, segmentedChoice(p, four, 2, nullptr, true, view(900, 700), 400))},
      {.direction = kit::Axis::vertical, .crossAxisAlignment = kit::CrossAxisAlignment::start,
       .mainAxisSize = kit::MainAxisSize::min, .spacing = 12});
  kit::UiRoot root;
  root.setView(kit::colored(kit::Color::fromARGB(0xFF0B0B10),
                            kit::align(kit::Alignment::topLeft(), kit::padding(12, sheet))));
  kit::Size size{424, 236};
  kit::CairoSurface img(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 424, 236));
  kit::CairoContext cr(cairo_create(img.get()));
  root.render(cr.get(), size);
  root.render(cr.get(), size);
  auto golden = std::filesystem::path(ZEVO_SOURCE_DIR) / "ui/common/controls/tests/golden/segmented_choice.png";
  EXPECT_TRUE(zevo::test::matches_golden(img.get(), golden, tmp.path(), {24, 200, {}}));
}

namespace {

// The scale the hover-scale transform applies to its child now.
double shownScale(kit::RenderNode* n) {
  // Depth-first, so the first transform met gives the answer. 0 doubles as "none found", which
  // works as long as no tested scale is 0.
  if (auto* t = dynamic_cast<kit::RenderTransform*>(n)) return t->childTransform(*t->children().front()).xx;
  for (auto& c : n->children())
    if (double s = shownScale(c.get()); s != 0) return s;
  return 0;
}

}  // namespace

TEST(HoverScale, PressShrinksAndASlipEndsThePress) {
  // Declared before the root, so the clock is still there when the root is destroyed.
  zevo::kit::VirtualClock clock;
  zevo::kit::ClockOverride useClock{clock};
  kit::UiRoot root;
  root.setView(kit::align(kit::Alignment::topLeft(),
                          hoverScale({0.92, 1.0, 0, true, kit::AnimationQuality::smooth},
                                     kit::sizedBox(100, 100, kit::colored(kit::kWhite)))));
  kit::Size size{200, 200};
  double now = 0;
  // Runs 60 frames 16 ms apart, 960 ms in all, so that the scale has come to rest before it is
  // read. `now` lives outside and keeps growing from call to call, so frame times never step back.
  auto settle = [&] {
    for (int i = 0; i < 60; ++i) {
      root.beginFrame(kit::FrameTime(std::int64_t(now * 1000)));
      kit::testing::pump(root, size);
      now += 16;
    }
  };
  settle();
  EXPECT_DOUBLE_EQ(shownScale(root.renderRoot()), 1.0);
  kit::testing::FakePointer m(root, 1, kit::PointerDeviceKind::mouse);
  m.down({50, 50});
  settle();
  EXPECT_NEAR(shownScale(root.renderRoot()), 0.92, 1e-9);
  // Distance counts from the press at (50, 50), which makes this about 5.7 px.
  m.moveTo({54, 54});  // within 8 px: still pressed
  settle();
  EXPECT_NEAR(shownScale(root.renderRoot()), 0.92, 1e-9);
  // This point is still inside the 100 px box, so the distance ends the press and not leaving the
  // control.
  m.moveTo({50, 62});  // 12 px away: the press ends
  settle();
  // The hovered scale is 1.0 too, so a pointer still over the box does not change the expected
  // value.
  EXPECT_NEAR(shownScale(root.renderRoot()), 1.0, 1e-9);
  m.up();
}
