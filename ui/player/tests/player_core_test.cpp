// The playback controller end to end: the real libzevo_core.so through the
// native binding, playing generated WAV files on an ALSA file PCM whose
// capture shows what was heard. Real time, real engine.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <thread>

#include "core/components/audio/tests/audio_test_support.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_server.h"
#include "toolkit/async/main_context.h"
#include "ui/base/native/core_api.h"
#include "ui/base/native/native_core.h"
#include "ui/player/playback_snapshot.h"
#include "ui/player/player_controller.h"

namespace zevo::ui {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

constexpr double kRate = 44100;
constexpr double kTones[3] = {440, 660, 990};

// The core's settings, but the on-device library holds our files.
class CoreServices : public NativePlayerServices {
 public:
  std::vector<Track> library;
  kit::Task<std::vector<Track>> importedTracks() override { co_return library; }
};

// Amplitude of `hz` in channel 0 of frames [from, from+len) (Goertzel).
double tone(const std::vector<int16_t>& s, std::size_t from, std::size_t len, double hz) {
  const double w = 2 * M_PI * hz / kRate;
  double s1 = 0, s2 = 0;
  for (std::size_t k = from; k < from + len && 2 * k < s.size(); ++k) {
    const double x = s[2 * k] / 32768.0;
    const double s0 = x + 2 * std::cos(w) * s1 - s2;
    s2 = s1;
    s1 = s0;
  }
  const double power = s1 * s1 + s2 * s2 - 2 * std::cos(w) * s1 * s2;
  return 2 * std::sqrt(std::max(power, 0.0)) / static_cast<double>(len);
}

class PlayerOnCore : public ::testing::Test {
 protected:
  PlayerOnCore()
      : alsa_(dir_.path()),
        home_("HOME", dir_.path().string()),
        cache_("XDG_CACHE_HOME", (dir_ / "cache").string()),
        data_("XDG_DATA_HOME", (dir_ / "data").string()),
        config_("XDG_CONFIG_HOME", (dir_ / "config").string()),
        runtime_("XDG_RUNTIME_DIR", (dir_ / "run").string()),
        tmp_("TMPDIR", (dir_ / "tmp").string()),
        core_("ZEVO_CORE_PATH", std::string(ZEVO_BIN_DIR) + "/libzevo_core.so") {
    for (const char* d : {"cache", "data", "config", "run", "tmp"})
      fs::create_directories(dir_ / d);
    fs::permissions(dir_ / "run", fs::perms::owner_all, fs::perm_options::replace);
  }

  template <class T>
  bool run(kit::Task<T> task, std::chrono::seconds limit = 20s) {
    kit::Future<T> f = kit::start(std::move(task));
    return waitFor([&] { return f.ready(); }, limit);
  }
  bool waitFor(const std::function<bool()>& pred, std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
      kit::drain_main_context();
      if (pred()) return true;
      std::this_thread::sleep_for(5ms);
    }
    return pred();
  }
  void sleepOnLoop(std::chrono::milliseconds d) {
    waitFor([] { return false; }, d);
  }

  EngineStatus poll(int handle) {
    EngineStatus st;
    EXPECT_TRUE(run([](AudioEngine& e, int h, EngineStatus& out) -> kit::Task<void> {
      out = co_await e.poll(h);
    }(engine_, handle, st)));
    return st;
  }

  Track makeTrack(int i, double seconds) {
    const auto file = dir_ / fmt::format("tone{}.wav", i);
    EXPECT_TRUE(test::audio::run_quiet(fmt::format(
        "ffmpeg -nostdin -loglevel error -y -f lavfi "
        "-i 'aevalsrc=0.5*sin(2*PI*{}*t):sample_rate=44100:duration={}' -ac 2 -c:a pcm_s16le '{}'",
        kTones[i], seconds, file.string())));
    return Track{
        "local",      fmt::format("tone{}", i), fmt::format("Tone {}", i), "Generator", {}, seconds,
        file.string()};
  }

  test::TempDir dir_;
  test::audio::AlsaCapture alsa_;
  test::EnvGuard home_, cache_, data_, config_, runtime_, tmp_, core_;
  NativeAudioEngine engine_;
  CoreServices services_;
};

TEST_F(PlayerOnCore, ThreeFilesPlayThroughWithACrossfadeAndRestoreAfterRestart) {
  auto& core = native::NativeCore::instance();
  if (!core.initialised()) {
    ASSERT_TRUE(run(core.init()));
  }
  bool opened = false;
  ASSERT_TRUE(run([](std::string dir, bool& ok) -> kit::Task<void> {
    co_await native::initLibrary(std::move(dir));
    ok = true;
  }((dir_ / "data").string(), opened)));
  ASSERT_TRUE(opened);
  std::vector<Track> queue = {makeTrack(0, 10), makeTrack(1, 10), makeTrack(2, 10)};
  services_.library = queue;

  auto controller = std::make_unique<PlayerController>(engine_, services_);
  PlayerController& c = *controller;
  ASSERT_TRUE(run(c.init()));
  c.setCrossfadeSeconds(3);
  ASSERT_TRUE(run(c.playQueue(queue, 0)));
  ASSERT_TRUE(waitFor([&] { return poll(0).playing; }, 5s)) << "deck 0 never played";
  EXPECT_EQ(c.currentTrack()->id, "tone0");

  // The fade starts 3 s before the end of the first file and lasts 3 s.
  ASSERT_TRUE(waitFor([&] { return c.activeIndex() == 1; }, 12s)) << c.diagnostics();
  EXPECT_EQ(c.currentTrack()->id, "tone1");
  EXPECT_TRUE(waitFor([&] { return poll(1).playing; }, 1s));
  EXPECT_TRUE(poll(0).playing);  // both decks sound during the fade
  ASSERT_TRUE(waitFor([&] { return !c.crossfadeRunning(); }, 6s));
  ASSERT_TRUE(waitFor([&] { return !poll(0).playing; }, 2s));

  // Pause and seek on the incoming deck; the second file then fades into
  // the third the same way.
  ASSERT_TRUE(run(c.pause()));
  EXPECT_FALSE(poll(1).playing);
  ASSERT_TRUE(run(c.seek(Micros(3'000'000))));
  EXPECT_NEAR(poll(1).position_sec, 3.0, 0.3);
  ASSERT_TRUE(run(c.play()));
  ASSERT_TRUE(waitFor([&] { return poll(1).playing; }, 2s));
  sleepOnLoop(1500ms);
  EXPECT_NEAR(poll(1).position_sec, 4.5, 0.5);
  ASSERT_TRUE(waitFor([&] { return c.activeIndex() == 0; }, 6s)) << c.diagnostics();
  EXPECT_EQ(c.currentTrack()->id, "tone2");
  ASSERT_TRUE(waitFor([&] { return !c.crossfadeRunning(); }, 6s));
  ASSERT_TRUE(waitFor([&] { return !poll(1).playing; }, 2s))
      << poll(1).position_sec << " " << poll(1).ended << " state "
      << processingStateName(c.player(1).state()) << " n=" << c.player(1).sources().size()
      << " idx=" << c.player(1).currentIndex().value_or(-1) << " " << c.diagnostics();

  sleepOnLoop(700ms);  // the third file alone for a moment

  // Next past the end with repeat all comes back to the first file.
  ASSERT_TRUE(run(c.cycleRepeat()));
  ASSERT_TRUE(run(c.skipNext()));
  ASSERT_TRUE(waitFor([&] { return c.currentTrack() && c.currentTrack()->id == "tone0"; }, 3s));
  ASSERT_TRUE(waitFor([&] { return poll(0).playing; }, 3s));
  sleepOnLoop(1500ms);
  const double reached = poll(0).position_sec;
  EXPECT_GT(reached, 0.8);
  ASSERT_TRUE(run(c.persistSnapshot()));
  ASSERT_TRUE(run(c.stop()));
  controller.reset();

  // What was heard: each tone alone, and two tones together only during
  // the fades.
  ASSERT_TRUE(waitFor(
      [&] {
        return fs::exists(alsa_.capture()) && fs::file_size(alsa_.capture()) > 4 * 44100 * 15;
      },
      3s))
      << (fs::exists(alsa_.capture()) ? fs::file_size(alsa_.capture()) : 0);
  const auto pcm = test::audio::read_s16(alsa_.capture());
  const std::size_t window = 4410;
  int onlyFirst = 0, firstAndSecond = 0, onlySecond = 0, secondAndThird = 0, onlyThird = 0;
  for (std::size_t at = 0; (at + window) * 2 <= pcm.size(); at += window) {
    // Full level is 0.5; during a fade each deck is above this for most of it.
    const bool a = tone(pcm, at, window, kTones[0]) > 0.08;
    const bool b = tone(pcm, at, window, kTones[1]) > 0.08;
    const bool t = tone(pcm, at, window, kTones[2]) > 0.08;
    onlyFirst += a && !b && !t;
    firstAndSecond += a && b;
    onlySecond += b && !a && !t;
    secondAndThird += b && t;
    onlyThird += t && !a && !b;
  }
  EXPECT_GE(onlyFirst, 60);  // about 7 s, then again after next
  EXPECT_GE(firstAndSecond, 15);
  EXPECT_LE(firstAndSecond, 35);
  EXPECT_GE(onlySecond, 30);
  EXPECT_GE(secondAndThird, 15);
  EXPECT_LE(secondAndThird, 35);
  EXPECT_GE(onlyThird, 5);

  // A new controller (as after a restart) shows the last track at its
  // position and plays it from there.
  PlayerController again(engine_, services_);
  ASSERT_TRUE(run(again.init()));
  ASSERT_TRUE(run(again.restorePlayback()));
  ASSERT_TRUE(again.restorePending());
  EXPECT_EQ(again.currentTrack()->id, "tone0");
  EXPECT_EQ(again.repeatModeName(), "all");
  EXPECT_NEAR(again.position().count() / 1e6, reached, 0.5);
  ASSERT_TRUE(run(again.play()));
  EXPECT_FALSE(again.restorePending());
  const int deck = again.activePlayer().handle();
  ASSERT_TRUE(waitFor([&] { return poll(deck).playing; }, 3s));
  EXPECT_NEAR(poll(deck).position_sec, reached, 0.8);
  ASSERT_TRUE(run(again.stop()));
}

// "Next" a second after "Играть", while the first track's stream has not
// answered yet: the core gives that download up and holds nothing until the
// next file is in, and the track moved to plays.
TEST_F(PlayerOnCore, NextWhileTheFirstStreamIsSlowPlaysTheNextTrack) {
  auto& core = native::NativeCore::instance();
  if (!core.initialised()) {
    ASSERT_TRUE(run(core.init()));
  }
  ASSERT_TRUE(run([](std::string dir) -> kit::Task<void> {
    co_await native::initLibrary(std::move(dir));
  }((dir_ / "data").string())));
  std::vector<Track> queue = {makeTrack(0, 10), makeTrack(1, 10), makeTrack(2, 10)};
  test::TestServer server;
  server.route("GET", "/slow/tone0.wav", test::Reply::file(queue[0].url).with_delay(4000ms));
  queue[0].url = server.url("/slow/tone0.wav");

  PlayerController c(engine_, services_);
  ASSERT_TRUE(run(c.init()));
  bool started = false;
  std::string failure;
  kit::spawn([](PlayerController& pc, std::vector<Track> q, bool& done,
                std::string& error) -> kit::Task<void> {
    try {
      co_await pc.playQueue(std::move(q), 0);
    } catch (const std::exception& e) {
      error = e.what();
    }
    done = true;
  }(c, queue, started, failure));
  ASSERT_TRUE(server.wait_for_requests(1, 3000ms));
  sleepOnLoop(1000ms);
  ASSERT_TRUE(run(c.skipNext()));
  ASSERT_TRUE(waitFor([&] { return started; }, 5s));
  EXPECT_EQ(failure, "");
  ASSERT_TRUE(waitFor([&] { return poll(0).playing; }, 5s)) << c.diagnostics();
  // Past the grace in which the player takes the engine's word for it.
  sleepOnLoop(1500ms);
  EXPECT_TRUE(c.activePlayerView().playing()) << c.diagnostics();
  EXPECT_TRUE(poll(0).playing);
  EXPECT_GT(poll(0).position_sec, 1.0);
  ASSERT_TRUE(c.currentTrack());
  EXPECT_EQ(c.currentTrack()->id, "tone1");
  ASSERT_TRUE(run(c.stop()));
}

}  // namespace
}  // namespace zevo::ui
