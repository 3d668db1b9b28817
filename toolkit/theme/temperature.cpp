/*
 * Rates colours as warm or cool and finds the hue that mirrors an input on that scale.
 * complementOf samples the hue wheel, rates each sample with rawTemperature, then searches the arc
 * between the extremes that does not hold the input. The dislike check is separate and works on
 * HCT values alone.
 */
#include "toolkit/theme/temperature.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "toolkit/theme/color.h"

namespace zevo::kit {

// Zero chroma rates -0.5. Lab hue 50 is warmest; at chroma 50 it rates about 0.8, and the opposite
// hue 230 about -1.8.
double rawTemperature(const Hct& color) {
  double lab[3];
  labFromArgb(color.argb(), lab);
  double hue = sanitizeDegrees(std::atan2(lab[2], lab[1]) * 180.0 / std::numbers::pi);
  double chroma = std::hypot(lab[1], lab[2]);
  return -0.5 + 0.02 * std::pow(chroma, 1.07) *
                    std::cos(sanitizeDegrees(hue - 50.0) * std::numbers::pi / 180.0);
}

namespace {
// When a is not below b the range wraps through 0: from 350 to 20, 10 is inside and 180 is not.
bool isBetween(double angle, double a, double b) {
  return a < b ? (a <= angle && angle <= b) : (a <= angle || angle <= b);
}
}  // namespace

Hct complementOf(const Hct& input) {
  // One colour per whole hue degree (0..360), at the input's chroma and tone.
  std::vector<Hct> byHue;
  std::vector<double> temps;
  // Slot 360 repeats hue 0, so a hue of 359.7, which rounds to 360, still has an entry.
  byHue.reserve(361);
  for (int hue = 0; hue <= 360; ++hue) {
    byHue.push_back(Hct::from(hue, input.chroma(), input.tone()));
    temps.push_back(rawTemperature(byHue.back()));
  }
  double inputTemp = rawTemperature(input);
  size_t coldest = 0, warmest = 0;
  for (size_t i = 1; i < byHue.size(); ++i) {
    if (temps[i] < temps[coldest]) coldest = i;
    if (temps[i] > temps[warmest]) warmest = i;
  }
  // Counting the input among the extremes keeps inputRelative within 0..1; an input at 0.8 looks
  // for 0.2 on the other arc.
  double coldestTemp = std::min(temps[coldest], inputTemp);
  double warmestTemp = std::max(temps[warmest], inputTemp);
  Hct coldestHct = temps[coldest] <= inputTemp ? byHue[coldest] : input;
  Hct warmestHct = temps[warmest] >= inputTemp ? byHue[warmest] : input;
  double range = warmestTemp - coldestTemp;
  double inputRelative = range == 0 ? 0.5 : (inputTemp - coldestTemp) / range;

  double coldestHue = coldestHct.hue(), warmestHue = warmestHct.hue();
  bool coldToWarm = isBetween(input.hue(), coldestHue, warmestHue);
  double startHue = coldToWarm ? warmestHue : coldestHue;
  double endHue = coldToWarm ? coldestHue : warmestHue;
  double smallestError = 1000.0;
  size_t answer = size_t(std::lround(input.hue())) % 361;
  double complementRelative = 1.0 - inputRelative;
  for (double addend = 0.0; addend <= 360.0; addend += 1.0) {
    double hue = sanitizeDegrees(startHue + addend);
    if (!isBetween(hue, startHue, endHue)) continue;
    size_t index = size_t(std::lround(hue));
    double relative = range == 0 ? 0.5 : (temps[index] - coldestTemp) / range;
    double error = std::fabs(complementRelative - relative);
    if (error < smallestError) {
      smallestError = error;
      answer = index;
    }
  }
  return byHue[answer];
}

bool isDisliked(const Hct& c) {
  // Rounding comes first, so hue 89.5 counts as 90 while chroma 16.4 does not pass 16.
  double hue = std::round(c.hue());
  return hue >= 90.0 && hue <= 111.0 && std::round(c.chroma()) > 16.0 && std::round(c.tone()) < 65.0;
}

Hct fixIfDisliked(const Hct& c) {
  return isDisliked(c) ? Hct::from(c.hue(), c.chroma(), 70.0) : c;
}

}  // namespace zevo::kit
