// A program started for a test in its private home: its log file holds
// what that run wrote, whatever an earlier run in the same home left there.
#include <gio/gio.h>
#include <gtest/gtest.h>

#include <string>

#include "tests/support/private_x.h"
#include "tests/support/temp_dir.h"

namespace zevo::test {
namespace {

bool runToItsEnd(const TempDir& home, const std::string& script) {
  GSubprocess* p =
      spawn_private_program("/bin/sh", {"-c", script}, ":0", home.path(), home / "program.log");
  if (!p) return false;
  const bool ended = g_subprocess_wait(p, nullptr, nullptr) && g_subprocess_get_if_exited(p) &&
                     g_subprocess_get_exit_status(p) == 0;
  g_object_unref(p);
  return ended;
}

TEST(PrivateProgram, ARunsLogHoldsItsOwnLinesAloneAfterALongerEarlierRun) {
  TempDir home;
  ASSERT_TRUE(runToItsEnd(home,
                          "echo '[app] the first run wrote this long line' >&2; "
                          "echo '[app] quit: playback saved' >&2"));
  ASSERT_TRUE(runToItsEnd(home, "echo '[app] fonts' >&2"));
  EXPECT_EQ(read_file(home / "program.log"), "[app] fonts\n");
}

}  // namespace
}  // namespace zevo::test
