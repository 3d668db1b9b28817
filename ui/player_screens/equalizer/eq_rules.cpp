/*
 * Holds the preset curves and turns them, and slider positions, into band gains. A preset is seven
 * points; eqCurveGainAt interpolates between them, sampleEqCurve reads the result at the bands in
 * use, and matchEqPreset compares such samples with the shown gains, so a preset is recognised by
 * value rather than remembered. The slider pair maps pixels to gains and gains back to pixels over
 * the same inset track.
 */
#include "ui/player_screens/equalizer/eq_rules.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "ui/base/i18n/translate.h"

namespace zevo::ui {

const std::array<EqPreset, 6>& eqPresets() {
  static const std::array<EqPreset, 6> table{{
      {"Без эффектов", "Ровный звук", "horizontal_rule", {0, 0, 0, 0, 0, 0, 0}},
      {"Бас", "Глубокий низ", "speaker", {6, 5, 3, 0, -2, -3, -4}},
      {"Вокал", "Чистый голос", "mic", {-2, 0, 3, 5, 4, 1, -1}},
      {"Высокие", "Воздух и детали", "auto_awesome", {-3, -2, 0, 2, 4, 6, 7}},
      {"Рок", "Драйв и гитары", "bolt", {5, 3, -1, -2, 1, 4, 5}},
      {"Электроника", "Панч и объём", "graphic_eq", {4, 2, -2, -3, 2, 3, 4}},
  }};
  return table;
}

double eqCurveGainAt(std::span<const double> g, double hz) {
  if (g.empty() || std::isnan(hz)) return 0;
  // A curve shorter than seven points ends at its own last gain; extra gains are ignored.
  const std::size_t n = std::min(g.size(), kEqCurvePoints.size());
  if (hz <= kEqCurvePoints[0]) return g[0];
  if (hz >= kEqCurvePoints[n - 1]) return g[n - 1];
  for (std::size_t j = 0; j + 1 < n; ++j) {
    if (hz <= kEqCurvePoints[j + 1]) {
      const double f1 = kEqCurvePoints[j], f2 = kEqCurvePoints[j + 1];
      // Around 245 Hz, the geometric middle of 150 and 400, gains of 5 and 3 read 4.
      return g[j] +
             (g[j + 1] - g[j]) * (std::log(hz) - std::log(f1)) / (std::log(f2) - std::log(f1));
    }
  }
  return g[n - 1];
}

std::vector<double> sampleEqCurve(std::span<const double> gains, const std::vector<double>& centres,
                                  double minDb, double maxDb) {
  std::vector<double> out;
  out.reserve(centres.size());
  // std::clamp requires minDb not above maxDb, so callers must pass an ordered range.
  for (double c : centres) out.push_back(std::clamp(eqCurveGainAt(gains, c), minDb, maxDb));
  return out;
}

std::optional<std::string> matchEqPreset(const std::vector<double>& gains,
                                         const std::vector<double>& centres, double minDb,
                                         double maxDb) {
  if (centres.empty() || gains.size() < centres.size()) return std::nullopt;
  for (const EqPreset& p : eqPresets()) {
    const auto sampled = sampleEqCurve(p.gains, centres, minDb, maxDb);
    bool all = true;
    // Slider gains sit on half-dB steps, so a sampled gain rounded to its nearest step is at most
    // 0.25 dB away and still matches.
    for (std::size_t i = 0; i < centres.size() && all; ++i)
      all = std::abs(gains[i] - sampled[i]) <= 0.35;
    if (all) return std::string(p.name);
  }
  return std::nullopt;
}

std::string formatEqFrequency(double hz) {
  if (!std::isfinite(hz)) hz = 0;
  if (hz < 1000) return fmt::format("{} {}", std::lround(hz), i18n::translate("Гц"));
  const double k = hz / 1000;
  const double whole = std::round(k);
  // 1050 Hz is within 0.08 of a whole kilohertz and reads as 1; 2400 Hz keeps its decimal and
  // reads as 2.4.
  const std::string number = std::abs(k - whole) <= 0.08 ? fmt::format("{}", std::llround(whole))
                                                         : fmt::format("{:.1f}", k);
  return number + " " + i18n::translate("кГц");
}

std::string formatGainDb(double db) {
  if (!std::isfinite(db) || std::abs(db) < 0.05) return "0.0";
  if (db > 0) return fmt::format("+{:.1f}", db);
  return fmt::format("{:.1f}", db);
}

namespace {
double sliderSpan(double lowest, double highest) {
  const double s = highest - lowest;
  // The substitute keeps eqSliderThumbY from dividing by zero or by almost nothing.
  return std::abs(s) < 0.1 ? 24.0 : s;
}
double trackHeight(double height) {
  return std::max(height - 20, 1.0);
}
}  // namespace

double eqSliderValueAt(double y, double height, double lowest, double highest) {
  // At height 164 the track is 144 px, so y = 82 gives t = 0.5, which is 0 dB on a -12 to 12
  // range; eqSliderThumbY takes 0 dB back to 82.
  const double t = std::clamp((y - 10) / trackHeight(height), 0.0, 1.0);
  double v = (1 - t) * (highest - lowest) + lowest;
  v = std::round(v * 2) / 2;  // std::round takes halves away from zero
  if (v == 0) v = 0;          // no "-0"
  return std::clamp(v, std::min(lowest, highest), std::max(lowest, highest));
}

double eqSliderThumbY(double value, double height, double lowest, double highest) {
  const double s = sliderSpan(lowest, highest);
  const double v = std::clamp(value, std::min(lowest, highest), std::max(lowest, highest));
  const double p = std::clamp((v - lowest) / s, 0.0, 1.0);
  return (1 - p) * trackHeight(height) + 10;
}

std::optional<std::vector<double>> fitEqOverride(const std::vector<double>* stored, int count) {
  if (count <= 0 || stored == nullptr) return std::nullopt;
  // Stored values beyond `count` are dropped.
  std::vector<double> out(static_cast<std::size_t>(count), 0.0);
  for (std::size_t i = 0; i < out.size() && i < stored->size(); ++i)
    if (std::isfinite((*stored)[i])) out[i] = (*stored)[i];
  return out;
}

std::vector<double> eqBandCentres(const std::optional<EqualizerParameters>& params) {
  if (!params || params->bands.empty()) return {100, 1000, 8000};
  std::vector<double> out;
  for (const auto& b : params->bands) out.push_back(b.centerHz);
  return out;
}

}  // namespace zevo::ui
