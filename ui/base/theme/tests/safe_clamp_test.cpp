#include "ui/base/theme/safe_clamp.h"

#include <gtest/gtest.h>

#include <limits>

using zevo::ui::safeClamp;

TEST(SafeClamp, DefinedForEveryRange) {
  constexpr double nan = std::numeric_limits<double>::quiet_NaN();
  constexpr double inf = std::numeric_limits<double>::infinity();
  struct Case {
    double v, lo, hi, want;
  } cases[] = {
      {5, 0, 10, 5},    {-1, 0, 10, 0},  {11, 0, 10, 10}, {3, 3, 3, 3},
      {inf, 0, 10, 10}, {-inf, 0, 10, 0},
      {5, 10, 0, 10},   // reversed range: the lower bound
      {nan, 0, 10, 0},  // not a number: the lower bound
      {5, nan, 10, nan}, {5, 0, nan, 0},
  };
  for (const Case& c : cases) {
    double got = safeClamp(c.v, c.lo, c.hi);
    if (c.want != c.want) EXPECT_NE(got, got) << c.v;
    else EXPECT_EQ(got, c.want) << c.v << " in " << c.lo << ".." << c.hi;
  }
  // An empty list's last index is -1: the index is 0, not undefined.
  EXPECT_EQ(safeClamp(4, 0, -1), 0);
  EXPECT_EQ(safeClamp(4, 0, 2), 2);
  static_assert(safeClamp(7, 1, 5) == 5);
}
