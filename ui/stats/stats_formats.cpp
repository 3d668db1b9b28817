/*
 * Builds display texts from minute counts and epoch milliseconds. The minute formatters settle
 * short, empty or negative amounts themselves and pass the rest to hoursAndMinutes. The date texts
 * go through localTimeOf, and statsInRussian picks the month names and whether the day comes
 * first.
 */
#include "ui/stats/stats_formats.h"

#include <fmt/format.h>

#include <cmath>
#include <cstdlib>

#include "ui/base/i18n/translate.h"
#include "ui/stats/stats_text.h"
#include "ui/stats/stats_time.h"

namespace zevo::ui {

namespace {

// Expects a count that is not negative: 125 gives "2 ч 5 мин", 120 gives "2 ч" with the zero
// minutes dropped.
std::string hoursAndMinutes(std::int64_t a) {
  const std::int64_t h = a / 60, m = a % 60;
  if (m == 0) return fmt::format("{} ч", h);
  return fmt::format("{} ч {} мин", h, m);
}

}  // namespace

std::string formatWeekRange(std::int64_t startMs, std::int64_t endMs) {
  static const char* ru[] = {"янв", "фев", "мар", "апр", "май", "июн",
                             "июл", "авг", "сен", "окт", "ноя", "дек"};
  static const char* en[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                             "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  const LocalTime a = localTimeOf(startMs), b = localTimeOf(endMs);
  if (statsInRussian())
    return fmt::format("{} {} — {} {}", a.day, ru[a.month - 1], b.day, ru[b.month - 1]);
  return fmt::format("{} {} — {} {}", en[a.month - 1], a.day, en[b.month - 1], b.day);
}

std::string formatMinutesTotal(std::int64_t a) {
  if (a < 1) return "—";
  if (a < 60) return fmt::format("{} мин", a);
  return hoursAndMinutes(a);
}

std::string formatMinutesDelta(std::int64_t n) {
  // The sign is split off first, so the division sees the size alone: -75 becomes a minus sign and
  // "1 ч 15 мин".
  const std::int64_t a = n < 0 ? -n : n;
  const char* sign = n < 0 ? "\u2212" : "+";
  if (a < 60) return fmt::format("{}{} мин", sign, a);
  return sign + hoursAndMinutes(a);
}

std::string formatDayMinutes(int plays, double minutes) {
  // Rounding comes before the choice of unit: 59.5 becomes 60 and reads "1 ч", while 0.4 with one
  // play reads "< 1 мин". NaN and infinities count as 0, since llround has no defined result for
  // them.
  const std::int64_t r = std::isfinite(minutes) ? std::int64_t(std::llround(minutes)) : 0;
  if (r < 1) return plays < 1 ? "0 мин" : "< 1 мин";
  if (r < 60) return fmt::format("{} мин", r);
  return hoursAndMinutes(r);
}

std::string weekdayLabel(std::int64_t epochMs) {
  static const char* days[] = {"Вс", "Пн", "Вт", "Ср", "Чт", "Пт", "Сб"};
  // Index 0 is Sunday; the remainder makes a weekday of 7 Sunday too.
  return days[localTimeOf(epochMs).weekday % 7];
}

std::string historyDayLabel(std::int64_t epochMs, std::int64_t nowMs) {
  // Calendar days, so a day of 23 or 25 hours still counts as one.
  const int d = calendarDaysBetween(epochMs, nowMs);
  if (d == 0) return i18n::translate("Сегодня");
  if (d == 1) return i18n::translate("Вчера");
  static const char* ru[] = {"января", "февраля", "марта",    "апреля",  "мая",    "июня",
                             "июля",   "августа", "сентября", "октября", "ноября", "декабря"};
  static const char* en[] = {"January", "February", "March",     "April",   "May",      "June",
                             "July",    "August",   "September", "October", "November", "December"};
  const LocalTime t = localTimeOf(epochMs);
  std::string out = statsInRussian() ? fmt::format("{} {}", t.day, ru[t.month - 1])
                                     : fmt::format("{} {}", en[t.month - 1], t.day);
  // Yesterday is answered before this, so on 1 January the day before reads "Вчера" without its
  // year.
  if (t.year != localTimeOf(nowMs).year) out += fmt::format(" {}", t.year);
  return out;
}

}  // namespace zevo::ui
