/*
 * Checks the reading of single LRC time values and the test for credit lines. The time cases run
 * from accepted forms, through rejected ones, to numbers that are too large or not finite, mostly
 * with the hour reading both on and off. The credit table pairs a text with its line index and
 * time, because the verdict depends on all three.
 */
#include "core/components/lyrics/lrc_time.h"

#include <gtest/gtest.h>

#include <cmath>

#include "core/components/lyrics/credit.h"

using namespace zevo::core::lyrics;

namespace {

struct TimeCase {
  const char* text;
  bool hours;
  // Each row has to set this, as the loop dereferences it without a check.
  std::optional<double> want;
};

}  // namespace

TEST(ParseLrcTime, Forms) {
  // The third part is normally a decimal fraction, so "1:2:3" means 62.3. With hours on,
  // "01:02:03" is 3723, but "13:02:03" and "01:60:03" still read as minutes and seconds: 13 * 60 +
  // 2 + 0.03 = 782.03. A fraction after the third part makes it hours even with the flag off.
  const TimeCase cases[] = {
      {"00:12.34", false, 12.34},   {"00:12,34", false, 12.34},  {"01:05", false, 65},
      {"  01:05 ", false, 65},      {"1:02:3", false, 62.3},     {"01:02:03", false, 62.03},
      {"01:02:03", true, 3723},     {"13:02:03", true, 782.03},  {"01:60:03", true, 120.03},
      {"1:02:003", false, 62.003},  {"1:02:003", true, 62.003},  {"1:02:0003", false, 62.0003},
      {"1:02:03.5", false, 3723.5}, {"1:02:03,5", true, 3723.5}, {"1.2.3", false, 62.3},
      {"01.02.345", false, 62.345}, {"0:-0", false, 0.0},
  };
  for (const auto& c : cases) {
    auto got = parse_lrc_time(c.text, c.hours);
    ASSERT_TRUE(got.has_value()) << c.text;
    EXPECT_DOUBLE_EQ(*got, *c.want) << c.text << " hours=" << c.hours;
  }
}

TEST(ParseLrcTime, NoValue) {
  for (const char* text : {"1.2", "5", "1.2.x", "-1:00", ":05", "a1:00", "", "1:-5", "1:2:3:4",
                           "1:2:", "1. 2.3", "1:2:3a", "1:x", "1:2:-3.5"}) {
    EXPECT_FALSE(parse_lrc_time(text, false).has_value()) << text;
    EXPECT_FALSE(parse_lrc_time(text, true).has_value()) << text;
  }
}

TEST(ParseLrcTime, NeverGivesAnInfiniteOrAbsurdTime) {
  // 400 nines exceed the largest double, about 1.8e308. Other cases, such as "99999:00", are
  // finite but above the accepted range.
  const std::string digits(400, '9');
  for (const std::string& text : std::vector<std::string>{
           digits + ":00", "0:" + digits, digits + ".1.1", "1." + digits + ".1", "0:inf", "0:nan",
           "1:nan:00", "1:inf:00", "0:1e400", "1:02:1e309", "0:1e300", "99999:00"}) {
    auto got = parse_lrc_time(text, true);
    EXPECT_FALSE(got.has_value()) << text;
  }
  // The longest time still read.
  auto edge = parse_lrc_time("6000:00", false);
  ASSERT_TRUE(edge);
  // The limit itself is included: 6000 * 60 = 360000 s.
  EXPECT_DOUBLE_EQ(*edge, 360000);
  // A long fraction is a long digit run too.
  EXPECT_FALSE(parse_lrc_time("1.2." + digits, false));
  EXPECT_FALSE(parse_lrc_time("1:2:" + digits, false));
}

// A credit key must start the text and be followed by a colon, plain or full-width. The line also
// has to come early: index below 15 or time up to 25 s. Index 14 passes at 300 s, while index 15
// passes at 25.0 s and fails at 25.01 s.
TEST(CreditLine, Table) {
  struct Case {
    const char* text;
    std::size_t index;
    double time;
    bool want;
  } cases[] = {
      {"作词 : 某人", 0, 0.0, true},    {"作词 : 某人", 20, 30.0, false},
      {"作词 : 某人", 20, 10.0, true},  {"编曲：某人", 14, 300.0, true},
      {"作词 某人", 0, 0.0, false},     {"Lyrics: 作词", 0, 0.0, false},
      {"词曲: 某人", 0, 0.0, true},     {"和声：某人", 3, 1.0, true},
      {"I said: hello", 0, 0.0, false}, {"作曲: x", 15, 25.0, true},
      {"作曲: x", 15, 25.01, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(is_credit_line(c.text, c.index, c.time), c.want) << c.text << " @" << c.index;
}
