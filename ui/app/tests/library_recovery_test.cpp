/*
 * Runs moveLibraryAside on real files in a fresh temporary folder per scenario, then checks both
 * the returned LibraryMove and what is left on disk. The clock value is passed in, so the dated
 * target name can be compared exactly. Success is judged by moved and file, failure by moved and
 * by error naming the file concerned.
 */
#include "ui/app/library_recovery.h"

#include <gtest/gtest.h>

#include <chrono>

#include "tests/support/private_x.h"
#include "tests/support/temp_dir.h"

namespace zevo::ui {
namespace {

namespace fs = std::filesystem;
using zevo::test::read_file;
using zevo::test::write_file;

// 2026-12-28 02:15:30 UTC.
const auto kNow = std::chrono::system_clock::time_point(std::chrono::seconds(1798424130));

TEST(LibraryRecovery, TheFileAndItsCompanionsMoveTogetherUnderADatedName) {
  struct Case {
    const char* name;
    std::vector<std::string> present;  // beside player.db
  };
  const Case cases[] = {
      {"alone", {}}, {"with wal", {"-wal"}}, {"with wal and shm", {"-wal", "-shm"}}};
  for (const Case& c : cases) {
    zevo::test::TempDir dir;
    write_file(dir / "player.db", "garbage");
    // Each companion's content carries its own suffix, such as "side -wal", so swapped companions
    // would show up as well as lost ones.
    for (const auto& s : c.present) write_file(dir / ("player.db" + s), "side " + s);
    const LibraryMove m = moveLibraryAside(dir.path(), kNow);
    ASSERT_TRUE(m.moved) << c.name << ": " << m.error;
    EXPECT_EQ(m.file, dir / "player-damaged-20261228-021530.db") << c.name;
    EXPECT_FALSE(fs::exists(dir / "player.db")) << c.name;
    EXPECT_EQ(read_file(m.file), "garbage") << c.name;
    for (const auto& s : c.present) {
      EXPECT_FALSE(fs::exists(dir / ("player.db" + s))) << c.name << s;
      // The suffix follows the whole new name, giving player-damaged-20261228-021530.db-wal,
      // because SQLite looks for a WAL under the database's full name plus "-wal".
      EXPECT_EQ(read_file(m.file.string() + s), "side " + s) << c.name << s;
    }
  }
}

TEST(LibraryRecovery, ATakenNameGetsANumberAndNothingIsOverwritten) {
  zevo::test::TempDir dir;
  write_file(dir / "player.db", "second");
  // Only a companion holds the dated name here; no .db does. That alone must make the name count
  // as taken, or the old WAL would end up beside the newly moved library.
  write_file(dir / "player-damaged-20261228-021530.db-wal", "first's wal");
  const LibraryMove m = moveLibraryAside(dir.path(), kNow);
  ASSERT_TRUE(m.moved) << m.error;
  // Numbering starts at 2 and goes before the extension.
  EXPECT_EQ(m.file, dir / "player-damaged-20261228-021530 (2).db");
  EXPECT_EQ(read_file(m.file), "second");
  EXPECT_EQ(read_file(dir / "player-damaged-20261228-021530.db-wal"), "first's wal");
}

TEST(LibraryRecovery, AFolderInPlaceOfTheFileMovesAsAWhole) {
  zevo::test::TempDir dir;
  fs::create_directories(dir / "player.db" / "inside");
  const LibraryMove m = moveLibraryAside(dir.path(), kNow);
  ASSERT_TRUE(m.moved) << m.error;
  EXPECT_TRUE(fs::is_directory(m.file / "inside"));
}

TEST(LibraryRecovery, NoLibraryFileIsAFailureNamingIt) {
  zevo::test::TempDir dir;
  const LibraryMove m = moveLibraryAside(dir.path(), kNow);
  EXPECT_FALSE(m.moved);
  EXPECT_NE(m.error.find("player.db"), std::string::npos) << m.error;
}

// The library moves first; a companion that cannot follow (immutable, which
// stops even root) brings it back, so no old WAL is left beside a fresh file.
TEST(LibraryRecovery, ACompanionThatCannotMoveBringsTheLibraryBack) {
  zevo::test::TempDir dir;
  write_file(dir / "player.db", "garbage");
  write_file(dir / "player.db-wal", "wal");
  const std::string wal = (dir / "player.db-wal").string();
  if (!zevo::test::run_tool({"chattr", "+i", wal}, "")) GTEST_SKIP() << "no chattr here";
  const LibraryMove m = moveLibraryAside(dir.path(), kNow);
  // The flag comes off before the checks and before dir goes out of scope, since an immutable file
  // cannot be deleted.
  zevo::test::run_tool({"chattr", "-i", wal}, "");
  EXPECT_FALSE(m.moved);
  EXPECT_NE(m.error.find("player.db-wal"), std::string::npos) << m.error;
  EXPECT_EQ(read_file(dir / "player.db"), "garbage");
  EXPECT_EQ(read_file(dir / "player.db-wal"), "wal");
  EXPECT_FALSE(fs::exists(dir / "player-damaged-20261228-021530.db"));
}

}  // namespace
}  // namespace zevo::ui
