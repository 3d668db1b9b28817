// The measured list: rows of their own heights, built only in view, placed
// by exact and by wrong estimates, and what is in view staying put when
// rows above it turn out taller than estimated.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "toolkit/ui/scrolling/scrollable.h"
#include "toolkit/ui/tests/pump.h"
#include "toolkit/ui/widgets/gestures.h"
#include "toolkit/ui/widgets/views.h"

namespace zevo::kit {
namespace {

using testing::FakePointer;
using testing::pump;

struct Rows {
  std::set<int> live;
};

class Row : public StatefulView {
 public:
  Row(int i, double h, Rows* r, std::vector<int>* t) : index(i), height(h), rows(r), taps(t) {}
  int index;
  double height;
  Rows* rows;
  std::vector<int>* taps;
  class S : public State<Row> {
   public:
    void initState() override { view().rows->live.insert(view().index); }
    void dispose() override { view().rows->live.erase(view().index); }
    ViewPtr build(BuildContext&) override {
      auto* taps = view().taps;
      const int i = view().index;
      return gestureDetector({.onTap = [taps, i] { taps->push_back(i); }},
                             sizedBox(std::nullopt, view().height, colored(Color{0, 0, 0, 1})));
    }
  };
  std::unique_ptr<StateBase> createState() const override { return std::make_unique<S>(); }
};

// Heights 20, 30, 40, 50, 60, 20, … : the top of row i is known in closed form.
double heightOf(int i) {
  return 20.0 + 10.0 * (i % 5);
}
double topOf(int i, double pad) {
  return pad + (i / 5) * 200.0 + [&] {
    double y = 0;
    for (int k = 0; k < i % 5; ++k) y += heightOf(k);
    return y;
  }();
}

class MeasuredListTest : public ::testing::Test {
 protected:
  void show(int count, ExtentEstimate estimate) {
    root.setView(measuredListView(count,
                                  [this](BuildContext&, int i) {
                                    return std::make_shared<Row>(i, heightOf(i), &rows, &taps);
                                  },
                                  {.padding = EdgeInsets::only(0, 10, 0, 30),
                                   .cacheExtent = 100,
                                   .estimate = std::move(estimate),
                                   .geometry = geometry},
                                  {.controller = controller}));
    frame();
  }
  void frame() { pump(root, {300, 400}); }
  // The row under a point of the list.
  int rowAt(double y) {
    taps.clear();
    FakePointer finger(root);
    finger.tap({150, y});
    frame();
    return taps.empty() ? -1 : taps.back();
  }

  Rows rows;
  std::vector<int> taps;
  std::shared_ptr<ScrollController> controller = std::make_shared<ScrollController>();
  std::shared_ptr<MeasuredListGeometry> geometry = std::make_shared<MeasuredListGeometry>();
  UiRoot root;  // last: its rows go before what they record into
};

TEST_F(MeasuredListTest, OnlyRowsInViewAreBuiltAndEveryRowHasItsPlace) {
  show(1000, [](int i, double width) {
    EXPECT_EQ(width, 300);
    return heightOf(i);
  });
  // 1000 rows of 40 px on average, 10 + 30 px of padding.
  EXPECT_DOUBLE_EQ(controller->maxScrollExtent(), 10 + 40000 + 30 - 400);
  // 400 px of view and 100 px of cache: rows 0 … 13 (tops 10 … 500).
  EXPECT_EQ(*rows.live.begin(), 0);
  EXPECT_LE(rows.live.size(), 16u);
  const struct { int row; } cases[] = {{0}, {7}, {512}, {999}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.row);
    auto span = geometry->itemSpan(c.row);
    ASSERT_TRUE(span);
    EXPECT_DOUBLE_EQ(span->top, topOf(c.row, 10));
    EXPECT_DOUBLE_EQ(span->height, heightOf(c.row));
  }
  EXPECT_FALSE(geometry->itemSpan(1000));
  // Jump so that row 512 starts at the top of the view.
  controller->jumpTo(topOf(512, 10));
  frame();
  EXPECT_EQ(rowAt(1), 512);
  EXPECT_EQ(rowAt(heightOf(512) + 1), 513);
  EXPECT_TRUE(rows.live.count(512));
  EXPECT_FALSE(rows.live.count(0)) << "rows that left the view are dropped";
  EXPECT_LE(rows.live.size(), 20u);
}

TEST_F(MeasuredListTest, RowsTallerThanEstimatedAboveTheViewDoNotMoveWhatIsInView) {
  // Everything estimated at 10 px; rows are 20 … 60.
  show(400, [](int, double) { return 10.0; });
  controller->jumpTo(2000);
  frame();
  const int top = rowAt(1);
  ASSERT_GE(top, 0);
  const double at = geometry->itemSpan(top)->top - controller->pixels();
  // Scrolling up 120 px builds and measures rows above: the row that was at
  // the top is now 120 px lower on screen, as the finger moved.
  controller->jumpTo(controller->pixels() - 120);
  frame();
  EXPECT_DOUBLE_EQ(geometry->itemSpan(top)->top - controller->pixels(), at + 120);
  EXPECT_EQ(rowAt(at + 120 + 1), top);
  // Row positions are real for every built row.
  for (int i : rows.live) EXPECT_DOUBLE_EQ(geometry->itemSpan(i)->height, heightOf(i));
}

TEST_F(MeasuredListTest, ANewCountStartsAfresh) {
  show(50, [](int i, double) { return heightOf(i); });
  show(3, [](int i, double) { return heightOf(i); });
  EXPECT_EQ(rows.live, (std::set<int>{0, 1, 2}));
  EXPECT_DOUBLE_EQ(controller->maxScrollExtent(), 0);
  EXPECT_EQ(rowAt(10 + 20 + 5), 1);
}

}  // namespace
}  // namespace zevo::kit
