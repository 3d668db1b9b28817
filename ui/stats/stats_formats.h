#pragma once
// The texts of the statistics screens: week ranges, minute totals and
// changes, a day's time, weekday labels and the history's day headings.
// The unit words are Russian in both interface languages.

#include <cstdint>
#include <string>

namespace zevo::ui {

// "5 янв — 11 янв" (Russian) or "Jan 5 — Jan 11"; local dates.
std::string formatWeekRange(std::int64_t startMs, std::int64_t endMs);
// "—" under a minute, "45 мин", "2 ч", "1 ч 5 мин".
std::string formatMinutesTotal(std::int64_t minutes);
// "+0 мин", "+2 ч 5 мин", "−1 ч" (U+2212 for a loss).
std::string formatMinutesDelta(std::int64_t minutes);
// A day's time: "0 мин" without plays, "< 1 мин", "1 ч 30 мин"; minutes
// rounded half away from zero.
std::string formatDayMinutes(int plays, double minutes);
// "Пн" … "Вс" for the local date of `epochMs` (the same in both languages).
std::string weekdayLabel(std::int64_t epochMs);
// "Сегодня", "Вчера", else "7 марта" / "March 7", with the year after a
// space when it is not this year's; `nowMs` is today.
std::string historyDayLabel(std::int64_t epochMs, std::int64_t nowMs);

}  // namespace zevo::ui
