/*
 * Checks PartFile against a real temporary directory: bytes gather in a temp file beside the final
 * path, commit renames it into place, and an object dropped without a commit removes its file. The
 * tests read the directory listing as well as the contents, so a leftover temp file shows up as an
 * extra name. The result of write and commit is false on success, hence EXPECT_FALSE on the good
 * path.
 */
#include "core/components/shared/part_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <iterator>

#include "tests/support/temp_dir.h"

namespace zevo::core {
namespace {

namespace fs = std::filesystem;

std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

std::vector<std::string> names_in(const fs::path& dir) {
  std::vector<std::string> out;
  for (const auto& e : fs::directory_iterator(dir)) out.push_back(e.path().filename());
  // directory_iterator gives no fixed order, so the names are sorted before they are compared.
  std::sort(out.begin(), out.end());
  return out;
}

TEST(PartFile, CommitReplacesTheFinalFileWhole) {
  test::TempDir dir;
  auto final_path = dir / "a.audio";
  std::ofstream(final_path) << "old";
  auto part = PartFile::create(final_path, ".part");
  ASSERT_TRUE(part) << part.error().message();
  // The temp file must sit in the target's own directory, as a rename cannot cross file systems.
  EXPECT_EQ(part->temp_path().parent_path(), dir.path());
  EXPECT_TRUE(part->temp_path().filename().native().starts_with("a.audio."));
  EXPECT_TRUE(part->temp_path().filename().native().ends_with(".part"));
  struct stat st {};
  ASSERT_EQ(::stat(part->temp_path().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_FALSE(part->write("new "));
  EXPECT_FALSE(part->write("bytes"));
  EXPECT_EQ(part->written(), 9u);
  EXPECT_EQ(slurp(final_path), "old");  // nothing shows before the commit
  EXPECT_FALSE(part->commit());
  EXPECT_EQ(slurp(final_path), "new bytes");
  EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"a.audio"});
}

TEST(PartFile, DroppedOrMovedFromLeavesNoTempFileAndTwoWritersNeverShare) {
  test::TempDir dir;
  auto final_path = dir / "b.audio";
  {
    auto one = PartFile::create(final_path);
    auto two = PartFile::create(final_path);
    ASSERT_TRUE(one && two);
    EXPECT_NE(one->temp_path(), two->temp_path());
    // Three PartFile objects now stand for two files, so the moved-from one must not count as an
    // owner when the block ends.
    PartFile moved = std::move(*one);
    EXPECT_FALSE(moved.write("x"));
    EXPECT_EQ(names_in(dir.path()).size(), 2u);
  }
  EXPECT_TRUE(names_in(dir.path()).empty());
}

TEST(PartFile, FailuresAreReported) {
  test::TempDir dir;
  auto missing_dir = PartFile::create(dir / "no/such/folder/c.audio");
  ASSERT_FALSE(missing_dir);
  EXPECT_EQ(missing_dir.error(), std::errc::no_such_file_or_directory);
  // Joining an empty component leaves a trailing slash, so filename() is empty.
  EXPECT_FALSE(PartFile::create(dir.path() / ""));  // no file name

  // The rename fails when the final path is a folder; the temp file goes.
  fs::create_directory(dir / "d.audio");
  std::ofstream(dir / "d.audio" / "inside") << "x";
  auto part = PartFile::create(dir / "d.audio");
  ASSERT_TRUE(part);
  EXPECT_FALSE(part->write("abc"));
  EXPECT_TRUE(part->commit());
  part = std::move(*PartFile::create(dir / "e.audio"));  // the failed one is dropped here
  EXPECT_EQ(names_in(dir.path()).size(), 2u);           // "d.audio" and e's temp file
}

}  // namespace
}  // namespace zevo::core
