#include "ui/common/helpers/number_text.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "ui/base/i18n/translate.h"

namespace zevo::ui {

std::string formatDecimal(double value, int digits) {
  digits = std::clamp(digits, 0, 9);
  if (!std::isfinite(value)) value = 0;
  const double scale = std::pow(10.0, digits);
  // The shortest decimal form decides a tie, not the binary one (0.25 and
  // 2.675 both round up).
  double scaled = value * scale;
  const double nearest = std::round(scaled * 1e6) / 1e6;
  if (std::fabs(nearest - scaled) < 1e-7 * std::max(1.0, std::fabs(scaled))) scaled = nearest;
  const double rounded = std::floor(scaled + 0.5) / scale;
  std::string out = fmt::format("{:.{}f}", rounded == 0 ? 0.0 : rounded, digits);
  if (i18n::uiLanguage().value() == "ru") std::replace(out.begin(), out.end(), '.', ',');
  return out;
}

}  // namespace zevo::ui
