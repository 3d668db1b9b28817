// "Удалить всё" of the storage tab on real files: the core's downloads, the
// offline index and the Music-folder copies the index records go; what the
// user keeps in the Music folder stays.
#include <gtest/gtest.h>

#include "tests/support/temp_dir.h"
#include "ui/downloads/music_folder.h"
#include "ui/downloads/offline_index.h"
#include "ui/downloads/tests/store_fixture.h"

namespace zevo::ui {
namespace {

namespace fs = std::filesystem;
using testing::remote;
using zevo::test::read_file;
using zevo::test::write_file;

using DeleteEveryDownload = testing::StoreFixture;

TEST_F(DeleteEveryDownload, OnlyTheRecordedCopiesLeaveTheMusicFolder) {
  fs::create_directories(musicDir() / "Albums");
  write_file(musicDir() / "Artist - Song 1.mp3", "the user's own file");
  write_file(musicDir() / "notes.txt", "mine");
  write_file(musicDir() / "Albums" / "kept.mp3", "in a folder");
  run(store->downloadCollection(ActionScope::root(), "A", "A", {remote("1"), remote("2")}));
  ASSERT_TRUE(waitFor([&] { return recordedMusicFiles().size() == 2; }));
  ASSERT_TRUE(offlineIndexFile() && fs::exists(*offlineIndexFile()));

  run(deleteEveryDownload(*store));

  EXPECT_FALSE(fs::exists(musicDir() / "Artist - Song 1 (2).mp3"));
  EXPECT_FALSE(fs::exists(musicDir() / "Artist - Song 2.mp3"));
  EXPECT_EQ(read_file(musicDir() / "Artist - Song 1.mp3"), "the user's own file");
  EXPECT_EQ(read_file(musicDir() / "notes.txt"), "mine");
  EXPECT_EQ(read_file(musicDir() / "Albums" / "kept.mp3"), "in a folder");
  EXPECT_FALSE(offlineAudioFile("soundcloud", "1"));
  EXPECT_FALSE(offlineIndexFile() && fs::exists(*offlineIndexFile()));
  EXPECT_EQ(settings["app_downloads_v1"], "");

  // With nothing downloaded and no Music folder it still succeeds.
  fs::remove_all(musicDir());
  run(deleteEveryDownload(*store));
  EXPECT_EQ(settings["app_downloads_v1"], "");
}

}  // namespace
}  // namespace zevo::ui
