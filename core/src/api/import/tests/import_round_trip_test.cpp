// The import bodies reached the way the UI reaches them: the binding opens
// this build's libzevo_core.so, which finds this program's scripted YouTube
// provider by its exported override symbol.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "tests/support/fake_provider.h"
#include "tests/support/temp_dir.h"
#include "toolkit/async/main_context.h"
#include "toolkit/async/task.h"
#include "ui/base/native/native_core.h"
#include "ui/base/native/tests/binding_wait.h"

ZEVO_TEST_SCRIPTED_PROVIDER("youtube", "YouTube")

namespace zevo::ui::native {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

using ::zevo::ui::native::testing::wait;

using ::zevo::ui::native::testing::error_of;

// ASSERT_EQ returns from this helper only, so after a failed command the test body still goes on.
// Output is discarded, which leaves the command text as the one clue in the failure message.
void run(const std::string& cmd) { ASSERT_EQ(std::system((cmd + " >/dev/null 2>&1").c_str()), 0) << cmd; }

// One continuous scenario: later counts and list positions depend on the files registered before
// them, so steps cannot be moved or dropped alone.
TEST(ImportThroughTheBinding, LocalFilesAndATransfer) {
  test::TempDir dir;
  test::EnvGuard core("ZEVO_CORE_PATH", std::string(ZEVO_BIN_DIR) + "/libzevo_core.so");
  const std::string src = (dir / "src").string();
  fs::create_directories(src);
  run("ffmpeg -y -f lavfi -i color=red:s=8x8 -frames:v 1 '" + src + "/c.png'");
  // Needs c.png from the command before. The picture stream stays PNG, which is why the extracted
  // cover is expected under a name ending in ".cover.png".
  run("ffmpeg -y -f lavfi -i sine=duration=1 -i '" + src + "/c.png' -map 0:a -map 1:v -c:a libmp3lame -c:v png "
      "-id3v2_version 3 -metadata title='Tagged Title' -metadata artist='Tag Band' '" + src + "/song.mp3'");
  run("ffmpeg -y -f lavfi -i sine=duration=1 '" + src + "/plain.wav'");
  std::ofstream(src + "/junk.mp3") << "not audio at all";

  wait(NativeCore::instance().init());
  wait(initApp());
  // Before initLibrary the reading calls answer with empty values, while registering a file fails
  // with an error.
  EXPECT_EQ(wait(importReport()), core::ImportStatus{});
  EXPECT_EQ(error_of(importRegisterFile(src + "/song.mp3", "song.mp3")), "библиотека не открыта");
  EXPECT_TRUE(wait(importedTracks()).empty());
  EXPECT_EQ(error_of(importPreview("nothing to see")), "Вставь ссылку на плейлист");

  const std::string data = (dir / "data").string();
  wait(initLibrary(data));
  const std::string folder = data + "/imported";

  auto first = wait(importRegisterFile(src + "/song.mp3", "song.mp3"));
  // The copy takes its name from the path, not from the display name "whatever.mp3". That name is
  // already taken by the first copy, so "2-" is put in front.
  auto second = wait(importRegisterFile(src + "/song.mp3", "whatever.mp3"));
  EXPECT_EQ(first.source, "local");
  EXPECT_EQ(first.id, folder + "/song.mp3");
  EXPECT_EQ(second.id, folder + "/2-song.mp3");
  EXPECT_EQ(first.title, "Tagged Title");
  EXPECT_EQ(first.artist, "Tag Band");
  EXPECT_GT(first.duration_sec, 0.5);
  EXPECT_EQ(first.artwork, "file://" + folder + "/song.mp3.cover.png");
  EXPECT_TRUE(fs::exists(folder + "/song.mp3.cover.png"));

  // The command that made plain.wav sets no tags, so the title comes from the display name,
  // trimmed.
  auto plain = wait(importRegisterFile(src + "/plain.wav", "  Track 01 "));
  EXPECT_EQ(plain.title, "Track 01");  // no extension: the whole name
  auto named = wait(importRegisterFile(src + "/plain.wav", "My Song.wav"));
  EXPECT_EQ(named.title, "My Song");
  // A damaged file is refused with a clear error and leaves no copy.
  EXPECT_EQ(error_of(importRegisterFile(src + "/junk.mp3", "junk.mp3")), "Файл не читается как аудио");
  EXPECT_FALSE(fs::exists(folder + "/junk.mp3"));
  EXPECT_NE(error_of(importRegisterFile(src + "/missing.mp3", "missing.mp3")), "<no error>");

  auto listed = wait(importedTracks());
  ASSERT_EQ(listed.size(), 4u);
  // Newest first: named, plain, second, first. The later check of listed[1] therefore looks at
  // plain.
  EXPECT_EQ(listed[0].id, named.id);
  EXPECT_EQ(listed[2].id, second.id);
  EXPECT_EQ(listed[3].id, first.id);

  // Listing completes tracks without artwork whose marker is gone, but only
  // for copies inside the import folder.
  fs::remove(plain.id + ".cover");
  // No artwork, no marker and a zero duration: this entry lacks the same things as a track to be
  // completed, and differs by lying outside the import folder.
  core::Track outside{"local", src + "/plain.wav", "Outside", "", std::nullopt, 0, src + "/plain.wav"};
  auto with_outside = listed;
  with_outside.push_back(outside);
  wait(savePlaylistTracks("imported", with_outside));
  listed = wait(importedTracks());
  ASSERT_EQ(listed.size(), 5u);
  EXPECT_TRUE(fs::exists(plain.id + ".cover"));
  EXPECT_GT(listed[1].duration_sec, 0.5);
  EXPECT_FALSE(fs::exists(src + "/plain.wav.cover"));
  wait(deleteImportedTrack(outside.id));
  EXPECT_TRUE(fs::exists(src + "/plain.wav"));

  // A path outside the import folder is never deleted.
  wait(deleteImportedTrack(src + "/song.mp3"));
  EXPECT_TRUE(fs::exists(src + "/song.mp3"));
  wait(deleteImportedTrack(first.id));
  EXPECT_FALSE(fs::exists(first.id));
  EXPECT_FALSE(fs::exists(first.id + ".cover"));
  EXPECT_FALSE(fs::exists(first.id + ".cover.png"));
  // Five entries were listed; the outside one and the first copy are gone, which leaves three.
  EXPECT_EQ(wait(importedTracks()).size(), 3u);

  // A transfer: a playable preview track is taken as it is; an entry that
  // the providers do not know is listed as missing.
  scripted()->set_stream("m1", test::FakeProvider::ranged("http://127.0.0.1:1/m1"));
  scripted()->set_search("*", std::vector<core::ProviderTrack>{});
  core::ImportPreview preview{"youtube", "From YouTube", {}};
  core::Track m1{"youtube", "m1", "Known", "Band", std::nullopt, 100, ""};
  preview.entries.push_back({"Known", "Band", 100, m1});
  // Carries no preview track, so it has to be searched for, and the scripted search finds nothing.
  preview.entries.push_back({"Nowhere", "", 0, std::nullopt});
  // The name is only white space, so the playlist takes the preview's name, "From YouTube".
  wait(importStart(preview, "   ", true));
  std::optional<core::ImportStatus> st;
  // At most 400 polls with 10 ms pauses, about four seconds of sleep. A transfer still running
  // after that fails the check below.
  for (int i = 0; i < 400; ++i) {
    st = wait(importStatus());
    if (st && !st->running) break;
    std::this_thread::sleep_for(10ms);
  }
  ASSERT_TRUE(st);
  EXPECT_FALSE(st->running);
  EXPECT_EQ(st->name, "From YouTube");
  EXPECT_EQ(st->total, 2);
  // Done counts entries dealt with, matched or not: one found plus one missing gives 2.
  EXPECT_EQ(st->done, 2);
  EXPECT_EQ(st->found, 1);
  EXPECT_EQ(st->missing, std::vector<std::string>{"Nowhere"});
  auto lists = wait(myPlaylists());
  auto it = std::find_if(lists.begin(), lists.end(), [&](const core::Playlist& p) { return p.id == st->playlist_id; });
  ASSERT_NE(it, lists.end());
  ASSERT_EQ(it->tracks.size(), 1u);
  EXPECT_EQ(it->tracks[0].id, "m1");
  auto favs = wait(favoriteTracks());
  ASSERT_EQ(favs.size(), 1u);
  EXPECT_EQ(favs[0].id, "m1");
  wait(importClearStatus());
  // Clearing leaves no status at all, not one with zero counts.
  EXPECT_EQ(wait(importStatus()), std::nullopt);
  wait(importCancel());
  EXPECT_EQ(wait(importResolveTrack("", "", 0)), std::nullopt);
}

}  // namespace
}  // namespace zevo::ui::native
