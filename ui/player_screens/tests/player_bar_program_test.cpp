// The real zevo_music on a private X server and session bus, its core's
// providers on saved answers, the SoundCloud track streaming a chirp: a
// track played from the quick results shows in the player bar (its cover
// from a loopback TLS server), a click at
// 60 % of the bar's progress line moves the audio that reaches the ALSA
// file PCM to 60 % of the track, a click on the cover opens the
// now-playing page (the bar goes), Escape brings the bar back, choosing
// zevo_second in the bar's output device dialog moves the sound to that
// PCM, and a one-minute sleep timer set in the bar's menu (a minute lasting
// 2 s here) pauses playback. ZEVO_TEST_SHOTS names a folder for pictures of
// the menu and dialogs.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/components/audio/tests/audio_test_support.h"
#include "tests/support/main_loop.h"
#include "tests/support/private_x.h"
#include "tests/support/program_run.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_server.h"
#include "tests/support/window_shot.h"
#include "ui/shell/search/tests/saved_soundcloud.h"

namespace zevo::ui::test {
namespace {

namespace fs = std::filesystem;
namespace audio = zevo::test::audio;
using namespace std::chrono_literals;
using zevo::test::Shot;

// Long enough that a slow, loaded run still has the chirp playing when the
// sleep timer pauses it, a minute after the seek.
constexpr double kChirpSeconds = 150;
// The output device dialog (centred): its height with three rows and the
// middle of its third row from its top; the sleep dialog's custom field
// from the top of its 640 px frame.
constexpr int kDeviceDialogHeight = 268;
constexpr int kSecondDeviceRowY = 209;
constexpr int kSleepFieldY = 499;

using zevo::test::pump_until;

// Asks `done` every 300 ms (each answer reads a file) for at most `limit`.
bool pollFor(const std::function<bool()>& done, std::chrono::milliseconds limit) {
  return zevo::test::poll_until(done, limit, 300ms);
}

TEST(PlayerBarProgram, SeekFromTheLineThenTheCoverOpensTheNowPlayingPage) {
  if (!zevo::test::tools_present({"Xvfb", "xdotool", "ffmpeg"}))
    GTEST_SKIP() << "needs Xvfb, xdotool and ffmpeg";
  SoundCloudProgramBed bed;
  zevo::test::TempDir& home = bed.home;
  audio::AlsaCapture& alsa = bed.alsa;
  const fs::path chirp =
      audio::make_chirp(home.path(), "chirp.mp3", kChirpSeconds, "-c:a libmp3lame -b:a 192k");
  ASSERT_TRUE(fs::exists(chirp));
  const std::vector<int16_t> ref = audio::decode_reference(chirp);
  // SoundCloud's pictures come over loopback TLS from a CA of this run,
  // which the program is told to trust, and the core to take as SoundCloud's
  // image host: the cover is a plain green.
  zevo::test::TestServer pictures({.tls = true});
  const fs::path cover = home.path() / "cover.jpg";
  ASSERT_TRUE(
      audio::run_quiet("ffmpeg -nostdin -loglevel error -y -f lavfi -i "
                       "'color=c=0x20D060:s=500x500' -frames:v 1 '" +
                       cover.string() + "'"));
  pictures.route_prefix("GET", "/artworks-", zevo::test::Reply::file(cover));
  zevo::test::EnvGuard trust("ZEVO_TEST_CA_FILE", pictures.ca_file().string());
  zevo::test::EnvGuard imageHost("ZEVO_SC_IMAGE_URL", pictures.base_url());
  ASSERT_TRUE(bed.serve(chirp, &pictures));
  zevo::test::TestServer& server = *bed.server;
  // A sleep timer minute lasts 2 s in this run.
  zevo::test::EnvGuard minute("ZEVO_TEST_MINUTE_MS", std::string("2000"));

  zevo::test::ProgramRun program(bed.x.display(), home.path());
  ASSERT_TRUE(program.up()) << "no window or no MPRIS player";
  const unsigned long xid = program.window();
  zevo::test::Screen screen(bed.x.display());
  ASSERT_TRUE(screen.ok());
  zevo::test::TestShots shots(screen, xid);
  auto clickAt = [&](int wx, int wy) { return program.clickAt(wx, wy); };
  auto key = [&](const char* k) { return program.key(k); };
  auto status = [&] { return program.status().value_or("?"); };
  auto shoot = [&](const std::string& name) {
    if (shots.on()) shots.keep(screen.grab(xid), name);
  };
  const auto geometry = program.geometry();
  ASSERT_TRUE(geometry);
  const int w = geometry->width, h = geometry->height;
  ASSERT_GT(w, 400);

  // The bar's geometry in the window: 130 high, 2 above the bottom, 8 in
  // from the sides; its line at 46 from its top runs from 8 to width − 8.
  const int barTop = h - 2 - 130;
  const int lineY = barTop + 46;
  const double lineLeft = 8 + 8, lineLength = (w - 16) - 16;
  const int playX = w / 2, playY = h - 48;
  auto playPixel = [&]() -> std::optional<std::uint32_t> {
    const Shot s = screen.grab(xid, playX, playY, 1, 1);
    if (s.empty()) return std::nullopt;
    return s.at(0, 0);
  };

  // The bar's title and artist, idle.
  const int coverX = 8 + 18 + 2, coverY = h - 48 - 24;
  const Shot idleTexts = screen.grab(xid, coverX + 60, coverY, 200, 48);
  ASSERT_TRUE(program.playFirstQuickResult(server, "night")) << "the player did not start";
  auto captured = [&] { return audio::read_s16(alsa.capture()); };
  ASSERT_TRUE(pollFor([&] { return audio::first_sound(captured(), 256) >= 0; }, 20s))
      << "no sound reached the ALSA file PCM";

  // Where the capture's newest sound lies in the chirp, in seconds (none
  // before there is a tenth of a second of it).
  auto heardAt = [&]() -> std::optional<double> {
    const std::vector<int16_t> got = captured();
    long last = long(got.size() / 2) - 1;
    while (last > 0 && std::abs(got[last * 2]) < 64) --last;
    const long at = last - 4410;
    if (at <= 0) return std::nullopt;
    return double(audio::best_offset(got, size_t(at), 1024, ref, 0, long(ref.size() / 2) - 1100)) /
           44100;
  };
  // Playback is under way before the line is clicked: a second of sound
  // has followed the first one.
  auto frames = [&] { return long(std::filesystem::file_size(alsa.capture()) / 4); };
  const long firstFrames = frames();
  ASSERT_TRUE(pollFor([&] { return frames() >= firstFrames + 44100; }, 20s))
      << "the chirp did not play on";

  // The bar shows the track: its texts change from "Ничего не играет" and
  // its played part grows.
  EXPECT_FALSE(zevo::test::changed_shot(screen, xid, coverX + 60, coverY, 200, 48, idleTexts)
                   .empty())
      << "the bar's title and artist did not change";
  // The bar's fill shows the played part: along a row near its foot the
  // pixels set apart from the plain colour of its right end grow in
  // number as the track plays (by some 14 px a second here).
  auto playedWidth = [&]() -> int {
    const Shot row = screen.grab(xid, 0, h - 12, w, 1);
    if (row.empty()) return -1;
    const std::uint32_t plain = row.at(w - 20, 0);
    int n = 0;
    for (int x = 16; x < w - 20; ++x) {
      const std::uint32_t p = row.at(x, 0);
      int d = 0;
      for (int sh : {16, 8, 0}) d += std::abs(int(p >> sh & 0xFF) - int(plain >> sh & 0xFF));
      n += d >= 6;
    }
    return n;
  };
  // The cover comes from the pictures server and fills the bar's cover box.
  auto coverAsked = [&] {
    for (const auto& r : pictures.requests())
      if (r.path.starts_with("/artworks-000111")) return true;
    return false;
  };
  EXPECT_TRUE(pump_until(coverAsked, 15s)) << "the bar did not ask for the track's artwork";
  auto coverShown = [&] {
    const Shot s = screen.grab(xid, 8 + 18 + 26 - 12, h - 48 - 12, 24, 24);
    if (s.empty()) return false;
    for (int y = 0; y < 24; y += 6)
      for (int x = 0; x < 24; x += 6) {
        const std::uint32_t p = s.at(x, y);
        const int r = p >> 16 & 0xFF, g = p >> 8 & 0xFF, b = p & 0xFF;
        if (std::abs(r - 0x20) > 40 || std::abs(g - 0xD0) > 40 || std::abs(b - 0x60) > 40)
          return false;
      }
    return true;
  };
  EXPECT_TRUE(pollFor(coverShown, 15s)) << "the bar does not show the track's artwork";
  shoot("cover");
  const int widthBefore = playedWidth();
  EXPECT_TRUE(pollFor([&] { return playedWidth() >= widthBefore + 20; }, 15s))
      << "the bar's played part does not grow: " << widthBefore << " → " << playedWidth();

  // A click at 60 % of the line: 90 s of the 150 s chirp, far enough from its
  // end that only the sleep timer below can pause it. Without the seek the
  // chirp would take about 85 s to get there.
  // The captured sound is looked up in the chirp (a costly search) each
  // time another second of it has come, at most six times.
  const auto beforeClick = std::chrono::steady_clock::now();
  const long framesAtClick = frames();
  ASSERT_TRUE(clickAt(int(lineLeft + lineLength * 0.6), lineY));
  std::optional<double> heard;
  bool moved = false;
  double elapsed = 0;
  for (int k = 1; k <= 6 && !moved; ++k) {
    if (!pollFor([&] { return frames() >= framesAtClick + k * 44100; }, 10s)) break;
    elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - beforeClick).count();
    heard = heardAt();
    moved = heard && *heard >= 0.6 * kChirpSeconds - 0.5;
  }
  EXPECT_TRUE(moved) << "the audio did not move to the clicked time: " << heard.value_or(-1);
  // The newest sound was played at most `elapsed` after the seek: it lies
  // between the clicked time and that time later.
  EXPECT_LT(heard.value_or(0), 0.6 * kChirpSeconds + elapsed + 0.5)
      << "the audio did not move to the clicked time";

  // The cover opens the now-playing page and the bar (its play button)
  // goes; Escape brings it back.
  std::optional<std::uint32_t> playing;
  ASSERT_TRUE(pollFor(
      [&] {
        const auto before = playPixel();
        zevo::test::pump_until([] { return false; }, 250);
        playing = playPixel();
        return playing && playing == before;
      },
      10s));
  ASSERT_TRUE(clickAt(8 + 18 + 26, h - 48));
  EXPECT_TRUE(pollFor([&] { return playPixel() && playPixel() != playing; }, 10s))
      << "the bar is still shown over the now-playing page";
  ASSERT_TRUE(key("Escape"));
  EXPECT_TRUE(pollFor([&] { return playPixel() == playing; }, 10s))
      << "Escape did not bring the bar back";

  // The bar's "Ещё" menu opens 396 px above its button at the bar's right
  // end, held 8 px above the window's foot; with a track its last row is
  // the output device and the sleep timer is the third from the end.
  const int moreX = w - 8 - 35, moreY = barTop + 85;
  const int menuBottom = h - 8;
  const int menuBoxX = moreX - 240, menuBoxY = menuBottom - 200;
  auto openMenu = [&] {
    const Shot before = screen.grab(xid, menuBoxX, menuBoxY, 240, 200);
    ASSERT_TRUE(clickAt(moreX, moreY));
    ASSERT_FALSE(
        zevo::test::changed_shot(screen, xid, menuBoxX, menuBoxY, 240, 200, before).empty())
        << "the menu did not open";
    shoot("menu");
  };
  // A row `fromBottom` above the menu's foot, once the dialog it opens (in
  // the box x, y, bw × bh) has come up.
  auto openMenuRow = [&](int fromBottom, int bx, int by, int bw, int bh) {
    openMenu();
    const Shot before = screen.grab(xid, bx, by, bw, bh);
    ASSERT_TRUE(clickAt(moreX - 120, menuBottom - fromBottom));
    ASSERT_FALSE(zevo::test::changed_shot(screen, xid, bx, by, bw, bh, before).empty())
        << "the dialog did not open";
  };

  // "Устройство вывода (ALSA / PipeWire)": the default row, zevo_capture and
  // zevo_second; choosing zevo_second moves the sound there.
  const int dialogTop = (h - kDeviceDialogHeight) / 2;
  openMenuRow(24, w / 2 - 150, dialogTop, 300, kDeviceDialogHeight);
  shoot("devices");
  const auto secondBefore = fs::exists(alsa.second()) ? fs::file_size(alsa.second()) : 0;
  ASSERT_TRUE(clickAt(w / 2, dialogTop + kSecondDeviceRowY));
  ASSERT_TRUE(pollFor(
      [&] {
        return fs::exists(alsa.second()) &&
               audio::first_sound(audio::read_s16(alsa.second()), 256) >= 0 &&
               fs::file_size(alsa.second()) > secondBefore + 44100;
      },
      10s))
      << "choosing zevo_second did not move the sound there";
  EXPECT_EQ(status(), "Playing");
  // The menu names the chosen device under its row now.
  openMenu();
  shoot("menu_chosen");
  const Shot shown = screen.grab(xid, menuBoxX, menuBoxY, 240, 200);
  ASSERT_TRUE(key("Escape"));
  ASSERT_FALSE(zevo::test::changed_shot(screen, xid, menuBoxX, menuBoxY, 240, 200, shown).empty())
      << "the menu did not close";

  // A one-minute sleep timer (2 s in this run) from the custom field of the
  // sleep dialog pauses playback about 2 s later. The device row has two
  // lines now, so the sleep row lies 64 + 48 + 24 above the menu's foot.
  openMenuRow(64 + 48 + 24, w / 2 - 240, h / 2 - 320, 480, 640);
  shoot("sleep");
  ASSERT_TRUE(clickAt(w / 2 - 240 + 24 + 120, h / 2 - 320 + kSleepFieldY));
  ASSERT_TRUE(program.type("1"));
  // The dialog's heading, which goes as the dialog closes on the choice.
  const int headX = w / 2 - 240 + 24, headY = h / 2 - 320 + 24;
  const Shot head = screen.grab(xid, headX, headY, 300, 60);
  auto headGone = [&] {
    const Shot now = screen.grab(xid, headX, headY, 300, 60);
    if (now.rgb.size() != head.rgb.size()) return false;
    std::size_t changed = 0;
    for (std::size_t i = 0; i < now.rgb.size(); ++i) changed += now.rgb[i] != head.rgb[i];
    return changed > now.rgb.size() / 10;
  };
  // Taken before the key goes out: the timer cannot start earlier, while
  // xdotool may return late on a busy machine.
  const auto set = std::chrono::steady_clock::now();
  ASSERT_TRUE(key("Return"));
  // The choice sets the timer and closes the dialog in one step: the timer
  // runs by the time the dialog is seen closing.
  ASSERT_TRUE(pump_until(headGone, 5s)) << "the sleep dialog did not close on Return";
  const auto closing = std::chrono::steady_clock::now();
  shoot("sleep_set");
  ASSERT_TRUE(pump_until([&] { return status() != "Playing"; }, 6s))
      << "the sleep timer did not pause playback";
  const auto paused = std::chrono::steady_clock::now();
  auto seconds = [](auto d) { return std::chrono::duration<double>(d).count(); };
  EXPECT_GE(seconds(paused - set), 1.9) << "a 2 s minute";
  EXPECT_LE(seconds(paused - closing), 2.5) << "a 2 s minute";
}

}  // namespace
}  // namespace zevo::ui::test
