#pragma once
// The equaliser's preset table and the arithmetic of its dialog: reading a
// preset's curve at the band centres, recognising the preset the shown gains
// came from, the slider's position-to-gain rule and the readouts. Pure
// functions, no state.

#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ui/player/native_audio_player.h"

namespace zevo::ui {

// A named curve: its gains in dB at the seven points of kEqCurvePoints.
struct EqPreset {
  const char* name;      // Russian, shown through translate; the identity
  const char* subtitle;  // Russian, shown through translate
  const char* icon;      // an icon-font glyph
  std::array<double, 7> gains;
};
inline constexpr std::array<double, 7> kEqCurvePoints{60, 150, 400, 1000, 2400, 6000, 15000};
// The six presets in table order (the grid's and recognition's order).
const std::array<EqPreset, 6>& eqPresets();

// The curve read at `hz`, straight in ln f between its points; 0 for an empty
// curve or a frequency that is not a number.
double eqCurveGainAt(std::span<const double> gains, double hz);
// The curve at each centre, clamped to [minDb, maxDb].
std::vector<double> sampleEqCurve(std::span<const double> gains, const std::vector<double>& centres,
                                  double minDb, double maxDb);
// The first preset whose sampled curve lies within 0.35 dB of `gains` at
// every band; none without bands or with fewer gains than bands.
std::optional<std::string> matchEqPreset(const std::vector<double>& gains,
                                         const std::vector<double>& centres, double minDb,
                                         double maxDb);

// "100 Гц", "1 кГц", "2.4 кГц"; the unit is translated.
std::string formatEqFrequency(double hz);
// "0.0" below 0.05 in magnitude, else one decimal with "+" when positive.
std::string formatGainDb(double db);

// A band slider of `height` (10 px track insets) touched at `y`: the gain
// there taken to the nearest half dB (halves away from zero) and clamped.
// A span under 0.1 dB draws as 24 dB.
double eqSliderValueAt(double y, double height, double lowest, double highest);
// The thumb's centre for `value` in a slider of `height`.
double eqSliderThumbY(double value, double height, double lowest, double highest);

// A track's stored gains fitted to `count` bands (missing and non-finite
// values read 0); none for count ≤ 0 or no stored list.
std::optional<std::vector<double>> fitEqOverride(const std::vector<double>* stored, int count);

// The band centres of the parameters, or 100, 1000, 8000 without bands.
std::vector<double> eqBandCentres(const std::optional<EqualizerParameters>& params);

}  // namespace zevo::ui
