#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>

namespace zevo::test {
namespace {

// Runs `body` in a forked child that exits normally (atexit handlers run)
// and returns its exit status.
template <class F>
int inChild(F body) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    body();
    std::exit(0);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(TempDir, GoesWithItsContentsWhenDestroyed) {
  std::filesystem::path p;
  {
    TempDir d;
    p = d.path();
    std::ofstream(d / "f") << "x";
    std::filesystem::create_directories(d / "a" / "b");
  }
  EXPECT_FALSE(std::filesystem::exists(p));
}

TEST(TempDir, OneNeverDestroyedGoesWhenItsProcessExits) {
  TempDir parent;
  const auto record = parent / "leaked";
  ASSERT_EQ(inChild([&] {
              // Kept, never destroyed, as a suite's shared folder is (held by
              // a static, not lost: LeakSanitizer reports a lost one).
              static TempDir* leaked = nullptr;
              leaked = new TempDir;
              std::ofstream(leaked->path() / "f") << "x";
              std::ofstream(record) << leaked->path().string();
            }),
            0);
  std::string leakedPath;
  std::ifstream(record) >> leakedPath;
  ASSERT_FALSE(leakedPath.empty());
  EXPECT_FALSE(std::filesystem::exists(leakedPath));
}

TEST(TempDir, AForkedChildThatExitsLeavesItsParentsFolders) {
  auto* mine = new TempDir;  // as a suite's shared folder is
  std::ofstream(mine->path() / "f") << "x";
  ASSERT_EQ(inChild([] {}), 0);
  EXPECT_TRUE(std::filesystem::exists(mine->path() / "f"));
  delete mine;
}

}  // namespace
}  // namespace zevo::test
