#pragma once
// The player screens' time texts. Minutes are never split into hours, so
// 75 minutes read "75:00".

#include <chrono>
#include <string>

namespace zevo::ui {

// Rounded to the nearest second, halves away from zero: 59.5 → "1:00",
// 0.3 → "0:00"; "" for a value that is not above 0 or not finite.
std::string formatPlayerTime(double seconds);

// Truncated to whole seconds: 187.9 s → "3:07"; a negative duration reads
// "0:00".
std::string formatSeekTime(std::chrono::microseconds d);

// Rounded to the nearest second: 83.6 → "1:24"; 0, negative and values
// that are not finite read "0:00".
std::string formatSeekSeconds(double seconds);

}  // namespace zevo::ui
