#include "ui/stats/year_texts.h"

#include <algorithm>
#include <cmath>

#include "ui/base/i18n/translate.h"
#include "ui/common/helpers/number_text.h"
#include "ui/stats/stats_text.h"

namespace zevo::ui {
using i18n::translate;

namespace {

long long rounded(double v) {
  return std::isfinite(v) ? std::llround(v) : 0;
}

}  // namespace

std::string recapHoursText(double hours) {
  if (hours >= 10) return std::to_string(rounded(hours));
  return formatDecimal(hours, 1);
}

std::string recapHoursUnit(double hours, bool shortEnglish) {
  const long long n = rounded(hours);
  return std::string(shortEnglish ? i18n::plural(n, "час", "часа", "часов", "hr", "hrs")
                                  : i18n::plural(n, "час", "часа", "часов", "hour", "hours"));
}

std::string recapMinutesLine(const YearRecap& r) {
  const long long minutes = rounded(r.hours * 60);
  return std::to_string(minutes) + " " +
         std::string(i18n::plural(minutes, "минута", "минуты", "минут", "minute", "minutes")) +
         " · " + std::to_string(r.plays) + " " +
         std::string(i18n::plural(r.plays, "прослушивание", "прослушивания", "прослушиваний",
                                  "play", "plays"));
}

std::string recapComparison(double hours) {
  if (hours >= 24)
    return i18n::fillPlaceholder(translate("Это {d} полных суток музыки без остановки"), "d",
                                 formatDecimal(hours / 24, 1));
  const long long films = std::max(1LL, rounded(hours / 2));
  return i18n::fillPlaceholder(translate("Столько же длится {m} полнометражных фильмов"), "m",
                               std::to_string(films));
}

std::vector<std::string> recapChips(const YearRecap& r) {
  std::vector<std::string> chips;
  auto days = [](long long n) {
    return std::string(i18n::plural(n, "день", "дня", "дней", "day", "days"));
  };
  if (r.activeDays > 0)
    chips.push_back(std::to_string(r.activeDays) + " " + days(r.activeDays) + " " +
                    translate("с музыкой"));
  if (r.longestStreak > 1)
    chips.push_back(translate("Серия") + ": " + std::to_string(r.longestStreak) + " " +
                    days(r.longestStreak));
  if (r.topMonth) chips.push_back(translate("Пик") + ": " + recapMonthName(*r.topMonth));
  return chips;
}

std::string recapMonthName(int month) {
  static const char* ru[] = {"Январь", "Февраль", "Март",     "Апрель",  "Май",    "Июнь",
                             "Июль",   "Август",  "Сентябрь", "Октябрь", "Ноябрь", "Декабрь"};
  static const char* en[] = {"January", "February", "March",     "April",   "May",      "June",
                             "July",    "August",   "September", "October", "November", "December"};
  const int i = std::clamp(month - 1, 0, 11);
  return statsInRussian() ? ru[i] : en[i];
}

int recapArtistShare(long long count, long long plays) {
  if (plays <= 0) return 0;
  return int(std::clamp<long long>(rounded(100.0 * double(count) / double(plays)), 1, 100));
}

double recapArtistBar(long long count, long long first) {
  return std::clamp(double(count) / double(std::max(1LL, first)), 0.08, 1.0);
}

}  // namespace zevo::ui
