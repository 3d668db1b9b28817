// The page switch: how each switch plays by quality and rapidity, the
// rapid-switch timing it records, its frames under the virtual clock and
// contact-sheet goldens (ZEVO_UPDATE_GOLDENS=1 rewrites them).
#include <gtest/gtest.h>

#include "toolkit/ui/tests/golden.h"
#include "ui/common/motion/page_switch_timing.h"
#include "ui/common/motion/page_switch_transition.h"
#include "ui/common/motion/tests/motion_fixture.h"

namespace zevo::ui {
namespace {

using kit::AnimationQuality;
using motion_testing::bandedPage;
using motion_testing::findNode;
using motion_testing::MotionHarness;
using motion_testing::switchTo;
using std::chrono::milliseconds;

const kit::Color kBlue = kit::Color::fromARGB(0xFF4A78D0);
const kit::Color kOrange = kit::Color::fromARGB(0xFFE08A3C);

kit::ViewPtr page(const std::string& key, int index, int* created = nullptr) {
  return pageSwitchTransition({key, index},
                              bandedPage(index % 2 ? kOrange : kBlue, {200, 120}, created));
}

struct Shown {
  double opacity, dy;
};
Shown shown(MotionHarness& h) {
  auto* o = findNode<kit::RenderOpacity>(h.renderRoot());
  auto* t = findNode<kit::RenderTransform>(h.renderRoot());
  return {o->opacity(), t->childTransform(*t->children().front()).y0};
}

TEST(PageSwitchPlan, ByQualityGateAndRapidity) {
  const MotionGate smooth{}, reduced{AnimationQuality::reduced}, off{AnimationQuality::off};
  const MotionGate platformOff{AnimationQuality::smooth, true, true},
      muted{AnimationQuality::smooth, false, false};
  struct Case {
    const char* name;
    MotionGate gate;
    bool rapid;
    PageSwitchPlan plan;
  } cases[] = {
      {"smooth", smooth, false, {true, milliseconds(115), 6, 0.28}},
      {"smooth rapid", smooth, true, {true, milliseconds(70), 3, 0.62}},
      {"reduced", reduced, false, {true, milliseconds(65), 6, 0.28}},
      {"reduced rapid", reduced, true, {true, milliseconds(65), 3, 0.62}},
      {"off", off, false, {false, {}, 6, 0.28}},
      {"platform disables", platformOff, false, {false, {}, 6, 0.28}},
      {"tickers muted", muted, true, {false, {}, 3, 0.62}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(pageSwitchPlan(c.gate, c.rapid, milliseconds(115)), c.plan) << c.name;
}

TEST(PageSwitchFrame, FadesAlwaysAndSlidesOnlyWhenSmooth) {
  const PageSwitchPlan plan{true, milliseconds(115), 6, 0.28};
  EXPECT_DOUBLE_EQ(pageSwitchFrame(plan, AnimationQuality::smooth, 1, 0).opacity, 0.28);
  EXPECT_DOUBLE_EQ(pageSwitchFrame(plan, AnimationQuality::smooth, 1, 0).dy, 6);
  EXPECT_DOUBLE_EQ(pageSwitchFrame(plan, AnimationQuality::smooth, -1, 0).dy, -6);
  EXPECT_EQ(pageSwitchFrame(plan, AnimationQuality::reduced, 1, 0).dy, 0);
  const PageSwitchFrame mid = pageSwitchFrame(plan, AnimationQuality::smooth, 1, 0.5);
  EXPECT_GT(mid.opacity, 0.28);
  EXPECT_LT(mid.opacity, 1);
  EXPECT_GT(mid.dy, 0);
  EXPECT_LT(mid.dy, 6);
  // Near the end the slide is below its threshold and no transform applies.
  EXPECT_EQ(pageSwitchFrame(plan, AnimationQuality::smooth, 1, 0.999).dy, 0);
  const PageSwitchFrame end = pageSwitchFrame(plan, AnimationQuality::smooth, 1, 1);
  EXPECT_EQ(end.opacity, 1);
  EXPECT_EQ(end.dy, 0);
}

// Each switch of the view is recorded; whether it was rapid follows the
// time since the previous switch, rapid or not.
TEST(PageSwitchTiming, RapidCasesThroughTheView) {
  struct Case {
    std::vector<int> atMs;
    std::vector<bool> rapid;
  } cases[] = {
      {{0, 319}, {false, true}},
      {{0, 320}, {false, false}},
      {{0, 300, 600}, {false, true, true}},
      {{0, 300, 700}, {false, true, false}},
  };
  for (const Case& c : cases) {
    MotionHarness h;
    h.show(page("start", 0));
    h.frame(5000);  // long after start-up: the first switch is still ordinary
    const double base = h.nowMs();
    for (size_t i = 0; i < c.atMs.size(); ++i) {
      h.at(base + c.atMs[i]);
      h.show(page("p" + std::to_string(i), int(i) + 1));
      EXPECT_EQ(PageSwitchTiming::lastSwitchRapid, c.rapid[i])
          << c.atMs.size() << " switches, #" << i;
      EXPECT_EQ(PageSwitchTiming::lastSwitchMs, c.atMs[i])
          << "the clock starts at the first switch";
    }
  }
}

TEST(PageSwitchTiming, BurstLastsUntil360MsAfterARapidSwitch) {
  struct Case {
    int gapMs, probeMs;
    bool burst;
  } cases[] = {{200, 359, true}, {200, 360, false}, {400, 0, false}, {400, 100, false}};
  for (const Case& c : cases) {
    MotionHarness h;
    h.show(page("a", 0));
    h.show(page("b", 1));
    h.frame(c.gapMs);
    h.show(page("c", 2));
    h.frame(c.probeMs);
    EXPECT_EQ(isInRapidSwitchBurst(), c.burst) << c.gapMs << " then " << c.probeMs;
  }
}

TEST(PageSwitchTiming, AnEqualKeyIsNoSwitch) {
  MotionHarness h;
  h.show(page("a", 0));
  h.frame(100);
  h.show(page("a", 3));
  EXPECT_EQ(PageSwitchTiming::lastSwitchMs, -10000);
  EXPECT_FALSE(PageSwitchTiming::lastSwitchRapid);
  EXPECT_FALSE(h.needsFrame());
}

TEST(PageSwitchTransition, SmoothSwitchFadesAndSlidesThenRests) {
  MotionHarness h;
  h.show(page("a", 2));
  h.frame(16);
  EXPECT_FALSE(h.needsFrame()) << "at rest nothing is scheduled";
  switchTo(h, page("b", 3));
  EXPECT_NEAR(shown(h).opacity, 0.28, 1e-9);
  EXPECT_NEAR(shown(h).dy, 6, 1e-9) << "a higher index enters from below";
  h.frame(40);
  EXPECT_GT(shown(h).opacity, 0.28);
  EXPECT_LT(shown(h).opacity, 1);
  EXPECT_GT(shown(h).dy, 0);
  h.frame(75);
  EXPECT_EQ(shown(h).opacity, 1);
  EXPECT_EQ(shown(h).dy, 0);
  h.frame(16);
  EXPECT_FALSE(h.needsFrame());

  h.frame(1000);
  switchTo(h, page("c", 0));
  EXPECT_NEAR(shown(h).dy, -6, 1e-9) << "a lower index enters from above";
}

TEST(PageSwitchTransition, RapidSwitchIsShorterAndSubtler) {
  MotionHarness h;
  h.show(page("a", 0));
  h.show(page("b", 1));
  h.frame(200);
  switchTo(h, page("c", 2));
  EXPECT_NEAR(shown(h).opacity, 0.62, 1e-9);
  EXPECT_NEAR(shown(h).dy, 3, 1e-9);
  h.frame(69);
  EXPECT_LT(shown(h).opacity, 1);
  h.frame(2);
  EXPECT_EQ(shown(h).opacity, 1);
}

TEST(PageSwitchTransition, ReducedFadesOnlyAndOffJumps) {
  MotionHarness h;
  h.quality = AnimationQuality::reduced;
  h.show(page("a", 0));
  switchTo(h, page("b", 1));
  EXPECT_NEAR(shown(h).opacity, 0.28, 1e-9);
  EXPECT_EQ(shown(h).dy, 0);
  h.frame(64);
  EXPECT_LT(shown(h).opacity, 1);
  h.frame(2);
  EXPECT_EQ(shown(h).opacity, 1);

  h.quality = AnimationQuality::off;
  h.frame(1000);
  h.show(page("c", 2));
  EXPECT_EQ(shown(h).opacity, 1);
  EXPECT_FALSE(h.needsFrame());
  EXPECT_FALSE(PageSwitchTiming::lastSwitchRapid);
  EXPECT_EQ(PageSwitchTiming::lastSwitchMs, 1066) << "recorded whatever the quality";
}

TEST(PageSwitchTransition, ClosingTheGateMidSwitchEndsIt) {
  for (int way = 0; way < 3; ++way) {
    MotionHarness h;
    h.show(page("a", 0));
    switchTo(h, page("b", 1));
    h.frame(30);
    ASSERT_LT(shown(h).opacity, 1);
    if (way == 0) h.quality = AnimationQuality::off;
    if (way == 1) h.tickers = false;
    if (way == 2) h.setPlatformDisabled(true);
    h.rescope();
    EXPECT_EQ(shown(h).opacity, 1) << way;
    EXPECT_EQ(shown(h).dy, 0) << way;
  }
}

TEST(PageSwitchTransition, APageKeepsItsStateWhileItMovesAndANewKeyStartsAfresh) {
  MotionHarness h;
  int created = 0;
  h.show(page("a", 0, &created));
  h.show(page("b", 1, &created));
  EXPECT_EQ(created, 2);
  h.run(120);
  h.show(page("b", 1, &created));
  EXPECT_EQ(created, 2) << "the moving and the resting page are one element";
  h.show(page("a", 0, &created));
  EXPECT_EQ(created, 3);
}

kit::RenderPaintAhead* aheadNode(kit::RenderNode* n) {
  if (auto* a = dynamic_cast<kit::RenderPaintAhead*>(n); a && a->ahead() != kit::Ahead::no) return a;
  for (auto& c : n->children())
    if (auto* a = aheadNode(c.get())) return a;
  return nullptr;
}

kit::RenderNode* pageLayer(kit::RenderNode* n) {
  while (n && !n->isRepaintBoundary()) n = n->child();
  return n;
}

// Page a or b by `index`, each switch made between frames as the shell's
// navigation makes it; `created` counts the pages' states.
struct IndexedPages {
  IndexedPages() {
    h.show(kit::listenableBuilder(index, [this](kit::BuildContext&) {
      return page(index.value() ? "b" : "a", index.value(), &created);
    }));
    h.frame(1000);
  }
  MotionHarness h;
  kit::ValueNotifier<int> index{0};
  int created = 0;
};

// A gate that closes on the switch's own frame, before the new page is
// built, shows the new page at once.
TEST(PageSwitchTransition, ClosingTheGateOnTheSwitchsOwnFrameShowsTheNewPage) {
  for (int way = 0; way < 3; ++way) {
    IndexedPages p;
    auto& [h, index, created] = p;
    index.set(1);
    h.frame(16);
    ASSERT_EQ(created, 1);
    if (way == 0) h.quality = AnimationQuality::off;
    if (way == 1) h.tickers = false;
    if (way == 2) h.setPlatformDisabled(true);
    h.rescope();
    kit::CairoSurface img = h.render();
    EXPECT_EQ(kit::testing::pixelAt(img.get(), 100, 80).b, 0x3C) << way;
    EXPECT_EQ(shown(h).opacity, 1) << way;
    h.frame(16);
    h.frame(16);
    EXPECT_FALSE(h.needsFrame()) << way;
    EXPECT_EQ(created, 2) << way;
  }
}

// A gate that closes while the new page is still held back (laid out, or
// painted ahead) shows it at once, and nothing is left scheduled.
TEST(PageSwitchTransition, ClosingTheGateWhileAPageIsHeldBackShowsItAtOnce) {
  for (int stage = 0; stage < 2; ++stage) {
    for (int way = 0; way < 3; ++way) {
      MotionHarness h;
      h.show(page("a", 0));
      h.show(page("b", 1));
      for (int i = 0; i < stage; ++i) h.frame(0);
      ASSERT_TRUE(aheadNode(h.renderRoot())) << stage;
      if (way == 0) h.quality = AnimationQuality::off;
      if (way == 1) h.tickers = false;
      if (way == 2) h.setPlatformDisabled(true);
      h.rescope();
      EXPECT_FALSE(aheadNode(h.renderRoot())) << stage << way;
      EXPECT_EQ(shown(h).opacity, 1) << stage << way;
      kit::CairoSurface img = h.render();
      EXPECT_EQ(kit::testing::pixelAt(img.get(), 100, 80).b, 0x3C) << "page b shows" << stage << way;
      h.frame(8);
      EXPECT_FALSE(h.needsFrame()) << stage << way;
    }
  }
}

// A switch made between frames (as the shell's navigation does): its own
// frame leaves the page area as it is, the next builds and lays out the
// new page, the one after paints it into its layer, and the page on
// screen stays for all three; the frame after starts the fade from that
// layer, and the curve runs as it does from the first visible frame of
// any switch.
TEST(PageSwitchTransition, TheNewPageIsLaidOutThenPaintedAheadAndTheFadeStartsAfter) {
  IndexedPages p;
  auto& [h, index, created] = p;
  auto centre = [&h] {
    kit::CairoSurface img = h.render();
    return kit::testing::pixelAt(img.get(), 100, 80);
  };
  EXPECT_EQ(centre().b, 0xD0) << "page a is shown";

  index.set(1);
  h.frame(8);
  EXPECT_FALSE(aheadNode(h.renderRoot()));
  EXPECT_EQ(created, 1) << "not built on the switch's own frame";
  EXPECT_EQ(centre().b, 0xD0);
  EXPECT_TRUE(h.needsFrame());

  h.frame(8);
  EXPECT_EQ(created, 2);
  kit::RenderPaintAhead* ahead = aheadNode(h.renderRoot());
  ASSERT_TRUE(ahead);
  EXPECT_EQ(ahead->ahead(), kit::Ahead::layOut);
  kit::RenderNode* layer = pageLayer(ahead);
  ASSERT_TRUE(layer);
  EXPECT_EQ(layer->size(), (kit::Size{200, 120})) << "built and laid out";
  EXPECT_EQ(layer->debugPaintCount(), 0) << "not painted on the frame that built it";
  EXPECT_EQ(centre().b, 0xD0) << "page a stays on screen";

  h.frame(8);
  ASSERT_EQ(aheadNode(h.renderRoot()), ahead);
  EXPECT_EQ(ahead->ahead(), kit::Ahead::paint);
  EXPECT_EQ(layer->debugPaintCount(), 1) << "painted into its layer";
  EXPECT_EQ(centre().b, 0xD0) << "page a stays on screen for that frame too";
  EXPECT_TRUE(h.needsFrame());

  h.frame(8);
  EXPECT_FALSE(aheadNode(h.renderRoot()));
  EXPECT_NEAR(shown(h).opacity, 0.28, 1e-9);
  EXPECT_NEAR(shown(h).dy, 6, 1e-9);
  EXPECT_EQ(layer->debugPaintCount(), 1) << "the fade composites the layer painted ahead";
  h.frame(40);
  EXPECT_GT(shown(h).opacity, 0.28);
  EXPECT_LT(shown(h).opacity, 1);
  h.frame(75);
  EXPECT_EQ(shown(h).opacity, 1);
  EXPECT_EQ(shown(h).dy, 0);
  h.frame(16);
  EXPECT_FALSE(h.needsFrame());
}

// Going back to the page on screen while the new one is still held back
// leaves that page as it is: no fade, whatever stage the other had reached.
TEST(PageSwitchTransition, ReturningToThePageOnScreenWhileTheNewOneIsHeldLeavesItAlone) {
  for (int stage = 0; stage < 3; ++stage) {
    IndexedPages p;
    auto& [h, index, created] = p;
    index.set(1);
    for (int i = 0; i <= stage; ++i) h.frame(16);
    index.set(0);
    double lowest = 1;
    for (int i = 0; i < 20; ++i) {
      h.frame(16);
      lowest = std::min(lowest, shown(h).opacity);
      EXPECT_FALSE(aheadNode(h.renderRoot())) << stage;
    }
    EXPECT_EQ(lowest, 1) << "stage " << stage;
    EXPECT_EQ(created, stage == 0 ? 1 : 2) << "page a kept its state";
    kit::CairoSurface img = h.render();
    EXPECT_EQ(kit::testing::pixelAt(img.get(), 100, 80).b, 0xD0) << stage;
    EXPECT_FALSE(h.needsFrame()) << stage;
  }
}

// A second switch while the first page is still held back starts the
// stages again for the newest page; the page on screen stays throughout,
// and the page it replaces never shows.
TEST(PageSwitchTransition, ASwitchWhileAPageIsHeldBackHoldsBackTheNewestInstead) {
  MotionHarness h;
  kit::ValueNotifier<int> index(0);
  int created = 0;
  h.show(kit::listenableBuilder(index, [&](kit::BuildContext&) {
    return page(std::string(1, char('a' + index.value())), index.value(), &created);
  }));
  h.frame(1000);
  index.set(1);
  h.frame(8);
  h.frame(8);
  h.frame(8);
  ASSERT_EQ(aheadNode(h.renderRoot())->ahead(), kit::Ahead::paint);
  index.set(2);
  h.frame(8);
  EXPECT_FALSE(aheadNode(h.renderRoot())) << "the newest page waits a frame like any other";
  kit::CairoSurface img = h.render();
  EXPECT_EQ(kit::testing::pixelAt(img.get(), 100, 80).b, 0xD0) << "page a is still shown";
  h.frame(8);
  kit::RenderPaintAhead* ahead = aheadNode(h.renderRoot());
  ASSERT_TRUE(ahead);
  EXPECT_EQ(ahead->ahead(), kit::Ahead::layOut);
  EXPECT_EQ(created, 3);
  img = h.render();
  EXPECT_EQ(kit::testing::pixelAt(img.get(), 100, 80).b, 0xD0) << "page a is still shown";
  h.frame(8);
  h.frame(8);
  EXPECT_FALSE(aheadNode(h.renderRoot()));
  EXPECT_NEAR(shown(h).opacity, 0.62, 1e-9) << "a rapid switch's fade";
  h.run(200);
  EXPECT_EQ(shown(h).opacity, 1);
  EXPECT_FALSE(h.needsFrame());
}

TEST(PageSwitchTransition, GoldenFramesSmoothReducedOff) {
  const std::vector<double> times = {0, 16, 40, 80, 120};
  for (AnimationQuality q :
       {AnimationQuality::smooth, AnimationQuality::reduced, AnimationQuality::off}) {
    MotionHarness h;
    h.quality = q;
    h.show(page("a", 0));
    switchTo(h, page("b", 1));
    EXPECT_TRUE(motion_testing::framesMatchGolden(h, times,
                                                  std::string("page_switch_") + kit::toString(q)));
  }
}

}  // namespace
}  // namespace zevo::ui
