// Layout tables: constraints in, sizes and offsets out.
#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <map>
#include <string>

#include "toolkit/ui/rendering/render_box.h"
#include "toolkit/ui/rendering/render_flex.h"
#include "toolkit/ui/rendering/render_stack.h"

namespace zevo::kit {
namespace {

// A box that asks for exactly w by h, but only as far as its parent allows: under a minimum width
// of 80, leaf(10, 10) comes out 80 × 10, and a stretching column 120 wide makes leaf(50, 30) 120 ×
// 30.
std::shared_ptr<RenderConstrained> leaf(double w, double h) { return makeNode<RenderConstrained>(BoxConstraints::tightFor(w, h)); }

// Sets the flex data while the node still has no parent, so the calls can be nested in the list
// given to flexOf; the values have to survive appendChild for the flex cases to hold.
RenderNodePtr flexChild(RenderNodePtr n, int flex, FlexFit fit = FlexFit::tight) {
  n->parentData().flex = flex;
  n->parentData().fit = fit;
  return n;
}

struct Expect {
  std::string name;
  Rect rect;  // in the root's coordinates
};

// One row of the table. `build` runs inside the test, so each case lays out a fresh tree, and
// `rootSize` and `expect` are checked after a single layout under `constraints`.
struct LayoutCase {
  std::string name;
  BoxConstraints constraints;
  // Builds the tree and names the nodes to check.
  std::function<RenderNodePtr(std::map<std::string, RenderNode*>&)> build;
  Size rootSize;
  std::vector<Expect> expect;
};

// Names the children c0, c1 and so on in list order, which is what the expected rects refer to.
// The map holds raw pointers only, so they last as long as the returned tree does.
RenderNodePtr flexOf(FlexOptions o, std::map<std::string, RenderNode*>& names, std::vector<RenderNodePtr> kids) {
  auto f = makeNode<RenderFlex>(o);
  int i = 0;
  for (auto& k : kids) {
    names["c" + std::to_string(i++)] = k.get();
    f->appendChild(k);
  }
  return f;
}

std::vector<LayoutCase> cases() {
  using M = MainAxisAlignment;
  using C = CrossAxisAlignment;
  // The minimums are zero, so a row shows its own sizing: it fills the 300 of its main axis by
  // default but is only as tall as its tallest child, 40 in the first case, where the 20-high
  // child then sits at (40 - 20) / 2 = 10.
  const BoxConstraints loose300 = BoxConstraints::loose({300, 100});
  return {
      {"row start centre-cross", loose300,
       [](auto& n) { return flexOf({}, n, {leaf(50, 20), leaf(30, 40), leaf(20, 10)}); },
       {300, 40},
       {{"c0", Rect::fromLTWH(0, 10, 50, 20)}, {"c1", Rect::fromLTWH(50, 0, 30, 40)}, {"c2", Rect::fromLTWH(80, 15, 20, 10)}}},
      {"row spaceBetween end-cross", loose300,
       [](auto& n) {
         // The children take 100 of 300, so the free 200 makes two gaps of 100: c1 starts at 50 +
         // 100 = 150 and c2 at 180 + 100 = 280. End alignment puts the bottoms at 40, hence tops
         // of 20, 0 and 30.
         return flexOf({.mainAxisAlignment = M::spaceBetween, .crossAxisAlignment = C::end}, n,
                       {leaf(50, 20), leaf(30, 40), leaf(20, 10)});
       },
       {300, 40},
       {{"c0", Rect::fromLTWH(0, 20, 50, 20)}, {"c1", Rect::fromLTWH(150, 0, 30, 40)}, {"c2", Rect::fromLTWH(280, 30, 20, 10)}}},
      {"row spaceEvenly", loose300,
       [](auto& n) { return flexOf({.mainAxisAlignment = M::spaceEvenly}, n, {leaf(60, 10), leaf(60, 10)}); },
       {300, 10},
       {{"c0", Rect::fromLTWH(60, 0, 60, 10)}, {"c1", Rect::fromLTWH(180, 0, 60, 10)}}},
      {"row centre with spacing", loose300,
       [](auto& n) { return flexOf({.mainAxisAlignment = M::center, .spacing = 10}, n, {leaf(40, 10), leaf(40, 10)}); },
       {300, 10},
       {{"c0", Rect::fromLTWH(105, 0, 40, 10)}, {"c1", Rect::fromLTWH(155, 0, 40, 10)}}},
      {"row flex 1:2 around fixed", loose300,
       [](auto& n) {
         // Fixed children are taken off first: 300 - 60 leaves 240, or 80 per flex unit, so the
         // flexible ones get 80 and 160. Being empty they have no height and are centred at y = 5.
         return flexOf({}, n,
                       {flexChild(makeNode<RenderConstrained>(), 1), leaf(60, 10),
                        flexChild(makeNode<RenderConstrained>(), 2)});
       },
       {300, 10},
       {{"c0", Rect::fromLTWH(0, 5, 80, 0)}, {"c1", Rect::fromLTWH(80, 0, 60, 10)}, {"c2", Rect::fromLTWH(140, 5, 160, 0)}}},
      {"column loose flexible keeps child size", BoxConstraints::loose({100, 200}),
       [](auto& n) {
         // The flexible share is 200 - 30 = 170, yet the child ends 50 high: the limit cuts the
         // 500 it asks for, and the loose fit doesn't stretch it to the share.
         auto inner = makeNode<RenderLimited>(kInfinity, 50);
         inner->appendChild(leaf(40, 500));
         return flexOf({.direction = Axis::vertical, .crossAxisAlignment = C::start}, n,
                       {leaf(100, 30), flexChild(inner, 1, FlexFit::loose)});
       },
       {100, 200},
       {{"c0", Rect::fromLTWH(0, 0, 100, 30)}, {"c1", Rect::fromLTWH(0, 30, 40, 50)}}},
      {"column stretch, min main size", BoxConstraints::loose({120, 400}),
       [](auto& n) {
         // Stretching forces both children to the full width of 120, overriding the leaf's 50,
         // while the minimal main size makes the column 20 + 30 = 50 high instead of 400.
         return flexOf({.direction = Axis::vertical, .crossAxisAlignment = C::stretch, .mainAxisSize = MainAxisSize::min},
                       n, {makeNode<RenderConstrained>(BoxConstraints{0, kInfinity, 20, 20}), leaf(50, 30)});
       },
       {120, 50},
       {{"c0", Rect::fromLTWH(0, 0, 120, 20)}, {"c1", Rect::fromLTWH(0, 20, 120, 30)}}},
      {"padding deflates and offsets", BoxConstraints::tight({200, 100}),
       [](auto& n) {
         // The insets are left, top, right, bottom: 200 - 10 - 30 = 160 wide and 100 - 20 - 5 = 75
         // high.
         auto p = makeNode<RenderPadding>(EdgeInsets::only(10, 20, 30, 5));
         auto c = makeNode<RenderConstrained>();
         n["c"] = c.get();
         p->appendChild(c);
         return p;
       },
       {200, 100},
       {{"c", Rect::fromLTWH(10, 20, 160, 75)}}},
      {"align bottom-right", BoxConstraints::loose({200, 100}),
       [](auto& n) {
         auto a = makeNode<RenderAlign>(Alignment::bottomRight());
         auto c = leaf(50, 20);
         n["c"] = c.get();
         a->appendChild(c);
         return a;
       },
       {200, 100},
       {{"c", Rect::fromLTWH(150, 80, 50, 20)}}},
      {"align with size factors", BoxConstraints::loose({200, 100}),
       [](auto& n) {
         auto a = makeNode<RenderAlign>(Alignment::center());
         // The factors multiply the child's size, so the node is 30 × 2 = 60 by 20 × 1 = 20
         // instead of filling 200 × 100, and the child is centred at (60 - 30) / 2 = 15.
         a->setFactors(2.0, 1.0);
         auto c = leaf(30, 20);
         n["c"] = c.get();
         a->appendChild(c);
         return a;
       },
       {60, 20},
       {{"c", Rect::fromLTWH(15, 0, 30, 20)}}},
      {"constrained min width inside loose", BoxConstraints::loose({200, 100}),
       [](auto& n) {
         auto k = makeNode<RenderConstrained>(BoxConstraints{80, kInfinity, 0, kInfinity});
         auto c = leaf(10, 10);
         n["c"] = c.get();
         k->appendChild(c);
         return k;
       },
       {80, 10},
       {{"c", Rect::fromLTWH(0, 0, 80, 10)}}},
      {"stack: plain child sizes it, positioned by edges", BoxConstraints::loose({300, 300}),
       [](auto& n) {
         auto s = makeNode<RenderStack>(Alignment::center());
         // Only `base` and `mid` have no edges set; the larger gives the stack its 200 × 100, and
         // `mid` follows the stack's alignment to (90, 40).
         auto base = leaf(200, 100), pin = leaf(10, 10), fill = makeNode<RenderConstrained>(), mid = leaf(20, 20);
         s->appendChild(base);
         s->appendChild(pin);
         s->appendChild(fill);
         s->appendChild(mid);
         // The edges count from the stack's final size: 200 - 5 - 10 = 185 and 100 - 5 - 10 = 85.
         pin->parentData().right = 5;
         pin->parentData().bottom = 5;
         // Opposite edges fix the width, 200 - 10 - 10 = 180; vertically the top and an explicit
         // height do.
         fill->parentData().left = 10;
         fill->parentData().right = 10;
         fill->parentData().top = 0;
         fill->parentData().height = 30;
         n["base"] = base.get();
         n["pin"] = pin.get();
         n["fill"] = fill.get();
         n["mid"] = mid.get();
         return s;
       },
       {200, 100},
       {{"base", Rect::fromLTWH(0, 0, 200, 100)},
        {"pin", Rect::fromLTWH(185, 85, 10, 10)},
        {"fill", Rect::fromLTWH(10, 0, 180, 30)},
        {"mid", Rect::fromLTWH(90, 40, 20, 20)}}},
      {"fitted contain scales down and centres", BoxConstraints::tight({100, 100}),
       [](auto& n) {
         // The smaller ratio wins, min(100 / 400, 100 / 200) = 0.25, so the child shows as 100 ×
         // 50 with 25 left above and below.
         auto f = makeNode<RenderFitted>(BoxFit::contain);
         auto c = leaf(400, 200);
         n["c"] = c.get();
         f->appendChild(c);
         return f;
       },
       {100, 100},
       {{"c", Rect::fromLTWH(0, 25, 100, 50)}}},
      {"scale-down leaves small children alone", BoxConstraints::loose({100, 100}),
       [](auto& n) {
         // Fitting 40 × 20 into 100 × 100 would take a scale of 2.5; this fit never enlarges, and
         // under loose constraints the node shrinks to the child.
         auto f = makeNode<RenderFitted>(BoxFit::scaleDown);
         auto c = leaf(40, 20);
         n["c"] = c.get();
         f->appendChild(c);
         return f;
       },
       {40, 20},
       {{"c", Rect::fromLTWH(0, 0, 40, 20)}}},
      {"aspect ratio from width", BoxConstraints::loose({160, 400}),
       [](auto& n) {
         // The width of 160 gives 160 × 9 / 16 = 90, which fits the maximum height of 400.
         auto a = makeNode<RenderAspectRatio>(16.0 / 9.0);
         auto c = makeNode<RenderConstrained>();
         n["c"] = c.get();
         a->appendChild(c);
         return a;
       },
       {160, 90},
       {{"c", Rect::fromLTWH(0, 0, 160, 90)}}},
  };
}

class LayoutTable : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(LayoutTable, SizesAndOffsets) {
  const LayoutCase& c = GetParam();
  std::map<std::string, RenderNode*> names;
  RenderNodePtr root = c.build(names);
  root->layout(c.constraints);
  EXPECT_EQ(root->size(), c.rootSize) << root->size().width << "x" << root->size().height;
  for (const auto& e : c.expect) {
    // Has to stop the test here: for a misspelt name, operator[] below would insert a null pointer
    // and rectIn would be called on it.
    ASSERT_TRUE(names.count(e.name)) << e.name;
    // Measured in the root's coordinates, so a child nested deeper or scaled by its parent is
    // compared as it shows.
    const Rect r = names[e.name]->rectIn(root.get());
    EXPECT_EQ(r, e.rect) << e.name << ": got " << r.left << "," << r.top << " " << r.width() << "x" << r.height();
  }
}

// Test names may hold only letters, digits and underscores and must be unique, so two cases
// mustn't differ in punctuation alone: "row flex 1:2 around fixed" becomes
// row_flex_1_2_around_fixed.
INSTANTIATE_TEST_SUITE_P(Cases, LayoutTable, ::testing::ValuesIn(cases()), [](const auto& info) {
  std::string n;
  // The cast matters because isalnum is undefined for negative char values.
  for (char ch : info.param.name) n += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
  return n;
});

TEST(Layout, ChildSizeChangeUnderTightParentStopsAtTheBoundary) {
  PipelineOwner owner;
  auto root = makeNode<RenderFlex>(FlexOptions{.direction = Axis::vertical});
  auto fixed = makeNode<RenderConstrained>(BoxConstraints::tightFor(100, 50));
  auto inner = makeNode<RenderConstrained>(BoxConstraints::tightFor(10, 10));
  auto sibling = leaf(20, 20);
  fixed->appendChild(inner);
  root->appendChild(fixed);
  root->appendChild(sibling);
  owner.setRoot(root);
  owner.flushLayout({300, 300});
  // Taken after the first flush, so the checks below count only what each change causes.
  const int rootLayouts = root->debugLayoutCount(), siblingLayouts = sibling->debugLayoutCount();

  // The fixed box hands its child tight constraints, so the child is a
  // relayout boundary: changing it must not lay out the column again.
  inner->setExtra(BoxConstraints::tightFor(100, 50));
  EXPECT_TRUE(owner.hasDirtyLayout());
  owner.flushLayout({300, 300});
  EXPECT_EQ(root->debugLayoutCount(), rootLayouts);
  EXPECT_EQ(sibling->debugLayoutCount(), siblingLayouts);
  // The tight constraints gave `inner` this size from the start, whatever it asked for, so the
  // layout counts above are what prove the boundary.
  EXPECT_EQ(inner->size(), (Size{100, 50}));

  // A child whose size the column uses relays the column out.
  sibling->setExtra(BoxConstraints::tightFor(20, 40));
  owner.flushLayout({300, 300});
  // Exactly one more pass: the sibling's change reaches the column once, and the new rect keeps it
  // centred at (300 - 20) / 2 = 140, below the 50-high box.
  EXPECT_EQ(root->debugLayoutCount(), rootLayouts + 1);
  EXPECT_EQ(sibling->rectIn(root.get()), Rect::fromLTWH(140, 50, 20, 40));
  EXPECT_FALSE(owner.hasDirtyLayout());
}

TEST(Layout, ResizingTheRootRelaysOutOnlyWhenTheSizeChanges) {
  PipelineOwner owner;
  auto root = makeNode<RenderAlign>();
  root->appendChild(leaf(10, 10));
  owner.setRoot(root);
  owner.flushLayout({100, 100});
  owner.flushLayout({100, 100});
  // The second flush had the same size and nothing dirty, so it must not lay out again.
  EXPECT_EQ(root->debugLayoutCount(), 1);
  owner.flushLayout({200, 100});
  EXPECT_EQ(root->debugLayoutCount(), 2);
  EXPECT_EQ(root->child()->rectIn(root.get()), Rect::fromLTWH(95, 45, 10, 10));
}

// The row keeps to its maximum width of 100 and reports the free space left, 100 - 160 = -60; a
// negative value is the amount by which the children run over.
TEST(Layout, OverflowIsReportedNotHidden) {
  auto row = makeNode<RenderFlex>();
  row->appendChild(leaf(80, 10));
  row->appendChild(leaf(80, 10));
  row->layout(BoxConstraints::loose({100, 50}));
  EXPECT_EQ(row->size().width, 100);
  EXPECT_EQ(row->overflow(), -60);
}

}  // namespace
}  // namespace zevo::kit
