// The equaliser, the volume and the soft limiter of the processing stage.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "core/components/audio/eq.h"
#include "core/components/audio/limiter.h"
#include "core/components/audio/processing_source.h"
#include "core/components/audio/tests/audio_test_support.h"

namespace zevo::core::audio {
namespace {

// Hands out a fixed block of samples; the channel count may change halfway.
class VectorSource final : public Source {
 public:
  VectorSource(std::vector<int16_t> s, uint32_t channels, uint32_t later_channels = 0)
      : s_(std::move(s)), ch_(channels), later_(later_channels ? later_channels : channels) {}
  uint32_t sample_rate() const override { return 44100; }
  // The switch comes at half of the samples, not of the playing time. A later_channels of 0 keeps
  // one count throughout.
  uint32_t channels() const override { return pos_ >= s_.size() / 2 ? later_ : ch_; }
  size_t read(int16_t* out, size_t max) override {
    size_t half = s_.size() / 2;
    // A read stops at the halfway mark, so no block mixes two channel counts. With 264600 samples
    // the half is 132300, and a request for 1024 at 132096 gets 204.
    size_t end = pos_ < half ? half : s_.size();
    size_t n = std::min(max, end - pos_);
    std::memcpy(out, s_.data() + pos_, n * sizeof(int16_t));
    pos_ += n;
    return n;
  }
  // Rewinds to the start whatever time is asked for, so it suits tests that seek to 0.
  Status seek(double) override {
    pos_ = 0;
    return {};
  }
  std::optional<double> total_duration() const override { return std::nullopt; }

 private:
  std::vector<int16_t> s_;
  size_t pos_ = 0;
  uint32_t ch_, later_;
};

// Reads in requests of at most 1024 samples until n are there or the source ends. The result is
// cut to what came, so comparing its size with n reveals a stream that stopped early.
std::vector<float> run(ProcessingSource& ps, size_t n) {
  std::vector<float> out(n);
  size_t got = 0;
  while (got < n) {
    size_t r = ps.read(out.data() + got, std::min<size_t>(1024, n - got));
    if (r == 0) break;
    got += r;
  }
  out.resize(got);
  return out;
}

// The first skip samples are left out so that the filters' settling does not count. v must be
// longer than skip.
double rms_after(const std::vector<float>& v, size_t skip) {
  double s = 0;
  for (size_t i = skip; i < v.size(); ++i) s += double(v[i]) * v[i];
  return std::sqrt(s / double(v.size() - skip));
}

TEST(Equaliser, TwelveDbAtOneKilohertzMeasuresTwelveDb) {
  auto sine = test::audio::sine_s16(1000, -40, 2.0, 1);
  auto gains = std::make_shared<EqGains>();
  auto vol = std::make_shared<std::atomic<float>>(1.0f);
  ProcessingSource flat(std::make_unique<VectorSource>(sine, 1), gains, vol);
  double ref = rms_after(run(flat, sine.size()), 4410);
  // Both stages share these gains. The flat one has already been run, so the change reaches only
  // the boosted measurement.
  gains->mid.store(12.0f);
  ProcessingSource boosted(std::make_unique<VectorSource>(sine, 1), gains, vol);
  double out = rms_after(run(boosted, sine.size()), 4410);
  // 12 dB is an amplitude ratio of about 3.98.
  EXPECT_NEAR(20 * std::log10(out / ref), 12.0, 0.2);
}

TEST(Equaliser, FlatAtUnityPassesSamplesUnchangedBelowTheKnee) {
  // A full range of values up to just under −1 dBFS, on two channels.
  std::vector<int16_t> s;
  for (int i = -29200; i <= 29200; i += 7) s.push_back(static_cast<int16_t>(i));
  // The loop makes 8343 values. Dropping the odd one leaves whole stereo frames.
  if (s.size() % 2) s.pop_back();
  ProcessingSource ps(std::make_unique<VectorSource>(s, 2), std::make_shared<EqGains>(),
                      std::make_shared<std::atomic<float>>(1.0f));
  auto out = run(ps, s.size());
  ASSERT_EQ(out.size(), s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    // Multiplying by 32768 undoes the scaling to float, so the comparison is between whole s16
    // values.
    float back = std::nearbyint(out[i] * 32768.0f);
    ASSERT_EQ(static_cast<int>(back), s[i]) << i;
  }
}

TEST(Limiter, SoftAboveTheKneeAndNeverPastFullScale) {
  EXPECT_EQ(soft_limit(0.5f), 0.5f);
  EXPECT_EQ(soft_limit(-kLimiterKnee), -kLimiterKnee);
  float prev = kLimiterKnee;
  for (float x = kLimiterKnee + 0.01f; x < 20.0f; x += 0.05f) {
    float y = soft_limit(x);
    // The small allowance lets neighbouring results be equal, as floats may be where the curve
    // flattens out near 1.0.
    ASSERT_GT(y, prev - 1e-7f);
    ASSERT_LE(y, 1.0f);
    EXPECT_FLOAT_EQ(soft_limit(-x), -y);
    prev = y;
  }
  // Slope 1 at the knee: no kink where the shoulder starts.
  EXPECT_NEAR((soft_limit(kLimiterKnee + 1e-3f) - kLimiterKnee) / 1e-3f, 1.0, 0.02);
  // Input that is not finite must still give a playable sample: full scale for infinity, silence
  // for NaN.
  EXPECT_EQ(soft_limit(INFINITY), 1.0f);
  EXPECT_EQ(soft_limit(NAN), 0.0f);
}

TEST(Limiter, LoudTrackAtVolumeFourStaysInsideFullScale) {
  auto sine = test::audio::sine_s16(100, 0, 0.5, 2);
  auto gains = std::make_shared<EqGains>();
  // The sine lies on the low band's 100 Hz. 24 dB there and a volume of 4, about 12 dB, add up to
  // some 36 dB of gain for the limiter to hold.
  gains->low.store(24);
  ProcessingSource ps(std::make_unique<VectorSource>(sine, 2), gains,
                      std::make_shared<std::atomic<float>>(4.0f));
  for (float v : run(ps, sine.size())) ASSERT_LE(std::fabs(v), 1.0f);
}

TEST(Limiter, OnlySamplesPastTheKneeTakeTheShoulderAtEveryVolume) {
  // Quiet blocks with a lone sample past the knee here and there, one of
  // them at the very end of a block, and samples exactly at the knee.
  const auto knee = static_cast<int16_t>(std::lround(kLimiterKnee * 32768));
  std::vector<int16_t> s(8192);
  // The subtraction is unsigned and wraps for remainders under 2000. The cast to int16_t brings
  // the negative value back: i = 0 gives -2000.
  for (size_t i = 0; i < s.size(); ++i) s[i] = static_cast<int16_t>((i * 977) % 4000 - 2000);
  // run() asks for 1024 samples at a time, so 1023 and 4095 end a request and 2048 begins one.
  for (size_t at : {5u, 1023u, 2048u, 4095u}) s[at] = 31000;
  for (size_t at : {300u, 3000u}) s[at] = -32768;
  s[6000] = knee;
  s[6001] = static_cast<int16_t>(-knee);
  // At 0.8 the peaks of 31000 come down to 24800, about 0.757 and under the knee. At 4.0 the quiet
  // samples reach only about 0.244, so they must still stay on the straight part.
  for (float vol : {1.0f, 0.8f, 1.2f, 4.0f}) {
    ProcessingSource ps(std::make_unique<VectorSource>(s, 2), std::make_shared<EqGains>(),
                        std::make_shared<std::atomic<float>>(vol));
    auto out = run(ps, s.size());
    ASSERT_EQ(out.size(), s.size());
    for (size_t i = 0; i < s.size(); ++i)
      ASSERT_EQ(out[i], soft_limit(vol * (s[i] * 3.0517578125e-05f)))
          << "volume " << vol << ", sample " << i;
  }
}

TEST(Equaliser, NearestBandKeepsTheLowerOnATie) {
  // 550 is 450 away from both 100 and 1000, and 4500 is 3500 away from both 1000 and 8000. 5000 is
  // nearer to 8000.
  EXPECT_EQ(nearest_eq_band(550), 0);
  EXPECT_EQ(nearest_eq_band(4500), 1);
  EXPECT_EQ(nearest_eq_band(5000), 2);
  EXPECT_EQ(nearest_eq_band(20), 0);
  EXPECT_EQ(nearest_eq_band(12000), 2);
}

TEST(Equaliser, ChannelCountChangeMidStreamStaysInsideTheHistories) {
  // Mono for the first half, then six channels: every channel index stays
  // inside the filter histories and the output stays finite.
  std::vector<int16_t> s(44100 * 6);
  for (size_t i = 0; i < s.size(); ++i) s[i] = static_cast<int16_t>((i * 37) % 20000 - 10000);
  auto gains = std::make_shared<EqGains>();
  gains->high.store(6);
  ProcessingSource ps(std::make_unique<VectorSource>(s, 1, 6), gains,
                      std::make_shared<std::atomic<float>>(1.0f));
  auto out = run(ps, s.size());
  ASSERT_EQ(out.size(), s.size());
  for (float v : out) ASSERT_TRUE(std::isfinite(v));
}

TEST(Equaliser, BandGrowsItsHistoriesForAWiderChannel) {
  EqBand band(44100, 1, 1000);
  EXPECT_EQ(band.history_len(), 1u);
  // Channel index 3 on a band built for one channel needs four histories.
  band.process(3, 6.0f, 0.5f);
  EXPECT_EQ(band.history_len(), 4u);
}

TEST(Equaliser, BlockChainComputesWhatSampleBySampleBandsCompute) {
  std::vector<int16_t> s(44100);
  for (size_t i = 0; i < s.size(); ++i)
    s[i] = static_cast<int16_t>(9000 * std::sin(i * 0.05) + 3000 * std::sin(i * 0.9));
  for (uint32_t ch : {1u, 2u})
    for (float mid : {0.0f, 5.0f}) {
      auto gains = std::make_shared<EqGains>();
      gains->low.store(-4);
      gains->mid.store(mid);
      gains->high.store(0);
      ProcessingSource ps(std::make_unique<VectorSource>(s, ch), gains,
                          std::make_shared<std::atomic<float>>(1.0f));
      auto out = run(ps, s.size());
      // The reference chain: low, mid and high in series, each band fed with the output of the one
      // before. Results are compared exactly, so the block path must do the same float operations
      // in the same order.
      EqBand b[3] = {EqBand(44100, ch, 100), EqBand(44100, ch, 1000), EqBand(44100, ch, 8000)};
      const float g[3] = {-4, mid, 0};
      for (size_t i = 0; i < s.size(); ++i) {
        // The factor is exactly 1/32768, so the conversion to float loses nothing.
        float x = s[i] * 3.0517578125e-05f;
        for (int k = 0; k < 3; ++k) x = b[k].process(static_cast<uint32_t>(i % ch), g[k], x);
        ASSERT_EQ(out[i], soft_limit(x)) << ch << " channels, sample " << i;
      }
    }
}

TEST(Equaliser, SeekStartsTheFiltersFromSilence) {
  auto sine = test::audio::sine_s16(1000, -6, 0.2, 1);
  auto gains = std::make_shared<EqGains>();
  gains->mid.store(9);
  auto vol = std::make_shared<std::atomic<float>>(1.0f);
  ProcessingSource ps(std::make_unique<VectorSource>(sine, 1), gains, vol);
  auto first = run(ps, 64);
  (void)run(ps, 2000);
  ASSERT_TRUE(ps.seek(0));
  auto again = run(ps, 64);
  // Exact equality holds only if the seek clears the filter histories. Anything left from the
  // samples before it would change the first outputs.
  EXPECT_EQ(first, again);
}

}  // namespace
}  // namespace zevo::core::audio
