// The audio API through the core's exported dispatcher: arguments in the
// wire form, the job on the bridge pool, the body, the posted answer — on
// a real ALSA file PCM whose capture is compared with the source.

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "contract/wire.h"
#include "core/components/audio/tests/audio_test_support.h"
#include "core/src/bridge/tests/bridge_harness.h"
#include "tests/support/temp_dir.h"
#include "toolkit/bridge/bridge_abi.h"

namespace zevo::core {
namespace {

using namespace std::chrono_literals;
using test::Bytes;
using test::ReplyCollector;
using test::audio::decode_reference;
using test::audio::make_chirp;
using test::audio::read_s16;
using test::audio::wait_until;

// The sink that the wire encoder writes to: put appends raw bytes, so values encoded one after
// another lie back to back.
struct VecWriter {
  Bytes b;
  void put(const void* p, size_t n) {
    auto* c = static_cast<const uint8_t*>(p);
    b.insert(b.end(), c, c + n);
  }
};

// The fold over the comma operator encodes from left to right, which must be the parameter order
// of the API function. The C++ type picks the encoding, hence int32_t{0} for a handle and 0.0 for
// a double.
template <class... A>
Bytes args(const A&... a) {
  VecWriter w;
  (wire::encode(w, a), ...);
  return w.b;
}

std::atomic<int64_t> g_port{5000};

// A code of 0 means success with the result in rest, and 1 an error with its text there. 255 stays
// when no reply came. The code isn't checked on decoding, so the caller must ask for the type that
// fits it.
struct Answer {
  uint8_t code = 255;
  Bytes rest;
  template <class T>
  T value() const {
    wire::Reader r(rest.data(), rest.size());
    return wire::decode<T>(r);
  }
};

// Every call takes a fresh port, so a late reply to an earlier call can't be mistaken for this
// one's. The first byte of the reply is the code, the remainder the payload.
Answer call(int32_t id, const Bytes& a) {
  int64_t port = g_port++;
  uint8_t* buf = a.empty() ? nullptr : test::argument_buffer(a);
  core_ffi_dispatch(id, port, buf, static_cast<int32_t>(a.size()), static_cast<int32_t>(a.size()));
  auto replies = ReplyCollector::instance().wait(port, 1, 20s);
  Answer out;
  if (replies.empty() || replies[0].empty()) return out;
  out.code = replies[0][0];
  out.rest.assign(replies[0].begin() + 1, replies[0].end());
  return out;
}

// Members are built in declaration order and destroyed in reverse. The directory must stay first,
// since the ALSA setup and TMPDIR use its path and have to go before it does.
class AudioBridge : public ::testing::Test {
 protected:
  AudioBridge()
      : alsa_(dir_.path()),
        tmp_("TMPDIR", dir_.path().string()),
        run_("XDG_RUNTIME_DIR", std::nullopt) {
    ReplyCollector::instance().install();
  }
  PlayerStatus poll(int32_t h) { return call(75, args(h)).value<PlayerStatus>(); }

  test::TempDir dir_;
  test::audio::AlsaCapture alsa_;
  test::EnvGuard tmp_, run_;
};

TEST_F(AudioBridge, LoadPlaySeekAndStopThroughTheDispatcher) {
  auto file = make_chirp(dir_.path(), "a.mp3", 6.0, "-c:a libmp3lame -b:a 192k");
  auto ref = decode_reference(file);
  EXPECT_EQ(poll(0), PlayerStatus{});
  auto load = call(72, args(int32_t{0}, file.string(), 0.0));
  ASSERT_EQ(load.code, 0) << std::string(load.rest.begin(), load.rest.end());
  const double duration = load.value<double>();
  EXPECT_NEAR(duration, 6.0, 0.06);
  // Volume 1, speed 1 and a flat equaliser leave the samples unchanged, which the comparison with
  // the decoded source below relies on.
  ASSERT_EQ(call(80, args(int32_t{0}, 1.0)).code, 0);
  ASSERT_EQ(call(79, args(int32_t{0}, 1.0)).code, 0);
  ASSERT_EQ(call(78, args(int32_t{0}, 0.0, 0.0, 0.0)).code, 0);
  ASSERT_EQ(call(74, args(int32_t{0})).code, 0);
  // Polling reads the deck's snapshot without going through the worker, so this also checks that
  // the snapshot is already updated when the play call answers.
  EXPECT_TRUE(poll(0).playing);
  ASSERT_TRUE(wait_until([&] { return poll(0).position_sec > 0.5; }, 3s));
  ASSERT_EQ(call(73, args(int32_t{0})).code, 0);
  EXPECT_FALSE(poll(0).playing);
  // The samples played so far are the decoded source's, in order.
  ASSERT_TRUE(wait_until([&] { return read_s16(alsa_.capture()).size() > 44100; }, 3s));
  auto got = read_s16(alsa_.capture());
  // The subtraction is unsigned. The wait for more than 44100 captured values, with a source of
  // six seconds, keeps it from wrapping.
  size_t n = std::min(got.size(), ref.size()) - 4096;
  int worst = 0;
  for (size_t i = 0; i < n; ++i) worst = std::max(worst, std::abs(got[i] - ref[i]));
  EXPECT_LE(worst, 2);
  ASSERT_EQ(call(76, args(int32_t{0}, 4.5)).code, 0);
  EXPECT_NEAR(poll(0).position_sec, 4.5, 0.03);
  // With a duration near 6.0 the position lands near 4.8, so playing on from there reaches the end
  // well within the 3 s wait.
  ASSERT_EQ(call(76, args(int32_t{0}, 500.0)).code, 0);  // kept 1.2 s before the end
  EXPECT_NEAR(poll(0).position_sec, duration - 1.2, 0.01);
  ASSERT_EQ(call(74, args(int32_t{0})).code, 0);
  ASSERT_TRUE(wait_until([&] { return poll(0).ended; }, 3s));
  auto st = poll(0);
  EXPECT_FALSE(st.playing);
  EXPECT_NEAR(st.position_sec, st.duration_sec, 0.01);
  ASSERT_EQ(call(81, args(int32_t{0})).code, 0);
  // Stopping unloads the track as well: the status is back to its defaults, and the play that
  // follows is refused.
  EXPECT_EQ(poll(0), PlayerStatus{});
  auto play = call(74, args(int32_t{0}));
  EXPECT_EQ(play.code, 1);
  EXPECT_EQ(play.value<std::string>(), "no track loaded");
}

TEST_F(AudioBridge, DevicesErrorsAndTheStubStatus) {
  auto list = call(71, {});
  ASSERT_EQ(list.code, 0);
  EXPECT_EQ(list.value<std::vector<std::string>>(),
            (std::vector<std::string>{"zevo_capture", "zevo_second"}));
  auto bad = call(77, args(std::optional<std::string>("nope")));
  EXPECT_EQ(bad.code, 1);
  EXPECT_EQ(bad.value<std::string>(), "device error: устройство «nope» не найдено");
  // No name selects the default device, so this succeeds right after the unknown name failed.
  EXPECT_EQ(call(77, args(std::optional<std::string>())).code, 0);
  auto missing = call(72, args(int32_t{1}, (dir_ / "nothing.flac").string(), 0.0));
  EXPECT_EQ(missing.code, 1);
  EXPECT_EQ(missing.value<std::string>(),
            "failed to load track: No such file or directory (os error 2)");
  // The failure is reported twice, in the load's own answer and in the deck's status, where a
  // later poll finds it.
  EXPECT_EQ(poll(1).error, "failed to load track: No such file or directory (os error 2)");
  auto stub = call(82, {});
  ASSERT_EQ(stub.code, 0);
  EXPECT_EQ(stub.value<PlayerStatus>(), PlayerStatus{});
  // Deck 1 on the chosen device, with its own volume, speed and equaliser.
  ASSERT_EQ(call(77, args(std::optional<std::string>("zevo_second"))).code, 0);
  auto file = make_chirp(dir_.path(), "b.flac", 1.0, "-c:a flac");
  auto ref = decode_reference(file);
  // Handle 3 maps to deck 1, which is why the commands go to 3 while the polls ask for 1. The
  // settings come before the load and must survive it, as the capture is compared from its first
  // sample.
  ASSERT_EQ(call(80, args(int32_t{3}, 0.5)).code, 0);
  ASSERT_EQ(call(79, args(int32_t{3}, 1.0)).code, 0);
  ASSERT_EQ(call(78, args(int32_t{3}, 0.0, 0.0, 0.0)).code, 0);
  ASSERT_EQ(call(72, args(int32_t{3}, "file://" + file.string(), 0.0)).code, 0);
  ASSERT_EQ(call(74, args(int32_t{3})).code, 0);
  ASSERT_TRUE(wait_until([&] { return poll(1).ended; }, 4s));
  // The deck can report its end before the last samples reach the capture file, so the file's
  // length is awaited separately.
  ASSERT_TRUE(wait_until([&] { return read_s16(alsa_.second()).size() >= ref.size(); }, 3s));
  auto got = read_s16(alsa_.second());
  // The tolerance of 1 covers rounding: a source value of 1001 halves to 500.5, so 500 and 501
  // both pass.
  for (size_t i = 0; i < ref.size(); ++i)
    ASSERT_NEAR(got[i], ref[i] * 0.5, 1.0) << i;  // half the volume, sample for sample
  EXPECT_EQ(poll(0), PlayerStatus{});             // deck 0 untouched
}

}  // namespace
}  // namespace zevo::core
