/*
 * Checks how the week and history pages turn numbers, times and lists into texts and display
 * values, mostly through small tables of inputs and expected results. The fixture matters here for
 * its UTC time zone, which fixes the day boundaries; its store is not used. Most expectations are
 * Russian without setting a language, so the test that switches to English sets "ru" again before
 * it ends.
 */
#include "ui/stats/stats_formats.h"

#include <gtest/gtest.h>

#include "ui/base/i18n/translate.h"
#include "ui/stats/history_page.h"
#include "ui/stats/my_week_page.h"
#include "ui/stats/tests/stats_fixture.h"
#include "ui/stats/week_chart.h"

namespace zevo::ui::testing {
namespace {

using StatsTexts = StatsFixture;

TEST_F(StatsTexts, MinuteTexts) {
  // 125 minutes split into 2 h and 5 min, and a zero minute part is dropped, as in 60. A total of
  // zero or less shows a dash, while a delta keeps its sign, with U+2212 as the minus.
  struct Case {
    std::int64_t minutes;
    const char* total;
    const char* delta;
  } cases[] = {
      {0, "—", "+0 мин"},         {59, "59 мин", "+59 мин"},
      {60, "1 ч", "+1 ч"},        {125, "2 ч 5 мин", "+2 ч 5 мин"},
      {-59, "—", "\u221259 мин"}, {-60, "—", "\u22121 ч"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(formatMinutesTotal(c.minutes), c.total) << c.minutes;
    EXPECT_EQ(formatMinutesDelta(c.minutes), c.delta) << c.minutes;
  }
  // The play count decides the small values: 0.2 minutes without a play is zero, 0.4 with a play
  // is "< 1", and from 0.5 the minutes are rounded, so 90.4 gives 1 h 30 min.
  struct Day {
    int plays;
    double minutes;
    const char* text;
  } days[] = {{0, 0.2, "0 мин"},       {1, 0.4, "< 1 мин"}, {1, 0.5, "1 мин"},
              {3, 90.4, "1 ч 30 мин"}, {3, 120, "2 ч"},     {2, 59.4, "59 мин"}};
  for (const Day& d : days) EXPECT_EQ(formatDayMinutes(d.plays, d.minutes), d.text) << d.minutes;
}

TEST_F(StatsTexts, WeekRangesAndDayLabelsInBothLanguages) {
  const std::int64_t jan5 = 1767571200000;  // 2026-01-05 00:00 UTC, a Monday
  i18n::uiLanguage().set("ru");
  EXPECT_EQ(formatWeekRange(jan5, jan5 + 6 * kDayMs), "5 янв — 11 янв");
  EXPECT_EQ(weekdayLabel(jan5), "Пн");
  EXPECT_EQ(weekdayLabel(jan5 + 6 * kDayMs), "Вс");
  // Calendar days decide, not elapsed hours: 13 hours before noon is 23:00 on March 10 and so
  // yesterday. The year is added when it differs from the current one.
  EXPECT_EQ(historyDayLabel(kNoon - kHour, kNoon), "Сегодня");
  EXPECT_EQ(historyDayLabel(kNoon - 13 * kHour, kNoon), "Вчера");
  EXPECT_EQ(historyDayLabel(kNoon - 4 * kDayMs, kNoon), "7 марта");
  EXPECT_EQ(historyDayLabel(kNoon - 365 * kDayMs, kNoon), "11 марта 2025");
  EXPECT_EQ(historyDayLabel(kNoon + 2 * kDayMs, kNoon), "13 марта");
  i18n::uiLanguage().set("en");
  EXPECT_EQ(formatWeekRange(jan5, jan5 + 6 * kDayMs), "Jan 5 — Jan 11");
  EXPECT_EQ(weekdayLabel(jan5), "Пн");
  EXPECT_EQ(historyDayLabel(kNoon - kHour, kNoon), "Today");
  EXPECT_EQ(historyDayLabel(kNoon - 13 * kHour, kNoon), "Yesterday");
  EXPECT_EQ(historyDayLabel(kNoon - 365 * kDayMs, kNoon), "March 11 2025");
  i18n::uiLanguage().set("ru");
}

WeekSummary weekOf(std::array<double, 7> hours, std::array<int, 7> plays) {
  WeekSummary s;
  // The week runs from Thursday March 5 to today, Wednesday March 11, both at midnight UTC.
  s.weekStart = kNoon - 12 * kHour - 6 * kDayMs;
  s.today = kNoon - 12 * kHour;
  s.hoursByDay = hours;
  s.playsByDay = plays;
  for (double h : hours) s.totalHours += h;
  for (int p : plays) s.plays += p;
  return s;
}

TEST_F(StatsTexts, TheWeekPagesDisplayValues) {
  // Minutes decide the peak; the first of equal days wins.
  MyWeekDisplay d = myWeekDisplay(weekOf({0, 0.5, 1, 1, 0, 0, 0}, {0, 1, 2, 9, 0, 0, 0}), "");
  EXPECT_FALSE(d.usePlays);
  // Days 2 and 3 both have 60 minutes; the nine plays of day 3 do not count.
  EXPECT_EQ(d.peakIndex, 2);
  EXPECT_EQ(d.dayLabels[0], "Чт");
  EXPECT_EQ(d.dayLabels[6], "Ср");
  // 0.5 + 1 + 1 hours are 150 minutes.
  EXPECT_EQ(d.minutesThisWeek, 150);
  // Every day under half a minute: plays decide.
  d = myWeekDisplay(weekOf({0.001, 0, 0, 0.002, 0, 0, 0}, {1, 0, 0, 3, 3, 0, 0}), "");
  EXPECT_TRUE(d.usePlays);
  EXPECT_EQ(d.peakIndex, 3);
  d = myWeekDisplay(weekOf({0, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0}), "");
  EXPECT_EQ(d.peakIndex, 0);
  // The change against the week before.
  WeekSummary s = weekOf({1, 0, 0, 0, 0, 0, 0}, {1, 0, 0, 0, 0, 0, 0});
  s.previousWeekHours = 2;
  EXPECT_EQ(myWeekDisplay(s, "").minutesDelta, -60);
  // The filter keeps the full list's indexes.
  s.topTracks = {{track("1", "Кино"), 3}, {track("2", "Other"), 2}, {track("3", "кИно"), 1}};
  // The query is trimmed and compared without case, Cyrillic included, against artist and title;
  // indexes 0 and 2 skip the row between them.
  EXPECT_EQ(myWeekDisplay(s, "  КИНО ").rows, (std::vector<int>{0, 2}));
  EXPECT_EQ(myWeekDisplay(s, "song 2").rows, (std::vector<int>{1}));
  EXPECT_TRUE(myWeekDisplay(s, "zzz").rows.empty());
  // Two columns need both a width of 720 and four rows; the cases miss each limit by one.
  struct Columns {
    double width;
    std::size_t rows;
    bool two;
  } columns[] = {{720, 3, false}, {720, 4, true}, {719, 5, false}, {1280, 5, true}};
  for (const auto& c : columns) EXPECT_EQ(myWeekTwoColumns(c.width, c.rows), c.two);
}

TEST_F(StatsTexts, TheChartsGateAndCaption) {
  using Q = kit::AnimationQuality;
  // Each row after the first changes one input of the first, so a failure points at that input.
  struct Case {
    bool test;
    Q quality;
    bool visible, disabled, ticker, animate;
    WeekChartGate gate;
  } cases[] = {
      {false, Q::smooth, true, false, true, true, {true, true}},
      {false, Q::reduced, true, false, true, true, {true, false}},
      {false, Q::off, true, false, true, true, {false, false}},
      {false, Q::smooth, false, false, true, true, {false, false}},
      {false, Q::smooth, true, false, true, false, {false, false}},
      {true, Q::smooth, true, false, true, true, {false, false}},
      {false, Q::smooth, true, true, true, true, {false, false}},
      {false, Q::smooth, true, false, false, true, {false, false}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(weekChartGate(c.test, c.quality, c.visible, c.disabled, c.ticker, c.animate), c.gate);
  const std::array<std::string, 7> labels{"Чт", "Пт", "Сб", "Вс", "Пн", "Вт", "Ср"};
  const std::array<double, 7> minutes{0, 12.2, 0.3, 0, 0, 0, 0};
  const std::array<int, 7> plays{0, 3, 1, 0, 0, 0, 0};
  // Without a selected day the caption describes the peak day; a selected index replaces it and
  // drops the "Пик" prefix. The counts 3, 1 and 0 cover the three Russian plural forms.
  EXPECT_EQ(weekChartCaption(labels, minutes, plays, 1, std::nullopt),
            "Пик · Пт, 12 мин · 3 трека");
  EXPECT_EQ(weekChartCaption(labels, minutes, plays, 1, 2), "Сб · < 1 мин · 1 трек");
  EXPECT_EQ(weekChartCaption(labels, minutes, plays, 1, 0), "Чт · 0 мин · 0 треков");
}

TEST_F(StatsTexts, HistoryFilterAndDayGroups) {
  std::vector<ListenedTrack> entries;
  auto add = [&](const std::string& id, const std::string& artist, std::int64_t at) {
    core::Track t = track(id, artist);
    entries.push_back({t, at});
  };
  for (int i = 0; i < 4; ++i) add("t" + std::to_string(i), "Today", kNoon - i * 1000);
  for (int i = 0; i < 3; ++i) add("y" + std::to_string(i), "Yesterday", kNoon - kDayMs - i);
  add("old", "Old Band", kNoon - 30 * kDayMs);
  const auto groups = historyGroups(entries, kNoon);
  ASSERT_EQ(groups.size(), 3u);
  // A group is a label and a half-open index range into the entries: 4 from today, 3 from
  // yesterday and the one of 30 days ago at index 7.
  EXPECT_EQ(groups[0], (HistoryGroup{"Сегодня", 0, 4}));
  EXPECT_EQ(groups[1], (HistoryGroup{"Вчера", 4, 7}));
  EXPECT_EQ(groups[2], (HistoryGroup{"9 февраля", 7, 8}));
  EXPECT_EQ(visibleHistory(entries, "  BAND ").size(), 1u);
  EXPECT_EQ(visibleHistory(entries, "song y").size(), 3u);
  EXPECT_EQ(visibleHistory(entries, "").size(), 8u);
}

}  // namespace
}  // namespace zevo::ui::testing
