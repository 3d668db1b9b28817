// Tooltips give way to the routes that cover their control, a snack bar can
// be taken away before its time, and menus open at an offset from their
// anchor with dividers of their own height.
#include <gtest/gtest.h>

#include <algorithm>

#include "toolkit/ui/overlays/navigator.h"
#include "toolkit/ui/overlays/tests/navigator_fixture.h"

namespace zevo::kit {
namespace {

using testing::FakePointer;

TEST_F(NavTest, OpeningADialogOrAPageDismissesTooltipsShownOrWaiting) {
  struct Case {
    const char* name;
    int restedMs;  // how long the pointer rested before the route came
    bool dialog;   // else a page
  } cases[] = {{"shown, then a dialog", 500, true},
               {"waiting, then a dialog", 200, true},
               {"shown, then a page", 500, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    nav().push(std::make_shared<PageRoute>([](BuildContext&) {
      return align(Alignment::topLeft(),
                   tooltip("Нравится", sizedBox(40, 40, colored(Color{1, 0, 0, 1}))));
    }));
    settle();
    FakePointer mouse(root, 1, PointerDeviceKind::mouse);
    auto tipShown = [&] {
      auto all = texts(root.renderRoot());
      return std::count(all.begin(), all.end(), "Нравится") == 1;
    };
    mouse.hover({20, 20});
    clock.advance(std::chrono::milliseconds(c.restedMs));
    frame();
    EXPECT_EQ(tipShown(), c.restedMs >= 500);
    if (c.dialog) {
      showDialog(*home, [](BuildContext&) { return sizedBox(200, 120, text("Приватность")); });
    } else {
      nav().push(std::make_shared<PageRoute>([](BuildContext&) { return text("Плейлист"); }));
    }
    settle();
    clock.advance(std::chrono::milliseconds(600));
    settle();
    EXPECT_FALSE(tipShown()) << "the tooltip stays over the route";

    // Back on the page, the control's tooltip works as before.
    nav().pop();
    settle();
    mouse.hover({200, 200});
    frame();
    mouse.hover({20, 20});
    clock.advance(std::chrono::milliseconds(500));
    frame();
    EXPECT_TRUE(tipShown());
    mouse.hover({200, 200});
    nav().pop();
    settle();
  }
}

TEST_F(NavTest, HidingTheSnackBarTakesItAwayAndTheNextOneStaysItsTime) {
  auto count = [&](const std::string& t) {
    auto all = texts(root.renderRoot());
    return std::count(all.begin(), all.end(), t);
  };
  hideSnackBar(*home);  // none shown: nothing happens
  showSnackBar(*home, "Собираю общую волну…");
  frame();
  EXPECT_EQ(count("Собираю общую волну…"), 1);
  hideSnackBar(*home);
  frame();
  EXPECT_EQ(count("Собираю общую волну…"), 0);
  // The hidden one's timer is gone: it cannot take the next one away early.
  clock.advance(std::chrono::milliseconds(1000));
  showSnackBar(*home, "Не получилось — проверь интернет");
  frame();
  clock.advance(std::chrono::milliseconds(3500));
  frame();
  EXPECT_EQ(count("Не получилось — проверь интернет"), 1);
  clock.advance(std::chrono::milliseconds(500));
  frame();
  EXPECT_EQ(count("Не получилось — проверь интернет"), 0);
}

TEST(MenuPosition, AtAnOffsetFromTheAnchorKeptInsideTheWindow) {
  const Size screen{400, 600};
  const Rect button = Rect::fromLTWH(300, 540, 34, 34);
  struct Case {
    Offset offset;
    Size menu;
    Rect expected;
  } cases[] = {
      // Opens upwards from the bar's button.
      {{0, -220}, {300, 208}, Rect::fromLTWH(92, 320, 300, 208)},
      // Taller than the room below the offset: held 8 px above the bottom.
      {{0, -396}, {300, 480}, Rect::fromLTWH(92, 112, 300, 480)},
      // Past the top: held 8 px below it.
      {{0, -600}, {100, 100}, Rect::fromLTWH(292, 8, 100, 100)},
      {{-200, -100}, {100, 50}, Rect::fromLTWH(100, 440, 100, 50)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(menuPosition(button, c.menu, screen, c.offset), c.expected)
        << c.offset.x << "," << c.offset.y;
  }
}

TEST_F(NavTest, AMenuAtAnOffsetOpensThereWithItsDividersHeight) {
  std::vector<std::string> picked;
  MenuOptions o;
  o.offset = Offset{0, -200};
  o.width = 200;
  showMenu(*home, Rect::fromLTWH(40, 260, 30, 30),
           {{.label = "Play", .onSelected = [&] { picked.push_back("play"); }},
            {.divider = true, .height = 16},
            {.label = "Add", .onSelected = [&] { picked.push_back("add"); }}},
           o);
  settle();
  FakePointer finger(root);
  // Rows from y 60: 8 padding, Play 48, divider 16, Add 48.
  finger.tap({100, 60 + 8 + 48 + 12});  // the divider
  settle();
  EXPECT_TRUE(picked.empty());
  finger.tap({100, 60 + 8 + 48 + 16 + 4});
  settle();
  EXPECT_EQ(picked, (std::vector<std::string>{"add"}));
}

}  // namespace
}  // namespace zevo::kit
