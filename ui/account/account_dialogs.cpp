/*
 * Builds five modal dialogs (password, profile names, account deletion, deletion proof, Telegram
 * linking) and hands each outcome back as an awaitable task. Each public function wraps its
 * arguments in a factory that is given a DialogHandle; showWithResult opens the dialog, and the
 * view's state later closes it through that handle. States that talk to the service run coroutines
 * which hold the state only weakly, so a dialog may be closed while a request is under way. Typed
 * text lives in controllers outside the built views and so outlasts rebuilds; askDeletionProof
 * reads its answer from them after the dialog has closed.
 */
#include "ui/account/account_dialogs.h"

#include <any>
#include <memory>

#include "toolkit/async/completer.h"
#include "toolkit/async/timer.h"
#include "toolkit/ui/text/text_editing.h"
#include "toolkit/ui/widgets/views.h"
#include "ui/account/account_calls.h"
#include "ui/account/account_dialog_answer.h"
#include "ui/account/account_form.h"
#include "ui/account/account_views.h"
#include "ui/account/country_flag_picker.h"
#include "ui/account/sign_in_calls.h"
#include "ui/base/i18n/translate.h"
#include "ui/common/controls/ring_spinner.h"
#include "ui/common/dialogs/app_dialog.h"
#include "ui/common/dialogs/dialog_palette.h"
#include "ui/common/matching/text_match.h"
#include "ui/common/painters/service_marks.h"
#include "ui/shell/frame/app_theme_scope.h"

namespace zevo::ui {
namespace {

using i18n::translate;
using kit::ViewPtr;

// The light warning colour of both dialogs.
constexpr kit::Color kWarning = kit::Color::fromARGB(0xFFFFB4AB);

// Counts UTF-8 code points by skipping continuation bytes, those of the form 10xxxxxx. "пароль" is
// 12 bytes but counts as 6, so it falls short of the minimum of 8, which a plain size() would let
// it pass.
std::size_t characters(const std::string& text) {
  std::size_t n = 0;
  for (unsigned char c : text)
    if ((c & 0xC0) != 0x80) ++n;
  return n;
}

// Kept in a state or in shared ProofFields rather than made in build(), so text, focus and the
// mask setting survive a rebuild. Code inputs use the same struct and ignore `hidden`.
struct Field {
  std::shared_ptr<kit::TextEditingController> text = std::make_shared<kit::TextEditingController>();
  std::shared_ptr<kit::FocusNode> focus = std::make_shared<kit::FocusNode>();
  bool hidden = true;
};

// Without an error this still returns a view, of zero size, so the column keeps the same number of
// children when a message appears or goes. The 10 px gap belongs to the message and takes no room
// without it.
ViewPtr errorLine(const std::optional<std::string>& error) {
  if (!error) return kit::sizedBox(0, 0);
  return kit::padding(kit::EdgeInsets::only(0, 10, 0, 0),
                      kit::keyed(kit::Key("account_dialog_error"),
                                 kit::text(*error, accountText(12.5, 500, kWarning))));
}

// Only reads f.hidden: `toggle` has to flip it inside the owner's setState, or the field would not
// be rebuilt with the new mask. With no `submit` the field gets no submit handler at all.
ViewPtr hiddenField(const AccountColors& c, Field& f, const std::string& label,
                    std::function<void()> toggle, std::function<void()> submit = {}) {
  AccountFieldOptions o;
  o.controller = f.text;
  o.focus = f.focus;
  o.label = label;
  o.obscure = f.hidden;
  o.onToggleObscure = std::move(toggle);
  // The submitted text is dropped because the submit functions read the controllers themselves, as
  // they must for the button, which passes no text.
  if (submit) o.onSubmitted = [submit](const std::string&) { submit(); };
  return accountField(c, o);
}

// `confirm` comes in ready built since the dialogs differ in its colours, key and busy state.
// Cancel has no busy condition: it works during a request too, which is why the request coroutines
// must cope with a state that is gone.
ViewPtr buttonRow(const AccountColors& c, std::function<void()> cancel, ViewPtr confirm) {
  return kit::row({kit::spacer(),
                   accountButton(c, {.kind = AccountButtonKind::text,
                                     .label = translate("Отмена"),
                                     .height = 40,
                                     .onTap = std::move(cancel)}),
                   kit::sizedBox(8, 0), confirm});
}

// Stretch gives the fields the full dialog width, and the minimal main axis size keeps the dialog
// as tall as its content.
ViewPtr stacked(std::vector<ViewPtr> children) {
  return kit::column(std::move(children), {.crossAxisAlignment = kit::CrossAxisAlignment::stretch,
                                           .mainAxisSize = kit::MainAxisSize::min});
}

// A dialog's request: a success closes the dialog with true (or, with
// `done`, stays and runs it), a failure shows its text in the dialog.
template <class V>
class RequestDialogState : public kit::State<V> {
 protected:
  // Static, with a weak pointer in place of `this`, because the dialog can be closed before the
  // call ends. The parameters are taken by value so they live in the coroutine frame across the
  // wait. S is the concrete state, which lets `done` reach that class's own members.
  template <class S>
  static kit::Task<void> settle(std::weak_ptr<S> weak, kit::Task<void> call,
                                std::function<void(S&)> done = {}) {
    // A result that tests false leaves no view to update, so nothing of the state is touched after
    // it.
    auto settled = co_await settleCall(std::move(weak), std::move(call));
    if (!settled) co_return;
    auto& s = settled.view;
    const auto& error = settled.error;
    // busy_ stays set on this path, so the confirm button cannot send a second request while the
    // dialog is closing.
    if (!error && !done) {
      closeDialog(*s->view().handle, true);
      co_return;
    }
    // One setState covers the reset, the message and `done`, so the dialog rebuilds once with all
    // of them. Assigning an empty `error` also clears an older message.
    s->setState([&] {
      s->busy_ = false;
      s->error_ = error;
      if (!error) done(*s);
    });
  }
  // The derived state sets this before it spawns settle, and settle clears it again. It both draws
  // the spinner and turns away a second request.
  bool busy_ = false;
  std::optional<std::string> error_;
};

// ---- password ---------------------------------------------------------------

class PasswordDialogView : public kit::StatefulView {
 public:
  // `api` is borrowed as a raw pointer, so the client has to outlive the dialog and any request it
  // started.
  PasswordDialogView(ApiClient* api, bool hasPassword, PasswordForm form,
                     std::shared_ptr<DialogHandle> handle)
      : api(api), hasPassword(hasPassword), form(form), handle(std::move(handle)) {}
  ApiClient* api;
  bool hasPassword;
  PasswordForm form;
  std::shared_ptr<DialogHandle> handle;
  std::unique_ptr<kit::StateBase> createState() const override;
};

// build() draws the form from the three fields, and submit() checks them locally before settle
// takes over. A failed check sets error_ without setting busy_, so the user can correct the text
// and go on at once.
class PasswordDialogState : public RequestDialogState<PasswordDialogView> {
 public:
  ViewPtr build(kit::BuildContext& ctx) override {
    const AccountColors c = accountColorsOf(ctx);
    const bool has = view().hasPassword;
    // The repeated form differs in the first field's label, the third field and the extra checks
    // in submit(); the request it sends is the same.
    const bool repeated = view().form == PasswordForm::repeated;
    std::vector<ViewPtr> body{kit::text(translate(has ? "Сменить пароль" : "Задать пароль"),
                                        accountText(18, 800, c.onSurface)),
                              kit::sizedBox(std::nullopt, 16)};
    // With no password set there is no current field, and submit() then passes no old password.
    if (has) {
      body.push_back(
          hiddenField(c, current_, translate(repeated ? "Старый пароль" : "Текущий пароль"),
                      [this] { setState([&] { current_.hidden = !current_.hidden; }); }));
      body.push_back(kit::sizedBox(std::nullopt, 12));
    }
    // The new password fields can submit from the keyboard; the current one passes no submit
    // handler, as there is usually more to fill in after it.
    body.push_back(hiddenField(
        c, next_, translate("Новый пароль"),
        [this] { setState([&] { next_.hidden = !next_.hidden; }); }, [this] { submit(); }));
    if (repeated) {
      body.push_back(kit::sizedBox(std::nullopt, 12));
      body.push_back(hiddenField(
          c, repeat_, translate("Повторить пароль"),
          [this] { setState([&] { repeat_.hidden = !repeat_.hidden; }); }, [this] { submit(); }));
    }
    body.push_back(errorLine(error_));
    body.push_back(kit::sizedBox(std::nullopt, 16));
    body.push_back(buttonRow(
        c, [this] { closeDialog(*view().handle); },
        accountButton(
            c, {.label = translate("Сохранить"), .busy = busy_, .height = 40, .onTap = [this] {
                  submit();
                }})));
    return kit::keyed(kit::Key("password_dialog"), accountDialogFrame(ctx, stacked(body), 420));
  }

 private:
  // The checks run from the cheapest refusal to the request: busy, empty, mismatch, length. In the
  // repeated form "abc" with "abd" reports the mismatch, while "abc" typed twice gets as far as
  // the length message.
  void submit() {
    // The button is already dead while busy, but a keyboard submit does not go through the button
    // and has to be stopped here.
    if (busy_) return;
    if (view().form == PasswordForm::repeated) {
      // As typed, not trimmed: a space is part of a password.
      const std::string& next = next_.text->text();
      const std::string& repeat = repeat_.text->text();
      // Returns without a setState, so a message from an earlier attempt stays in view.
      if (next.empty() || repeat.empty()) return;
      if (next != repeat) {
        setState([&] { error_ = translate("Пароли не совпадают"); });
        return;
      }
    }
    // Counts characters, not bytes: "пароль12" is 14 bytes and 8 characters and just passes. In
    // the single form this check also catches an empty field, as 0 is below 8.
    if (characters(next_.text->text()) < kMinPasswordLength) {
      setState([&] { error_ = translate("Минимум 8 символов"); });
      return;
    }
    // Must come before the spawn: settle resets busy_, and a later assignment here could leave the
    // dialog busy after the call had already ended.
    setState([&] {
      busy_ = true;
      error_.reset();
    });
    // Stays unset for an account without a password, which is distinct from an empty string typed
    // as the old one.
    std::optional<std::string> old;
    if (view().hasPassword) old = current_.text->text();
    kit::spawn(settle(weakThis<PasswordDialogState>(),
                      changePassword(*view().api, std::move(old), next_.text->text())));
  }
  Field current_, next_, repeat_;
};

std::unique_ptr<kit::StateBase> PasswordDialogView::createState() const {
  return std::make_unique<PasswordDialogState>();
}

// ---- names ------------------------------------------------------------------

class NamesDialogView : public kit::StatefulView {
 public:
  // The controllers are shared with the caller, so edits reach them as they are typed, and
  // cancelling does not put the old text back. The caller tells the two endings apart by the
  // dialog's result alone.
  NamesDialogView(AccountNameFields fields, std::shared_ptr<DialogHandle> handle)
      : fields(std::move(fields)), handle(std::move(handle)) {}
  AccountNameFields fields;
  std::shared_ptr<DialogHandle> handle;
  std::unique_ptr<kit::StateBase> createState() const override;
};

// Sends nothing and so needs neither busy_ nor error_; it derives from the plain State rather than
// from RequestDialogState.
class NamesDialogState : public kit::State<NamesDialogView> {
 public:
  ViewPtr build(kit::BuildContext& ctx) override {
    const AccountColors c = accountColorsOf(ctx);
    const AccountNameFields& f = view().fields;
    AccountFieldOptions name;
    name.controller = f.name;
    name.focus = nameFocus_;
    name.label = translate("Имя");
    AccountFieldOptions username;
    username.controller = f.username;
    username.focus = usernameFocus_;
    username.label = translate("Имя пользователя");
    username.suffix = textFieldSuffixButton(f.username);
    // The handlers capture this shared handle instead of `this`, so a tap needs nothing from the
    // state.
    auto handle = view().handle;
    std::vector<ViewPtr> body{
        kit::text(translate("Редактировать профиль"), accountText(18, 800, c.onSurface)),
        kit::sizedBox(std::nullopt, 16),
        accountField(c, std::move(name)),
        kit::sizedBox(std::nullopt, 12),
        accountField(c, std::move(username)),
        kit::sizedBox(std::nullopt, 16),
        buttonRow(
            c, [handle] { closeDialog(*handle); },
            accountButton(c, {.label = translate("Сохранить"), .height = 40, .onTap = [handle] {
                                closeDialog(*handle, true);
                              }}))};
    return kit::keyed(kit::Key("names_dialog"), accountDialogFrame(ctx, stacked(body), 420));
  }

 private:
  // The caller supplies the controllers but no focus nodes; these are held here so a rebuild does
  // not drop the focus.
  std::shared_ptr<kit::FocusNode> nameFocus_ = std::make_shared<kit::FocusNode>(),
                                  usernameFocus_ = std::make_shared<kit::FocusNode>();
};

std::unique_ptr<kit::StateBase> NamesDialogView::createState() const {
  return std::make_unique<NamesDialogState>();
}

// ---- deletion ---------------------------------------------------------------

class DeleteAccountDialogView : public kit::StatefulView {
 public:
  DeleteAccountDialogView(ApiClient* api, DeletionProof proof, std::shared_ptr<DialogHandle> handle)
      : api(api), proof(proof), handle(std::move(handle)) {}
  ApiClient* api;
  DeletionProof proof;
  std::shared_ptr<DialogHandle> handle;
  std::unique_ptr<kit::StateBase> createState() const override;
};

// Mailing the code and deleting the account share busy_ and error_, so neither can start while the
// other is under way and each clears the other's message. Only the deletion closes the dialog on
// success.
class DeleteAccountDialogState : public RequestDialogState<DeleteAccountDialogView> {
 public:
  ViewPtr build(kit::BuildContext& ctx) override {
    const AccountColors c = accountColorsOf(ctx);
    std::vector<ViewPtr> body{
        kit::text(translate("Удалить аккаунт?"), accountText(18, 800, kWarning)),
        kit::sizedBox(std::nullopt, 10),
        kit::text(translate("Все данные, плейлисты и облачная синхронизация будут удалены "
                            "безвозвратно."),
                  accountText(13.5, 400, c.onSurfaceVariant)),
        kit::sizedBox(std::nullopt, 16)};
    // The proof is fixed when the dialog opens. For `none` no input is added and remove() sends
    // neither a password nor a code.
    switch (view().proof) {
      case DeletionProof::password:
        body.push_back(hiddenField(c, password_, translate("Текущий пароль"), [this] {
          setState([&] { password_.hidden = !password_.hidden; });
        }));
        break;
      // The code field shows from the start; codeSent_ does no more than change the label of the
      // button beside it.
      case DeletionProof::emailCode: {
        AccountFieldOptions o;
        o.controller = code_.text;
        o.focus = code_.focus;
        o.label = translate("Код из письма");
        body.push_back(kit::row(
            {kit::expanded(accountField(c, o)), kit::sizedBox(10, 0),
             kit::keyed(kit::Key("delete_send_code"),
                        accountButton(c, {.kind = AccountButtonKind::tonal,
                                          .label = translate(codeSent_ ? "Повторить" : "Отправить"),
                                          .enabled = !busy_,
                                          .height = 48,
                                          .onTap = [this] { sendCode(); }}))},
            {.crossAxisAlignment = kit::CrossAxisAlignment::center}));
        break;
      }
      case DeletionProof::none:
        break;
    }
    body.push_back(errorLine(error_));
    body.push_back(kit::sizedBox(std::nullopt, 16));
    // accountButton takes a filled button's colours from primary and onPrimary, so recolouring a
    // copy affects the delete button while Cancel keeps the normal ones.
    AccountColors danger = c;
    danger.primary = kWarning;
    danger.onPrimary = kit::kWhite;
    body.push_back(buttonRow(
        c, [this] { closeDialog(*view().handle); },
        kit::keyed(kit::Key("delete_confirm"),
                   accountButton(danger, {.label = translate("Удалить навсегда"),
                                          .busy = busy_,
                                          .height = 40,
                                          .onTap = [this] { remove(); }}))));
    return kit::keyed(kit::Key("delete_account_dialog"),
                      accountDialogFrame(ctx, stacked(body), 440));
  }

 private:
  // Shared lead-in of both requests. It has to run before settle is spawned, since settle undoes
  // busy_ when the call ends.
  void start() {
    setState([&] {
      busy_ = true;
      error_.reset();
    });
  }
  // Passing `sent` to settle keeps the dialog open. Without it settle would take the mailed code
  // for the finished deletion and close the dialog with true.
  void sendCode() {
    if (busy_) return;
    start();
    // Gets the state as an argument instead of capturing `this`, as it runs after the wait, when
    // only settle knows that the state is still there.
    std::function<void(DeleteAccountDialogState&)> sent = [](DeleteAccountDialogState& s) {
      s.codeSent_ = true;
    };
    kit::spawn(settle(weakThis<DeleteAccountDialogState>(), startAccountDeletion(*view().api),
                      std::move(sent)));
  }
  // At most one of the two values is set, according to the proof. Spaces around the code, as left
  // by pasting, are trimmed: " 123456 " is sent as "123456". A password goes out exactly as typed.
  void remove() {
    if (busy_) return;
    std::optional<std::string> password, code;
    if (view().proof == DeletionProof::password) password = password_.text->text();
    if (view().proof == DeletionProof::emailCode) code = trimText(code_.text->text());
    start();
    // An accepted deletion signs this device out, its reset included.
    kit::spawn(settle(weakThis<DeleteAccountDialogState>(),
                      deleteAccount(*view().api, std::move(code), std::move(password))));
  }
  Field password_, code_;
  bool codeSent_ = false;
};

std::unique_ptr<kit::StateBase> DeleteAccountDialogView::createState() const {
  return std::make_unique<DeleteAccountDialogState>();
}

// ---- the account page's deletion proof ------------------------------------------

struct ProofFields {
  // Owned jointly by the open dialog and askDeletionProof. Both fields exist whatever the proof,
  // but only the one that belongs to it is shown and read.
  Field password, code;
};

class DeletionProofView : public kit::StatefulView {
 public:
  DeletionProofView(ApiClient* api, DeletionProof proof, std::shared_ptr<ProofFields> fields,
                    std::shared_ptr<DialogHandle> handle)
      : api(api), proof(proof), fields(std::move(fields)), handle(std::move(handle)) {}
  ApiClient* api;
  DeletionProof proof;
  std::shared_ptr<ProofFields> fields;
  std::shared_ptr<DialogHandle> handle;
  std::unique_ptr<kit::StateBase> createState() const override;
};

// Only collects the proof: it may ask for a code to be mailed, but "Да" merely closes with true
// and leaves the deletion to whoever awaited the answer.
class DeletionProofState : public kit::State<DeletionProofView> {
 public:
  ViewPtr build(kit::BuildContext& ctx) override {
    const AccountColors c = accountColorsOf(ctx);
    ProofFields& f = *view().fields;
    std::vector<ViewPtr> body{
        kit::text(translate("Удалить аккаунт?"), accountText(18, 800, c.onSurface)),
        kit::sizedBox(std::nullopt, 10),
        kit::text(translate("Все данные будут удалены безвозвратно."),
                  accountText(13.5, 400, c.onSurfaceVariant)),
        kit::sizedBox(std::nullopt, 12)};
    // Any proof other than emailCode takes the password branch below; askDeletionProof returns
    // before opening the dialog for `none`, so that value does not get here.
    const bool byCode = view().proof == DeletionProof::emailCode;
    if (byCode) {
      body.push_back(kit::keyed(kit::Key("delete_get_code"),
                                accountButton(c, {.kind = AccountButtonKind::tonal,
                                                  .label = translate("Получить код"),
                                                  .busy = sending_,
                                                  .height = 44,
                                                  .onTap = [this] { sendCode(); }})));
      // codeSent_ is not reset once set, so the field and its text remain when a later request for
      // a new code fails.
      if (codeSent_) {
        AccountFieldOptions o;
        o.controller = f.code.text;
        o.focus = f.code.focus;
        o.label = translate("Код");
        o.maxLength = 6;
        o.digitsOnly = true;
        body.push_back(kit::sizedBox(std::nullopt, 12));
        body.push_back(kit::keyed(kit::Key("delete_code_field"), accountField(c, o)));
      }
    } else {
      // The handler looks the fields up again through view() when tapped and holds nothing from
      // this build.
      body.push_back(hiddenField(c, f.password, translate("Пароль"), [this] {
        setState([&] { view().fields->password.hidden = !view().fields->password.hidden; });
      }));
    }
    body.push_back(kit::sizedBox(std::nullopt, 16));
    const DialogPalette palette = dialogPalette(themeContextOf(ctx));
    AccountColors danger = c;
    danger.primary = kit::Color::fromARGB(palette.error);
    danger.onPrimary = kit::Color::fromARGB(palette.onError);
    auto handle = view().handle;
    body.push_back(kit::row(
        {kit::spacer(),
         kit::keyed(kit::Key("delete_no"),
                    accountButton(c, {.kind = AccountButtonKind::text,
                                      .label = translate("Нет"),
                                      .height = 40,
                                      .onTap = [handle] { closeDialog(*handle, false); }})),
         kit::sizedBox(8, 0),
         kit::keyed(kit::Key("delete_yes"),
                    accountButton(danger, {.label = translate("Да"),
                                           .enabled = !byCode || codeSent_,
                                           .height = 40,
                                           .onTap = [handle] { closeDialog(*handle, true); }}))}));
    // The frame takes a separate copy with the destructive border, while the buttons above use the
    // unchanged palette.
    DialogPalette edged = palette;
    edged.border = palette.destructiveBorder;
    return kit::keyed(kit::Key("delete_proof_dialog"), buildAppDialog(edged, stacked(body), 440));
  }

 private:
  // A new code may be asked for after one was sent; "Да" waits for the first.
  void sendCode() {
    // Needed besides the button's busy look: sending_ is set just below, and a second call before
    // it is cleared would mail another code.
    if (sending_) return;
    setState([&] { sending_ = true; });
    // The lambda captures nothing and receives its values as parameters on purpose. Parameters are
    // copied into the coroutine frame, whereas captures live in the closure, a temporary that is
    // gone by the time the coroutine resumes after its wait.
    kit::spawn([](std::weak_ptr<DeletionProofState> weak, ApiClient* api) -> kit::Task<void> {
      auto settled = co_await settleCall(weak, startAccountDeletion(*api));
      if (!settled) co_return;
      auto& s = settled.view;
      if (settled.error) showAccountSnack(s->context(), *settled.error);
      s->setState([&] {
        s->sending_ = false;
        // A failure leaves codeSent_ as it was: false keeps "Да" disabled, and true from an
        // earlier code keeps it enabled.
        if (!settled.error) s->codeSent_ = true;
      });
    }(weakThis<DeletionProofState>(), view().api));
  }
  bool sending_ = false, codeSent_ = false;
};

std::unique_ptr<kit::StateBase> DeletionProofView::createState() const {
  return std::make_unique<DeletionProofState>();
}

// ---- Telegram linking -----------------------------------------------------------

class TelegramLinkView : public kit::StatefulView {
 public:
  TelegramLinkView(ApiClient* api, std::shared_ptr<DialogHandle> handle)
      : api(api), handle(std::move(handle)) {}
  ApiClient* api;
  std::shared_ptr<DialogHandle> handle;
  std::unique_ptr<kit::StateBase> createState() const override;
};

// Runs in two stages told apart by start_. begin() fetches the link and code and starts the timer;
// each tick calls poll(), and pollFlow ends the dialog through finish() at the first answer that
// is not "pending".
class TelegramLinkState : public RequestDialogState<TelegramLinkView> {
 public:
  // Stops the ticks also when the state goes away without passing through finish().
  void dispose() override { timer_.cancel(); }

  ViewPtr build(kit::BuildContext& ctx) override {
    const AccountColors c = accountColorsOf(ctx);
    std::vector<ViewPtr> body{
        kit::text(translate("Привязать Telegram"), accountText(18, 800, c.onSurface)),
        kit::sizedBox(std::nullopt, 16)};
    if (!start_) {
      body.push_back(accountButton(
          c, {.kind = AccountButtonKind::tonal,
              .label = translate("Открыть Telegram"),
              .leading = kit::customPaint(std::make_shared<TelegramMarkPainter>(
                                              TelegramMarkStyle::plane, c.onSecondaryContainer),
                                          {18, 18}),
              .height = 44,
              .onTap = [this] { begin(); }}));
    } else {
      kit::TextStyle big = accountText(30, 800, c.onSurface);
      big.letterSpacing = 8;
      body.push_back(centredText(start_->confirm, big));
      body.push_back(kit::sizedBox(std::nullopt, 12));
      body.push_back(centredText(translate("Нажми в боте „Да“, если там тот же код"),
                                 accountText(13.5, 400, c.onSurfaceVariant)));
      body.push_back(kit::sizedBox(std::nullopt, 16));
      body.push_back(kit::center(ringSpinner(c.primary, 22)));
    }
    body.push_back(errorLine(error_));
    body.push_back(kit::sizedBox(std::nullopt, 16));
    body.push_back(
        kit::row({kit::spacer(), accountButton(c, {.kind = AccountButtonKind::text,
                                                   .label = translate("Отмена"),
                                                   .height = 40,
                                                   .onTap = [this] { finish(false); }})}));
    return kit::keyed(kit::Key("telegram_link_dialog"),
                      accountDialogFrame(ctx, stacked(body), 400));
  }

 private:
  void begin() { kit::spawn(beginFlow(weakThis<TelegramLinkState>())); }

  // Locks the state only long enough to clear the old message and fetch the client, then lets go
  // before waiting, so the request does not keep a closed dialog's state alive. If the state is
  // gone, `api` stays null and nothing is sent.
  static kit::Task<void> beginFlow(std::weak_ptr<TelegramLinkState> weak) {
    ApiClient* api = nullptr;
    if (auto s = weak.lock(); s && s->mounted()) {
      s->setState([&] { s->error_.reset(); });
      api = s->view().api;
    }
    if (!api) co_return;
    kit::Task<TelegramAuthStart> starting = startTelegramAuth(*api, kSignInDevice, true);
    auto settled = co_await settleCall(weak, std::move(starting));
    if (!settled) co_return;
    auto& s = settled.view;
    // start_ remains empty here, so the open button is still shown below the message and serves as
    // the retry.
    if (settled.error) {
      s->setState([&] { s->error_ = settled.error; });
      co_return;
    }
    const auto& start = settled.value;
    // Set before the timer starts, because poll() does nothing while start_ is empty.
    s->setState([&] { s->start_ = start; });
    (void)openExternalUrl(start->link);
    // A timer from an earlier run is stopped before it is replaced, so one series of ticks
    // remains. The new one captures the state weakly, since the timer is itself a member of that
    // state.
    s->timer_.cancel();
    s->timer_ = kit::Timer::periodic(std::chrono::seconds(2), [weak](std::int64_t) {
      if (auto t = weak.lock(); t && t->mounted()) t->poll();
    });
  }

  // One poll in flight: a slow answer is not overtaken by the next tick.
  void poll() {
    // With ticks every 2 s, a poll that takes 5 s lets the ticks at 2 s and 4 s pass unused, and
    // the next request leaves at 6 s.
    if (polling_ || !start_) return;
    polling_ = true;
    kit::spawn(pollFlow(weakThis<TelegramLinkState>(), view().api, *start_));
  }

  // `start` is a copy, so the request does not depend on start_, whose owner may be destroyed
  // during the wait.
  static kit::Task<void> pollFlow(std::weak_ptr<TelegramLinkState> weak, ApiClient* api,
                                  TelegramAuthStart start) {
    std::string status = "pending";
    try {
      // The user changes only while the dialog still waits for it.
      auto stillWaiting = [weak] {
        auto s = weak.lock();
        return s && s->mounted();
      };
      status = co_await pollTelegramAuth(*api, start, std::move(stillWaiting));
    } catch (...) {
      status = "pending";  // a failed poll is asked again on the next tick
    }
    auto s = weak.lock();
    if (!s || !s->mounted()) co_return;
    // Cleared before the "pending" test; if it stayed set on that path, poll() would refuse every
    // later tick and the dialog would wait for good.
    s->polling_ = false;
    if (status == "pending") co_return;
    // Whatever is neither "pending" nor "ok" is final as well and closes the dialog with false.
    s->finish(status == "ok");
  }

  // The timer goes first, so no new poll starts on a dialog that is closing. A poll already under
  // way ends at the mounted check in pollFlow.
  void finish(bool linked) {
    timer_.cancel();
    closeDialog(*view().handle, linked);
  }

  // Empty until the service has answered. It selects the stage build() draws and holds back
  // poll().
  std::optional<TelegramAuthStart> start_;
  kit::Timer timer_;
  bool polling_ = false;
};

std::unique_ptr<kit::StateBase> TelegramLinkView::createState() const {
  return std::make_unique<TelegramLinkState>();
}

// Common opening step of the five dialogs. Each caller passes the same maxWidth that its view
// gives its own frame, so the two numbers should be changed together.
template <class Make>
kit::Task<bool> showWithResult(kit::BuildContext& ctx, double maxWidth, Make make) {
  kit::DialogOptions options;
  options.maxWidth = maxWidth;
  return showAccountDialogForAnswer(ctx, options, std::move(make));
}

}  // namespace

// nullopt stands both for a refused dialog and for the proof `none`, where no dialog opens, so a
// caller that has to tell them apart must look at the proof first.
kit::Task<std::optional<DeletionProofAnswer>> askDeletionProof(kit::BuildContext& ctx,
                                                               ApiClient& api,
                                                               DeletionProof proof) {
  if (proof == DeletionProof::none) co_return std::nullopt;
  ApiClient* client = &api;
  // The dialog writes into these fields, and this coroutine still owns them once the views are
  // gone, which makes the reads after the wait possible.
  auto fields = std::make_shared<ProofFields>();
  auto make = [client, proof, fields](std::shared_ptr<DialogHandle> h) -> ViewPtr {
    return std::make_shared<DeletionProofView>(client, proof, fields, std::move(h));
  };
  const bool submitted = co_await showWithResult(ctx, 440, std::move(make));
  if (!submitted) co_return std::nullopt;
  // One member is set, matching the proof. A password field left blank gives a set but empty
  // string, not an unset one.
  DeletionProofAnswer answer;
  if (proof == DeletionProof::password) answer.password = fields->password.text->text();
  if (proof == DeletionProof::emailCode) answer.code = trimText(fields->code.text->text());
  co_return answer;
}

// A password takes precedence: an account with both a password and an address is asked for the
// password. An address that is present but empty counts as absent and leads to `none`.
DeletionProof deletionProofFor(const SessionUser& user) {
  if (user.hasPassword()) return DeletionProof::password;
  if (auto email = user.email(); email && !email->empty()) return DeletionProof::emailCode;
  return DeletionProof::none;
}

// The view keeps the address of `api`, so the client must stay alive until the returned task has
// completed.
kit::Task<bool> showPasswordDialog(kit::BuildContext& ctx, ApiClient& api, bool hasPassword,
                                   PasswordForm form) {
  ApiClient* client = &api;
  auto make = [client, hasPassword, form](std::shared_ptr<DialogHandle> h) -> ViewPtr {
    return std::make_shared<PasswordDialogView>(client, hasPassword, form, std::move(h));
  };
  co_return co_await showWithResult(ctx, 420, std::move(make));
}

// Copying `fields` copies shared pointers, so the dialog edits the caller's own controllers and
// not duplicates.
kit::Task<bool> showEditProfileDialog(kit::BuildContext& ctx, AccountNameFields fields) {
  auto make = [fields](std::shared_ptr<DialogHandle> h) -> ViewPtr {
    return std::make_shared<NamesDialogView>(fields, std::move(h));
  };
  co_return co_await showWithResult(ctx, 420, std::move(make));
}

kit::Task<bool> showTelegramLinkDialog(kit::BuildContext& ctx, ApiClient& api) {
  ApiClient* client = &api;
  auto make = [client](std::shared_ptr<DialogHandle> h) -> ViewPtr {
    return std::make_shared<TelegramLinkView>(client, std::move(h));
  };
  co_return co_await showWithResult(ctx, 400, std::move(make));
}

// The proof is worked out once, before the dialog opens; a change to the user while it is open
// does not switch the input shown.
kit::Task<bool> showDeleteAccountDialog(kit::BuildContext& ctx, ApiClient& api,
                                        const SessionUser& user) {
  ApiClient* client = &api;
  const DeletionProof proof = deletionProofFor(user);
  auto make = [client, proof](std::shared_ptr<DialogHandle> h) -> ViewPtr {
    return std::make_shared<DeleteAccountDialogView>(client, proof, std::move(h));
  };
  co_return co_await showWithResult(ctx, 440, std::move(make));
}

}  // namespace zevo::ui
