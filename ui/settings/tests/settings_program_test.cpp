// The real zevo_music on a private X server and session bus, its core's
// providers on saved answers, a SoundCloud track streaming a steady 100 Hz
// tone: "Бас" chosen in the equaliser dialog of the settings page's
// playback tab raises the tone that reaches the ALSA file PCM by the
// preset's 5.4 dB at 100 Hz, and a restart plays the tone raised from the
// start (the gains were stored and restored into the core).
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "core/components/audio/tests/audio_test_support.h"
#include "tests/support/needs.h"
#include "tests/support/test_server.h"
#include "ui/settings/tests/settings_program_fixture.h"
#include "ui/shell/search/tests/saved_soundcloud.h"

namespace zevo::ui::test {
namespace {

namespace fs = std::filesystem;
namespace audio = zevo::test::audio;
using namespace std::chrono_literals;

// The settings page in the 1280-wide shell.
constexpr int kSidebarX = 100, kSettingsY = 281;
constexpr int kPlaybackTabX = 588, kTabY = 207;
constexpr int kEqualizerRowX = 500, kEqualizerRowY = 610;
// In the equaliser dialog over the shell.
constexpr int kBassX = 640, kBassY = 263;
constexpr int kDoneX = 832, kDoneY = 705;

// The level of the last half second that reached the PCM.
double recentLevel(const fs::path& capture) {
  const std::vector<int16_t> got = audio::read_s16(capture);
  const std::size_t frames = got.size() / 2;
  if (frames < 44100) return 0;
  return audio::rms(got, frames - 22050 - 4410, 22050);
}

class SettingsProgram : public SettingsProgramTest {
 protected:
  SettingsProgram() : SettingsProgramTest("settings_bass") {}
  // The saved track from the quick results; true once two more seconds of
  // it reached the PCM.
  bool play(zevo::test::ProgramRun& app, zevo::test::TestServer& server, const fs::path& capture) {
    if (!app.playFirstQuickResult(server, "night")) return false;
    const std::size_t before = audio::read_s16(capture).size();
    return zevo::test::pump_until(
        [&] { return audio::read_s16(capture).size() > before + 2 * 44100 * 2; }, 20000);
  }
};

TEST_F(SettingsProgram, BassFromTheEqualiserRaisesTheToneAndIsKeptAfterARestart) {
  if (!zevo::test::tools_present({"ffmpeg"})) GTEST_SKIP() << "needs ffmpeg";
  audio::AlsaCapture alsa(home_.path());
  const fs::path tone = home_.path() / "tone.mp3";
  ASSERT_TRUE(
      audio::run_quiet("ffmpeg -nostdin -y -f lavfi -i "
                       "\"aevalsrc=0.2*sin(2*PI*100*t)|0.2*sin(2*PI*100*t):s=44100:d=60\" "
                       "-c:a libmp3lame -b:a 192k '" +
                       tone.string() + "'"));
  zevo::test::TestServer server;
  ASSERT_TRUE(serveSavedSoundCloud(server, home_.path(), tone));
  auto providers = providersAt(server);

  double flat = 0, bass = 0;
  {
    zevo::test::ProgramRun app(x_.display(), home_.path());
    ASSERT_TRUE(app.up()) << "no window or no MPRIS2 name";
    ASSERT_TRUE(play(app, server, alsa.capture())) << "the tone did not play";
    flat = recentLevel(alsa.capture());
    ASSERT_GT(flat, 1000);

    // Pauses, not a still window: the playing track keeps the bar moving.
    for (const auto& [x, y] : {std::pair{kSidebarX, kSettingsY},
                               {kPlaybackTabX, kTabY},
                               {kEqualizerRowX, kEqualizerRowY},
                               {kBassX, kBassY}}) {
      ASSERT_TRUE(app.clickAt(x, y));
      std::this_thread::sleep_for(800ms);
    }
    // A second and a half of the raised tone reached the PCM.
    const std::size_t chosen = audio::read_s16(alsa.capture()).size();
    ASSERT_TRUE(zevo::test::pump_until(
        [&] { return audio::read_s16(alsa.capture()).size() > chosen + 3 * 44100; }, 10000));
    bass = recentLevel(alsa.capture());
    ASSERT_TRUE(app.clickAt(kDoneX, kDoneY));
    // The gains are stored 350 ms after the change.
    EXPECT_TRUE(zevo::test::pump_until(
        [&] { return zevo::test::program_setting(home_.path(), "eq_gains_v1").has_value(); },
        10000));
  }
  const double gain = 20 * std::log10(bass / flat);
  EXPECT_NEAR(gain, 5.44, 1.2) << "the tone did not rise by the preset's gain at 100 Hz";

  {
    zevo::test::ProgramRun app(x_.display(), home_.path());
    ASSERT_TRUE(app.up()) << "no window or no MPRIS2 name after the restart";
    ASSERT_TRUE(play(app, server, alsa.capture())) << "the tone did not play again";
    const double again = recentLevel(alsa.capture());
    EXPECT_NEAR(20 * std::log10(again / flat), 5.44, 1.2) << "the stored gains were not restored";
  }
}

}  // namespace
}  // namespace zevo::ui::test
