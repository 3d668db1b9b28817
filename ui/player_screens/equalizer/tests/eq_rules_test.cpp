// The equaliser's arithmetic: curve readings at the band centres, preset
// recognition, the slider's position rule, the readouts and the stored
// form of the per-track gains.
#include "ui/player_screens/equalizer/eq_rules.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "ui/base/i18n/translate.h"
#include "ui/player/player_rules.h"

namespace zevo::ui {
namespace {

// eqBandCentres falls back to these same centres when there are no parameters or no bands; the
// stored-gains test below pins that.
const std::vector<double> kNative{100, 1000, 8000};

// Brings a reading to the precision of the expected tables: 5.4425 becomes 544.25, rounds to 544
// and returns 5.44.
double round2(double v) {
  return std::round(v * 100) / 100;
}

TEST(EqRules, PresetsReadOnTheNativeBands) {
  struct Case {
    const char* name;
    std::vector<double> expected;  // two decimals
  };
  const Case cases[] = {
      {"Без эффектов", {0, 0, 0}},   {"Бас", {5.44, 0, -3.31}}, {"Вокал", {-0.89, 5, 0.37}},
      {"Высокие", {-2.44, 2, 6.31}}, {"Рок", {3.89, -2, 4.31}}, {"Электроника", {2.89, -3, 3.31}},
  };
  // A fatal assertion, because the loop below indexes eqPresets() by the position in this table.
  ASSERT_EQ(eqPresets().size(), std::size(cases));
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].name);
    // The order is part of the contract: recognition takes the first fit, and the dialog tests
    // pick presets by index.
    EXPECT_STREQ(eqPresets()[i].name, cases[i].name) << "table order";
    auto got = sampleEqCurve(eqPresets()[i].gains, kNative, -12, 12);
    ASSERT_EQ(got.size(), 3u);
    for (int b = 0; b < 3; ++b) EXPECT_DOUBLE_EQ(round2(got[b]), cases[i].expected[b]) << b;
  }
  // Two decimals would hide small drift, so one preset is also held to four, the precision at
  // which gains are stored.
  const auto bass = sampleEqCurve(eqPresets()[1].gains, kNative, -12, 12);
  EXPECT_NEAR(bass[0], 5.4425, 5e-5);
  EXPECT_NEAR(bass[2], -3.3140, 5e-5);
}

TEST(EqRules, CurveEdgesAndClamping) {
  // Gains that equal their position show which curve point a reading came from.
  const std::vector<double> g{1, 2, 3, 4, 5, 6, 7};
  EXPECT_EQ(eqCurveGainAt(g, 20), 1) << "at or below the first point";
  EXPECT_EQ(eqCurveGainAt(g, 60), 1);
  EXPECT_EQ(eqCurveGainAt(g, 15000), 7);
  EXPECT_EQ(eqCurveGainAt(g, 20000), 7);
  // The geometric mean of 60 and 150, about 94.9 Hz, lies halfway in ln f and so reads 1.5.
  // Interpolating in plain hertz would give about 1.39.
  EXPECT_NEAR(eqCurveGainAt(g, std::sqrt(60.0 * 150.0)), 1.5, 1e-12) << "straight in ln f";
  EXPECT_EQ(eqCurveGainAt({}, 1000), 0);
  EXPECT_EQ(eqCurveGainAt(g, std::numeric_limits<double>::quiet_NaN()), 0);
  // The limits are applied by sampleEqCurve, so a flat 20 dB curve comes back as 12 in each band.
  const std::vector<double> loud{20, 20, 20, 20, 20, 20, 20};
  EXPECT_EQ(sampleEqCurve(loud, kNative, -12, 12), (std::vector<double>{12, 12, 12}));
}

TEST(EqRules, PresetRecognition) {
  struct Case {
    std::vector<double> gains;
    std::optional<std::string> name;
  };
  // Each band may be up to 0.35 dB off the preset's reading. With "Бас" at 5.4425, a gain of 5.79
  // is 0.3475 away and matches, while 5.80 is 0.3575 away and does not.
  const Case cases[] = {
      {{0, 0, 0}, "Без эффектов"},      {{5.44, 0, -3.31}, "Бас"},
      {{5.44 + 0.35, 0, -3.31}, "Бас"}, {{5.44 + 0.36, 0, -3.31}, std::nullopt},
      {{-0.89, 5, 0.37}, "Вокал"},      {{0.1, 0.2, 0.3}, "Без эффектов"},
      {{0, 0}, std::nullopt},  // fewer gains than bands
      {{1, 2, 3}, std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(matchEqPreset(c.gains, kNative, -12, 12), c.name);
  EXPECT_EQ(matchEqPreset({0, 0, 0}, {}, -12, 12), std::nullopt);
  // Gains fitting two presets pick the first in table order: with one band at
  // 1 kHz "Бас" and "Без эффектов" both read 0.
  EXPECT_EQ(matchEqPreset({0}, {1000}, -12, 12), "Без эффектов");
}

TEST(EqRules, ReadoutsAndFrequencies) {
  // The sign follows the rounded value: -0.04 reads "0.0" without a minus, while 0.05 rounds up
  // and gains a plus.
  const std::pair<double, const char*> gains[] = {{0.04, "0.0"}, {-0.04, "0.0"}, {0.05, "+0.1"},
                                                  {3, "+3.0"},   {-2.5, "-2.5"}, {-2, "-2.0"},
                                                  {3.5, "+3.5"}};
  for (const auto& [v, text] : gains) EXPECT_EQ(formatGainDb(v), text) << v;
  // The unit is chosen before rounding, so 999.6 stays in hertz as 1000. Values close to a whole
  // kilohertz drop the decimal: 1070 reads 1, although one decimal would make it 1.1.
  const std::pair<double, const char*> freqs[] = {
      {100, "100 Гц"},   {999.6, "1000 Гц"}, {1000, "1 кГц"},  {8000, "8 кГц"},
      {2400, "2.4 кГц"}, {1070, "1 кГц"},    {1090, "1.1 кГц"}};
  for (const auto& [hz, text] : freqs) EXPECT_EQ(formatEqFrequency(hz), text) << hz;
  i18n::uiLanguage().set("en");
  EXPECT_EQ(formatEqFrequency(8000), "8 kHz");
  EXPECT_EQ(formatEqFrequency(100), "100 Hz");
  // The language outlives this test, so it is put back for those that expect Russian texts.
  i18n::uiLanguage().set("ru");
}

TEST(EqRules, SliderTapsOnA260PixelTrack) {
  struct Case {
    double y, expected;
  };
  // 240 px of track: 10 px per dB.
  const Case cases[] = {{10, 12}, {130, 0},     {250, -12},    {11, 12},   {0, 12},  {300, -12},
                        {132, 0}, {127.4, 0.5}, {132.6, -0.5}, {127.6, 0}, {95, 3.5}};
  // Results snap to half decibels: y 127.4 is 0.26 dB above the middle and gives 0.5, while 127.6
  // is 0.24 dB and gives 0. Positions beyond the track take the nearer end.
  for (const auto& c : cases) EXPECT_EQ(eqSliderValueAt(c.y, 260, -12, 12), c.expected) << c.y;
  // Here -0.2 dB rounds to zero from below. The table cannot catch a negative zero, since -0.0 ==
  // 0.0.
  EXPECT_FALSE(std::signbit(eqSliderValueAt(132, 260, -12, 12))) << "no -0";
  // Equal ends report only that value and draw over a span of 24.
  EXPECT_EQ(eqSliderValueAt(40, 260, 3, 3), 3);
  EXPECT_EQ(eqSliderValueAt(240, 260, 3, 3), 3);
  EXPECT_DOUBLE_EQ(eqSliderThumbY(12, 260, -12, 12), 10);
  EXPECT_DOUBLE_EQ(eqSliderThumbY(0, 260, -12, 12), 130);
  // A gain outside the range is drawn at the nearer end of the track, not beyond it.
  EXPECT_DOUBLE_EQ(eqSliderThumbY(-20, 260, -12, 12), 250);
}

TEST(EqRules, StoredTrackGainsFitTheBandCount) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const std::vector<double> shortList{2, nan};
  const std::vector<double> seven{1, 2, 3, 4, 5, 6, 7};
  const std::vector<double> inf{std::numeric_limits<double>::infinity(), -1};
  // Missing bands are filled with 0 and surplus ones cut. A gain that is not finite becomes 0, so
  // infinity is not clamped to a limit.
  EXPECT_EQ(fitEqOverride(&shortList, 3), (std::vector<double>{2, 0, 0}));
  EXPECT_EQ(fitEqOverride(&seven, 3), (std::vector<double>{1, 2, 3}));
  EXPECT_EQ(fitEqOverride(&inf, 2), (std::vector<double>{0, -1}));
  // No bands or no stored list yields no override at all, which differs from a flat one.
  EXPECT_EQ(fitEqOverride(&seven, 0), std::nullopt);
  EXPECT_EQ(fitEqOverride(nullptr, 3), std::nullopt);
  EXPECT_EQ(eqBandCentres(std::nullopt), kNative);
  EXPECT_EQ(eqBandCentres(EqualizerParameters{}), kNative);
  EqualizerParameters two;
  two.bands = {{0, 0, 0, 60, 0}, {1, 0, 0, 5000, 0}};
  EXPECT_EQ(eqBandCentres(two), (std::vector<double>{60, 5000}));
}

TEST(EqRules, OverridesAreStoredWithFourDecimalsWithinTwentyFourDecibels) {
  const auto bass = sampleEqCurve(eqPresets()[1].gains, kNative, -12, 12);
  // Entries with an empty key or no gains are left out, and the others keep their given order.
  const std::string json = encodeEqOverrides({{"youtube:a", bass},
                                              {"", {1, 2, 3}},
                                              {"youtube:empty", {}},
                                              {"local:b", {30, -40.123456, 1.23456789}}});
  EXPECT_EQ(json, R"({"youtube:a":[5.4425,0.0,-3.314],"local:b":[24.0,-24.0,1.2346]})");
}

}  // namespace
}  // namespace zevo::ui
