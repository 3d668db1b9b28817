// What the account screens (sign-in dialogs, QR approval, both account
// pages' sync) show for a failure: the app's words for every ApiException
// and for a full disk, never a type name such as "ApiException(network)".
#include <gtest/gtest.h>

#include <stdexcept>

#include "ui/account/account_views.h"
#include "ui/account/api_error_texts.h"
#include "ui/base/i18n/translate.h"
#include "ui/base/native/native_errors.h"
#include "ui/service/api_exception.h"

namespace zevo::ui {
namespace {

// Wraps an exception without throwing it. The pointer holds the static type E, so pass the
// concrete exception: through a base reference it would be sliced and handled as the base.
template <class E>
std::exception_ptr failure(E e) {
  return std::make_exception_ptr(std::move(e));
}

TEST(AccountFailureText, EveryFailureIsShownInTheAppsWords) {
  installAccountErrorTexts();
  struct Case {
    const char* name;
    std::exception_ptr failure;
    const char* ru;
    // Null leaves the English text unchecked for that row.
    const char* en;
  };
  // An ApiException is worded by its code and a full disk by a fixed text, so the raw "database or
  // disk is full" never appears. The last two rows have no translation: their own message is shown
  // unchanged in both languages.
  const Case cases[] = {
      {"no network", failure(ApiException("network")), "Нет связи с сервером",
       "Can't reach the server"},
      {"a service code", failure(ApiException("wrong_credentials")), "Неверный логин или пароль",
       nullptr},
      {"an HTTP status", failure(ApiException("http_502")),
       "Что-то пошло не так — попробуй ещё раз", "Something went wrong — try again"},
      {"a sign-in the device could not keep", failure(ApiException(kSessionNotStored)),
       "Не удалось сохранить вход на этом устройстве — попробуй ещё раз",
       "Couldn't keep the sign-in on this device — try again"},
      {"a full disk", failure(native::DiskFullError("database or disk is full")),
       "Не хватает места на диске", "Not enough disk space"},
      {"the core's own text", failure(native::BridgeError("библиотека не открыта")),
       "библиотека не открыта", "библиотека не открыта"},
      {"another failure's text", failure(std::runtime_error("Нет соединения")), "Нет соединения",
       "Нет соединения"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    i18n::uiLanguage().set("ru");
    const std::string ru = shownFailureText(c.failure);
    EXPECT_EQ(ru, c.ru);
    // Even if a wording changes along with its row, a type name must not leak into what the user
    // reads.
    EXPECT_EQ(ru.find("Exception"), std::string::npos);
    EXPECT_EQ(ru.find("BridgeError"), std::string::npos);
    if (c.en) {
      i18n::uiLanguage().set("en");
      EXPECT_EQ(shownFailureText(c.failure), c.en);
    }
  }
  // Later tests in this process expect Russian, and this test has no fixture to restore it.
  i18n::uiLanguage().set("ru");
}

TEST(AccountFailureText, TheCoreSaysAFullDiskInTwoWays) {
  struct Case {
    const char* text;
    bool full;
  };
  // A full disk is known by the database's own sentence or by system error 28, even deep in a
  // chain of causes. The 280 row guards against matching "os error 28" as a mere prefix, and the
  // 27 row shows that a file size limit is a different failure.
  const Case cases[] = {
      {"database or disk is full", true},
      {"не удалось сохранить\n\nCaused by:\n    No space left on device (os error 28)", true},
      {"disk I/O error", false},
      {"File too large (os error 27)", false},
      {"no space here (os error 280)", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // The check on the text and the check on the thrown exception must agree, so each row runs
    // through both.
    EXPECT_EQ(native::reportsDiskFull(c.text), c.full);
    try {
      native::throwBridgeError(c.text);
    } catch (...) {
      // The exception is taken inside the handler, since std::current_exception returns null
      // outside one.
      EXPECT_EQ(native::isDiskFull(std::current_exception()), c.full);
    }
  }
}

}  // namespace
}  // namespace zevo::ui
