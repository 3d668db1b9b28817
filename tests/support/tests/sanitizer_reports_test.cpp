// In the ASan/UBSan build a report of any process of a test fails the test
// through the launcher, even when the process was a program the test
// started and whose exit status no one reads.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/temp_dir.h"
#include "tests/support/tests/launcher_run.h"

namespace zevo::test {
namespace {

CapturedRun launch(const std::string& script) {
  TempDir tmp;
  return run_in_launcher(script, tmp.path());
}

TEST(SanitizerReports, ALeakOfAProgramTheTestStartedFailsTheTest) {
  // The shell (the test) ignores the program's status and passes.
  const CapturedRun r = launch(std::string(ZEVO_SANITIZER_PROBE) + " leak; exit 0");
  EXPECT_EQ(r.status, 1) << r.out;
  EXPECT_NE(r.out.find("a sanitizer report of process"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("ERROR: LeakSanitizer: detected memory leaks"), std::string::npos) << r.out;
}

TEST(SanitizerReports, AProgramWithoutAReportLeavesThePassingTestPassed) {
  const CapturedRun r = launch(std::string(ZEVO_SANITIZER_PROBE) + " none; exit 0");
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(r.out.find("sanitizer report"), std::string::npos) << r.out;
}

TEST(SanitizerReports, GLibsFirstQuarkBlockLeftBehindIsNoReport) {
  const CapturedRun r = launch(std::string(ZEVO_SANITIZER_PROBE) + " quarks; exit 0");
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(r.out.find("sanitizer report"), std::string::npos) << r.out;
}

}  // namespace
}  // namespace zevo::test
