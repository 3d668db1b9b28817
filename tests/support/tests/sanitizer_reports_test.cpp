// In the ASan/UBSan build a report of any process of a test fails the test
// through the launcher, even when the process was a program the test
// started and whose exit status no one reads.
#include <gio/gio.h>
#include <gtest/gtest.h>

#include <string>

#include "tests/support/temp_dir.h"

namespace zevo::test {
namespace {

struct Ran {
  int status = -1;
  std::string out;
};

Ran launch(const std::string& script) {
  TempDir tmp;
  GSubprocessLauncher* l = g_subprocess_launcher_new(
      GSubprocessFlags(G_SUBPROCESS_FLAGS_STDOUT_PIPE | G_SUBPROCESS_FLAGS_STDERR_MERGE));
  g_subprocess_launcher_setenv(l, "TMPDIR", tmp.path().c_str(), TRUE);
  const char* argv[] = {ZEVO_TEST_LAUNCHER, "/bin/sh", "-c", script.c_str(), nullptr};
  GSubprocess* p = g_subprocess_launcher_spawnv(l, argv, nullptr);
  g_object_unref(l);
  Ran r;
  if (!p) return r;
  char* out = nullptr;
  g_subprocess_communicate_utf8(p, nullptr, nullptr, &out, nullptr, nullptr);
  r.out = out ? out : "";
  g_free(out);
  r.status = g_subprocess_get_if_exited(p) ? g_subprocess_get_exit_status(p) : -1;
  g_object_unref(p);
  return r;
}

TEST(SanitizerReports, ALeakOfAProgramTheTestStartedFailsTheTest) {
  // The shell (the test) ignores the program's status and passes.
  const Ran r = launch(std::string(ZEVO_SANITIZER_PROBE) + " leak; exit 0");
  EXPECT_EQ(r.status, 1) << r.out;
  EXPECT_NE(r.out.find("a sanitizer report of process"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("ERROR: LeakSanitizer: detected memory leaks"), std::string::npos) << r.out;
}

TEST(SanitizerReports, AProgramWithoutAReportLeavesThePassingTestPassed) {
  const Ran r = launch(std::string(ZEVO_SANITIZER_PROBE) + " none; exit 0");
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(r.out.find("sanitizer report"), std::string::npos) << r.out;
}

}  // namespace
}  // namespace zevo::test
