/*
 * Builds the two modal sign-in forms and runs their service calls. A show function wraps its view
 * in a factory and passes it to showWithResult; the state reports back through the DialogHandle,
 * with true after a success and false from the close button. A submit or a timer tick spawns a
 * static coroutine that holds the state weakly and returns to it through settleCall, whose empty
 * result ends the coroutine without touching the widget. The flags busy_ and polling_ stop a
 * second submit or poll while one is running. Fields live in the state, so rebuilding with another
 * mode keeps the typed text.
 */
#include "ui/account/sign_in_dialogs.h"

#include <any>
#include <memory>
#include <optional>

#include "toolkit/async/clock.h"
#include "toolkit/async/completer.h"
#include "toolkit/async/timer.h"
#include "toolkit/ui/text/text_editing.h"
#include "toolkit/ui/widgets/gestures.h"
#include "toolkit/ui/widgets/views.h"
#include "ui/account/account_dialog_answer.h"
#include "ui/account/account_form.h"
#include "ui/account/account_views.h"
#include "ui/account/country_flag_picker.h"
#include "ui/account/sign_in_calls.h"
#include "ui/base/i18n/translate.h"
#include "ui/common/controls/ring_spinner.h"
#include "ui/common/matching/text_match.h"
#include "ui/common/painters/service_marks.h"
#include "ui/service/api_exception.h"
#include "ui/shell/frame/shell_widgets.h"

namespace zevo::ui {
namespace {

using i18n::translate;
using kit::ViewPtr;

constexpr kit::Color kWarning = kit::Color::fromARGB(0xFFFFB4AB);

// Stretch gives the children the full dialog width, and the min main size lets the height follow
// the content, so the form grows when an error or the code field appears.
ViewPtr stacked(std::vector<ViewPtr> children) {
  return kit::column(std::move(children), {.crossAxisAlignment = kit::CrossAxisAlignment::stretch,
                                           .mainAxisSize = kit::MainAxisSize::min});
}

ViewPtr gapV(double h) {
  return kit::sizedBox(std::nullopt, h);
}

// The opaque hit behaviour makes the whole 36 by 36 square take the tap, not just the 20 px icon
// in its middle. The caller decides what closing involves: the Telegram dialog has a timer to stop
// first.
ViewPtr closeButton(const AccountColors& c, std::function<void()> onTap) {
  kit::Gestures tap;
  tap.behavior = kit::HitBehavior::opaque;
  tap.onTap = std::move(onTap);
  return kit::keyed(
      kit::Key("sign_in_dialog_close"),
      kit::tooltip(translate("Закрыть"),
                   kit::mouseRegion(
                       {.cursor = "pointer"},
                       kit::gestureDetector(
                           std::move(tap),
                           kit::sizedBox(
                               36, 36, kit::center(shellIcon("close", 20, c.onSurfaceVariant)))))));
}

// `make` receives the shared DialogHandle and returns the view. The handle has to end up in that
// view, because closeDialog on it is how the state gives the awaited bool.
template <class Make>
kit::Task<bool> showWithResult(kit::BuildContext& ctx, double maxWidth, bool dismissible,
                               Make make) {
  kit::DialogOptions options;
  options.maxWidth = maxWidth;
  options.barrierDismissible = dismissible;
  return showAccountDialogForAnswer(ctx, options, std::move(make));
}

// ---- login, registration, e-mail code ------------------------------------------------

class LoginDialogView : public kit::StatefulView {
 public:
  // The client is held as a plain pointer and not owned, so it must outlive the dialog and the
  // requests started from it.
  LoginDialogView(ApiClient* api, bool registerMode, bool emailAvailable,
                  std::shared_ptr<DialogHandle> handle)
      : api(api),
        registerMode(registerMode),
        emailAvailable(emailAvailable),
        handle(std::move(handle)) {}
  ApiClient* api;
  bool registerMode, emailAvailable;
  std::shared_ptr<DialogHandle> handle;
  std::unique_ptr<kit::StateBase> createState() const override;
};

// Two flags choose the form, and emailMode_ is tested before registerMode_. The latter survives a
// visit to the e-mail form: from registration, switching to e-mail and back shows registration
// again.
class LoginDialogState : public kit::State<LoginDialogView> {
 public:
  // The view gives just the starting mode; the switch button changes the state's own copy
  // afterwards.
  void initState() override { registerMode_ = view().registerMode; }

  ViewPtr build(kit::BuildContext& ctx) override {
    const AccountColors c = accountColorsOf(ctx);
    const char* title = emailMode_      ? "Вход по почте"
                        : registerMode_ ? "Регистрация"
                                        : "Вход в аккаунт";
    std::vector<ViewPtr> body{
        kit::row({kit::expanded(kit::text(translate(title), accountText(18, 800, c.onSurface))),
                  closeButton(c, [this] { closeDialog(*view().handle, false); })},
                 {.crossAxisAlignment = kit::CrossAxisAlignment::center}),
        gapV(14)};
    if (registerMode_ && !emailMode_) {
      body.push_back(field(c, name_, "login_dialog_name", "Имя (необязательно)", false, {}));
      body.push_back(gapV(10));
    }
    const char* idLabel = emailMode_      ? "Электронная почта"
                          : registerMode_ ? "Логин (@handle)"
                                          : "Логин или email";
    // One controller serves the login, the handle and the e-mail address, so text typed in one
    // mode is still there in the next. The suffix button appears in registration alone.
    body.push_back(field(c, id_, "login_dialog_id", idLabel, registerMode_ && !emailMode_,
                         [this](const std::string&) {
                           // In the password forms the password field still follows, so Enter here
                           // submits in e-mail mode only.
                           if (emailMode_) submit();
                         }));
    if (!emailMode_) {
      body.push_back(gapV(10));
      body.push_back(field(
          c, password_, "login_dialog_password", "Пароль", false,
          [this](const std::string&) { submit(); }, true));
    } else if (codeSent_) {
      body.push_back(gapV(10));
      body.push_back(field(c, code_, "login_dialog_code", "Код из письма", false,
                           [this](const std::string&) { submit(); }));
    }
    if (error_) {
      body.push_back(gapV(10));
      body.push_back(kit::keyed(kit::Key("login_dialog_error"),
                                kit::text(*error_, accountText(12.5, 500, kWarning))));
    }
    body.push_back(gapV(16));
    kit::Children switches;
    // Captures by reference, which is sound because it runs only during this build and before
    // `switches` is moved into the row. The tap callbacks outlive the build and therefore capture
    // `this` alone.
    auto textButton = [&](const char* key, const char* label, std::function<void()> tap) {
      switches.push_back(
          kit::keyed(kit::Key(key), accountButton(c, {.kind = AccountButtonKind::text,
                                                      .label = translate(label),
                                                      .height = 36,
                                                      .onTap = std::move(tap)})));
    };
    if (!emailMode_)
      textButton("login_dialog_register", registerMode_ ? "Уже есть аккаунт" : "Создать аккаунт",
                 [this] {
                   setState([&] {
                     registerMode_ = !registerMode_;
                     error_.reset();
                   });
                 });
    if (view().emailAvailable)
      textButton("login_dialog_email", emailMode_ ? "По паролю" : "По почте", [this] {
        // Clearing codeSent_ makes a return to the e-mail form begin with sending a code again,
        // and the old refusal does not follow the user into the other form.
        setState([&] {
          emailMode_ = !emailMode_;
          codeSent_ = false;
          error_.reset();
        });
      });
    const char* main = emailMode_      ? (codeSent_ ? "Войти" : "Отправить код")
                       : registerMode_ ? "Создать"
                                       : "Войти";
    body.push_back(
        kit::row({kit::expanded(kit::wrap(std::move(switches), {.spacing = 4, .runSpacing = 4})),
                  kit::keyed(kit::Key("login_dialog_submit"),
                             accountButton(c, {.label = translate(main),
                                               .busy = busy_,
                                               .height = 40,
                                               .onTap = [this] { submit(); }}))},
                 {.crossAxisAlignment = kit::CrossAxisAlignment::center}));
    return kit::keyed(kit::Key("login_dialog"), accountDialogFrame(ctx, stacked(body), 420));
  }

 private:
  // Controller and focus node belong to the state and are handed to the rebuilt widget each time;
  // creating them in build would lose the text and the focus on each setState.
  struct Field {
    std::shared_ptr<kit::TextEditingController> text =
        std::make_shared<kit::TextEditingController>();
    std::shared_ptr<kit::FocusNode> focus = std::make_shared<kit::FocusNode>();
  };

  // `flag` adds the suffix button, which works on the same controller as the field; `secret` hides
  // the typed characters.
  ViewPtr field(const AccountColors& c, Field& f, const char* key, const char* label, bool flag,
                std::function<void(const std::string&)> submitted, bool secret = false) {
    AccountFieldOptions o;
    o.controller = f.text;
    o.focus = f.focus;
    o.label = translate(label);
    o.obscure = secret;
    o.onSubmitted = std::move(submitted);
    if (flag) o.suffix = textFieldSuffixButton(f.text);
    return kit::keyed(kit::Key(key), accountField(c, o));
  }

  // Picks one call from the current mode, then hands it to settle. Empty input returns before
  // busy_ is set, with no request and no message, so the form stays usable.
  void submit() {
    if (busy_) return;
    std::string id = trimText(id_.text->text());
    if (id.empty()) return;
    ApiClient& api = *view().api;
    // The branches build different calls but settle takes one type, so each result is held here as
    // Task<void>. Any path that reaches the spawn below has filled it.
    std::optional<kit::Task<void>> call;
    bool sendsCode = false;
    if (emailMode_ && !codeSent_) {
      sendsCode = true;
      // Adapts the Json answer of startEmailCode to Task<void>. The lambda captures nothing on
      // purpose: it is a temporary, and a coroutine that used its captures after a suspension
      // would read a destroyed object. Parameters live in the coroutine frame instead.
      call = [](ApiClient& a, std::string email) -> kit::Task<void> {
        (void)co_await startEmailCode(a, std::move(email), "login");
      }(api, id);
    } else if (emailMode_) {
      call = verifyEmailCode(api, id, trimText(code_.text->text()), kSignInDevice);
    } else {
      // Taken as typed, unlike the other fields, since spaces at either end may belong to the
      // password.
      const std::string password = password_.text->text();
      if (password.empty()) return;
      if (registerMode_ || id.front() == '@') {
        id.erase(0, id.find_first_not_of('@') == std::string::npos ? id.size()
                                                                   : id.find_first_not_of('@'));
        if (id.empty()) return;
      }
      if (registerMode_) {
        std::string name = trimText(name_.text->text());
        call = registerAccount(api, id, password, kSignInDevice,
                               name.empty() ? std::nullopt : std::optional<std::string>(name));
      } else {
        call = loginWithPassword(api, id, password, kSignInDevice);
      }
    }
    setState([&] {
      busy_ = true;
      error_.reset();
    });
    kit::spawn(settle(weakThis<LoginDialogState>(), std::move(*call), sendsCode));
  }

  // `sendsCode` separates the two kinds of success: a mailed code keeps the dialog open and makes
  // the next submit verify it, anything else means the user is signed in. A failure leaves
  // codeSent_ as it was, so a wrong code can be typed again.
  static kit::Task<void> settle(std::weak_ptr<LoginDialogState> weak, kit::Task<void> call,
                                bool sendsCode) {
    auto settled = co_await settleCall(weak, std::move(call), shownFailureText);
    if (!settled) co_return;
    auto& s = settled.view;
    const auto& error = settled.error;
    // busy_ stays true on this path, so a further Enter or tap cannot start another sign-in while
    // the dialog goes away.
    if (!error && !sendsCode) {
      closeDialog(*s->view().handle, true);
      co_return;
    }
    s->setState([&] {
      s->busy_ = false;
      s->error_ = error;
      if (!error) s->codeSent_ = true;
    });
  }

  Field id_, password_, name_, code_;
  bool registerMode_ = false, emailMode_ = false, codeSent_ = false, busy_ = false;
  std::optional<std::string> error_;
};

std::unique_ptr<kit::StateBase> LoginDialogView::createState() const {
  return std::make_unique<LoginDialogState>();
}

// ---- Telegram ------------------------------------------------------------------------

class TelegramLoginView : public kit::StatefulView {
 public:
  TelegramLoginView(ApiClient* api, bool linkMode, std::shared_ptr<DialogHandle> handle)
      : api(api), linkMode(linkMode), handle(std::move(handle)) {}
  ApiClient* api;
  bool linkMode;
  std::shared_ptr<DialogHandle> handle;
  std::unique_ptr<kit::StateBase> createState() const override;
};

// Runs in stages: begin asks for a start and opens the link, then a periodic timer calls poll, and
// a final status or the time cap stops the timer. start_ is empty until the first answer arrives.
class TelegramLoginState : public kit::State<TelegramLoginView> {
 public:
  void initState() override { kit::spawn(begin(weakThis<TelegramLoginState>())); }
  // A dismissal by tapping outside does not pass through finish, so the timer has to be stopped
  // here too.
  void dispose() override { timer_.cancel(); }

  ViewPtr build(kit::BuildContext& ctx) override {
    const AccountColors c = accountColorsOf(ctx);
    std::vector<ViewPtr> body{
        kit::row({kit::customPaint(
                      std::make_shared<TelegramMarkPainter>(TelegramMarkStyle::badge, c.onSurface),
                      {20, 20}),
                  kit::sizedBox(10, 0),
                  kit::expanded(kit::text(
                      translate(view().linkMode ? "Привязка Telegram" : "Вход через Telegram"),
                      accountText(18, 800, c.onSurface))),
                  closeButton(c, [this] { finish(false); })},
                 {.crossAxisAlignment = kit::CrossAxisAlignment::center}),
        gapV(16)};
    // Spinner, error and instructions exclude one another: an error takes the place of the code
    // and the link button even while polling continues.
    if (busy_) {
      body.push_back(kit::center(ringSpinner(c.primary, 24)));
    } else if (error_) {
      body.push_back(kit::keyed(kit::Key("telegram_dialog_error"),
                                kit::text(*error_, accountText(13.5, 500, kWarning))));
    } else {
      body.push_back(
          kit::text(translate("Подтвердите запрос в боте Telegram и сверьте код подтверждения:"),
                    accountText(13.5, 400, c.onSurfaceVariant)));
      if (start_) {
        if (!start_->confirm.empty()) {
          kit::TextStyle big = accountText(26, 800, c.onSurface);
          big.letterSpacing = 6;
          kit::BoxDecoration box;
          box.color = c.surfaceContainerHigh;
          box.borderRadius = kit::BorderRadius::circular(14);
          body.push_back(gapV(14));
          body.push_back(
              kit::keyed(kit::Key("telegram_dialog_code"),
                         kit::decorated(box, kit::padding(kit::EdgeInsets{12, 12, 12, 12},
                                                          centredText(start_->confirm, big)))));
        }
        body.push_back(gapV(14));
        // The button's callback keeps its own copy of the link, so it does not depend on start_
        // when tapped later.
        const std::string link = start_->link;
        body.push_back(
            accountButton(c, {.kind = AccountButtonKind::tonal,
                              .label = translate("Открыть Telegram ещё раз"),
                              .leading = shellIcon("open_in_new", 18, c.onSecondaryContainer),
                              .height = 42,
                              .onTap = [link] { (void)openExternalUrl(link); }}));
      }
    }
    return kit::keyed(kit::Key("telegram_login_dialog"),
                      accountDialogFrame(ctx, stacked(body), 420));
  }

 private:
  // The strong reference ends with the `if` block, before the first co_await, so a pending request
  // does not keep a closed dialog's state alive. The client pointer and the mode are copied out
  // for that reason.
  static kit::Task<void> begin(std::weak_ptr<TelegramLoginState> weak) {
    ApiClient* api = nullptr;
    bool link = false;
    if (auto s = weak.lock(); s && s->mounted()) {
      api = s->view().api;
      link = s->view().linkMode;
    }
    if (!api) co_return;
    kit::Task<TelegramAuthStart> starting = startTelegramAuth(*api, kSignInDevice, link);
    auto settled = co_await settleCall(weak, std::move(starting), shownFailureText);
    if (!settled) co_return;  // closed meanwhile: nothing opened, no timer
    auto& s = settled.view;
    const auto& start = settled.value;
    s->setState([&] {
      s->busy_ = false;
      s->error_ = settled.error;
      s->start_ = start;
    });
    // The start value may be read only after this check; a failed call has none.
    if (settled.error) co_return;
    // Without an opened link the user cannot confirm, so no timer is started and the error stays.
    if (!openExternalUrl(start->link)) {
      s->setState([&] { s->error_ = translate("Не удалось завершить вход через Telegram"); });
      co_return;
    }
    // Must be set before the first tick, because poll measures the time cap from it. The wait for
    // the start request itself is not counted.
    s->startedAt_ = kit::clock().now();
    s->timer_ = kit::Timer::periodic(std::chrono::seconds(2), [weak](std::int64_t) {
      if (auto t = weak.lock(); t && t->mounted()) t->poll();
    });
  }

  // One poll in flight: a slow answer is not overtaken by the next tick.
  void poll() {
    if (!start_) return;
    // Checked before polling_, so a request that hangs cannot hold off the cap. With exact 2 s
    // ticks the one at 600 s stops the timer instead of asking, after at most 299 polls. A request
    // still running then is not withdrawn: an "ok" from it still closes the dialog with true.
    if (kit::clock().now() - startedAt_ >= kTelegramPollCap) {
      timer_.cancel();
      setState([&] { error_ = telegramStatusText("expired"); });
      return;
    }
    if (polling_) return;
    polling_ = true;
    kit::spawn(pollOnce(weakThis<TelegramLoginState>(), view().api, *start_, view().linkMode));
  }

  static kit::Task<void> pollOnce(std::weak_ptr<TelegramLoginState> weak, ApiClient* api,
                                  TelegramAuthStart start, bool link) {
    // A sign-in the user no longer waits for (the dialog closed, or
    // another sign-in came first) is not applied.
    std::function<bool()> wanted = [weak, api, link] {
      // Linking expects a signed-in user, so a token is no obstacle there. In sign-in mode a token
      // means a session already exists, and the answer must not replace it.
      auto s = weak.lock();
      return s && s->mounted() && (link || !api->token());
    };
    kit::Task<std::string> polling = pollTelegramAuth(*api, start, std::move(wanted));
    auto settled = co_await settleCall(weak, std::move(polling), shownFailureText);
    if (!settled) co_return;
    auto& s = settled.view;
    // Cleared before the error check, so a failed request also frees the next tick to ask again.
    s->polling_ = false;
    if (settled.error) {
      s->setState([&] { s->error_ = settled.error; });  // polling goes on
      co_return;
    }
    const std::string& status = *settled.value;
    // The one status that leaves the timer running; any other is final, including one this code
    // does not know.
    if (status == "pending") co_return;
    s->timer_.cancel();
    if (status == "ok") {
      s->finish(true);
      co_return;
    }
    s->setState([&] { s->error_ = telegramStatusText(status); });
  }

  // Shared by the close button and a confirmed sign-in; the timer is stopped first so that no tick
  // follows the closing.
  void finish(bool ok) {
    timer_.cancel();
    closeDialog(*view().handle, ok);
  }

  std::optional<TelegramAuthStart> start_;
  std::optional<std::string> error_;
  // busy_ starts true because begin is launched from initState: the first build shows the spinner
  // rather than instructions without a code.
  bool busy_ = true, polling_ = false;
  kit::Duration startedAt_{0};
  kit::Timer timer_;
};

std::unique_ptr<kit::StateBase> TelegramLoginView::createState() const {
  return std::make_unique<TelegramLoginState>();
}

}  // namespace

// An unknown status gets the general failure text. poll passes "expired" itself when the time cap
// is reached, so a local timeout reads the same as one reported by the service.
std::string telegramStatusText(const std::string& status) {
  if (status == "denied") return translate("Вход отклонён в Telegram");
  if (status == "expired") return translate("Срок действия запроса истёк");
  if (status == "telegram_taken") return translate("Этот Telegram уже привязан к другому аккаунту");
  return translate("Не удалось завершить вход через Telegram");
}

// `api` is taken by reference into a coroutine and must stay alive until the answer arrives. The
// width 420 matches the frame the view builds, and `true` lets a tap outside dismiss the dialog.
kit::Task<bool> showLoginDialog(kit::BuildContext& ctx, ApiClient& api, bool registerMode,
                                bool emailAvailable) {
  ApiClient* client = &api;
  auto make = [client, registerMode, emailAvailable](std::shared_ptr<DialogHandle> h) -> ViewPtr {
    return std::make_shared<LoginDialogView>(client, registerMode, emailAvailable, std::move(h));
  };
  co_return co_await showWithResult(ctx, 420, true, std::move(make));
}

// linkMode changes the title, the start request and the token rule applied to an "ok"; the
// dialog's course is otherwise the same.
kit::Task<bool> showTelegramLoginDialog(kit::BuildContext& ctx, ApiClient& api, bool linkMode) {
  ApiClient* client = &api;
  auto make = [client, linkMode](std::shared_ptr<DialogHandle> h) -> ViewPtr {
    return std::make_shared<TelegramLoginView>(client, linkMode, std::move(h));
  };
  co_return co_await showWithResult(ctx, 420, true, std::move(make));
}

}  // namespace zevo::ui
