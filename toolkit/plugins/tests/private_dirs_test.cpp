// Folders made for private files are private all the way down: the app's
// own folder made on the way to a sub-folder is 0700 too, while folders
// that were already there keep their mode.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "tests/support/temp_dir.h"
#include "toolkit/plugins/app_dirs.h"

namespace zevo::kit {
namespace {

namespace fs = std::filesystem;

unsigned modeOf(const fs::path& p) {
  struct stat st {};
  EXPECT_EQ(::stat(p.c_str(), &st), 0) << p;
  return st.st_mode & 0777;
}

TEST(PrivateDirs, FoldersMadeOnTheWayArePrivate) {
  zevo::test::TempDir dir;
  const fs::path home = dir / "home";
  fs::create_directories(home);
  fs::permissions(home, fs::perms(0755), fs::perm_options::replace);
  zevo::test::EnvGuard cache("XDG_CACHE_HOME", std::nullopt);
  zevo::test::EnvGuard homeVar("HOME", home.string());

  const fs::path crops = AppDirs::ensure_private(AppDirs::cache() / "crops");
  EXPECT_EQ(modeOf(crops), 0700u);
  EXPECT_EQ(modeOf(AppDirs::cache()), 0700u) << "the app's cache folder";
  EXPECT_EQ(modeOf(home / ".cache"), 0700u) << "made on the way";
  EXPECT_EQ(modeOf(home), 0755u) << "was there: left as it is";

  // create_private_dirs alone: the missing part only.
  const fs::path deep = home / "a" / "b" / "c";
  AppDirs::create_private_dirs(deep);
  for (const fs::path& p : {home / "a", home / "a" / "b", deep}) EXPECT_EQ(modeOf(p), 0700u) << p;
  AppDirs::create_private_dirs(deep);  // already there: no failure
}

}  // namespace
}  // namespace zevo::kit
