/*
 * Checks how the helpers that ask for tools and displays answer when something is missing, over a
 * table of CI and ZEVO_TEST_RUN settings. Two tests call the helpers in this process with PATH
 * pointed at a temp folder; the last one starts a separate test binary and judges it by exit
 * status and printed text. The guards are scoped to a loop turn or a test, so one row's settings
 * don't carry into the next.
 */
#include "tests/support/needs.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

#include "tests/support/private_x.h"
#include "tests/support/temp_dir.h"

namespace zevo::test {
namespace {

namespace fs = std::filesystem;

// One way of starting the tests. skips is true where a missing need may be skipped: in the rows
// below CI=true or a set ZEVO_TEST_RUN turns that off, while CI=false counts as by hand.
struct Runner {
  const char* name;
  std::optional<std::string> ci, suite;  // CI and ZEVO_TEST_RUN
  bool skips;
};
const Runner kRunners[] = {
    {"by hand", std::nullopt, std::nullopt, true},
    {"CI=false by hand", "false", std::nullopt, true},
    {"CI", "true", std::nullopt, false},
    {"make test", std::nullopt, "4242-1", false},
    {"make test on CI", "true", "4242-1", false},
};

TEST(Needs, AMissingToolFailsNamingItUnlessRunByHand) {
  TempDir bin;  // a PATH with Xvfb and nothing else
  write_file(bin / "Xvfb", "#!/bin/sh\n");
  fs::permissions(bin / "Xvfb", fs::perms::owner_all);
  EnvGuard path("PATH", bin.path().string());
  for (const Runner& r : kRunners) {
    SCOPED_TRACE(r.name);
    EnvGuard ci("CI", r.ci), suite("ZEVO_TEST_RUN", r.suite);
    EXPECT_EQ(skipping_allowed(), r.skips);
    if (r.skips) {
      // The helpers must return false here without recording a failure, since a recorded one would
      // fail this test too.
      EXPECT_FALSE(tools_present({"xdotool"}));
      EXPECT_FALSE(available(false, "a display"));
    } else {
      // One failure, naming the one tool missing.
      EXPECT_NONFATAL_FAILURE(EXPECT_FALSE(tools_present({"Xvfb", "xdotool"})),
                              "missing the tool xdotool");
      EXPECT_NONFATAL_FAILURE(EXPECT_FALSE(available(false, "a display")), "missing a display");
    }
    EXPECT_TRUE(available(true, "a display"));
  }
}

TEST(Needs, ToolsThatArePresentPassEverywhere) {
  TempDir bin;
  write_file(bin / "xdotool", "#!/bin/sh\n");
  fs::permissions(bin / "xdotool", fs::perms::owner_all);
  EnvGuard path("PATH", bin.path().string());
  EnvGuard suite("ZEVO_TEST_RUN", "4242-1");
  EXPECT_TRUE(tools_present({"xdotool"}));
}

// The program tests' own pattern, in a real test binary: without xdotool it
// skips by hand and fails, naming the tool, under make test and CI.
TEST(Needs, AProgramTestWithoutXdotoolFailsUnderMakeTestAndSkipsByHand) {
  for (const Runner& r : kRunners) {
    SCOPED_TRACE(r.name);
    // An empty folder as the whole PATH hides an xdotool the machine may have.
    TempDir bin;
    EnvGuard path("PATH", bin.path().string());
    EnvGuard ci("CI", r.ci), suite("ZEVO_TEST_RUN", r.suite);
    GSubprocess* p = g_subprocess_new(
        GSubprocessFlags(G_SUBPROCESS_FLAGS_STDOUT_PIPE | G_SUBPROCESS_FLAGS_STDERR_MERGE), nullptr,
        ZEVO_NEEDS_PROBE, nullptr);
    ASSERT_NE(p, nullptr);
    char* out = nullptr;
    ASSERT_TRUE(g_subprocess_communicate_utf8(p, nullptr, nullptr, &out, nullptr, nullptr));
    // Copied before g_free, and guarded because a std::string can't be built from a null pointer.
    const std::string text = out ? out : "";
    g_free(out);
    const int status = g_subprocess_get_exit_status(p);
    g_object_unref(p);
    if (r.skips) {
      // gtest also exits with 0 when a test was skipped, so the status can't tell a skip from a
      // pass; the printed line can.
      EXPECT_EQ(status, 0) << text;
      EXPECT_NE(text.find("[  SKIPPED ] NeedsProbe.NeedsXdotool"), std::string::npos) << text;
    } else {
      EXPECT_NE(status, 0) << text;
      EXPECT_NE(text.find("[  FAILED  ] NeedsProbe.NeedsXdotool"), std::string::npos) << text;
      EXPECT_NE(text.find("missing the tool xdotool"), std::string::npos) << text;
    }
  }
}

}  // namespace
}  // namespace zevo::test
