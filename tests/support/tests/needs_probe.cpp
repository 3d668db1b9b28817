// A test binary whose one test needs xdotool, as every program test does:
// the needs tests run it with PATH lacking the tool.
#include <gtest/gtest.h>

#include "tests/support/needs.h"

TEST(NeedsProbe, NeedsXdotool) {
  if (!zevo::test::tools_present({"xdotool"})) GTEST_SKIP() << "needs xdotool";
  SUCCEED();
}
