// The mixing output stream and its sinks over a fake device.

#include "core/components/audio/output_stream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <thread>
#include <vector>

#include "core/components/audio/tests/audio_test_support.h"
#include "core/components/audio/tests/fake_output.h"

namespace zevo::core::audio {
namespace {

using namespace std::chrono_literals;
using test::audio::FakeDevice;
using test::audio::FakeDeviceState;
using test::audio::wait_until;

// A sine of fixed length, computed from the absolute frame number pos_, so the phase runs on
// unbroken from one read to the next and over a seek.
class ToneSource final : public FloatSource {
 public:
  ToneSource(uint32_t rate, uint32_t channels, double hz, float amp, size_t frames)
      : rate_(rate), ch_(channels), hz_(hz), amp_(amp), frames_(frames) {}
  uint32_t sample_rate() const override { return rate_; }
  uint32_t channels() const override { return ch_; }
  size_t read(float* out, size_t max) override {
    // max counts samples, not frames: a request for 1024 on two channels gives at most 512 frames,
    // returned as 1024. Once pos_ reaches frames_ this is 0, which ends the source.
    size_t n = std::min(max / ch_, frames_ - pos_);
    for (size_t f = 0; f < n; ++f, ++pos_)
      for (uint32_t c = 0; c < ch_; ++c)
        out[f * ch_ + c] = amp_ * static_cast<float>(std::sin(2 * M_PI * hz_ * pos_ / rate_));
    return n * ch_;
  }
  Status seek(double s) override {
    // The clamp keeps frames_ - pos_ in read() from wrapping round, since both are unsigned.
    pos_ = std::min(frames_, static_cast<size_t>(s * rate_));
    return {};
  }

 private:
  uint32_t rate_, ch_;
  double hz_;
  float amp_;
  size_t frames_, pos_ = 0;
};

// Blocks inside read() until released: the output thread then holds the
// sink's source lock.
class StuckSource final : public FloatSource {
 public:
  uint32_t sample_rate() const override { return 44100; }
  uint32_t channels() const override { return 2; }
  size_t read(float* out, size_t max) override {
    // The wait gives mu back while it sleeps, so the test can take mu to look at entered or set
    // released. Once released, read() hands out silence without end.
    std::unique_lock lock(mu);
    entered = true;
    cv.notify_all();
    cv.wait(lock, [&] { return released; });
    std::fill(out, out + max, 0.0f);
    return max;
  }
  // mu is free while read() waits, so this would go through if the sink called it then. An empty
  // list therefore shows that the sink did not call it.
  Status seek(double to) override {
    std::lock_guard lock(mu);
    sought.push_back(to);
    return {};
  }
  std::mutex mu;
  std::condition_variable cv;
  bool entered = false, released = false;
  std::vector<double> sought;  // every seek that reached the source
};

// Holds the output thread inside its first read until released, so a test can
// change other sinks within the same period.
class GatedSource final : public FloatSource {
 public:
  explicit GatedSource(std::unique_ptr<FloatSource> inner) : inner_(std::move(inner)) {}
  uint32_t sample_rate() const override { return inner_->sample_rate(); }
  uint32_t channels() const override { return inner_->channels(); }
  size_t read(float* out, size_t max) override {
    {
      // The inner scope drops mu before the inner source is read. After release() the condition is
      // already true, so later reads pass straight through.
      std::unique_lock lock(mu);
      entered = true;
      cv.notify_all();
      cv.wait(lock, [&] { return released; });
    }
    return inner_->read(out, max);
  }
  Status seek(double s) override { return inner_->seek(s); }
  bool wait_entered() {
    std::unique_lock lock(mu);
    // Bounded, so an output thread that does not reach read() fails the test instead of hanging
    // it.
    return cv.wait_for(lock, 3s, [&] { return entered; });
  }
  void release() {
    std::lock_guard lock(mu);
    released = true;
    cv.notify_all();
  }

 private:
  std::unique_ptr<FloatSource> inner_;
  std::mutex mu;
  std::condition_variable cv;
  bool entered = false, released = false;
};

// Hands out a fixed list of samples once.
class ListSource final : public FloatSource {
 public:
  explicit ListSource(std::vector<float> s) : s_(std::move(s)) {}
  uint32_t sample_rate() const override { return 44100; }
  uint32_t channels() const override { return 2; }
  size_t read(float* out, size_t max) override {
    size_t n = std::min(max, s_.size() - pos_);
    std::copy_n(s_.begin() + static_cast<std::ptrdiff_t>(pos_), n, out);
    pos_ += n;
    return n;
  }
  Status seek(double) override { return {}; }

 private:
  std::vector<float> s_;
  size_t pos_ = 0;
};

std::shared_ptr<FakeDeviceState> state() {
  auto s = std::make_shared<FakeDeviceState>();
  s->name = "fake";
  return s;
}

// Copies under the state's lock, so a test works on a fixed snapshot even while the stream is
// still running.
std::vector<int16_t> written(FakeDeviceState& s) {
  std::lock_guard lock(s.mu);
  return s.samples;
}

// Counts sign changes on the first channel of interleaved stereo, with zero taken as positive. A
// sine crosses twice a cycle, so 1000 Hz over 44100 frames gives about 2000. The samples must
// cover from + frames frames.
size_t zero_crossings(const std::vector<int16_t>& s, size_t from, size_t frames) {
  size_t n = 0;
  for (size_t f = from + 1; f < from + frames; ++f)
    if ((s[(f - 1) * 2] < 0) != (s[f * 2] < 0)) ++n;
  return n;
}

TEST(OutputStream, TwoSinksAreMixedOnOneClock) {
  auto st = state();
  auto stream = OutputStream::start(std::make_unique<FakeDevice>(st), Pacing::Free);
  auto gated =
      std::make_unique<GatedSource>(std::make_unique<ToneSource>(44100, 2, 441, 0.25f, 44100));
  // Taken before the move: the sink owns the source afterwards, and the test still has to open the
  // gate.
  GatedSource* gate = gated.get();
  auto a = stream->create_sink(std::move(gated), OutputStream::Start::Paused);
  auto b = stream->create_sink(std::make_unique<ToneSource>(44100, 1, 441, 0.25f, 44100),
                               OutputStream::Start::Paused);
  ASSERT_TRUE(a && b);
  // b starts while the thread is inside a's first period, so both start on
  // the same frame however the thread is scheduled.
  (*a)->set_paused(false);
  ASSERT_TRUE(gate->wait_entered());
  (*b)->set_paused(false);
  gate->release();
  ASSERT_TRUE(wait_until([&] { return (*a)->queued() == 0 && (*b)->queued() == 0; }, 3s));
  auto out = written(*st);
  ASSERT_GE(out.size(), 44100u * 2);
  // Both tones in phase: twice the amplitude, mono spread to both channels.
  double peak = 0;
  for (size_t i = 0; i < 44100 * 2; ++i) peak = std::max(peak, std::fabs(out[i] / 32768.0));
  EXPECT_NEAR(peak, 0.5, 0.01);
  EXPECT_NEAR((*a)->position(), 1.0, 0.03);
}

TEST(OutputStream, MixBecomesS16RoundedToNearestEvenAndClampedAtFullScale) {
  // One s16 step. It is a power of two, so scaling by it is exact and the halves in the table stay
  // true ties: 0.5 goes to 0, while 1.5 and 2.5 both go to 2. 32767.5 would round to 32768 and is
  // held at 32767.
  constexpr float lsb = 1.0f / 32768;
  struct Case {
    float in;
    int16_t out;
  } cases[] = {
      {0.0f, 0},
      {0.5f * lsb, 0},
      {1.5f * lsb, 2},
      {2.5f * lsb, 2},
      {-0.5f * lsb, 0},
      {-1.5f * lsb, -2},
      {-2.5f * lsb, -2},
      {1000.4f * lsb, 1000},
      {1000.6f * lsb, 1001},
      {-1000.6f * lsb, -1001},
      {32766.5f * lsb, 32766},
      {32767.5f * lsb, 32767},
      {1.0f, 32767},
      {1.75f, 32767},
      {-1.0f, -32768},
      {-1.0f - 3 * lsb, -32768},
      {-2.5f, -32768},
      {0.25f, 8192},
  };
  // Past the first period too, so every sample goes through the same path.
  std::vector<float> in;
  // 18 cases 300 times over make 5400 samples, or 2700 stereo frames.
  for (int rep = 0; rep < 300; ++rep)
    for (const Case& c : cases) in.push_back(c.in);
  auto st = state();
  auto stream = OutputStream::start(std::make_unique<FakeDevice>(st), Pacing::Free);
  auto s = stream->create_sink(std::make_unique<ListSource>(in));
  ASSERT_TRUE(s);
  ASSERT_TRUE(wait_until([&] { return (*s)->queued() == 0; }, 3s));
  auto out = written(*st);
  ASSERT_GE(out.size(), in.size());
  const size_t n = std::size(cases);
  // The list is stereo at the device's rate, so input and output samples line up one to one and i
  // % n leads back to the case: sample 19 is case 1.
  for (size_t i = 0; i < in.size(); ++i)
    ASSERT_EQ(out[i], cases[i % n].out) << "sample " << i << " from " << in[i] * 32768 << " LSB";
}

TEST(OutputStream, OtherRatesAreConvertedToTheDeviceRate) {
  auto st = state();
  auto stream = OutputStream::start(std::make_unique<FakeDevice>(st), Pacing::Free);
  auto s = stream->create_sink(std::make_unique<ToneSource>(48000, 2, 1000, 0.5f, 48000));
  ASSERT_TRUE(s);
  ASSERT_TRUE(wait_until([&] { return (*s)->queued() == 0; }, 3s));
  auto out = written(*st);
  // 48000 frames at 48 kHz last one second, which is 44100 frames on the device.
  ASSERT_GE(out.size(), 44100u * 2);
  // One second of a 1 kHz tone at the device's 44.1 kHz: 2000 crossings.
  EXPECT_NEAR(static_cast<double>(zero_crossings(out, 0, 44100)), 2000, 6);
  // A sine of amplitude 0.5 has an RMS of 0.5 / √2, about 0.354, so this catches a conversion that
  // keeps the pitch but changes the level.
  EXPECT_NEAR(test::audio::rms(out, 4410, 30000) / 32768.0, 0.5 / std::sqrt(2.0), 0.01);
}

TEST(OutputStream, SpeedChangesThePlayingRate) {
  auto st = state();
  auto stream = OutputStream::start(std::make_unique<FakeDevice>(st), Pacing::Free);
  // 88200 frames are two seconds of track. The sink starts paused so that no sample is taken
  // before the speed is set.
  auto s = stream->create_sink(std::make_unique<ToneSource>(44100, 2, 500, 0.5f, 88200),
                               OutputStream::Start::Paused);
  ASSERT_TRUE(s);
  (*s)->set_speed(2.0f);
  (*s)->set_paused(false);
  ASSERT_TRUE(wait_until([&] { return (*s)->queued() == 0; }, 3s));
  auto out = written(*st);
  // Two seconds of track in one second of playing, an octave up.
  EXPECT_NEAR((*s)->position(), 1.0, 0.03);
  // 500 Hz at double speed is 1000 Hz, or 2000 crossings a second. 40000 frames are about 0.907 s,
  // which makes about 1814.
  EXPECT_NEAR(static_cast<double>(zero_crossings(out, 0, 40000)), 40000.0 / 44100 * 2000, 8);
}

TEST(OutputStream, IdleStreamDoesNotWakeUp) {
  auto st = state();
  auto stream = OutputStream::start(std::make_unique<FakeDevice>(st), Pacing::RealTime);
  auto s = stream->create_sink(std::make_unique<ToneSource>(44100, 2, 441, 0.5f, 4410));
  ASSERT_TRUE(wait_until([&] { return (*s)->queued() == 0; }, 2s));
  // An empty queue is not enough: the counters are read once the device has gone idle, or the
  // stream's last rounds would count as wake-ups.
  ASSERT_TRUE(wait_until([&] { return st->idles.load() > 0; }, 2s));
  auto loops = stream->loop_count();
  auto writes = st->writes.load();
  std::this_thread::sleep_for(300ms);
  EXPECT_EQ(stream->loop_count(), loops);
  EXPECT_EQ(st->writes.load(), writes);
}

TEST(OutputStream, RealTimePacingFollowsTheClock) {
  auto st = state();
  auto stream = OutputStream::start(std::make_unique<FakeDevice>(st), Pacing::RealTime);
  // Taken before the sink exists, because an unpaused sink may start playing as soon as it is
  // created.
  auto start = std::chrono::steady_clock::now();
  auto s = stream->create_sink(std::make_unique<ToneSource>(44100, 2, 441, 0.5f, 22050));
  ASSERT_TRUE(wait_until([&] { return (*s)->queued() == 0; }, 3s));
  auto took = std::chrono::steady_clock::now() - start;
  EXPECT_GT(took, 350ms);  // half a second of audio, less the device queue
  EXPECT_LT(took, 900ms);
}

TEST(OutputStream, LostDeviceStopsTheClockAndRefusesSinks) {
  auto st = state();
  auto stream = OutputStream::start(std::make_unique<FakeDevice>(st), Pacing::RealTime);
  // Ten seconds of tone, so the source cannot run out during the test and the clock can stop only
  // through the lost device.
  auto s = stream->create_sink(std::make_unique<ToneSource>(44100, 2, 441, 0.5f, 441000));
  ASSERT_TRUE(wait_until([&] { return (*s)->position() > 0.1; }, 2s));
  st->lost.store(true);
  ASSERT_TRUE(wait_until([&] { return stream->lost(); }, 2s));
  double frozen = (*s)->position();
  std::this_thread::sleep_for(150ms);
  // Compared exactly: after the loss not even one more period may be counted. The interrupted
  // source also stays queued instead of passing for finished.
  EXPECT_EQ((*s)->position(), frozen);
  EXPECT_EQ((*s)->queued(), 1u);
  auto again = stream->create_sink(std::make_unique<ToneSource>(44100, 2, 441, 0.5f, 10));
  ASSERT_FALSE(again);
  EXPECT_EQ(again.error().display(), "NoDevice");
}

TEST(OutputStream, InPlaceSeekGivesUpWhenTheOutputThreadHoldsTheSource) {
  auto st = state();
  auto stream = OutputStream::start(std::make_unique<FakeDevice>(st), Pacing::Free);
  auto src = std::make_unique<StuckSource>();
  auto* stuck = src.get();
  auto s = stream->create_sink(std::move(src));
  ASSERT_TRUE(s);
  {
    // Waits until the output thread is inside read(). A seek tried earlier could find the source
    // free and succeed.
    std::unique_lock lock(stuck->mu);
    stuck->cv.wait(lock, [&] { return stuck->entered; });
  }
  auto start = std::chrono::steady_clock::now();
  auto r = (*s)->try_seek(1.0, 100ms);
  auto took = std::chrono::steady_clock::now() - start;
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().display(), "seek timed out");
  // Well above the 100 ms limit to allow for slow scheduling, yet short enough to show that the
  // seek did not wait for the source.
  EXPECT_LT(took, 400ms);
  {
    // Set under mu, so the change cannot fall between the reader's check of released and its going
    // to sleep, where the notify would be lost.
    std::lock_guard lock(stuck->mu);
    stuck->released = true;
  }
  stuck->cv.notify_all();
  EXPECT_TRUE((*s)->try_seek(0.5, 1000ms));
  // The output thread runs on unpaced once the source is free, so the clock
  // may already be past the seek's 0.5 when it is read; the seek that timed
  // out never reached the source.
  EXPECT_GE((*s)->position(), 0.5);
  // Declared last and so destroyed first: mu is unlocked before the sink and the stream are torn
  // down, while the output thread may still need it in read().
  std::lock_guard lock(stuck->mu);
  EXPECT_EQ(stuck->sought, std::vector<double>{0.5});
}

}  // namespace
}  // namespace zevo::core::audio
