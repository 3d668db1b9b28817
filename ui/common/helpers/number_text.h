#pragma once
// Numbers as the UI writes them. Main thread only (reads the UI language).

#include <string>

namespace zevo::ui {

// `value` in fixed-point with exactly `digits` decimals, a tie rounding up
// (9.96 → "10.0", 0.25 → "0.3"); a comma for the point under "ru".
// Values that are not finite read as 0.
std::string formatDecimal(double value, int digits);

}  // namespace zevo::ui
