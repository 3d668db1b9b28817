#pragma once
// Small numeric guards shared by the painters.

#include <algorithm>
#include <cmath>

namespace zevo::ui {

// A progress, value or gain that is not a finite number is drawn as 0, so
// nothing non-finite reaches a Cairo transform (a sticky error for the rest
// of the frame) or a path.
inline double finiteOrZero(double v) {
  return std::isfinite(v) ? v : 0.0;
}

// 0..1; not a number counts as 0.
inline double safeClampUnit(double v) {
  return std::isfinite(v) ? std::clamp(v, 0.0, 1.0) : (v > 0 ? 1.0 : 0.0);
}

}  // namespace zevo::ui
