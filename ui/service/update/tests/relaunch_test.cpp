// The relaunch after an update: the program started once we have ended
// holds its three standard descriptors on /dev/null and none of ours.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <thread>

#include "tests/support/inherited_descriptor.h"
#include "tests/support/temp_dir.h"
#include "ui/service/update/self_updater.h"

namespace zevo::ui {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The id of a process that has ended: a relaunch waiting for it starts at once.
int endedPid() {
  const pid_t p = ::fork();
  if (p == 0) ::_exit(0);
  ::waitpid(p, nullptr, 0);
  return static_cast<int>(p);
}

TEST(Relaunch, TheStartedProgramHoldsItsStandardDescriptorsAndNoneOfOurs) {
  zevo::test::TempDir dir;
  const fs::path listed = dir / "descriptors";
  const fs::path done = dir / "done";
  const fs::path program = dir / "zevo_music";
  // What the program holds: its own descriptors, and where 0, 1 and 2 lead
  // (read before anything is redirected).
  zevo::test::write_file(program, "#!/bin/sh\nheld=$(ls /proc/$$/fd)\n"
                                  "to=$(readlink /proc/$$/fd/0 /proc/$$/fd/1 /proc/$$/fd/2)\n"
                                  "printf '%s\\n%s\\n' \"$held\" \"$to\" > '" +
                                      listed.string() + "'\ntouch '" + done.string() + "'\n");
  fs::permissions(program, fs::perms::owner_all);
  zevo::test::InheritableDescriptor ours;
  ASSERT_GE(ours.number, 200);

  ASSERT_TRUE(startAfterExit(program.string(), endedPid()));
  for (int i = 0; i < 500 && !fs::exists(done); ++i) std::this_thread::sleep_for(20ms);
  ASSERT_TRUE(fs::exists(done));
  const auto held = zevo::test::lines_of(zevo::test::read_file(listed));
  EXPECT_EQ(std::count(held.begin(), held.end(), std::to_string(ours.number)), 0)
      << zevo::test::read_file(listed);
  for (const char* standard : {"0", "1", "2"})
    EXPECT_EQ(std::count(held.begin(), held.end(), standard), 1) << standard;
  // All three lead to /dev/null.
  EXPECT_EQ(std::count(held.begin(), held.end(), "/dev/null"), 3) << zevo::test::read_file(listed);
}

}  // namespace
}  // namespace zevo::ui
