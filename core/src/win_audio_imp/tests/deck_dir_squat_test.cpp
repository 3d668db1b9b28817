// The deck folder when its fixed name is taken, and the clean-up at exit.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

#include "core/src/win_audio_imp/deck_files.h"
#include "tests/support/temp_dir.h"

namespace zevo::core::audio {
namespace {

using test::EnvGuard;
using test::TempDir;

// The owner file holds the process id as bare decimal text; the comparison is on the whole
// content, so even a trailing newline would count as a difference.
std::string owner_pid_text(const std::filesystem::path& dir) {
  return test::read_file(dir / "owner");
}

// Makes the file through create_private_file, as real deck files are made. A failed ASSERT in a
// helper returns from the helper alone, so the calling test still runs on after it.
void touch_private(const std::filesystem::path& p) {
  auto fd = create_private_file(p);
  ASSERT_TRUE(fd) << fd.error().display();
  ::close(*fd);
}

// Anything but our own folder under the fixed name in a shared temporary
// folder (another user came first) must not block streaming: a fresh private
// folder is made beside it, and the exit clean-up leaves nothing behind.
TEST(DeckDirSquat, ATakenNameGivesAFreshPrivateFolderThatGoesAtExit) {
  struct Case {
    const char* what;
    bool needs_root;
    std::function<void(const std::filesystem::path&)> squat;
  } cases[] = {
      {"a file", false, [](const std::filesystem::path& p) { test::write_file(p, "x"); }},
      {"a link to a folder", false,
       [](const std::filesystem::path& p) {
         // The link leads to a real directory, so a check that followed links would take it for a
         // usable folder.
         std::filesystem::create_directory(p.parent_path() / "target");
         std::filesystem::create_symlink(p.parent_path() / "target", p);
       }},
      {"a folder of another user", true,
       [](const std::filesystem::path& p) {
         // Giving a folder to another user id needs root, which is why this case carries
         // needs_root and is passed over in an ordinary run.
         std::filesystem::create_directory(p);
         ASSERT_EQ(::chown(p.c_str(), 4242, 4242), 0);
       }},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.needs_root && ::geteuid() != 0) continue;
    TempDir dir;
    EnvGuard tmp("TMPDIR", dir.path().string()), run("XDG_RUNTIME_DIR", std::nullopt),
        u("USER", "me");
    const auto fixed = dir / "zevo-decks-me";
    c.squat(fixed);
    auto in_use = deck_dir_in_use();
    ASSERT_TRUE(in_use) << in_use.error().display();
    EXPECT_NE(*in_use, fixed);
    EXPECT_EQ(in_use->parent_path(), dir.path());
    EXPECT_TRUE(in_use->filename().string().starts_with("zevo-decks-me-"));
    // lstat looks at the name itself and not at what a link points to, so a link standing in for
    // the folder would fail S_ISDIR.
    struct stat st {};
    ASSERT_EQ(::lstat(in_use->c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_EQ(st.st_uid, ::geteuid());
    EXPECT_EQ(*deck_dir_in_use(), *in_use);  // kept for the process
    touch_private(*in_use / "deck_1_3.mp3");
    // The next case runs in the same process and expects a folder inside its own new TempDir, so
    // this call must also drop the choice kept for the process.
    remove_deck_files_at_exit();
    EXPECT_FALSE(std::filesystem::exists(*in_use));
  }
}

// A run that died with the fixed name taken left its fallback folder and
// deck files: the next run removes them, but never a live process's folder.
TEST(DeckDirSquat, FallbackFoldersOfDeadRunsGoAtStartAndLiveOnesStay) {
  TempDir dir;
  EnvGuard tmp("TMPDIR", dir.path().string()), run("XDG_RUNTIME_DIR", std::nullopt),
      u("USER", "stale");
  test::write_file(dir / "zevo-decks-stale", "squatted");
  // The child leaves by _exit, which skips exit handlers and the flushing of buffers copied from
  // the test process. waitpid then reaps it: until that is done a zombie still holds the process
  // id and would look alive.
  const pid_t dead = ::fork();
  if (dead == 0) ::_exit(0);
  ASSERT_GT(dead, 0);
  ASSERT_EQ(::waitpid(dead, nullptr, 0), dead);
  auto fallback = [&](const char* name, std::optional<pid_t> owner) {
    const auto p = dir / name;
    std::filesystem::create_directory(p);
    ::chmod(p.c_str(), 0700);
    touch_private(p / "deck_0_3.mp3");
    if (owner) test::write_file(p / "owner", std::to_string(*owner));
    return p;
  };
  const auto stale = fallback("zevo-decks-stale-Ab12Cd", dead);
  // A folder with no owner file counts as left over, just like one whose owner is dead.
  const auto unowned = fallback("zevo-decks-stale-Ef34Gh", std::nullopt);
  // The parent of the test process is certainly alive and is not the test itself, so this folder
  // stands for another running program.
  const auto live = fallback("zevo-decks-stale-Ij56Kl", ::getppid());
  // Its owner is dead too, but the suffix has seven characters where the others have six. It must
  // survive: a dead owner alone does not make a folder ours to remove.
  const auto other_name = fallback("zevo-decks-stale-notours", dead);

  auto in_use = deck_dir_in_use();
  ASSERT_TRUE(in_use) << in_use.error().display();
  EXPECT_FALSE(std::filesystem::exists(stale));
  EXPECT_FALSE(std::filesystem::exists(unowned));
  EXPECT_TRUE(std::filesystem::exists(live / "deck_0_3.mp3"));
  EXPECT_TRUE(std::filesystem::exists(other_name / "deck_0_3.mp3"));
  EXPECT_EQ(owner_pid_text(*in_use), std::to_string(::getpid()));

  remove_deck_files_at_exit();
  EXPECT_FALSE(std::filesystem::exists(*in_use));
  // The exit clean-up is held to this process's own folder and leaves a live neighbour's deck
  // files alone.
  EXPECT_TRUE(std::filesystem::exists(live / "deck_0_3.mp3"));
}

TEST(DeckDirSquat, TheFixedNameServesWhenItIsOursAndOnlyDeckFilesGoAtExit) {
  TempDir dir;
  EnvGuard tmp("TMPDIR", dir.path().string()), run("XDG_RUNTIME_DIR", std::nullopt),
      u("USER", "me");
  auto in_use = deck_dir_in_use();
  ASSERT_TRUE(in_use);
  EXPECT_EQ(*in_use, dir / "zevo-decks-me");
  touch_private(*in_use / "deck_0_1.m4a");
  touch_private(*in_use / "deck_1_2.part");
  // A file that is not a deck file must outlive the clean-up, so under the fixed name the folder
  // cannot simply be removed with everything in it.
  test::write_file(*in_use / "notes.txt", "kept");
  remove_deck_files_at_exit();
  EXPECT_FALSE(std::filesystem::exists(*in_use / "deck_0_1.m4a"));
  EXPECT_FALSE(std::filesystem::exists(*in_use / "deck_1_2.part"));
  EXPECT_TRUE(std::filesystem::exists(*in_use / "notes.txt"));
}

}  // namespace
}  // namespace zevo::core::audio
