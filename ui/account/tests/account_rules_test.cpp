// The account layer's pure rules: the signed-in user's getters, the service
// error texts in both languages, the login and username cleaning, the query
// encoding, the QR countdown and the mark raster size.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/account/api_error_texts.h"
#include "ui/account/app_mark.h"
#include "ui/account/beta_tester_badge.h"
#include "ui/account/qr_approve.h"
#include "ui/account/qr_login_dialog.h"
#include "ui/account/sign_in_calls.h"
#include "ui/base/i18n/translate.h"
#include "ui/service/session_user.h"

namespace zevo::ui {
namespace {

using Json = nlohmann::json;

// Two objects go through the same getters: one well formed, one where each member has the wrong
// JSON type. A wrong type has to read as absent, since the getters neither throw nor convert.
TEST(SessionUserTest, GettersReadTheObjectAndNeverFail) {
  const SessionUser full{Json::parse(R"({"id": 12.9, "username": "anna", "email": "a@b.c",
      "display_name": "Анна", "telegram": {"name": "tg"}, "avatar": "/a/1.jpg", "banner": "/b/2.jpg",
      "tester": true, "has_password": true, "google": true, "created_at": 1700000000})")};
  // A fractional id is cut, not rounded: 12.9 gives 12.
  EXPECT_EQ(full.id(), 12);
  EXPECT_EQ(full.username(), "anna");
  EXPECT_EQ(full.email(), "a@b.c");
  EXPECT_EQ(full.label(), "Анна");
  EXPECT_EQ(full.avatarUrl("https://s"), "https://s/a/1.jpg");
  EXPECT_EQ(full.bannerUrl("https://s"), "https://s/b/2.jpg");
  EXPECT_TRUE(full.isTester());
  EXPECT_TRUE(full.hasPassword());
  EXPECT_TRUE(full.hasGoogle());
  // ASSERT stops the test here, because the next statement dereferences the result.
  ASSERT_TRUE(full.createdAt());
  // created_at counts seconds since the Unix epoch. Casting back to seconds keeps the comparison
  // independent of the clock's own tick.
  EXPECT_EQ(std::chrono::duration_cast<std::chrono::seconds>(full.createdAt()->time_since_epoch())
                .count(),
            1700000000);
  ASSERT_TRUE(full.telegram());
  EXPECT_EQ((*full.telegram())["name"], "tg");

  const SessionUser odd{
      Json::parse(R"({"id": "7", "username": 5, "tester": "true", "has_password": 1,
      "telegram": "x", "created_at": "2024", "avatar": 3})")};
  // The string "7" is not parsed into a number. Zero stands for "no usable id", the same value a
  // default-constructed user gives below.
  EXPECT_EQ(odd.id(), 0);
  EXPECT_FALSE(odd.username());
  // Flags need a real JSON true: neither the text "true" nor the number 1 switches one on.
  EXPECT_FALSE(odd.isTester());
  EXPECT_FALSE(odd.hasPassword());
  EXPECT_FALSE(odd.telegram());
  EXPECT_FALSE(odd.createdAt());
  EXPECT_FALSE(odd.avatarUrl("https://s"));
  EXPECT_EQ(SessionUser{}.id(), 0);
}

TEST(SessionUserTest, LabelFallsThroughOnlyAbsentOrNonTextValues) {
  struct Case {
    const char* user;
    const char* label;
  };
  // An empty display_name is still text, so it wins and the label is blank; null falls through to
  // the username. Without names the email serves, then the Telegram name, and the app's name
  // closes the chain, also when the Telegram name is a number.
  const std::vector<Case> cases = {
      {R"({"display_name": "", "username": "u"})", ""},
      {R"({"display_name": null, "username": "u"})", "u"},
      {R"({"email": "e@x"})", "e@x"},
      {R"({"telegram": {"name": "Тг"}})", "Тг"},
      {R"({"telegram": {"name": 4}})", "Zevo Music"},
      {R"({})", "Zevo Music"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(SessionUser{Json::parse(c.user)}.label(), c.label) << c.user;
}

TEST(SessionUserTest, TheLocalAvatarWinsOverTheServicePicture) {
  const SessionUser u{Json::parse(R"({"avatar_local": "/home/u/a.png", "avatar": "/x.jpg"})")};
  // The local path comes back as it is, without the service base that a relative picture path
  // receives.
  EXPECT_EQ(u.avatarUrl("https://s"), "/home/u/a.png");
}

class ErrorTextTest : public ::testing::Test {
 protected:
  // The UI language is shared by the whole process. Resetting it here also covers a test that
  // stops early, so the next one starts in Russian.
  void TearDown() override { i18n::uiLanguage().set("ru"); }
};

TEST_F(ErrorTextTest, CodesMapExactlyInBothLanguages) {
  struct Case {
    const char* code;
    // An empty initializer means the exception carries no body at all, which differs from a body
    // with an unknown detail.
    std::optional<Json> body;
    const char* ru;
    // Null where the exact English words are not pinned; the loop then only checks that they
    // differ from the Russian.
    const char* en;
  };
  // The body matters for "network": the detail "tls_clock" picks the text about date and time,
  // while "dns" keeps the plain one. Codes match by exact case, so "Wrong_Credentials" gets the
  // general text, as do an unlisted code and an empty one.
  const std::vector<Case> cases = {
      {"wrong_credentials", {}, "Неверный логин или пароль", "Wrong username or password"},
      {"wrong_confirm", {}, "Код не совпадает с экраном устройства — проверь цифры", nullptr},
      {"text_too_short",
       {},
       "Слишком короткое сообщение (минимум 4 символа)",
       "Message is too short (at least 4 characters)"},
      {"text_too_long",
       {},
       "Слишком длинное сообщение (до 2000 символов)",
       "Message is too long (up to 2000 characters)"},
      {"network", {}, "Нет связи с сервером", "Can't reach the server"},
      {"network", Json{{"detail", "tls_clock"}},
       "Нет связи с сервером — проверь дату и время на устройстве",
       "Can't reach the server — check the date and time on your device"},
      {"network", Json{{"detail", "dns"}}, "Нет связи с сервером", nullptr},
      {"answer_too_large", {}, "Ответ сервера слишком большой", "The server's answer is too large"},
      {"http_502", {}, "Что-то пошло не так — попробуй ещё раз", nullptr},
      {"Wrong_Credentials", {}, "Что-то пошло не так — попробуй ещё раз", nullptr},
      {"", {}, "Что-то пошло не так — попробуй ещё раз", nullptr},
  };
  for (const auto& c : cases) {
    // One exception is worded twice, so the language has to be read when the text is asked for,
    // not when the exception is built.
    const ApiException e(c.code, c.body);
    i18n::uiLanguage().set("ru");
    EXPECT_EQ(accountErrorText(e), c.ru) << c.code;
    i18n::uiLanguage().set("en");
    const std::string en = accountErrorText(e);
    if (c.en) {
      EXPECT_EQ(en, c.en) << c.code;
    } else {
      // A missing translation that fell back to Russian would show up as equal texts.
      EXPECT_NE(en, c.ru) << c.code << " has no English text";
    }
  }
}

TEST_F(ErrorTextTest, InstalledItAnswersApiErrorMessage) {
  installAccountErrorTexts();
  EXPECT_EQ(apiErrorMessage(ApiException("bad_code")), "Неверный или устаревший код");
  // The installed function is process-wide state; clearing it keeps this test from changing what
  // later ones see. EXPECT above, unlike ASSERT, lets a mismatch still reach this line.
  setApiErrorMessage(nullptr);
}

TEST(SignInCleaningTest, LoginsAndUsernames) {
  struct Case {
    const char* typed;
    const char* login;
    const char* username;
  };
  // Both functions trim spaces, Unicode ones included, and drop leading @ signs but keep an inner
  // one, so an email survives. They differ on a variation selector inside the text: with U+FE0F
  // before "@b.c" the login keeps it and the username loses it. Input of only @ signs becomes
  // empty.
  const std::vector<Case> cases = {
      {"  @anna\xEF\xB8\x8E  ", "anna", "anna"},
      {"anna@example.org", "anna@example.org", "anna@example.org"},
      {"@@me@example.org", "me@example.org", "me@example.org"},
      {" \xE2\x80\x83Вера\xEF\xB8\x8F ", "Вера", "Вера"},  // an em space and U+FE0F
      {"a\xEF\xB8\x8F@b.c", "a\xEF\xB8\x8F@b.c", "a@b.c"},
      {"@@@", "", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(cleanLogin(c.typed), c.login) << c.typed;
    EXPECT_EQ(normalizeUsername(c.typed), c.username) << c.typed;
  }
}

TEST(SignInCleaningTest, QueryComponents) {
  // A space becomes "+", and other characters are escaped byte by byte in UTF-8 with capital hex
  // digits: é is the two bytes C3 A9.
  EXPECT_EQ(encodeQueryComponent("a b&c=d/é"), "a+b%26c%3Dd%2F%C3%A9");
  EXPECT_EQ(encodeQueryComponent("Az09-._~"), "Az09-._~");
}

TEST(QrCountdownTest, MinutesAndSeconds) {
  struct Case {
    int seconds;
    const char* text;
  };
  // Minutes are padded to two digits but never roll over into hours: 6000 seconds are 100 minutes,
  // "100:00". A negative rest, possible once the time has run out, shows as zero.
  for (const auto& c : std::vector<Case>{{120, "02:00"},
                                         {1, "00:01"},
                                         {0, "00:00"},
                                         {59, "00:59"},
                                         {61, "01:01"},
                                         {6000, "100:00"},
                                         {-5, "00:00"}})
    EXPECT_EQ(formatCountdown(c.seconds), c.text) << c.seconds;
}

TEST(AppMarkTest, RasterKeys) {
  struct Case {
    double size, ratio;
    int key;
  };
  // The key is size times ratio, held between 16 and 256: 24 at 1.25 gives 30, 10 at 1 rises to
  // 16, and 200 at 2 would be 400 but stops at 256. A ratio that is zero, negative or not finite
  // counts as 1.
  for (const auto& c : std::vector<Case>{{10, 1, 16},
                                         {200, 2, 256},
                                         {24, 1.25, 30},
                                         {24, 0, 24},
                                         {24, -2, 24},
                                         {24, std::numeric_limits<double>::quiet_NaN(), 24},
                                         {24, std::numeric_limits<double>::infinity(), 24}})
    EXPECT_EQ(markRasterKey(c.size, c.ratio), c.key) << c.size << " at " << c.ratio;
}

TEST(QrApproval, ACodeIsEightToThirtyTwoOfItsCharacters) {
  const struct {
    const char* code;
    // The rows sit on both length limits: 8 characters pass and 7 fail, 32 pass and 33 fail. The
    // Cyrillic row has 8 letters in 16 bytes, within the limits either way, so it fails for its
    // characters alone.
    bool ok;
  } cases[] = {
      {"Abc_12-z", true},
      {"Abc_12-", false},
      {"abcd.efgh", false},
      {"abcd efgh", false},
      {"", false},
      {"QR123456", true},
      {"ЖЖЖЖЖЖЖЖ", false},
      {"a1234567890123456789012345678901", true},
      {"a12345678901234567890123456789012", false},
  };
  for (const auto& c : cases) EXPECT_EQ(qrCodePattern(c.code), c.ok) << c.code;
}

// Text without the mark is returned whole, trimmed of outer spaces. A mark with nothing after it
// gives an empty token instead of the whole link, and percent escapes stay undecoded.
TEST(QrApproval, TheTokenIsWhatFollowsTheFirstTokenMarkUpToItsAmpersand) {
  const struct {
    const char* text;
    const char* token;
  } cases[] = {
      {"https://zevo.app/qr?token=AbC123xyz&lang=ru", "AbC123xyz"},
      {"  AbC123xyz  ", "AbC123xyz"},
      {"https://zevo.app/qr?token=", ""},
      {"a?token=one&token=two", "one"},
      {"x token=%41%42", "%41%42"},
      {"VORODU:QR123456", "VORODU:QR123456"},
  };
  for (const auto& c : cases) EXPECT_EQ(extractToken(c.text), c.token) << c.text;
}

// Both ends move by (2, 1) times the phase. At 0.18 that is (0.36, 0.18), taking the start from
// (-1, -0.5) to (-0.64, -0.32). At phase 1 the start lies where the end was at phase 0.
TEST(TesterBadge, TheGradientMovesOnePeriodPerPhase) {
  const struct {
    double phase;
    kit::Alignment from, to;
  } cases[] = {
      {0, {-1, -0.5}, {1, 0.5}},
      {0.18, {-0.64, -0.32}, {1.36, 0.68}},
      {0.5, {0, 0}, {2, 1}},
      {1, {1, 0.5}, {3, 1.5}},  // phase 0 moved by the gradient's own length: the same picture
  };
  for (const auto& c : cases) {
    const auto [from, to] = testerBadgeGradientEnds(c.phase);
    EXPECT_NEAR(from.x, c.from.x, 1e-9) << c.phase;
    EXPECT_NEAR(from.y, c.from.y, 1e-9) << c.phase;
    EXPECT_NEAR(to.x, c.to.x, 1e-9) << c.phase;
    EXPECT_NEAR(to.y, c.to.y, 1e-9) << c.phase;
  }
}

}  // namespace
}  // namespace zevo::ui
