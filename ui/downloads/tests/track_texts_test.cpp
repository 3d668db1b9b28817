// The track count through plural() and decimals as text.

#include <gtest/gtest.h>

#include <cmath>

#include "ui/base/i18n/translate.h"
#include "ui/common/helpers/number_text.h"
#include "ui/common/tracks/track_list.h"

namespace zevo::ui {
namespace {

// Russian has three forms: 21 takes that of one, 3 that of few, and 11 that of many although it
// also ends in 1.
TEST(TrackTexts, CountTextThroughPlural) {
  i18n::uiLanguage().set("ru");
  EXPECT_EQ(trackCountText(21), "21 трек");
  EXPECT_EQ(trackCountText(3), "3 трека");
  EXPECT_EQ(trackCountText(11), "11 треков");
  i18n::uiLanguage().set("en");
  EXPECT_EQ(trackCountText(1), "1 track");
  EXPECT_EQ(trackCountText(2), "2 tracks");
  // The language is process-wide, so later tests get Russian back.
  i18n::uiLanguage().set("ru");
}

TEST(FormatDecimal, RoundsTiesUpAndUsesTheLanguagesPoint) {
  i18n::uiLanguage().set("en");
  struct Case {
    double v;
    int d;
    const char* want;
  };
  // 2.675 is stored as a double slightly below the tie, yet 2.68 is expected, so rounding has to
  // follow the decimal digits as written.
  for (const Case& c :
       {Case{9.96, 1, "10.0"}, Case{0.25, 1, "0.3"}, Case{9.5, 1, "9.5"}, Case{10, 0, "10"},
        Case{2.675, 2, "2.68"}, Case{0, 1, "0.0"}, Case{1.05, 1, "1.1"}, Case{12.5, 0, "13"}})
    EXPECT_EQ(formatDecimal(c.v, c.d), c.want) << c.v;
  i18n::uiLanguage().set("ru");
  EXPECT_EQ(formatDecimal(9.5, 1), "9,5");
  EXPECT_EQ(formatDecimal(10.04, 0), "10");
  EXPECT_EQ(formatDecimal(std::nan(""), 1), "0,0");
}

}  // namespace
}  // namespace zevo::ui
