// How long ago, and the service's timestamps in seconds or milliseconds.
#include "ui/common/helpers/relative_time.h"

#include <gtest/gtest.h>

#include <ctime>

namespace zevo::ui {
namespace {

using namespace std::chrono_literals;

TEST(RelativeTime, UnitsUpToSixDaysThenTheDate) {
  const WallTime now = WallTime(std::chrono::seconds(1'760'000'000));
  relativeTimeClock() = [now] { return now; };
  struct Case {
    WallTime at;
    const char* want;
  };
  const Case cases[] = {
      {now + 5min, "только что"}, {now - 59s, "только что"},
      {now - 60s, "1 мин назад"}, {now - 59min, "59 мин назад"},
      {now - 60min, "1 ч назад"}, {now - 23h, "23 ч назад"},
      {now - 24h, "1 дн назад"},  {now - (7 * 24h - 1s), "6 дн назад"},
  };
  for (const Case& c : cases) EXPECT_EQ(formatRelativeTime(c.at), c.want);
  const WallTime old = now - 30 * 24h;
  const std::time_t t = std::chrono::system_clock::to_time_t(old);
  std::tm local{};
  localtime_r(&t, &local);
  char want[48];
  std::snprintf(want, sizeof want, "%02d.%02d.%d", local.tm_mday, local.tm_mon + 1,
                local.tm_year + 1900);
  EXPECT_EQ(formatRelativeTime(old), want);
  relativeTimeClock() = [] { return std::chrono::system_clock::now(); };
}

TEST(RelativeTime, TimestampsInSecondsAndMillisecondsAreOneTime) {
  EXPECT_EQ(parseTimestamp(1'700'000'000), parseTimestamp(1'700'000'000'000LL));
  EXPECT_EQ(parseTimestamp(100'000'000'000LL),
            WallTime(std::chrono::milliseconds(100'000'000'000LL)));
  // The largest count read as seconds is past the clock's last time (the
  // year 2262), as are counts of milliseconds that far: none, not an
  // overflowed time.
  EXPECT_FALSE(parseTimestamp(99999999999LL));
  EXPECT_FALSE(parseTimestamp(9'000'000'000'000'000LL));
  for (const nlohmann::json& bad : {nlohmann::json(0), nlohmann::json(-5), nlohmann::json("17"),
                                    nlohmann::json(nullptr), nlohmann::json(0.5)})
    EXPECT_FALSE(parseTimestamp(bad)) << bad.dump();
}

}  // namespace
}  // namespace zevo::ui
