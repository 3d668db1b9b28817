// The real zevo_music on a private X server and session bus, its core's
// SoundCloud on saved answers: a track played from the quick results is
// liked and downloaded with the player bar's buttons, then unliked, so it is
// in neither the favourites nor a playlist; "Медиатека" → "Скачанное" lists
// it; with the answers server gone it plays again from the offline file
// (the ALSA file PCM gets audio); "Открыть папку" exports
// "Artist - Title" into ~/Music/Zevo Music beside a file of the user's;
// "Удалить всё" removes the download and its export and keeps the user's
// file.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "core/components/audio/tests/audio_test_support.h"
#include "tests/support/main_loop.h"
#include "tests/support/private_x.h"
#include "tests/support/program_run.h"
#include "tests/support/program_store.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_server.h"
#include "tests/support/window_shot.h"
#include "ui/shell/search/tests/saved_soundcloud.h"

namespace zevo::ui::test {
namespace {

namespace fs = std::filesystem;
namespace audio = zevo::test::audio;
using namespace std::chrono_literals;

using zevo::test::poll_until;
// The offline file of SoundCloud track 1001: the hex of "soundcloud:1001".
constexpr const char* kOfflineName = "736f756e64636c6f75643a31303031.audio";

std::optional<fs::path> findFile(const fs::path& root, const std::string& name) {
  std::error_code ec;
  for (fs::recursive_directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec))
    if (it->path().filename() == name) return it->path();
  return std::nullopt;
}

TEST(DownloadsProgram, DownloadPlayOfflineExportAndDeleteAll) {
  if (!zevo::test::tools_present({"Xvfb", "xdotool", "ffmpeg"}))
    GTEST_SKIP() << "needs Xvfb, xdotool and ffmpeg";
  SoundCloudProgramBed bed;
  ASSERT_TRUE(bed.serve());
  // A file of the user's under the name the export would take.
  const fs::path music = bed.home.path() / "Music" / "Zevo Music";
  fs::create_directories(music);
  const fs::path usersFile = music / "Neon Rider - Night Drive.mp3";
  zevo::test::write_file(usersFile, "the user's own recording");
  // An xdg-open that only notes what it was asked to open.
  const fs::path bin = bed.home.path() / "bin";
  fs::create_directories(bin);
  const fs::path opened = bed.home.path() / "opened.txt";
  zevo::test::write_file(bin / "xdg-open", "#!/bin/sh\necho \"$1\" >> '" + opened.string() + "'\n");
  fs::permissions(bin / "xdg-open", fs::perms::owner_all);
  zevo::test::EnvGuard path("PATH", bin.string() + ":" + std::getenv("PATH"));

  zevo::test::ProgramRun program(bed.x.display(), bed.home.path());
  ASSERT_TRUE(program.up()) << "no window or no MPRIS player";
  auto status = [&] { return program.status(); };
  auto clickAt = [&](int wx, int wy) { return program.clickAt(wx, wy); };
  zevo::test::Screen screen(bed.x.display());
  zevo::test::TestShots shots(screen, program.window());
  auto shot = [&](const std::string& name) { shots.take(name); };
  const auto geometry = program.geometry();
  ASSERT_TRUE(geometry);
  const int w = geometry->width, h = geometry->height;
  ASSERT_GT(w, 400);

  // Play the track from the quick results.
  ASSERT_TRUE(program.playFirstQuickResult(*bed.server, "night")) << "the player did not start";
  program.settled();
  shot("playing");

  // Liked in the bar (the library's copy knows where it plays), then the
  // bar's download button, right of play/pause.
  auto favourites = [&] {
    return zevo::test::program_query(bed.home.path(), "SELECT count(*) FROM favorites");
  };
  ASSERT_TRUE(clickAt(322, h - 47));
  ASSERT_TRUE(poll_until([&] { return favourites() == std::optional<std::string>("1"); }, 10s))
      << "the bar's heart did not like the track";
  ASSERT_TRUE(clickAt(w / 2 + 8, h - 47));
  std::optional<fs::path> offline;
  ASSERT_TRUE(poll_until(
      [&] {
        offline = findFile(bed.home.path(), kOfflineName);
        return offline && fs::file_size(*offline) > 0;
      },
      20s))
      << "the track was not downloaded";
  EXPECT_EQ(zevo::test::read_file(*offline), zevo::test::read_file(bed.home.path() / "night.mp3"));
  program.settled();
  shot("downloaded");
  // Unliked again: "Скачанное" must know the address by itself.
  ASSERT_EQ(favourites(), std::optional<std::string>("1"));
  ASSERT_TRUE(clickAt(322, h - 47));
  ASSERT_TRUE(poll_until([&] { return favourites() == std::optional<std::string>("0"); }, 10s))
      << "the track is still liked";
  EXPECT_EQ(zevo::test::program_query(bed.home.path(), "SELECT count(*) FROM playlist_tracks"),
            std::optional<std::string>("0"));

  // "Медиатека", then its "Скачанное".
  ASSERT_FALSE(program.clickAndSettle(100, 197).empty()) << "no library page";
  shot("library");
  ASSERT_FALSE(program.clickAndSettle(802, 131).empty()) << "no downloads page";
  shot("downloads");

  // The answers server goes away; paused, then "Слушать" plays the
  // download from its offline file.
  bed.server.reset();
  ASSERT_TRUE(clickAt(w / 2 - 37, h - 47));
  ASSERT_TRUE(poll_until([&] { return status() == "Paused"; }, 10s));
  std::this_thread::sleep_for(500ms);
  const std::size_t heard = audio::read_s16(bed.alsa.capture()).size();
  ASSERT_TRUE(clickAt(334, 219));
  const bool playing = poll_until([&] { return status() == "Playing"; }, 20s);
  shot("offline_asked");
  shots.keepFile(bed.home.path() / "program.log");
  ASSERT_TRUE(playing) << "it did not play offline";
  ASSERT_TRUE(poll_until(
      [&] {
        const std::vector<int16_t> all = audio::read_s16(bed.alsa.capture());
        if (all.size() <= heard + 4410) return false;
        const std::vector<int16_t> fresh(all.begin() + long(heard), all.end());
        return audio::first_sound(fresh, 256) >= 0;
      },
      20s))
      << "no sound from the offline file";
  shot("offline");

  // "Открыть папку": the copy sits beside the user's file under " (2)",
  // and the folder was handed to xdg-open.
  const fs::path exported = music / "Neon Rider - Night Drive (2).mp3";
  ASSERT_TRUE(clickAt(613, 219));
  ASSERT_TRUE(poll_until([&] { return fs::exists(opened) && fs::exists(exported); }, 20s))
      << "nothing exported or opened";
  const std::string folderUri = "file://" + (bed.home.path() / "Music").string() + "/Zevo%20Music";
  EXPECT_NE(zevo::test::read_file(opened).find(folderUri), std::string::npos)
      << zevo::test::read_file(opened);
  EXPECT_EQ(zevo::test::read_file(exported), zevo::test::read_file(bed.home.path() / "night.mp3"));
  EXPECT_EQ(zevo::test::read_file(usersFile), "the user's own recording");

  // "Удалить всё", confirmed: the download and its copy go, the user's
  // file stays.
  const zevo::test::Shot question = program.clickAndSettle(345, 261);
  ASSERT_FALSE(question.empty()) << "no confirmation";
  shot("delete_all");
  // Its confirm button is the one fill of the theme's error colour.
  const auto yes = question.find(0xffb4ab, 3, 200);
  ASSERT_TRUE(yes) << "no confirm button";
  ASSERT_TRUE(clickAt(yes->centreX(), yes->centreY()));
  ASSERT_TRUE(poll_until([&] { return !fs::exists(*offline) && !fs::exists(exported); }, 20s))
      << "the download or its copy is still there";
  EXPECT_EQ(zevo::test::read_file(usersFile), "the user's own recording");
  program.settled();
  shot("deleted");
}

}  // namespace
}  // namespace zevo::ui::test
