// What a fresh library creates is private to the user whatever the umask:
// player.db and its -wal and -shm are 0600, the folders made for it 0700.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "core/components/db/library.h"
#include "core/src/api/bodies.h"
#include "tests/support/temp_dir.h"

namespace zevo::core::api {
namespace {

unsigned mode_of(const std::filesystem::path& p) {
  struct stat st {};
  if (::lstat(p.c_str(), &st) != 0) return 01000;  // missing
  return st.st_mode & 0777;
}

TEST(PrivateModes, AFreshLibraryAndOfflineFolderArePrivateUnderAnOpenUmask) {
  db::reset_library_for_tests();
  const mode_t old_mask = ::umask(022);
  zevo::test::TempDir dir;
  ::chmod(dir.path().c_str(), 0755);
  const auto data = dir / "support" / "zevo";
  ASSERT_TRUE(init_library(data.string()));
  ASSERT_TRUE(set_setting("k", "v"));  // the write-ahead log and its index exist now
  const auto offline = data / "offline" / "nested";
  ASSERT_TRUE(set_offline_dir(offline.string()));
  ::umask(old_mask);
  struct Row {
    std::filesystem::path path;
    unsigned mode;
  } rows[] = {
      {dir / "support", 0700},        {data, 0700},
      {data / "library", 0700},       {data / "player.db", 0600},
      {data / "player.db-wal", 0600}, {data / "player.db-shm", 0600},
      {data / "offline", 0700},       {offline, 0700},
  };
  for (const auto& r : rows) EXPECT_EQ(mode_of(r.path), r.mode) << r.path;
  EXPECT_EQ(mode_of(dir.path()), 0755u);  // a folder that existed keeps its mode
  db::reset_library_for_tests();
}

TEST(PrivateModes, AnExistingDatabaseFileIsOpenedAsItIs) {
  db::reset_library_for_tests();
  zevo::test::TempDir dir;
  ASSERT_TRUE(init_library(dir.path().string()));
  ASSERT_TRUE(set_setting("k", "v"));
  db::reset_library_for_tests();
  ::chmod((dir / "player.db").c_str(), 0640);  // the user's own choice
  ASSERT_TRUE(init_library(dir.path().string()));
  EXPECT_EQ(*get_setting("k"), std::optional<std::string>("v"));
  EXPECT_EQ(mode_of(dir / "player.db"), 0640u);
  db::reset_library_for_tests();
}

}  // namespace
}  // namespace zevo::core::api
