#pragma once
// The password and deletion dialogs of the desktop account page.
//
// showPasswordDialog sets a first password ("Задать пароль") or changes it
// ("Сменить пароль", with the current one); a new password shorter than 8
// characters, the service's own minimum, is refused before anything is
// sent. showDeleteAccountDialog deletes the account after a proof: the
// current password, else a code the service mails to the account's
// address ("Отправить", then "Повторить"), else none (the service judges).
// Both show a refusal inside the dialog, keep what was typed, and complete
// with true once the service accepted (the deletion has then signed this
// device out), false when the user closed them. Main thread only.

#include <memory>

#include "toolkit/async/task.h"
#include "toolkit/ui/text/text_editing.h"
#include "toolkit/ui/widgets/view.h"
#include "ui/service/api_client.h"
#include "ui/service/session_user.h"

namespace zevo::ui {

inline constexpr std::size_t kMinPasswordLength = 8;

// The account page's form asks for the new password twice ("Старый
// пароль", "Новый пароль", "Повторить пароль"): with either new field
// empty "Сохранить" does nothing, and two that differ are refused with
// "Пароли не совпадают" before anything is sent.
enum class PasswordForm { single, repeated };
kit::Task<bool> showPasswordDialog(kit::BuildContext& ctx, ApiClient& api, bool hasPassword,
                                   PasswordForm form = PasswordForm::single);

// "Редактировать профиль": "Имя" and "Имя пользователя" (with the flag
// button) edit the caller's controllers; true for "Сохранить", which checks
// nothing (the caller trims and sends).
struct AccountNameFields {
  std::shared_ptr<kit::TextEditingController> name, username;
};
kit::Task<bool> showEditProfileDialog(kit::BuildContext& ctx, AccountNameFields fields);

// Links a Telegram account to the signed-in one: "Открыть Telegram" asks
// the service for the bot link, shows its code, opens the bot and polls
// every 2 s (one request at a time); true once the bot said yes (the user
// then carries its "telegram"), false for any other end or "Отмена".
kit::Task<bool> showTelegramLinkDialog(kit::BuildContext& ctx, ApiClient& api);

enum class DeletionProof { password, emailCode, none };
DeletionProof deletionProofFor(const SessionUser& user);

kit::Task<bool> showDeleteAccountDialog(kit::BuildContext& ctx, ApiClient& api,
                                        const SessionUser& user);

// The full account page's proof of a deletion, which it then sends itself:
// "Удалить аккаунт?" and "Все данные будут удалены безвозвратно." in a
// frame edged in the error colour, with the password field "Пароль", or
// with "Получить код" (the service mails a code; a refusal shows in the
// snack) and, once a code was sent, the field "Код" of at most 6 digits,
// which "Да" waits for. "Да" answers what was typed (the password as it
// is, the code trimmed); "Нет" or a tap outside answer none. For an
// account with neither proof the page asks a plain confirm instead.
struct DeletionProofAnswer {
  std::optional<std::string> password, code;
};
kit::Task<std::optional<DeletionProofAnswer>> askDeletionProof(kit::BuildContext& ctx,
                                                               ApiClient& api, DeletionProof proof);

}  // namespace zevo::ui
