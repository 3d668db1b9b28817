// Selecting and copying a paragraph: presses, drags, Shift, double and
// triple presses, the keys, the selection menu, painting and focus.
#include "toolkit/ui/overlays/selectable_text.h"

#include <gtest/gtest.h>

#include <functional>

#include "toolkit/async/clock.h"
#include "toolkit/ui/tests/pump.h"
#include "toolkit/ui/widgets/focus.h"
#include "toolkit/ui/widgets/views.h"

namespace zevo::kit {
namespace {

using testing::FakePointer;
using testing::pump;

const std::string kText = "Night drive home\nlights of the city";

class SelectTest : public ::testing::Test {
 protected:
  void show(ViewPtr other = nullptr) {
    ViewPtr body =
        padding(10, selectableText(kText, style,
                                   {.copyLabel = "Копировать", .selectAllLabel = "Выделить все"}));
    if (other) body = column({body, other});
    root.setView(navigator([this, body](BuildContext& ctx) {
      home = &ctx;
      return body;
    }));
    frame();
  }
  void frame() {
    root.beginFrame(FrameTime(std::int64_t(now * 1000)));
    pump(root, {400, 300});
    now += 16;
  }
  void settle() {
    for (int i = 0; i < 100 && root.needsFrame(); ++i) frame();
  }
  RenderSelectableText* node() {
    std::function<RenderSelectableText*(RenderNode*)> find =
        [&](RenderNode* n) -> RenderSelectableText* {
      if (auto* s = dynamic_cast<RenderSelectableText*>(n)) return s;
      for (auto& c : n->children())
        if (auto* s = find(c.get())) return s;
      return nullptr;
    };
    return find(root.renderRoot());
  }
  // The root point of the caret before byte `i`, halfway down its line.
  Offset at(std::size_t i) {
    RenderSelectableText* n = node();
    const Rect c = n->textLayout().caretRect(int(i));
    return n->rectIn(nullptr).topLeft() + Offset{c.left + 0.5, c.top + c.height() / 2};
  }
  std::string selected() { return node()->selectedText(); }
  bool key(std::uint32_t k, std::uint32_t mods) {
    const bool handled = root.dispatchKey({KeyPhase::down, k, {}, mods});
    frame();
    return handled;
  }
  std::optional<std::string> clipboard() {
    std::optional<std::string> held;
    root.focusManager().clipboard().requestText([&](std::optional<std::string> t) { held = t; });
    return held;
  }

  VirtualClock clock;
  ClockOverride useClock{clock};
  UiRoot root;
  BuildContext* home = nullptr;
  double now = 0;
  TextStyle style{.family = "DejaVu Sans", .size = 14};
};

TEST_F(SelectTest, ADragSelectsAndControlCCopiesIt) {
  show();
  FakePointer mouse(root, 1, PointerDeviceKind::mouse);
  mouse.down(at(0));
  frame();
  mouse.moveTo(at(5));
  frame();
  mouse.up();
  frame();
  EXPECT_EQ(selected(), "Night");
  EXPECT_EQ(root.cursor(), "text");
  EXPECT_TRUE(key(keys::kC, kModControl));
  EXPECT_EQ(clipboard(), "Night");
  // Shift extends from where the selection began.
  mouse.wait(1000);
  mouse.down(at(0));
  mouse.up();
  frame();
  EXPECT_EQ(selected(), "");
  mouse.wait(1000);
  root.dispatch([&] {
    PointerEvent e;
    e.phase = PointerPhase::down;
    e.kind = PointerDeviceKind::mouse;
    e.pointer = 1;
    e.position = at(11);
    e.buttons = kButtonPrimary;
    e.modifiers = kModShift;
    e.timeMs = 5000;
    return e;
  }());
  mouse.up();
  frame();
  EXPECT_EQ(selected(), "Night drive");
}

TEST_F(SelectTest, DoubleAndTriplePressesTakeTheWordAndTheLine) {
  show();
  FakePointer mouse(root, 1, PointerDeviceKind::mouse);
  struct Case {
    int presses;
    std::size_t where;
    std::string expected;
  };
  const std::vector<Case> cases{
      {2, 8, "drive"},                // inside a word
      {2, 22, "lights"},              // on the second line
      {3, 8, "Night drive home"},     // the first line
      {3, 30, "lights of the city"},  // the last line
      {2, 5, " "},                    // a space is itself
  };
  for (const Case& c : cases) {
    mouse.wait(1000);
    for (int i = 0; i < c.presses; ++i) {
      mouse.down(at(c.where));
      mouse.wait(40);
      mouse.up();
      mouse.wait(60);
    }
    frame();
    EXPECT_EQ(selected(), c.expected) << c.presses << " at " << c.where;
  }
}

TEST_F(SelectTest, ControlASelectsAllAndTheSelectionIsPainted) {
  show();
  RenderSelectableText* n = node();
  CairoSurface plain(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 400, 300));
  {
    CairoContext cr(cairo_create(plain.get()));
    root.render(cr.get(), {400, 300});
  }
  FakePointer mouse(root, 1, PointerDeviceKind::mouse);
  mouse.tap(at(3));
  frame();
  EXPECT_TRUE(key(keys::kA, kModControl));
  EXPECT_EQ(selected(), kText);
  CairoSurface lit(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 400, 300));
  {
    CairoContext cr(cairo_create(lit.get()));
    root.render(cr.get(), {400, 300});
  }
  // A point between two letters of the first line is tinted only when selected.
  const Offset p = at(5);
  EXPECT_NE(testing::pixelRgb(lit.get(), int(p.x), int(p.y)),
            testing::pixelRgb(plain.get(), int(p.x), int(p.y)));
  EXPECT_EQ(n->textLayout().rangeRects(0, int(kText.size())).size(), 2u);  // one box a line
}

TEST_F(SelectTest, TheSecondaryPressMenuCopiesAndSelectsAll) {
  show();
  FakePointer mouse(root, 1, PointerDeviceKind::mouse);
  mouse.down(at(0));
  mouse.moveTo(at(5));
  mouse.up();
  frame();
  mouse.wait(1000);
  mouse.down(at(2), kButtonSecondary);
  mouse.up();
  settle();
  ASSERT_EQ(navigatorOf(*home)->routes().size(), 2u);
  auto rows = testing::textsOf(root);
  EXPECT_NE(std::find(rows.begin(), rows.end(), "Копировать"), rows.end());
  EXPECT_NE(std::find(rows.begin(), rows.end(), "Выделить все"), rows.end());
  EXPECT_EQ(selected(), "Night");  // the press kept the selection
  // The menu opens below the press: its first row is "Копировать".
  const Offset press = at(2);
  mouse.tap({press.x + 30, press.y + 8 + 24 + 4});
  settle();
  EXPECT_EQ(clipboard(), "Night");
  mouse.down(at(2), kButtonSecondary);
  mouse.up();
  settle();
  mouse.tap({press.x + 30, press.y + 8 + 48 + 24 + 4});
  settle();
  EXPECT_EQ(selected(), kText);
}

TEST_F(SelectTest, LosingFocusClearsTheSelection) {
  auto other = std::make_shared<FocusNode>();
  show(focus(other, sizedBox(10, 10)));
  FakePointer mouse(root, 1, PointerDeviceKind::mouse);
  mouse.down(at(0));
  mouse.moveTo(at(5));
  mouse.up();
  frame();
  ASSERT_EQ(selected(), "Night");
  other->requestFocus();
  frame();
  EXPECT_EQ(selected(), "");
  EXPECT_FALSE(key(keys::kC, kModControl));
}

}  // namespace
}  // namespace zevo::kit
