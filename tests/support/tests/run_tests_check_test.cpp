// scripts/run-tests, run over a suite of one test: it fails, naming the
// process, when something the suite started is still running after it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "tests/support/temp_dir.h"
#include "tests/support/tests/launcher_run.h"

namespace zevo::test {
namespace {

namespace fs = std::filesystem;

CapturedRun runSuite(const fs::path& build) {
  return run_captured({ZEVO_SOURCE_DIR "/scripts/run-tests", build.c_str(), "1"});
}

TEST(RunTestsCheck, AProcessTheSuiteLeftRunningFailsTheRun) {
  struct Case {
    const char* name;
    std::string test;  // the one test's shell command
    bool fails;
  };
  // This run's own: other developers' runs of this test leave theirs on the
  // same machine for a moment.
  const std::string sleeper = "sleep 417." + std::to_string(getpid());
  const Case cases[] = {
      {"nothing left", "true", false},
      // Out of ctest's reach: a session of its own, its output elsewhere.
      {"a process left", "setsid " + sleeper + " </dev/null >/dev/null 2>&1 &", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir build;
    fs::create_directories(build / "test-fonts");
    write_file(build / "test-fonts/fonts.conf", "<fontconfig/>\n");
    write_file(build / "CTestTestfile.cmake", "add_test(one /bin/sh -c \"" + c.test + "\")\n");
    const CapturedRun r = runSuite(build.path());
    if (c.fails) {
      EXPECT_NE(r.status, 0) << r.out;
      EXPECT_NE(r.out.find("processes of the run were left running"), std::string::npos) << r.out;
      EXPECT_NE(r.out.find(sleeper), std::string::npos) << r.out;
    } else {
      EXPECT_EQ(r.status, 0) << r.out;
      EXPECT_EQ(r.out.find("left running"), std::string::npos) << r.out;
    }
  }
  // The check ended what it found.
  EXPECT_NE(system(("pgrep -x -f '" + sleeper + "' >/dev/null").c_str()), 0);
}

}  // namespace
}  // namespace zevo::test
