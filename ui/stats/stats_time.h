#pragma once
// Local calendar arithmetic over epoch milliseconds for the listening
// statistics (the process's time zone). Day keys ("2026-03-07") compare
// correctly as text; the stores rely on that.

#include <cstdint>
#include <functional>
#include <string>

namespace zevo::ui {

inline constexpr std::int64_t kDayMs = 24LL * 3600 * 1000;

struct LocalTime {
  int year = 1970, month = 1, day = 1;  // month 1..12
  int hour = 0, minute = 0, second = 0;
  int weekday = 4;  // Monday 1 … Sunday 7
};

LocalTime localTimeOf(std::int64_t epochMs);
// Local midnight that begins the date of `epochMs`.
std::int64_t localMidnight(std::int64_t epochMs);
// Local midnight that begins the date year-month-day.
std::int64_t localDateMs(int year, int month, int day);
// The local day key of `epochMs`.
std::string dayKey(std::int64_t epochMs);
// Whole local calendar days from the date of `fromMs` to the date of `toMs`
// (negative when `toMs` lies on an earlier date).
int calendarDaysBetween(std::int64_t fromMs, std::int64_t toMs);

// The wall clock the statistics read: the system's, unless a test set one.
std::function<std::int64_t()>& statsWallClock();
std::int64_t statsNowMs();

}  // namespace zevo::ui
