// The real zevo_music on an X server of its own against the fake service's
// accounts: signed out it shows the sign-in page; a login and password
// typed through xdotool sign in and the shell takes over, its requests
// carrying the new token; "По QR" shows a symbol that zbar reads from a
// window capture as "VORODU:" and the fake's code, and confirming the
// digits on the fake signs the program in. Signing out from the account
// tab, or a revoked token's 401, ends the session: the stored session and
// the user's local data go, the sign-in page comes back. The feedback
// dialog's account button opens the account page of the signed-in user.
#include <gtest/gtest.h>
#include <zbar.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "ui/account/tests/account_program_fixture.h"

namespace zevo::ui {
namespace {

using namespace account_test;

// A QR symbol zbar reads in the picture (as 8-bit grey).
std::optional<std::string> scanQr(const zevo::test::Shot& shot) {
  using namespace zbar;  // zbar.h declares its C API in this namespace for C++
  std::vector<unsigned char> grey(shot.rgb.size());
  for (std::size_t i = 0; i < grey.size(); ++i) {
    const std::uint32_t p = shot.rgb[i];
    grey[i] = static_cast<unsigned char>(
        ((p >> 16 & 0xFF) * 30 + (p >> 8 & 0xFF) * 59 + (p & 0xFF) * 11) / 100);
  }
  zbar_image_scanner_t* scanner = zbar_image_scanner_create();
  zbar_image_scanner_set_config(scanner, ZBAR_NONE, ZBAR_CFG_ENABLE, 0);
  zbar_image_scanner_set_config(scanner, ZBAR_QRCODE, ZBAR_CFG_ENABLE, 1);
  zbar_image_t* image = zbar_image_create();
  zbar_image_set_format(image, zbar_fourcc('Y', '8', '0', '0'));
  zbar_image_set_size(image, unsigned(shot.width), unsigned(shot.height));
  zbar_image_set_data(image, grey.data(), grey.size(), nullptr);
  std::optional<std::string> out;
  if (zbar_scan_image(scanner, image) > 0)
    for (const zbar_symbol_t* s = zbar_image_first_symbol(image); s; s = zbar_symbol_next(s))
      if (zbar_symbol_get_type(s) == ZBAR_QRCODE)
        out = std::string(zbar_symbol_get_data(s), zbar_symbol_get_data_length(s));
  zbar_image_destroy(image);
  zbar_image_scanner_destroy(scanner);
  return out;
}


TEST_F(AccountProgramTest, ATypedLoginAndPasswordSignInAndTheShellUsesTheNewToken) {
  if (!tools()) GTEST_SKIP() << "needs Xvfb and xdotool";
  ASSERT_TRUE(start());
  save("10_sign_in_page");
  const std::string token = signInByTyping();
  ASSERT_FALSE(token.empty()) << "no sign-in, or the shell never used the token\n" << log();
  EXPECT_EQ(accounts_.last_body("/api/auth/login")["login"], "anna");
  std::this_thread::sleep_for(1s);
  save("12_signed_in");
}

TEST_F(AccountProgramTest, AQrSymbolReadFromTheWindowSignsInOnceTheDigitsAreConfirmed) {
  if (!tools()) GTEST_SKIP() << "needs Xvfb and xdotool";
  ASSERT_TRUE(start());
  // "По QR" sits to the right under the card's centre.
  ASSERT_TRUE(clickFromCentre(96, 273));
  ASSERT_TRUE(waitFor([&] { return accounts_.last_qr().has_value(); }, 40s))
      << "no QR code was asked for";
  const auto qr = *accounts_.last_qr();
  std::optional<std::string> read;
  waitFor(
      [&] {
        const auto shot = grab();
        if (!shot.empty()) read = scanQr(shot);
        return read.has_value();
      },
      15s);
  save("20_qr_dialog");
  ASSERT_TRUE(read) << "no QR symbol in the window";
  EXPECT_EQ(*read, "VORODU:" + qr.code);
  EXPECT_FALSE(accounts_.qr_approve(qr.code, "0000", 7)) << "wrong digits must not approve";
  ASSERT_TRUE(accounts_.qr_approve(qr.code, qr.confirm, 7));
  ASSERT_TRUE(waitFor([&] { return !accounts_.tokens().empty(); }, 40s));
  EXPECT_TRUE(waitFor([&] { return sawToken(accounts_.tokens().front()); }, 40s)) << log();
}

TEST_F(AccountProgramTest, SigningOutOnTheAccountTabEndsTheSessionAndBringsBackTheSignInPage) {
  if (!tools()) GTEST_SKIP() << "needs Xvfb and xdotool";
  ASSERT_TRUE(start());
  const std::string token = signInWithData();
  ASSERT_FALSE(token.empty()) << log();
  ASSERT_TRUE(clickAt(kAccountCardX, kAccountCardY));
  const auto signOut = restingBox(kSignOutFill, -410, 10, 30s);
  ASSERT_TRUE(signOut) << "no \"Выйти\" on the account page";
  save("30_account_tab");
  ASSERT_TRUE(clickAt(signOut->centreX(), signOut->centreY()));
  const auto confirm = restingBox(kConfirmFill, -410, 410, 30s);
  ASSERT_TRUE(confirm) << "no confirmation dialog";
  save("31_sign_out_dialog");
  const std::size_t methods = methodsAsked();
  ASSERT_TRUE(clickAt(confirm->centreX(), confirm->centreY()));
  EXPECT_TRUE(waitFor(
      [&] {
        for (const auto& r : service_.requests_to("POST", "/api/auth/logout"))
          if (r.header("Authorization") == "Bearer " + token) return true;
        return false;
      },
      40s))
      << "the session did not end on the service";
  expectSignedOut(token, methods);
  save("32_signed_out");
}

TEST_F(AccountProgramTest, ARevokedTokensAnswerEndsTheSessionAsSigningOutDoes) {
  if (!tools()) GTEST_SKIP() << "needs Xvfb and xdotool";
  ASSERT_TRUE(start());
  const std::string token = signInWithData();
  ASSERT_FALSE(token.empty()) << log();
  accounts_.revoke(token);
  const std::size_t methods = methodsAsked();
  const std::size_t before = service_.requests().size();
  // The account tab asks the service for the user and its devices.
  ASSERT_TRUE(clickAt(kAccountCardX, kAccountCardY));
  ASSERT_TRUE(waitFor(
      [&] {
        const auto all = service_.requests();
        for (std::size_t i = before; i < all.size(); ++i)
          if (all[i].header("Authorization") == "Bearer " + token) return true;
        return false;
      },
      40s))
      << "nothing asked the service with the revoked token";
  expectSignedOut(token, methods);
  EXPECT_TRUE(service_.requests_to("POST", "/api/auth/logout").empty())
      << "a revoked session has nothing to end";
  save("40_signed_out_by_401");
}

// The account page at full window, as the feedback dialog's account
// button opens it: it shows the signed-in user (her picture from the
// service) and edits her name on the service.
TEST_F(AccountProgramTest, TheFeedbackDialogsAccountButtonOpensTheUsersAccountPage) {
  if (!tools()) GTEST_SKIP() << "needs Xvfb and xdotool";
  servePicture("anna.png", kAvatarFill);
  accounts_.set_user_members(7, {{"avatar", "/covers/anna.png"}});
  ASSERT_TRUE(start());
  const std::string token = signInByTyping();
  ASSERT_FALSE(token.empty()) << log();
  // The sidebar's account card shows her picture beside her name.
  const auto cardAvatar = restingBox(kAvatarFill, 250, 310, 30s);
  save("49_account_card");
  ASSERT_TRUE(cardAvatar) << "the account card shows no picture";
  EXPECT_LT(cardAvatar->x1, 120) << "the picture is not the card's";
  const zevo::test::Shot before = grab();
  // The dialog's send button spans its width; the account button sits in
  // the header above its end. A click that lands while the signed-in shell
  // is still coming in opens nothing: it is given again, only while no
  // dialog is there (a click beside an open dialog would close it).
  std::optional<zevo::test::Shot::Box> send;
  for (int attempt = 0; attempt < 3 && !send; ++attempt) {
    ASSERT_TRUE(clickAt(kFeedbackX, kFeedbackY));
    send = restingBox(kPrimaryFill, 150, 230, 15s);
  }
  save("50_feedback");
  ASSERT_TRUE(send) << "no feedback dialog";
  const std::size_t asked = service_.requests_to("GET", "/api/me").size();
  ASSERT_TRUE(clickAt(send->x1 - 54, send->y0 - 360));
  // The page asks for the user afresh and shows her picture, large.
  ASSERT_TRUE(waitFor([&] { return service_.requests_to("GET", "/api/me").size() > asked; }, 40s))
      << "the account page did not load the user";
  const auto avatar = restingBox(kAvatarFill, -410, 410, 30s);
  save("51_account_page");
  ASSERT_TRUE(avatar) << "the page does not show the user's picture";
  EXPECT_GE(avatar->x1 - avatar->x0, 48);

  // "Редактировать профиль" at the card's end: the name goes to the service.
  ASSERT_TRUE(clickAt(avatar->x0 + 600, avatar->centreY()));
  const auto saveButton = restingBox(kPrimaryFill, -410, 410, 30s);
  ASSERT_TRUE(saveButton) << "no name dialog";
  save("52_name_dialog");
  ASSERT_TRUE(clickAt(saveButton->x1 - 376 + 188, saveButton->y0 - 107));  // "Имя"
  ASSERT_TRUE(type("Anna K"));
  ASSERT_TRUE(clickAt(saveButton->centreX(), saveButton->centreY()));
  ASSERT_TRUE(waitFor([&] { return !service_.requests_to("PATCH", "/api/me").empty(); }, 40s))
      << "the name did not reach the service\n"
      << log();
  const auto patch = service_.requests_to("PATCH", "/api/me").back();
  EXPECT_EQ(patch.header("Authorization"), "Bearer " + token);
  EXPECT_EQ(accounts_.last_body("/api/me")["display_name"], "Anna K");
  EXPECT_EQ(accounts_.user_json(7)["display_name"], "Anna K");
  ASSERT_FALSE(zevo::test::settled_shot(screen_, window_, 0, 0, 0, 0, 30s).empty());
  save("53_renamed");
  // Back in the shell (the page, then the feedback dialog under it), the
  // card shows the new name at once. Escape goes only once the dialog is
  // back at rest: on a loaded machine the page can still be leaving after
  // any fixed wait. The back click is given again only while the page is
  // still there.
  bool dialogBack = false;
  for (int attempt = 0; attempt < 3 && !dialogBack; ++attempt) {
    ASSERT_TRUE(clickAt(28, 30));
    const auto again = restingBox(kPrimaryFill, 150, 230, 15s);
    dialogBack = again && again->x0 == send->x0 && again->x1 == send->x1;
    const auto page = dialogBack ? std::nullopt : restingBox(kAvatarFill, -410, 410, 5s);
    if (!dialogBack && !(page && page->x0 == avatar->x0 && page->y0 == avatar->y0)) break;
  }
  save("53b_feedback_again");
  ASSERT_TRUE(dialogBack) << "the page did not give way to the feedback dialog";
  ASSERT_TRUE(key("Escape"));
  ASSERT_TRUE(restingBox(kAvatarFill, 250, 310, 30s)) << "the shell did not come back";
  const zevo::test::Shot after = grab();
  save("54_account_card_renamed");
  int changed = 0;
  for (int y = cardAvatar->y0; y < cardAvatar->y1; ++y)
    for (int x = cardAvatar->x1 + 4; x < 200; ++x)
      if (before.at(x, y) != after.at(x, y)) ++changed;
  EXPECT_GT(changed, 40) << "the card's name did not change";
}

// "Удалить аккаунт" on the account page asks each kind of account for its
// own proof against the fake service: the password in its field, a code
// the service mails ("Получить код", then the field), or, for an account
// with neither, just "Да". Each ends with the account gone on the service
// and the sign-in page back in the program.
TEST_F(AccountProgramTest, DeletingTheAccountAsksEachKindOfAccountForItsProof) {
  if (!tools()) GTEST_SKIP() << "needs Xvfb and xdotool";
  accounts_.add_account("mira", "", 8, "mira@example.org");
  accounts_.add_account("tg", "", 9);
  struct Case {
    const char* name;
    long long id;
    const char* username;
  };
  const Case cases[] = {{"password", 7, "anna"}, {"code", 8, "mira"}, {"none", 9, "tg"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string token = accounts_.open_session(c.id);
    ASSERT_TRUE(startSignedIn(token, c.id, c.username)) << log();
    ASSERT_TRUE(openAccountPage()) << log();
    scrollDown(20);
    // "Удалить аккаунт" ends the page, under "Выйти из аккаунта".
    ASSERT_FALSE(zevo::test::settled_shot(screen_, window_, 0, 0, 0, 0, 30s).empty());
    save(std::string("60_") + c.name + "_page_end");
    ASSERT_TRUE(clickAt(kDeleteX, kDeleteY));
    const bool byCode = std::string(c.name) == "code";
    // The dialog's "Да", filled in the error colour (a code's waits, grey,
    // until one was sent).
    std::optional<zevo::test::Shot::Box> yes;
    if (!byCode) yes = restingBox(kConfirmFill, -300, 300, 30s);
    ASSERT_FALSE(zevo::test::settled_shot(screen_, window_, 0, 0, 0, 0, 30s).empty());
    save(std::string("61_") + c.name + "_dialog");
    ASSERT_TRUE(byCode || yes) << "no deletion dialog";
    const std::size_t methods = methodsAsked();
    if (std::string(c.name) == "password") {
      ASSERT_TRUE(clickAt(yes->x1 - 200, yes->y0 - 44));  // the field "Пароль"
      ASSERT_TRUE(type("secret-pass"));
    }
    if (byCode) {
      ASSERT_TRUE(clickAt(kGetCodeX, kGetCodeY));
      ASSERT_TRUE(waitFor([&] { return !accounts_.email_code("mira@example.org").empty(); }, 30s))
          << "no code was asked for";
      yes = restingBox(kConfirmFill, -300, 300, 30s);
      save("62_code_field");
      ASSERT_TRUE(yes);
      ASSERT_TRUE(clickAt(yes->x1 - 200, yes->y0 - 44));  // the field "Код"
      ASSERT_TRUE(type(accounts_.email_code("mira@example.org")));
    }
    ASSERT_TRUE(clickAt(yes->centreX(), yes->centreY()));
    ASSERT_TRUE(waitFor(
        [&] {
          return !service_.requests_to("POST", "/api/me/delete").empty() &&
                 accounts_.user_json(c.id).size() == 1;
        },
        40s))
        << "the account was not deleted\n"
        << log();
    const nlohmann::json sent = accounts_.last_body("/api/me/delete");
    EXPECT_EQ(sent["password"], std::string(c.name) == "password" ? nlohmann::json("secret-pass")
                                                                  : nlohmann::json(nullptr));
    EXPECT_EQ(sent["code"].is_string(), std::string(c.name) == "code");
    EXPECT_TRUE(waitFor([&] { return methodsAsked() > methods; }, 40s))
        << "the sign-in page did not come back";
    save(std::string("63_") + c.name + "_signed_out");
    quit();
  }
}

}  // namespace
}  // namespace zevo::ui
