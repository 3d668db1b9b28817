// The real zevo_music on a private X server and session bus, its core's
// SoundCloud on saved answers: a track played from the quick results is
// liked and downloaded with the player bar's buttons, then unliked, so it is
// in neither the favourites nor a playlist; "Медиатека" → "Скачанное" lists
// it; with the answers server gone it plays again from the offline file
// (the ALSA file PCM gets audio); "Открыть папку" exports
// "Artist - Title" into ~/Music/Zevo Music beside a file of the user's;
// "Удалить всё" removes the download and its export and keeps the user's
// file.
#include <gio/gio.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "core/components/audio/tests/audio_test_support.h"
#include "tests/support/dbus_session.h"
#include "tests/support/private_x.h"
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

constexpr const char* kMprisName = "org.mpris.MediaPlayer2.RedaDarur";
constexpr int kFieldX = 540, kFieldY = 68;
constexpr int kFirstResultY = 102 + 8 + 2 * 48 + 9 + 30;
// The offline file of SoundCloud track 1001: the hex of "soundcloud:1001".
constexpr const char* kOfflineName = "736f756e64636c6f75643a31303031.audio";

bool waitFor(const std::function<bool()>& done, std::chrono::milliseconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
    std::this_thread::sleep_for(50ms);
  }
  return true;
}

std::optional<fs::path> findFile(const fs::path& root, const std::string& name) {
  std::error_code ec;
  for (fs::recursive_directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec))
    if (it->path().filename() == name) return it->path();
  return std::nullopt;
}

TEST(DownloadsProgram, DownloadPlayOfflineExportAndDeleteAll) {
  if (!zevo::test::run_tool(
          {"sh", "-c", "command -v Xvfb && command -v xdotool && command -v ffmpeg"}, ""))
    GTEST_SKIP() << "needs Xvfb, xdotool and ffmpeg";
  zevo::test::PrivateX x;
  ASSERT_FALSE(x.display().empty()) << "no private X server";
  zevo::test::DbusSession bus;
  zevo::test::TempDir home;
  audio::AlsaCapture alsa(home.path());
  auto server = std::make_unique<zevo::test::TestServer>();
  ASSERT_TRUE(serveSavedSoundCloud(*server, home.path()));
  auto providers = providersAt(*server);
  // A file of the user's under the name the export would take.
  const fs::path music = home.path() / "Music" / "Zevo Music";
  fs::create_directories(music);
  const fs::path usersFile = music / "Neon Rider - Night Drive.mp3";
  zevo::test::write_file(usersFile, "the user's own recording");
  // An xdg-open that only notes what it was asked to open.
  const fs::path bin = home.path() / "bin";
  fs::create_directories(bin);
  const fs::path opened = home.path() / "opened.txt";
  zevo::test::write_file(bin / "xdg-open", "#!/bin/sh\necho \"$1\" >> '" + opened.string() + "'\n");
  fs::permissions(bin / "xdg-open", fs::perms::owner_all);
  zevo::test::EnvGuard path("PATH", bin.string() + ":" + std::getenv("PATH"));

  GSubprocess* app = zevo::test::spawn_private_program(ZEVO_BIN_DIR "/zevo_music", {}, x.display(),
                                                       home.path(), home.path() / "app.log");
  ASSERT_NE(app, nullptr);
  const std::string pid = g_subprocess_get_identifier(app);
  std::string window;
  ASSERT_TRUE(waitFor(
      [&] {
        auto found =
            zevo::test::run_tool({"xdotool", "search", "--onlyvisible", "--pid", pid}, x.display());
        if (!found || found->empty()) return false;
        window = found->substr(0, found->find('\n'));
        return true;
      },
      20s))
      << "no window";
  GDBusConnection* session = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
  auto status = [&] {
    return zevo::test::mpris_player_property(session, kMprisName, "PlaybackStatus");
  };
  ASSERT_TRUE(waitFor([&] { return status().has_value(); }, 20s));
  auto clickAt = [&](int wx, int wy) {
    return zevo::test::run_tool({"xdotool", "mousemove", "--window", window, std::to_string(wx),
                                 std::to_string(wy), "click", "1"},
                                x.display())
        .has_value();
  };
  zevo::test::Screen screen(x.display());
  const char* shots = std::getenv("ZEVO_TEST_SHOTS");
  int shotNo = 0;
  auto shot = [&](const std::string& name) {
    zevo::test::Shot s = screen.grab(std::strtoul(window.c_str(), nullptr, 10));
    if (shots && !s.empty())
      s.writePng(fs::path(shots) / (std::to_string(++shotNo) + "_" + name + ".png"));
    return s;
  };
  const auto geometry =
      zevo::test::run_tool({"xdotool", "getwindowgeometry", "--shell", window}, x.display());
  ASSERT_TRUE(geometry);
  auto field = [&](const std::string& key) {
    const auto at = geometry->find(key + "=");
    return at == std::string::npos ? 0 : std::atoi(geometry->c_str() + at + key.size() + 1);
  };
  const int w = field("WIDTH"), h = field("HEIGHT");
  ASSERT_GT(w, 400);

  // Play the track from the quick results.
  ASSERT_TRUE(clickAt(kFieldX, kFieldY));
  std::this_thread::sleep_for(300ms);
  ASSERT_TRUE(
      zevo::test::run_tool({"xdotool", "type", "--delay", "50", "night"}, x.display()).has_value());
  ASSERT_TRUE(waitFor(
      [&] {
        for (const auto& r : server->requests())
          if (r.path == "/search/tracks" && r.query_param("q") == "night") return true;
        return false;
      },
      10s));
  std::this_thread::sleep_for(1500ms);
  ASSERT_TRUE(clickAt(kFieldX, kFirstResultY));
  ASSERT_TRUE(waitFor([&] { return status() == "Playing"; }, 20s)) << "the player did not start";
  std::this_thread::sleep_for(1000ms);
  shot("playing");

  // Liked in the bar (the library's copy knows where it plays), then the
  // bar's download button, right of play/pause.
  ASSERT_TRUE(clickAt(322, h - 47));
  std::this_thread::sleep_for(600ms);
  ASSERT_TRUE(clickAt(w / 2 + 8, h - 47));
  std::optional<fs::path> offline;
  ASSERT_TRUE(waitFor(
      [&] {
        offline = findFile(home.path(), kOfflineName);
        return offline && fs::file_size(*offline) > 0;
      },
      20s))
      << "the track was not downloaded";
  EXPECT_EQ(zevo::test::read_file(*offline), zevo::test::read_file(home.path() / "night.mp3"));
  std::this_thread::sleep_for(800ms);
  shot("downloaded");
  // Unliked again: "Скачанное" must know the address by itself.
  auto favourites = [&] {
    return zevo::test::program_query(home.path(), "SELECT count(*) FROM favorites");
  };
  ASSERT_EQ(favourites(), std::optional<std::string>("1"));
  ASSERT_TRUE(clickAt(322, h - 47));
  ASSERT_TRUE(waitFor([&] { return favourites() == std::optional<std::string>("0"); }, 10s))
      << "the track is still liked";
  EXPECT_EQ(zevo::test::program_query(home.path(), "SELECT count(*) FROM playlist_tracks"),
            std::optional<std::string>("0"));

  // "Медиатека", then its "Скачанное".
  ASSERT_TRUE(clickAt(100, 197));
  std::this_thread::sleep_for(1500ms);
  shot("library");
  ASSERT_TRUE(clickAt(802, 131));
  std::this_thread::sleep_for(1500ms);
  shot("downloads");

  // The answers server goes away; paused, then "Слушать" plays the
  // download from its offline file.
  server.reset();
  ASSERT_TRUE(clickAt(w / 2 - 37, h - 47));
  ASSERT_TRUE(waitFor([&] { return status() == "Paused"; }, 10s));
  std::this_thread::sleep_for(500ms);
  const std::size_t heard = audio::read_s16(alsa.capture()).size();
  ASSERT_TRUE(clickAt(334, 219));
  const bool playing = waitFor([&] { return status() == "Playing"; }, 20s);
  shot("offline_asked");
  if (shots)
    fs::copy_file(home.path() / "app.log", fs::path(shots) / "app.log",
                  fs::copy_options::overwrite_existing);
  ASSERT_TRUE(playing) << "it did not play offline";
  ASSERT_TRUE(waitFor(
      [&] {
        const std::vector<int16_t> all = audio::read_s16(alsa.capture());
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
  ASSERT_TRUE(waitFor([&] { return fs::exists(opened) && fs::exists(exported); }, 20s))
      << "nothing exported or opened";
  const std::string folderUri = "file://" + (home.path() / "Music").string() + "/Zevo%20Music";
  EXPECT_NE(zevo::test::read_file(opened).find(folderUri), std::string::npos)
      << zevo::test::read_file(opened);
  EXPECT_EQ(zevo::test::read_file(exported), zevo::test::read_file(home.path() / "night.mp3"));
  EXPECT_EQ(zevo::test::read_file(usersFile), "the user's own recording");

  // "Удалить всё", confirmed: the download and its copy go, the user's
  // file stays.
  ASSERT_TRUE(clickAt(345, 261));
  std::this_thread::sleep_for(1200ms);
  shot("delete_all");
  ASSERT_TRUE(clickAt(1174, 470));
  ASSERT_TRUE(waitFor([&] { return !fs::exists(*offline) && !fs::exists(exported); }, 20s))
      << "the download or its copy is still there";
  EXPECT_EQ(zevo::test::read_file(usersFile), "the user's own recording");
  std::this_thread::sleep_for(800ms);
  shot("deleted");
  zevo::test::quit_over_mpris(app, kMprisName);
  g_object_unref(session);
}

}  // namespace
}  // namespace zevo::ui::test
