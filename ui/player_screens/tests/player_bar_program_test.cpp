// The real zevo_music on a private X server and session bus, its core's
// providers on saved answers, the SoundCloud track streaming a chirp: a
// track played from the quick results shows in the player bar, a click at
// 60 % of the bar's progress line moves the audio that reaches the ALSA
// file PCM to 60 % of the track, a click on the cover opens the
// now-playing page (the bar goes), Escape brings the bar back, choosing
// zevo_second in the bar's output device dialog moves the sound to that
// PCM, and a one-minute sleep timer set in the bar's menu (a minute lasting
// 2 s here) pauses playback. ZEVO_TEST_SHOTS names a folder for pictures of
// the menu and dialogs.
#include <gio/gio.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "core/components/audio/tests/audio_test_support.h"
#include "tests/support/dbus_session.h"
#include "tests/support/private_x.h"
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
constexpr double kChirpSeconds = 40;
// The output device dialog (centred): its height with three rows and the
// middle of its third row from its top; the sleep dialog's custom field
// from the top of its 640 px frame.
constexpr int kDeviceDialogHeight = 268;
constexpr int kSecondDeviceRowY = 209;
constexpr int kSleepFieldY = 499;

bool waitFor(const std::function<bool()>& done, std::chrono::milliseconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
    std::this_thread::sleep_for(20ms);
  }
  return true;
}

std::optional<std::string> runTool(const std::vector<std::string>& argv,
                                   const std::string& display) {
  return zevo::test::run_tool(argv, display);
}

// The window's pixel at (x, y) as 0xRRGGBB, through GDK on the display.
std::optional<unsigned> pixelAt(const std::string& window, int x, int y,
                                const std::string& display) {
  const std::string script =
      "import gi,sys\n"
      "gi.require_version('Gdk','3.0')\n"
      "from gi.repository import Gdk, GdkX11\n"
      "d=GdkX11.X11Display.get_default()\n"
      "w=GdkX11.X11Window.foreign_new_for_display(d," +
      window +
      ")\n"
      "p=Gdk.pixbuf_get_from_window(w," +
      std::to_string(x) + "," + std::to_string(y) +
      ",1,1)\n"
      "b=p.get_pixels()\n"
      "print(b[0]*65536+b[1]*256+b[2])\n";
  auto out = runTool({"/usr/bin/python3", "-c", script}, display);
  if (!out || out->empty()) return std::nullopt;
  return unsigned(std::strtoul(out->c_str(), nullptr, 10));
}

TEST(PlayerBarProgram, SeekFromTheLineThenTheCoverOpensTheNowPlayingPage) {
  if (!runTool({"sh", "-c", "command -v Xvfb && command -v xdotool && command -v ffmpeg"}, ""))
    GTEST_SKIP() << "needs Xvfb, xdotool and ffmpeg";
  zevo::test::PrivateX x;
  ASSERT_FALSE(x.display().empty()) << "no private X server";
  zevo::test::DbusSession bus;
  zevo::test::TempDir home;
  audio::AlsaCapture alsa(home.path());
  const fs::path chirp =
      audio::make_chirp(home.path(), "chirp.mp3", kChirpSeconds, "-c:a libmp3lame -b:a 192k");
  ASSERT_TRUE(fs::exists(chirp));
  const std::vector<int16_t> ref = audio::decode_reference(chirp);
  zevo::test::TestServer server;
  ASSERT_TRUE(serveSavedSoundCloud(server, home.path(), chirp));
  auto providers = providersAt(server);
  // A sleep timer minute lasts 2 s in this run.
  zevo::test::EnvGuard minute("ZEVO_TEST_MINUTE_MS", std::string("2000"));

  GSubprocess* app =
      zevo::test::spawn_private_program(ZEVO_BIN_DIR "/zevo_music", {}, x.display(), home.path());
  ASSERT_NE(app, nullptr);
  const std::string pid = g_subprocess_get_identifier(app);
  std::string window;
  ASSERT_TRUE(waitFor(
      [&] {
        auto found = runTool({"xdotool", "search", "--onlyvisible", "--pid", pid}, x.display());
        if (!found || found->empty()) return false;
        window = found->substr(0, found->find('\n'));
        return true;
      },
      20s))
      << "no window";
  GDBusConnection* session = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
  ASSERT_TRUE(waitFor(
      [&] {
        return zevo::test::mpris_player_property(session, kMprisName, "PlaybackStatus").has_value();
      },
      20s));
  auto clickAt = [&](int wx, int wy) {
    return runTool({"xdotool", "mousemove", "--window", window, std::to_string(wx),
                    std::to_string(wy), "click", "1"},
                   x.display())
        .has_value();
  };
  const auto geometry = runTool({"xdotool", "getwindowgeometry", "--shell", window}, x.display());
  ASSERT_TRUE(geometry);
  auto field = [&](const std::string& key) {
    const auto at = geometry->find(key + "=");
    return at == std::string::npos ? 0 : std::atoi(geometry->c_str() + at + key.size() + 1);
  };
  const int w = field("WIDTH"), h = field("HEIGHT");
  ASSERT_GT(w, 400);

  // The bar's geometry in the window: 130 high, 2 above the bottom, 8 in
  // from the sides; its line at 46 from its top runs from 8 to width − 8.
  const int barTop = h - 2 - 130;
  const int lineY = barTop + 46;
  const double lineLeft = 8 + 8, lineLength = (w - 16) - 16;
  const int playX = w / 2, playY = h - 48;
  const auto idlePlay = pixelAt(window, playX, playY, x.display());

  ASSERT_TRUE(clickAt(kFieldX, kFieldY));
  std::this_thread::sleep_for(300ms);
  ASSERT_TRUE(runTool({"xdotool", "type", "--delay", "50", "night"}, x.display()).has_value());
  ASSERT_TRUE(waitFor(
      [&] {
        for (const auto& r : server.requests())
          if (r.path == "/search/tracks" && r.query_param("q") == "night") return true;
        return false;
      },
      10s));
  std::this_thread::sleep_for(1500ms);
  ASSERT_TRUE(clickAt(kFieldX, kFirstResultY));
  ASSERT_TRUE(waitFor(
      [&] {
        return zevo::test::mpris_player_property(session, kMprisName, "PlaybackStatus") ==
               "Playing";
      },
      20s))
      << "the player did not start";
  ASSERT_TRUE(
      waitFor([&] { return audio::first_sound(audio::read_s16(alsa.capture()), 256) >= 0; }, 20s))
      << "no sound reached the ALSA file PCM";
  std::this_thread::sleep_for(1500ms);

  // A click at 60 % of the line: 24 s of the 40 s chirp, far enough from its
  // end that only the sleep timer below can pause it.
  ASSERT_TRUE(clickAt(int(lineLeft + lineLength * 0.6), lineY));
  const auto clicked = std::chrono::steady_clock::now();
  std::this_thread::sleep_for(1200ms);
  const std::vector<int16_t> got = audio::read_s16(alsa.capture());
  const double elapsed =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - clicked).count();
  long last = long(got.size() / 2) - 1;
  while (last > 0 && std::abs(got[last * 2]) < 64) --last;
  const long at = last - 4410;
  ASSERT_GT(at, 0);
  const long found = audio::best_offset(got, size_t(at), 1024, ref, 0, long(ref.size() / 2) - 1100);
  const double heard = double(found) / 44100;
  // The tail was played about `elapsed` after the seek (less the output's
  // buffering): it lies between the clicked time and that time later.
  EXPECT_GT(heard, 0.6 * kChirpSeconds - 0.5) << "the audio did not move to the clicked time";
  EXPECT_LT(heard, 0.6 * kChirpSeconds + elapsed + 0.5)
      << "the audio did not move to the clicked time";

  // The bar's play button shows the accent; the cover opens the
  // now-playing page and the bar goes.
  const auto playing = pixelAt(window, playX, playY, x.display());
  ASSERT_TRUE(playing && idlePlay);
  ASSERT_TRUE(clickAt(8 + 18 + 26, h - 48));
  std::this_thread::sleep_for(800ms);
  const auto expanded = pixelAt(window, playX, playY, x.display());
  ASSERT_TRUE(expanded);
  EXPECT_NE(*expanded, *playing) << "the bar is still shown over the now-playing page";
  ASSERT_TRUE(runTool({"xdotool", "key", "Escape"}, x.display()).has_value());
  std::this_thread::sleep_for(800ms);
  EXPECT_EQ(pixelAt(window, playX, playY, x.display()), playing)
      << "Escape did not bring the bar back";

  // The bar's "Ещё" menu opens upwards from its button at the bar's right
  // end; with a track its last row is the output device and the sleep timer
  // is the third from the end.
  zevo::test::Screen screen(x.display());
  ASSERT_TRUE(screen.ok());
  const unsigned long xid = std::strtoul(window.c_str(), nullptr, 10);
  auto shoot = [&](const std::string& name) {
    if (const char* dir = std::getenv("ZEVO_TEST_SHOTS"))
      screen.grab(xid).writePng(fs::path(dir) / (name + ".png"));
  };
  const int moreX = w - 8 - 35, moreY = barTop + 85;
  const int menuBottom = moreY - 17;
  auto openMenuRow = [&](int fromBottom) {
    ASSERT_TRUE(clickAt(moreX, moreY));
    std::this_thread::sleep_for(600ms);
    shoot("menu");
    ASSERT_TRUE(clickAt(moreX - 120, menuBottom - fromBottom));
    std::this_thread::sleep_for(800ms);
  };

  // "Устройство вывода (ALSA / PipeWire)": the default row, zevo_capture and
  // zevo_second; choosing zevo_second moves the sound there.
  openMenuRow(24);
  shoot("devices");
  const int dialogTop = (h - kDeviceDialogHeight) / 2;
  const auto secondBefore = fs::exists(alsa.second()) ? fs::file_size(alsa.second()) : 0;
  ASSERT_TRUE(clickAt(w / 2, dialogTop + kSecondDeviceRowY));
  ASSERT_TRUE(waitFor(
      [&] {
        return fs::exists(alsa.second()) &&
               audio::first_sound(audio::read_s16(alsa.second()), 256) >= 0 &&
               fs::file_size(alsa.second()) > secondBefore + 44100;
      },
      10s))
      << "choosing zevo_second did not move the sound there";
  EXPECT_EQ(zevo::test::mpris_player_property(session, kMprisName, "PlaybackStatus"), "Playing");
  // The menu names the chosen device under its row now.
  ASSERT_TRUE(clickAt(moreX, moreY));
  std::this_thread::sleep_for(600ms);
  shoot("menu_chosen");
  ASSERT_TRUE(runTool({"xdotool", "key", "Escape"}, x.display()).has_value());
  std::this_thread::sleep_for(500ms);

  // A one-minute sleep timer (2 s in this run) from the custom field of the
  // sleep dialog pauses playback about 2 s later. The device row has two
  // lines now, so the sleep row lies 64 + 48 + 24 above the menu's foot.
  openMenuRow(64 + 48 + 24);
  shoot("sleep");
  ASSERT_TRUE(clickAt(w / 2 - 240 + 24 + 120, h / 2 - 320 + kSleepFieldY));
  std::this_thread::sleep_for(300ms);
  ASSERT_TRUE(runTool({"xdotool", "type", "--delay", "80", "1"}, x.display()).has_value());
  // Taken before the key goes out: the timer cannot start earlier, while
  // xdotool may return late on a busy machine.
  const auto set = std::chrono::steady_clock::now();
  ASSERT_TRUE(runTool({"xdotool", "key", "Return"}, x.display()).has_value());
  shoot("sleep_set");
  ASSERT_TRUE(waitFor(
      [&] {
        return zevo::test::mpris_player_property(session, kMprisName, "PlaybackStatus") !=
               "Playing";
      },
      6s))
      << "the sleep timer did not pause playback";
  const double after =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - set).count();
  EXPECT_GE(after, 1.9) << "a 2 s minute";
  EXPECT_LE(after, 5.0) << "a 2 s minute";

  zevo::test::quit_over_mpris(app, kMprisName);
  g_object_unref(session);
}

}  // namespace
}  // namespace zevo::ui::test
