/*
 * Maps an ApiException to one sentence in the UI language. accountErrorText searches a table of
 * service codes first, then goes through the codes that need a second language text, the
 * exception's detail or a named constant, and ends at a general sentence. installAccountErrorTexts
 * hands that function to the service client, so callers of apiErrorMessage get these texts.
 */
#include "ui/account/api_error_texts.h"

#include <string_view>

#include "ui/base/i18n/translate.h"

namespace zevo::ui {
namespace {

struct ErrorText {
  std::string_view code, text;
};

// The Russian text doubles as the key given to translate, so rewording an entry here means
// changing the translation map as well. The views point at string literals, which live as long as
// the program.
constexpr ErrorText kTexts[] = {
    {"wrong_credentials", "Неверный логин или пароль"},
    {"username_taken", "Это имя уже занято"},
    {"email_taken", "Эта почта уже привязана к другому аккаунту"},
    {"telegram_taken", "Этот Telegram уже привязан к другому аккаунту"},
    {"too_many_accounts",
     "С этого интернета уже создано много аккаунтов. Войди в свой или попробуй позже"},
    {"google_taken", "Этот Google-аккаунт уже привязан к другому аккаунту"},
    {"google_cancelled", "Вход через Google отменён"},
    {"bad_token", "Google не подтвердил вход, попробуй ещё раз"},
    {"bad_image", "Это не похоже на картинку"},
    {"too_large", "Слишком большой файл"},
    {"bad_username", "Имя: 3–32 символа (буквы RU/EN/JP/CN, цифры, флаги стран, _ и .)"},
    {"bad_password", "Пароль: от 8 символов"},
    {"bad_email", "Проверь адрес почты"},
    {"bad_code", "Неверный или устаревший код"},
    {"wrong_confirm", "Код не совпадает с экраном устройства — проверь цифры"},
    {"denied", "Вход отклонён"},
    {"expired", "Код истёк — создай новый на том устройстве"},
    {"last_method", "Это последний способ входа — сначала добавь другой"},
    {"need_username", "Сначала задай имя пользователя или почту"},
    {"too_many_requests", "Слишком много попыток, подожди немного"},
    {"mail_unavailable", "Вход по почте пока недоступен"},
    {"telegram_unavailable", "Вход через Telegram пока недоступен"},
    {"invite_disabled", "Пользователь ограничил приглашения в лобби"},
    {"empty_message", "Сообщение не может быть пустым"},
};

}  // namespace

std::string accountErrorText(const ApiException& e) {
  const std::string& code = e.code();
  // The first equal code wins, and the table comes before every branch below: a code added here
  // hides a branch for the same code. Codes compare whole, so "too_long" and "text_too_long" stay
  // separate cases.
  for (const auto& t : kTexts) {
    if (code == t.code) return i18n::translate(t.text);
  }
  // The two length texts are not in the translation map.
  if (code == "text_too_short") {
    // Both languages are written out here, so an edit to one wording needs the same edit in the
    // other.
    return std::string(i18n::pickByLanguage("Слишком короткое сообщение (минимум 4 символа)",
                                            "Message is too short (at least 4 characters)"));
  }
  if (code == "text_too_long") {
    return std::string(i18n::pickByLanguage("Слишком длинное сообщение (до 2000 символов)",
                                            "Message is too long (up to 2000 characters)"));
  }
  if (code == "too_long") return i18n::translate("Слишком длинное сообщение");
  if (code == "network") {
    // The detail only refines a "network" failure: with "tls_clock" the user is told to check the
    // date and time, with any other detail just that there is no connection.
    if (e.detail() == "tls_clock")
      return i18n::translate("Нет связи с сервером — проверь дату и время на устройстве");
    return i18n::translate("Нет связи с сервером");
  }
  // Not service codes: the call was never sent for want of an address; the
  // answer was too large to read; the sign-in answered but the device could
  // keep its token nowhere.
  if (code == kNotConfigured) return i18n::translate("Сервер не настроен");
  if (code == kAnswerTooLarge) return i18n::translate("Ответ сервера слишком большой");
  if (code == kSessionNotStored)
    return i18n::translate("Не удалось сохранить вход на этом устройстве — попробуй ещё раз");
  // A code that nothing above knows still gives a readable sentence, and the raw code is not
  // shown.
  return i18n::translate("Что-то пошло не так — попробуй ещё раз");
}

void installAccountErrorTexts() {
  setApiErrorMessage(accountErrorText);
}

}  // namespace zevo::ui
