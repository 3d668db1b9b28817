// scripts/run-tests, run over a suite of one test: it fails, naming the
// process, when something the suite started is still running after it.
#include <gio/gio.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "tests/support/temp_dir.h"

namespace zevo::test {
namespace {

namespace fs = std::filesystem;

struct Ran {
  int status = -1;
  std::string out;
};

Ran runSuite(const fs::path& build) {
  GSubprocess* p = g_subprocess_new(
      GSubprocessFlags(G_SUBPROCESS_FLAGS_STDOUT_PIPE | G_SUBPROCESS_FLAGS_STDERR_MERGE), nullptr,
      ZEVO_SOURCE_DIR "/scripts/run-tests", build.c_str(), "1", nullptr);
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
    const Ran r = runSuite(build.path());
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
