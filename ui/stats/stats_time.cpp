/*
 * Turns epoch milliseconds into local calendar fields and back, and supplies the current time.
 * localTimeOf does the splitting; the midnight, key and day-count functions build on it, and
 * localDateMs goes the other way through mktime. Both directions use the process's time zone.
 */
#include "ui/stats/stats_time.h"

#include <fmt/format.h>

#include <chrono>
#include <cmath>
#include <ctime>

namespace zevo::ui {

LocalTime localTimeOf(std::int64_t epochMs) {
  // Rounds down before the epoch too: -1 ms gives (-1 - 999) / 1000 = -1, where plain division
  // would give 0.
  std::time_t secs = std::time_t(epochMs >= 0 ? epochMs / 1000 : (epochMs - 999) / 1000);
  std::tm tm{};
  localtime_r(&secs, &tm);
  LocalTime t;
  t.year = tm.tm_year + 1900;
  t.month = tm.tm_mon + 1;
  t.day = tm.tm_mday;
  t.hour = tm.tm_hour;
  t.minute = tm.tm_min;
  t.second = tm.tm_sec;
  t.weekday = tm.tm_wday == 0 ? 7 : tm.tm_wday;
  return t;
}

std::int64_t localDateMs(int year, int month, int day) {
  std::tm tm{};
  tm.tm_year = year - 1900;
  tm.tm_mon = month - 1;
  tm.tm_mday = day;
  // -1 lets mktime decide whether daylight saving applies on that date; a fixed 0 would shift
  // summer midnights by an hour.
  tm.tm_isdst = -1;
  return std::int64_t(std::mktime(&tm)) * 1000;
}

std::int64_t localMidnight(std::int64_t epochMs) {
  const LocalTime t = localTimeOf(epochMs);
  return localDateMs(t.year, t.month, t.day);
}

std::string dayKey(std::int64_t epochMs) {
  const LocalTime t = localTimeOf(epochMs);
  return fmt::format("{}-{:02}-{:02}", t.year, t.month, t.day);
}

int calendarDaysBetween(std::int64_t fromMs, std::int64_t toMs) {
  // Calendar dates as UTC midnights: no daylight-saving hour in between.
  auto civil = [](std::int64_t ms) {
    const LocalTime t = localTimeOf(ms);
    const auto d = std::chrono::year_month_day{std::chrono::year(t.year),
                                               std::chrono::month(unsigned(t.month)),
                                               std::chrono::day(unsigned(t.day))};
    return std::chrono::sys_days(d).time_since_epoch().count();
  };
  return int(civil(toMs) - civil(fromMs));
}

std::function<std::int64_t()>& statsWallClock() {
  static std::function<std::int64_t()> clock;
  return clock;
}

std::int64_t statsNowMs() {
  // An empty function falls through to the system clock.
  if (auto& c = statsWallClock()) return c();
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

}  // namespace zevo::ui
