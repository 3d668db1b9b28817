// The whole road of a remote track, the way the UI drives it: the binding
// opens this build's libzevo_core.so, start_engine binds the stream proxy,
// search_provider answers from a scripted provider (handed to the core by
// zevo_core_provider_override below), win_audio_load fetches the proxy URL
// into a deck file, and the track plays on an ALSA file PCM.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <thread>

#include <fmt/core.h>

#include "tests/support/fake_provider.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_server.h"
#include "toolkit/async/main_context.h"
#include "toolkit/async/task.h"
#include "ui/base/native/native_core.h"
#include "ui/base/native/tests/binding_wait.h"

ZEVO_TEST_SCRIPTED_PROVIDER("soundcloud", "SoundCloud")

namespace zevo::ui::native {
namespace {

using namespace std::chrono_literals;

using ::zevo::ui::native::testing::wait;

// Two seconds of a 440 Hz tone, 16-bit stereo at 44.1 kHz, as a WAV file.
std::string wav_tone() {
  const uint32_t rate = 44100, frames = rate * 2, bytes = frames * 4;
  std::string out;
  auto u32 = [&](uint32_t v) { out.append(reinterpret_cast<const char*>(&v), 4); };
  auto u16 = [&](uint16_t v) { out.append(reinterpret_cast<const char*>(&v), 2); };
  out += "RIFF";
  u32(36 + bytes);
  out += "WAVEfmt ";
  u32(16);
  u16(1);
  u16(2);
  u32(rate);
  u32(rate * 4);
  u16(4);
  u16(16);
  out += "data";
  u32(bytes);
  for (uint32_t i = 0; i < frames; ++i) {
    auto s = static_cast<int16_t>(8000 * std::sin(2 * M_PI * 440 * i / rate));
    u16(static_cast<uint16_t>(s));
    u16(static_cast<uint16_t>(s));
  }
  return out;
}

TEST(EngineThroughTheBinding, SearchedTrackPlaysFromTheStreamProxy) {
  test::TempDir dir;
  auto conf = dir / "asound.conf";
  std::ofstream(conf) << fmt::format(
      "pcm.!default {{ type plug slave.pcm \"zevo_capture\" }}\n"
      "pcm.zevo_sink {{ type null }}\n"
      "pcm.zevo_capture {{ type file slave.pcm \"zevo_sink\" file \"{}\" format \"raw\" }}\n",
      (dir / "capture.raw").string());
  test::EnvGuard alsa("ALSA_CONFIG_PATH", conf.string());
  std::filesystem::create_directories(dir / "tmp");
  test::EnvGuard tmp("TMPDIR", (dir / "tmp").string());
  test::EnvGuard home("HOME", dir.path().string());
  test::EnvGuard core("ZEVO_CORE_PATH", std::string(ZEVO_BIN_DIR) + "/libzevo_core.so");

  test::TestServer upstream;
  const std::string audio = wav_tone();
  upstream.route("GET", "/a.wav", test::Reply::bytes(audio, "audio/wav").with_ranges());
  scripted()->set_search("tone", std::vector<core::ProviderTrack>{
                                     test::FakeProvider::track("soundcloud", "4242", "Tone", "Synth", 2)});
  scripted()->set_stream("4242", test::FakeProvider::ranged(upstream.url("/a.wav")));

  wait(NativeCore::instance().init());
  wait(initApp());
  uint16_t port = wait(startEngine());
  EXPECT_NE(port, 0);
  EXPECT_EQ(wait(startEngine()), port);

  auto found = wait(searchProvider("soundcloud", "tone"));
  ASSERT_EQ(found.size(), 1u);
  const auto& t = found[0];
  EXPECT_EQ(t.title, "Tone");
  EXPECT_EQ(t.url.rfind(fmt::format("http://127.0.0.1:{}/t/", port), 0), 0u) << t.url;
  EXPECT_EQ(wait(searchAll("tone")), found);

  double duration = wait(winAudioLoad(0, t.url, 0.0));
  EXPECT_NEAR(duration, 2.0, 0.05);
  EXPECT_EQ(upstream.requests().size(), 1u);  // one 1 MiB piece covers the file
  wait(winAudioPlay(0));
  bool playing = false;
  const auto end = std::chrono::steady_clock::now() + 5s;
  while (!playing && std::chrono::steady_clock::now() < end) {
    auto st = wait(winAudioPoll(0));
    ASSERT_FALSE(st.error) << *st.error;
    playing = st.playing && st.position_sec > 0;
    std::this_thread::sleep_for(20ms);
  }
  EXPECT_TRUE(playing);
  wait(winAudioStop(0));
  std::error_code ec;
  EXPECT_GT(std::filesystem::file_size(dir / "capture.raw", ec), 0u);
}

}  // namespace
}  // namespace zevo::ui::native
