#pragma once
// What a test needs from the machine (a tool, a display, the unpacked
// fonts). By hand a test without it skips; under CI=true, or in the suite
// runner (scripts/run-tests, which `make test` uses, sets ZEVO_TEST_RUN), it
// fails and names what is missing, so a machine without a tool never passes
// by checking nothing.
//
//   if (!zevo::test::tools_present({"Xvfb", "xdotool"})) GTEST_SKIP() << "needs Xvfb and xdotool";
//   if (!zevo::test::available(g_getenv("DISPLAY"), "a display")) GTEST_SKIP() << "needs a
//   display";

#include <string>
#include <vector>

namespace zevo::test {

// Whether a test lacking something may skip: only outside CI and the suite
// runner.
bool skipping_allowed();

// `present` as it is; when it is false and skipping is not allowed, a
// failure naming `what` is recorded too, so the caller's skip still leaves
// the test failed.
bool available(bool present, const std::string& what);

// Whether every one of `names` is a program on PATH; each one missing is
// named as `available` says.
bool tools_present(const std::vector<std::string>& names);

}  // namespace zevo::test
