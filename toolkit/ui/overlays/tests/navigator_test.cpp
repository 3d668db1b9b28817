// Routes, transitions, dialogs, menus, snack bars and tooltips on an overlay.
#include "toolkit/ui/overlays/navigator.h"

#include <gtest/gtest.h>

#include "toolkit/ui/overlays/tests/navigator_fixture.h"
#include "toolkit/ui/widgets/gestures.h"

namespace zevo::kit {
namespace {

using testing::FakePointer;

TEST_F(NavTest, PushCoversAndKeepsTheHomePageThenPopReturnsAResult) {
  std::any result;
  auto page = std::make_shared<PageRoute>([this](BuildContext&) { return std::make_shared<Page>("details", &log); });
  page->onComplete = [&](const std::any& r) { result = r; };
  nav().push(page);
  frame();
  frame();
  EXPECT_EQ(shown(), (std::vector<std::string>{"home", "details"}));  // both during the transition
  settle();
  EXPECT_EQ(shown(), (std::vector<std::string>{"details"}));  // home is covered, kept offstage
  // No "dispose home" here: being covered does not end the home page's state.
  EXPECT_EQ(log, (std::vector<std::string>{"init home", "init details"}));

  // The result is there after one frame, while the page is still on its way out; the dispose is
  // looked for only after settling.
  EXPECT_TRUE(nav().pop(std::string("saved")));
  frame();
  EXPECT_EQ(std::any_cast<std::string>(result), "saved");
  EXPECT_EQ(shown(), (std::vector<std::string>{"home", "details"}));
  settle();
  EXPECT_EQ(shown(), (std::vector<std::string>{"home"}));
  EXPECT_EQ(log.back(), "dispose details");
  EXPECT_FALSE(nav().pop());  // the home route stays
  // The refused pop must not start a transition, so no frame is pending.
  EXPECT_FALSE(root.needsFrame());
}

TEST_F(NavTest, DialogBarrierDismissesUnlessTold) {
  int closed = 0;
  auto d = showDialog(*home, [](BuildContext&) { return sizedBox(300, 100, text("Удалить?")); });
  // An empty result adds 1 and one with a value adds 100, so a total of exactly 1 means a single
  // completion without a value.
  d->onComplete = [&](const std::any& r) { closed += r.has_value() ? 100 : 1; };
  settle();
  // The walk follows tree order, so the front route's text comes last.
  EXPECT_EQ(texts(root.renderRoot()).back(), "Удалить?");
  FakePointer finger(root);
  finger.tap({200, 150});  // on the dialog: stays
  settle();
  EXPECT_EQ(closed, 0);
  finger.tap({10, 10});  // on the barrier
  settle();
  EXPECT_EQ(closed, 1);
  EXPECT_EQ(nav().routes().size(), 1u);

  showDialog(*home, [](BuildContext&) { return sizedBox(300, 100); }, {.barrierDismissible = false});
  settle();
  finger.tap({10, 10});
  settle();
  // The same tap on the barrier now leaves both routes, home and the dialog.
  EXPECT_EQ(nav().routes().size(), 2u);
}

// A page pushed over a dialog or a sheet (an eyedropper over a colour
// dialog) hides it without ending it: the dialog's state is the same one
// when the page pops, so what it was waiting for still reaches it.
TEST_F(NavTest, ADialogOrASheetUnderAPageKeepsItsState) {
  for (const bool sheet : {false, true}) {
    SCOPED_TRACE(sheet ? "sheet" : "dialog");
    // Drops "init home" in the first round and the first round's lines in the second, so the exact
    // comparison below sees this round alone.
    log.clear();
    auto builder = [this](BuildContext&) { return std::make_shared<Page>("picker", &log); };
    RoutePtr under = sheet ? showBottomSheet(*home, builder) : showDialog(*home, builder);
    settle();
    nav().push(std::make_shared<PageRoute>(
        [this](BuildContext&) { return std::make_shared<Page>("eyedropper", &log); }));
    settle();
    EXPECT_EQ(shown(), (std::vector<std::string>{"eyedropper"}));
    nav().pop();
    settle();
    EXPECT_EQ(shown(), (std::vector<std::string>{"home", "picker"}));
    // One "init picker" and no dispose of it: the state lived on under the page instead of being
    // built again.
    EXPECT_EQ(log,
              (std::vector<std::string>{"init picker", "init eyedropper", "dispose eyedropper"}));
    // Ends the dialog or sheet by its pointer, which leaves just the home route for the next
    // round.
    nav().removeRoute(under.get());
    settle();
    EXPECT_EQ(log.back(), "dispose picker");
  }
}

// The expected sizes leave 48 px of the window's width and 40 of its height: 400 by 300 gives 352
// by 260. A wide window stops at maxWidth instead, and in the 300 by 200 one 252 by 160 is raised
// to 280 by 220.
TEST(DialogConstraints, FollowTheWindow) {
  struct Case {
    Size screen;
    double maxWidth;
    double w, h;
  } cases[] = {
      {{1280, 800}, 460, 460, 760}, {{1280, 800}, 680, 680, 760}, {{400, 300}, 460, 352, 260},
      {{300, 200}, 460, 280, 220},  // minimums
  };
  for (const auto& c : cases) {
    const BoxConstraints k = dialogConstraints(c.screen, c.maxWidth);
    EXPECT_EQ(k.maxWidth, c.w);
    EXPECT_EQ(k.maxHeight, c.h);
  }
}

// The first menu starts at the anchor's bottom, 20 + 20 = 40. The second would end at 270 + 100 =
// 370, past 300, so it goes above at 250 - 100 = 150. The third would reach 480 across, so its
// left is held at 400 - 100 - 8 = 292.
TEST(MenuPosition, BelowWhenItFitsElseAboveAndInside) {
  const Size screen{400, 300};
  EXPECT_EQ(menuPosition(Rect::fromLTWH(20, 20, 50, 20), {100, 100}, screen), Rect::fromLTWH(20, 40, 100, 100));
  EXPECT_EQ(menuPosition(Rect::fromLTWH(20, 250, 50, 20), {100, 100}, screen), Rect::fromLTWH(20, 150, 100, 100));
  EXPECT_EQ(menuPosition(Rect::fromLTWH(380, 20, 10, 20), {100, 100}, screen).left, 292);
}

TEST_F(NavTest, MenuSelectsEnabledItemsAndClosesOnOutsideTaps) {
  std::vector<std::string> picked;
  // A lambda, so that both menus get a fresh list; the callbacks write to picked by reference.
  auto items = [&] {
    return std::vector<MenuItem>{{.label = "Play", .onSelected = [&] { picked.push_back("play"); }},
                                 {.divider = true},
                                 {.label = "Share", .enabled = false, .onSelected = [&] { picked.push_back("share"); }},
                                 {.label = "Add", .secondLine = "to playlist", .onSelected = [&] { picked.push_back("add"); }}};
  };
  // The anchor ends at y 40 + 20 = 60, which is where the menu's top lies for the taps below.
  showMenu(*home, Rect::fromLTWH(40, 40, 60, 20), items());
  settle();
  FakePointer finger(root);
  // Rows: 8 padding, Play 48, divider 9, Share 48, Add 64 — from y 60.
  finger.tap({100, 60 + 8 + 48 + 9 + 20});  // Share: disabled
  // The tap at y 145 is inside Share's row, 125 to 173; a disabled row neither calls back nor
  // closes the menu.
  settle();
  EXPECT_TRUE(picked.empty());
  EXPECT_EQ(nav().routes().size(), 2u);
  // y 88 is inside Play's row, 68 to 116.
  finger.tap({100, 60 + 8 + 20});  // Play
  settle();
  EXPECT_EQ(picked, (std::vector<std::string>{"play"}));
  EXPECT_EQ(nav().routes().size(), 1u);

  showMenu(*home, Rect::fromLTWH(40, 40, 60, 20), items());
  settle();
  finger.tap({390, 290});
  settle();
  EXPECT_EQ(nav().routes().size(), 1u);
  // Still the one pick from the first menu: closing by an outside tap selects nothing.
  EXPECT_EQ(picked.size(), 1u);
}

TEST_F(NavTest, SnackBarReplacesTheLastAndLeavesAfterFourSeconds) {
  int undone = 0;
  showSnackBar(*home, "Первый");
  frame();
  showSnackBar(*home, "Трек удалён", {.actionLabel = "Отменить", .onAction = [&] { ++undone; }});
  frame();
  auto all = texts(root.renderRoot());
  // Counted with texts(), so the first bar has to be out of the tree, not merely hidden offstage.
  EXPECT_EQ(std::count(all.begin(), all.end(), "Первый"), 0);
  EXPECT_EQ(std::count(all.begin(), all.end(), "Трек удалён"), 1);
  clock.advance(std::chrono::milliseconds(3999));
  frame();
  all = texts(root.renderRoot());
  EXPECT_EQ(std::count(all.begin(), all.end(), "Трек удалён"), 1);
  // This last millisecond makes 4000. The frames in between add nothing to the clock, so the limit
  // can be tested exactly.
  clock.advance(std::chrono::milliseconds(1));
  frame();
  all = texts(root.renderRoot());
  EXPECT_EQ(std::count(all.begin(), all.end(), "Трек удалён"), 0);
  // Leaving by time must not run the action.
  EXPECT_EQ(undone, 0);
}

TEST_F(NavTest, TooltipWaitsThenShowsAndHidesOnExit) {
  // The tooltip's control fills the 40 by 40 corner at the top left, so (20, 20) is over it and
  // (200, 200) is not.
  nav().push(std::make_shared<PageRoute>([](BuildContext&) {
    return align(Alignment::topLeft(), tooltip("Нравится", sizedBox(40, 40, colored(Color{1, 0, 0, 1}))));
  }));
  settle();
  FakePointer mouse(root, 1, PointerDeviceKind::mouse);
  auto has = [&] {
    auto all = texts(root.renderRoot());
    return std::count(all.begin(), all.end(), "Нравится") == 1;
  };
  mouse.hover({20, 20});
  // One millisecond short of the 500 ms the pointer must rest.
  clock.advance(std::chrono::milliseconds(499));
  frame();
  EXPECT_FALSE(has());
  clock.advance(std::chrono::milliseconds(1));
  frame();
  EXPECT_TRUE(has());
  // The clock stands still here: leaving the control hides the tooltip by the next frame, with no
  // delay of its own.
  mouse.hover({200, 200});
  frame();
  EXPECT_FALSE(has());
}

}  // namespace
}  // namespace zevo::kit
