// Selecting and copying a paragraph: presses, drags, Shift, double and
// triple presses, the keys, the selection menu, painting and focus.
#include "toolkit/ui/overlays/selectable_text.h"

#include <glib.h>
#include <gtest/gtest.h>

#include <functional>

#include "toolkit/async/clock.h"
#include "toolkit/ui/scrolling/scroll_controller.h"
#include "toolkit/ui/scrolling/scrollable.h"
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
  void show(ViewPtr other = nullptr, const std::string& text = kText) {
    ViewPtr body = padding(
        10,
        selectableText(text, style, {.copyLabel = "Копировать", .selectAllLabel = "Выделить все"}));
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
  // The root point `part` of the way across the character box at byte `i`.
  Offset across(std::size_t i, double part) {
    RenderSelectableText* n = node();
    const Rect c = n->textLayout().caretRect(int(i));
    return n->rectIn(nullptr).topLeft() + Offset{c.left + c.width() * part, c.top + c.height() / 2};
  }
  Rect box() { return node()->rectIn(nullptr); }
  std::string selected() { return node()->selectedText(); }
  // A press at `from` dragged to `to`.
  void drag(FakePointer& mouse, Offset from, Offset to) {
    mouse.wait(1000);
    mouse.down(from);
    frame();
    mouse.moveTo(to);
    frame();
    mouse.up();
    frame();
  }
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

TEST_F(SelectTest, AHitOutsideTheLinesLandsOnTheNearestLineEdge) {
  show();
  RenderSelectableText* n = node();
  const Rect b = box();
  const double line1 = at(3).y, line2 = at(20).y;
  const std::size_t firstEnd = kText.find('\n');
  struct Case {
    const char* what;
    Offset local;
    std::size_t expected;
  };
  const std::vector<Case> cases{
      {"left of the first line", {-20, line1 - b.top}, 0},
      {"above the text", {at(6).x - b.left, -30}, 6},
      {"past the first line's end", {b.width() + 50, line1 - b.top}, firstEnd},
      {"left of the second line", {-5, line2 - b.top}, firstEnd + 1},
      {"below the text, far right", {b.width() + 50, b.height() + 40}, kText.size()},
  };
  for (const Case& c : cases) EXPECT_EQ(n->indexAt(c.local), c.expected) << c.what;
}

TEST_F(SelectTest, ADragAcrossLinesSelectsThemAndPaintsABoxALine) {
  show();
  FakePointer mouse(root, 1, PointerDeviceKind::mouse);
  const std::size_t drive = kText.find("drive"), lights = kText.find("of");
  drag(mouse, at(drive), at(lights));
  EXPECT_EQ(selected(), "drive home\nlights ");
  const TextSelection sel = node()->selection();
  EXPECT_EQ(node()->textLayout().rangeRects(int(sel.start()), int(sel.end())).size(), 2u);
  // Dragging back up past the press turns the selection round it.
  drag(mouse, at(lights), at(drive));
  EXPECT_EQ(selected(), "drive home\nlights ");
  // Out of the paragraph below and to the right: up to the end of the text.
  drag(mouse, at(drive), {box().right + 40, box().bottom + 40});
  EXPECT_EQ(selected(), kText.substr(drive));
  EXPECT_TRUE(key(keys::kC, kModControl));
  EXPECT_EQ(clipboard(), kText.substr(drive));
}

// A combining accent, an emoji with a skin tone, a flag and a family joined
// by zero-width joiners: each is one character to the user.
const std::string kClusters =
    "Cafe\u0301 \U0001F44D\U0001F3FD \U0001F1F7\U0001F1FA x\n"
    "\U0001F469\u200D\U0001F469\u200D\U0001F467 end";

TEST_F(SelectTest, HitsAndSelectionsNeverCutAGraphemeCluster) {
  show(nullptr, kClusters);
  RenderSelectableText* n = node();
  const Offset origin = box().topLeft();
  const std::string accent = "e\u0301", thumb = "\U0001F44D\U0001F3FD",
                    flag = "\U0001F1F7\U0001F1FA",
                    family = "\U0001F469\u200D\U0001F469\u200D\U0001F467";
  for (const std::string& c : {accent, thumb, flag, family}) {
    const std::size_t from = kClusters.find(c), to = from + c.size();
    // The leading part of the cluster's box is before it, the trailing part after it.
    EXPECT_EQ(n->indexAt(across(from, 0.2) - origin), from) << c;
    EXPECT_EQ(n->indexAt(across(from, 0.8) - origin), to) << c;
  }
  FakePointer mouse(root, 1, PointerDeviceKind::mouse);
  struct Double {
    std::string cluster;
    std::string expected;
  };
  const std::vector<Double> doubles{
      {accent, "Cafe\u0301"},  // the accent belongs to its word
      {thumb, thumb},
      {flag, flag},
      {family, family},
  };
  for (const Double& d : doubles) {
    mouse.wait(1000);
    const Offset p = across(kClusters.find(d.cluster), 0.3);
    for (int i = 0; i < 2; ++i) {
      mouse.down(p);
      mouse.wait(40);
      mouse.up();
      mouse.wait(60);
    }
    frame();
    EXPECT_EQ(selected(), d.expected);
  }
  // A drag from inside the flag to inside the family, across the line
  // break, takes both whole.
  const std::size_t from = kClusters.find(flag), to = kClusters.find(family) + family.size();
  drag(mouse, across(from, 0.4), across(kClusters.find(family), 0.6));
  EXPECT_EQ(selected(), kClusters.substr(from, to - from));
  EXPECT_TRUE(g_utf8_validate(selected().data(), gssize(selected().size()), nullptr));
}

// In a box of 120 px that scrolls (the feedback preview's logs), the wheel
// over the text scrolls the box and a drag still selects.
TEST_F(SelectTest, TheWheelOverTheTextScrollsItsBoxAndADragStillSelects) {
  std::string many;
  for (int i = 0; i < 40; ++i) many += "line " + std::to_string(i) + "\n";
  auto scroll = std::make_shared<ScrollController>();
  root.setView(navigator([&](BuildContext&) {
    return constrained(BoxConstraints{0, 400, 0, 120},
                       scrollView(selectableText(many, style), {.controller = scroll}));
  }));
  frame();
  FakePointer mouse(root, 1, PointerDeviceKind::mouse);
  mouse.scroll({40, 60}, {0, 60});
  settle();
  EXPECT_GT(scroll->pixels(), 0.0);
  const double scrolled = scroll->pixels();
  const std::size_t shown = many.find("line 8");  // within the box once scrolled
  drag(mouse, at(shown), at(shown + 6));
  EXPECT_EQ(selected(), "line 8");
  EXPECT_DOUBLE_EQ(scroll->pixels(), scrolled) << "a mouse drag selects, it does not scroll";
}

}  // namespace
}  // namespace zevo::kit
