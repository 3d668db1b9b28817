// The account page's pure rules: the sync status, the Telegram label, the
// device sessions' parsing, icons and status line, the rename failure text.
#include <gtest/gtest.h>

#include <ctime>

#include "ui/account/account_page.h"
#include "ui/account/desktop_account_page.h"
#include "ui/account/device_sessions.h"
#include "ui/base/i18n/translate.h"

namespace zevo::ui {
namespace {

using Clock = std::chrono::system_clock;
using namespace std::chrono_literals;

// Builds the time in the machine's own zone, so expected texts such as "14:05" do not depend on
// where the test runs. std::tm counts years from 1900 and months from 0: March 2026 is 126 and 2.
// The -1 lets mktime work out daylight saving itself.
Clock::time_point localTime(int year, int month, int day, int hour, int minute) {
  std::tm t{};
  t.tm_year = year - 1900;
  t.tm_mon = month - 1;
  t.tm_mday = day;
  t.tm_hour = hour;
  t.tm_min = minute;
  t.tm_isdst = -1;
  return Clock::from_time_t(std::mktime(&t));
}

// Pins the borders: under 60 s is "just now", and so is a time 30 s ahead; minutes round down, so
// 59 min 59 s gives 59. From exactly 60 minutes (14:05 against 15:05) a clock time is shown,
// without a date even for the day before.
TEST(AccountPageRulesTest, SyncStatusTexts) {
  const auto now = localTime(2026, 3, 14, 15, 5);
  struct Case {
    SyncTime last;
    const char* text;
  };
  const std::vector<Case> cases = {
      {std::nullopt, "Ещё не выполнялась"},
      {now - 59s, "Синхронизировано только что"},
      {now + 30s, "Синхронизировано только что"},
      {now - 60s, "Синхронизировано 1 мин назад"},
      {now - (59min + 59s), "Синхронизировано 59 мин назад"},
      {localTime(2026, 3, 14, 14, 5), "Синхронизировано в 14:05"},
      {localTime(2026, 3, 13, 9, 7), "Синхронизировано в 09:07"},
  };
  for (const auto& c : cases) EXPECT_EQ(syncStatusText(c.last, now), c.text);
  // The language is shared by the whole process, so it must be set back or later tests would get
  // English texts. EXPECT, unlike ASSERT, goes on after a failure and still reaches the reset.
  i18n::uiLanguage().set("en");
  EXPECT_NE(syncStatusText(now - 120s, now), "Синхронизировано 2 мин назад");
  i18n::uiLanguage().set("ru");
}

// The order is username, name, id, and an empty string counts as absent. The id may be a number or
// text; with none the label keeps its trailing space.
TEST(AccountPageRulesTest, TelegramLabels) {
  struct Case {
    const char* telegram;
    const char* label;
  };
  for (const auto& c : std::vector<Case>{{R"({"username":"anna","name":"Анна","id":5})", "@anna"},
                                         {R"({"username":"","name":"Анна","id":5})", "Анна"},
                                         {R"({"username":"","name":"","id":5})", "Telegram ID 5"},
                                         {R"({"id":"77"})", "Telegram ID 77"},
                                         {R"({})", "Telegram ID "}})
    EXPECT_EQ(telegramAccountLabel(Json::parse(c.telegram)), c.label) << c.telegram;
}

// A missing "sessions", or one that is not an array, gives an empty list. Of the five entries the
// number 3 and the text "x" are dropped, and the three objects keep their order, even those
// without a usable id.
TEST(DeviceSessionsTest, ParsingKeepsObjectsInOrder) {
  EXPECT_TRUE(parseSessions(Json::parse(R"({"user":{}})")).empty());
  EXPECT_TRUE(parseSessions(Json::parse(R"({"sessions":{"id":1}})")).empty());
  const auto list =
      parseSessions(Json::parse(R"({"sessions":[{"id":2.9},3,{"id":null},"x",{"device":"a"}]})"));
  // ASSERT because the lines below index the list and would read past its end if it were shorter.
  ASSERT_EQ(list.size(), 3u);
  // A fractional id is cut, 2.9 to 2; a null or absent one gives no id.
  EXPECT_EQ(sessionId(list[0]), 2);
  EXPECT_FALSE(sessionId(list[1]));
  EXPECT_FALSE(sessionId(list[2]));
  EXPECT_EQ(sessionName(list[2], "Устройство"), "a");
  // An empty "device" still wins over "name"; null passes on to the name, and the fallback is used
  // when neither is there.
  EXPECT_EQ(sessionName(Json::parse(R"({"device":"","name":"n"})"), "f"), "");
  EXPECT_EQ(sessionName(Json::parse(R"({"device":null,"name":"n"})"), "f"), "n");
  EXPECT_EQ(sessionName(Json::object(), "f"), "f");
  EXPECT_FALSE(sessionCurrent(Json::parse(R"({"current":"true"})")));
  EXPECT_TRUE(sessionOnline(Json::parse(R"({"online":true})")));
}

// The platform beats the browser: "Chrome on Android" is a phone, while "Firefox" alone is the web
// icon. The Russian word in the last row matches nothing and gets the general icon.
TEST(DeviceSessionsTest, IconsByName) {
  struct Case {
    const char* name;
    DeviceIcon icon;
  };
  for (const auto& c : std::vector<Case>{{"Chrome on Android", DeviceIcon::smartphone},
                                         {"iPad Pro", DeviceIcon::tablet},
                                         {"Firefox", DeviceIcon::web},
                                         {"Windows 11", DeviceIcon::windows},
                                         {"Zevo Music (Linux)", DeviceIcon::computer},
                                         {"MacBook", DeviceIcon::laptop},
                                         {"Smart TV", DeviceIcon::devices},
                                         {"ТЕЛЕФОН", DeviceIcon::devices}})
    EXPECT_EQ(deviceIconFor(c.name), c.icon) << c.name;
}

TEST(DeviceSessionsTest, StatusLines) {
  // "last_seen" is in milliseconds since the epoch; starting from a local time makes the expected
  // "02.01.2026 03:04" hold in any zone.
  const long long seen = std::chrono::duration_cast<std::chrono::milliseconds>(
                             localTime(2026, 1, 2, 3, 4).time_since_epoch())
                             .count();
  struct Case {
    Json session;
    std::string line;
  };
  // The current device shows its own label in place of the last-seen time. For another device that
  // is online the time is left out, and zero, null or empty values add neither text nor a
  // separator.
  const std::vector<Case> cases = {
      {{{"current", true}, {"online", true}, {"ip", "10.0.0.1"}, {"last_seen", seen}},
       "Это устройство · 10.0.0.1"},
      {{{"online", false}, {"ip", "10.0.0.2"}, {"last_seen", seen}}, "02.01.2026 03:04 · 10.0.0.2"},
      {{{"online", true}, {"last_seen", seen}}, ""},
      {{{"last_seen", 0}, {"ip", ""}}, ""},
      {{{"last_seen", nullptr}, {"ip", nullptr}}, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(sessionStatusLine(c.session), c.line) << c.session.dump();
}

TEST(DeviceSessionsTest, RenameFailureTexts) {
  // Takes the exception by value with its concrete type, so make_exception_ptr stores an
  // ApiException as such and renameFailureText can tell it from other errors.
  auto text = [](auto e) { return renameFailureText(std::make_exception_ptr(e)); };
  EXPECT_EQ(text(ApiException("network")), "Не получилось — проверь интернет");
  EXPECT_EQ(text(std::runtime_error("x")), "Не получилось — проверь интернет");
  EXPECT_EQ(text(ApiException("too_many_requests")),
            apiErrorMessage(ApiException("too_many_requests")));
}

// The full account page's own forms of the two texts.
TEST(AccountPageRulesTest, FullPageTelegramLabelAndLastSync) {
  struct Case {
    std::optional<Json> telegram;
    const char* label;
  };
  // A username is trimmed and never gets a second "@". When it is blank the name is used: "Abc
  // Def" appears as it is, while "Abc" gains an "@". A record without usable text still counts as
  // linked; only an absent record reads as not linked.
  const std::vector<Case> cases = {
      {std::nullopt, "не привязан"},
      {Json{{"username", "@abc"}}, "@abc"},
      {Json{{"username", "  abc "}, {"name", "Abc Def"}}, "@abc"},
      {Json{{"username", "  "}, {"name", "Abc Def"}}, "Abc Def"},
      {Json{{"name", "Abc"}}, "@Abc"},
      {Json{{"name", "@Abc"}}, "@Abc"},
      {Json{{"name", 5}}, "привязан"},
      {Json::object(), "привязан"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(telegramRowLabel(c.telegram), c.label) << (c.telegram ? c.telegram->dump() : "none");

  EXPECT_EQ(lastSyncLabel(std::nullopt), "Ещё не было");
  EXPECT_EQ(lastSyncLabel(localTime(2025, 1, 2, 9, 7)), "Последняя: 09:07") << "no date";
  i18n::uiLanguage().set("en");
  EXPECT_EQ(lastSyncLabel(localTime(2026, 3, 14, 14, 5)), "Last: 14:05");
  EXPECT_EQ(telegramRowLabel(std::nullopt), "not linked");
  i18n::uiLanguage().set("ru");
}

TEST(AccountPageRulesTest, CompactAndNarrowByWidthAndTextScale) {
  struct Case {
    double width, scale;
    bool compact, narrow;
  };
  // At scale 1.0 the page is compact below 395 and narrow below 420, the limits themselves
  // excluded. Larger text works in the other order: at width 700, scale 1.11 makes it compact but
  // not yet narrow, and 1.13 makes it both.
  const std::vector<Case> cases = {
      {390, 1.0, true, true},    {394.9, 1.0, true, true}, {395, 1.0, false, true},
      {400, 1.0, false, true},   {419, 1.0, false, true},  {420, 1.0, false, false},
      {700, 1.0, false, false},  {700, 1.11, true, false}, {700, 1.13, true, true},
      {1280, 1.1, false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(accountPageCompact(c.width, c.scale), c.compact) << c.width << " " << c.scale;
    EXPECT_EQ(accountPageNarrow(c.width, c.scale), c.narrow) << c.width << " " << c.scale;
  }
}

TEST(AccountPageRulesTest, DeviceRowsOfTheFullPage) {
  struct Case {
    Json record;
    std::optional<long long> id;
    const char* name;
    std::optional<std::string> status;
  };
  // Names and addresses are trimmed, and id 3.7 becomes 3 while the text "4" gives no id. Unlike
  // sessionName, an empty "device" falls back to the general name. The text "true" does not count
  // as online, and a zero "last_seen" adds no date.
  const std::vector<Case> cases = {
      // The current device online: "Онлайн" only, its ip not shown.
      {Json{{"id", 1},
            {"current", true},
            {"online", true},
            {"device", " Linux "},
            {"ip", "10.0.0.1"}},
       1, "Linux", std::nullopt},
      // The current device offline: nothing under the name.
      {Json{{"id", 2}, {"current", true}, {"online", false}, {"device", "Linux"}}, 2, "Linux",
       std::nullopt},
      {Json{{"id", 3.7}, {"device", "Pixel"}, {"last_seen", 0}, {"ip", " 1.2.3.4 "}}, 3, "Pixel",
       "Не в сети · 1.2.3.4"},
      {Json{{"id", "4"}, {"device", ""}, {"online", "true"}}, std::nullopt, "Устройство",
       "Не в сети"},
      {Json{{"name", " Firefox"}}, std::nullopt, "Firefox", "Не в сети"},
  };
  for (const auto& c : cases) {
    const DeviceRowFacts f = deviceRowFacts(c.record);
    EXPECT_EQ(f.id, c.id) << c.record.dump();
    EXPECT_EQ(f.name, c.name) << c.record.dump();
    EXPECT_EQ(f.status, c.status) << c.record.dump();
  }
  // A record with no fields takes the fallback name, and its icon must follow from that same name.
  EXPECT_EQ(deviceIconFor(deviceRowFacts(Json::object()).name), deviceIconFor("Устройство"));
  const DeviceRowFacts online = deviceRowFacts(Json{{"online", true}, {"ip", " 5.6.7.8"}});
  EXPECT_TRUE(online.online);
  EXPECT_EQ(online.ip, "5.6.7.8") << "another online device shows its ip after \"Онлайн\"";
}

}  // namespace
}  // namespace zevo::ui
