/*
 * Formats times as minutes and two-digit seconds through one helper, after each caller has dealt
 * with negative input.
 */
#include "ui/common/helpers/player_time.h"

#include <cmath>
#include <cstdio>

namespace zevo::ui {
namespace {

std::string minutesAndSeconds(long long s) {
  char buf[32];
  // 187 gives 187 / 60 = 3 and 187 % 60 = 7, so "3:07".
  std::snprintf(buf, sizeof buf, "%lld:%02lld", s / 60, s % 60);
  return buf;
}

}  // namespace

std::string formatPlayerTime(double seconds) {
  // Checked first because llround has no defined result for NaN or infinity.
  if (!std::isfinite(seconds) || seconds <= 0) return "";
  return minutesAndSeconds(std::llround(seconds));
}

std::string formatSeekTime(std::chrono::microseconds d) {
  if (d.count() < 0) return "0:00";
  return minutesAndSeconds(d.count() / 1'000'000);
}

std::string formatSeekSeconds(double seconds) {
  if (!std::isfinite(seconds) || seconds <= 0) return "0:00";
  return minutesAndSeconds(std::llround(seconds));
}

}  // namespace zevo::ui
