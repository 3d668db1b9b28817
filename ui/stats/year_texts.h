#pragma once
// The texts and figures of the year in review's stories and card. Rounding
// is half away from zero. Main thread only (reads the UI language).

#include <string>
#include <vector>

#include "ui/stats/year_recap.h"

namespace zevo::ui {

// The hours figure: whole hours from 10 on, else one decimal ("9,5").
std::string recapHoursText(double hours);
// The unit after it: "час"/"часа"/"часов" by the rounded hours; in English
// "hour"/"hours" in the stories and "hr"/"hrs" on the card.
std::string recapHoursUnit(double hours, bool shortEnglish);
// "150 минут · 42 прослушивания".
std::string recapMinutesLine(const YearRecap& recap);
// "Это 1,5 полных суток музыки без остановки" from 24 hours on, else
// "Столько же длится 2 полнометражных фильмов" (at least one film).
std::string recapComparison(double hours);
// The chips of the time story: active days, the streak (above 1), the peak
// month; empty without active days or a peak month.
std::vector<std::string> recapChips(const YearRecap& recap);
// "Январь" … "Декабрь" or "January" … "December"; the month is clamped.
std::string recapMonthName(int month);
// The top artist's share of the plays in percent, within 1..100; 0 without
// plays.
int recapArtistShare(long long count, long long plays);
// A top-five bar: the count over max(1, first), within 0.08..1.
double recapArtistBar(long long count, long long first);

}  // namespace zevo::ui
