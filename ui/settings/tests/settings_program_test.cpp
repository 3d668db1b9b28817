// The real zevo_music on a private X server and session bus, its core's
// providers on saved answers, a SoundCloud track streaming a steady 100 Hz
// tone: "Бас" chosen in the equaliser dialog of the settings page's
// playback tab raises the tone that reaches the ALSA file PCM by the
// preset's 5.4 dB at 100 Hz, and a restart plays the tone raised from the
// start (the gains were stored and restored into the core).
#include <gio/gio.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "core/components/audio/tests/audio_test_support.h"
#include "tests/support/dbus_session.h"
#include "tests/support/private_x.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_server.h"
#include "ui/shell/search/tests/saved_soundcloud.h"

namespace zevo::ui::test {
namespace {

namespace fs = std::filesystem;
namespace audio = zevo::test::audio;
using namespace std::chrono_literals;

constexpr const char* kMprisName = "org.mpris.MediaPlayer2.RedaDarur";
constexpr int kFieldX = 540, kFieldY = 68;
constexpr int kFirstResultY = 102 + 8 + 2 * 48 + 9 + 30;
// The settings page in the 1280-wide shell.
constexpr int kSidebarX = 100, kSettingsY = 281;
constexpr int kPlaybackTabX = 588, kTabY = 207;
constexpr int kEqualizerRowX = 500, kEqualizerRowY = 610;
// In the equaliser dialog over the shell.
constexpr int kBassX = 640, kBassY = 263;
constexpr int kDoneX = 832, kDoneY = 705;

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

// zevo_music on the test's display with the test's home; quits over MPRIS2.
class ProgramRun {
 public:
  ProgramRun(const std::string& display, const fs::path& home) : display_(display) {
    app_ = zevo::test::spawn_private_program(ZEVO_BIN_DIR "/zevo_music", {}, display, home);
    if (!app_) return;
    const std::string pid = g_subprocess_get_identifier(app_);
    waitFor(
        [&] {
          auto found = runTool({"xdotool", "search", "--onlyvisible", "--pid", pid}, display_);
          if (!found || found->empty()) return false;
          window_ = found->substr(0, found->find('\n'));
          return true;
        },
        20s);
    session_ = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    waitFor([&] { return status().has_value(); }, 20s);
  }
  ~ProgramRun() {
    if (app_) zevo::test::quit_over_mpris(app_, kMprisName);
    if (session_) g_object_unref(session_);
  }
  bool up() const { return app_ && !window_.empty(); }
  std::optional<std::string> status() {
    return zevo::test::mpris_player_property(session_, kMprisName, "PlaybackStatus");
  }
  bool click(int x, int y) {
    return runTool({"xdotool", "mousemove", "--window", window_, std::to_string(x),
                    std::to_string(y), "click", "1"},
                   display_)
        .has_value();
  }
  bool type(const std::string& text) {
    return runTool({"xdotool", "type", "--delay", "50", text}, display_).has_value();
  }

 private:
  std::string display_;
  GSubprocess* app_ = nullptr;
  GDBusConnection* session_ = nullptr;
  std::string window_;
};

// The level of the last half second that reached the PCM.
double recentLevel(const fs::path& capture) {
  const std::vector<int16_t> got = audio::read_s16(capture);
  const std::size_t frames = got.size() / 2;
  if (frames < 44100) return 0;
  return audio::rms(got, frames - 22050 - 4410, 22050);
}

// Plays the saved track from the quick results; true once it sounds.
bool playFromSearch(ProgramRun& app, zevo::test::TestServer& server, const fs::path& capture) {
  if (!app.click(kFieldX, kFieldY)) return false;
  std::this_thread::sleep_for(300ms);
  if (!app.type("night")) return false;
  const std::size_t asked = server.requests().size();
  if (!waitFor(
          [&] {
            const auto requests = server.requests();
            for (std::size_t i = asked; i < requests.size(); ++i)
              if (requests[i].path == "/search/tracks") return true;
            return false;
          },
          10s))
    return false;
  std::this_thread::sleep_for(1500ms);
  if (!app.click(kFieldX, kFirstResultY)) return false;
  if (!waitFor([&] { return app.status() == "Playing"; }, 20s)) return false;
  const std::size_t before = audio::read_s16(capture).size();
  return waitFor([&] { return audio::read_s16(capture).size() > before + 2 * 44100 * 2; }, 20s);
}

TEST(SettingsProgram, BassFromTheEqualiserRaisesTheToneAndIsKeptAfterARestart) {
  if (!runTool({"sh", "-c", "command -v Xvfb && command -v xdotool && command -v ffmpeg"}, ""))
    GTEST_SKIP() << "needs Xvfb, xdotool and ffmpeg";
  zevo::test::PrivateX x;
  ASSERT_FALSE(x.display().empty()) << "no private X server";
  zevo::test::DbusSession bus;
  zevo::test::TempDir home;
  audio::AlsaCapture alsa(home.path());
  const fs::path tone = home.path() / "tone.mp3";
  ASSERT_TRUE(
      audio::run_quiet("ffmpeg -nostdin -y -f lavfi -i "
                       "\"aevalsrc=0.2*sin(2*PI*100*t)|0.2*sin(2*PI*100*t):s=44100:d=60\" "
                       "-c:a libmp3lame -b:a 192k '" +
                       tone.string() + "'"));
  zevo::test::TestServer server;
  ASSERT_TRUE(serveSavedSoundCloud(server, home.path(), tone));
  auto providers = providersAt(server);

  double flat = 0, bass = 0;
  {
    ProgramRun app(x.display(), home.path());
    ASSERT_TRUE(app.up()) << "no window or no MPRIS2 name";
    ASSERT_TRUE(playFromSearch(app, server, alsa.capture())) << "the tone did not play";
    flat = recentLevel(alsa.capture());
    ASSERT_GT(flat, 1000);

    ASSERT_TRUE(app.click(kSidebarX, kSettingsY));
    std::this_thread::sleep_for(800ms);
    ASSERT_TRUE(app.click(kPlaybackTabX, kTabY));
    std::this_thread::sleep_for(800ms);
    ASSERT_TRUE(app.click(kEqualizerRowX, kEqualizerRowY));
    std::this_thread::sleep_for(800ms);
    ASSERT_TRUE(app.click(kBassX, kBassY));
    std::this_thread::sleep_for(1500ms);
    bass = recentLevel(alsa.capture());
    ASSERT_TRUE(app.click(kDoneX, kDoneY));
    // The gains are stored 350 ms after the change.
    std::this_thread::sleep_for(800ms);
  }
  const double gain = 20 * std::log10(bass / flat);
  EXPECT_NEAR(gain, 5.44, 1.2) << "the tone did not rise by the preset's gain at 100 Hz";

  {
    ProgramRun app(x.display(), home.path());
    ASSERT_TRUE(app.up()) << "no window or no MPRIS2 name after the restart";
    ASSERT_TRUE(playFromSearch(app, server, alsa.capture())) << "the tone did not play again";
    const double again = recentLevel(alsa.capture());
    EXPECT_NEAR(20 * std::log10(again / flat), 5.44, 1.2) << "the stored gains were not restored";
  }
}

}  // namespace
}  // namespace zevo::ui::test
