// Repeated log lines: the first is written, the rest of the window is
// counted and told in one line when the window closes.
#include "ui/service/log_limiter.h"

#include <gtest/gtest.h>

#include "tests/support/main_loop.h"

namespace zevo::ui {
namespace {

using namespace std::chrono_literals;

TEST(LogLimiter, ARepeatIsCountedAndToldWhenTheWindowCloses) {
  std::vector<std::string> out;
  const LogLimiter::Write write = [&](const std::string& l) { out.push_back(l); };
  LogLimiter limiter(40ms);
  for (int rev = 0; rev < 1000; ++rev)
    limiter.line("[ws] rx sync_doc favorites rev=" + std::to_string(rev), write);
  limiter.line("[ws] connected", write);
  limiter.line("[ws] connected", write);
  EXPECT_EQ(out, (std::vector<std::string>{"[ws] rx sync_doc favorites rev=0", "[ws] connected"}));
  ASSERT_TRUE(zevo::test::pump_until([&] { return out.size() == 4; }, 2000));
  EXPECT_EQ(out[2], "[ws] connected (and 1 more like it)");
  EXPECT_EQ(out[3], "[ws] rx sync_doc favorites rev=# (and 999 more like it)");
  // A new window writes the line again.
  limiter.line("[ws] connected", write);
  EXPECT_EQ(out.back(), "[ws] connected");
}

TEST(LogLimiter, FoldsOnlyDigits) {
  EXPECT_EQ(foldDigits("GET /api/me failed: 503 (after 12 ms)"),
            "GET /api/me failed: # (after # ms)");
  EXPECT_EQ(foldDigits("no numbers"), "no numbers");
}

}  // namespace
}  // namespace zevo::ui
