/*
 * Draws the sign-in page and runs its flows: password login, registration, password reset, email
 * code, Telegram, and a button for the QR dialog. The layout is rebuilt from plain state fields,
 * which the handlers change inside setState. A form's submit method checks its busy flag and its
 * input, then gives the network task to runBusy, whose coroutine clears the flag and shows the
 * error or runs a follow-up. Telegram instead opens a link and polls on a timer, with a serial
 * number telling the current run from older ones. Coroutines and timers hold the page weakly and
 * check that it is still mounted before they touch it.
 */
#include "ui/account/login_page.h"

#include <cairo.h>

#include <array>
#include <chrono>
#include <functional>
#include <optional>
#include <string>

#include "toolkit/async/clock.h"
#include "toolkit/async/timer.h"
#include "toolkit/ui/overlays/navigator.h"
#include "toolkit/ui/scrolling/scrollable.h"
#include "toolkit/ui/widgets/gestures.h"
#include "toolkit/ui/widgets/media.h"
#include "toolkit/ui/widgets/views.h"
#include "ui/account/account_form.h"
#include "ui/account/account_views.h"
#include "ui/account/app_mark.h"
#include "ui/account/country_flag_picker.h"
#include "ui/account/qr_login_dialog.h"
#include "ui/account/sign_in_calls.h"
#include "ui/base/i18n/translate.h"
#include "ui/common/controls/segmented_choice.h"
#include "ui/common/matching/text_match.h"
#include "ui/common/motion/phase_drivers.h"
#include "ui/common/painters/service_marks.h"
#include "ui/service/api_client.h"
#include "ui/shell/frame/app_theme_scope.h"
#include "ui/shell/frame/shell_widgets.h"

namespace zevo::ui {
namespace {

using i18n::translate;
using kit::ViewPtr;

// The Telegram poll gives up after this long without an answer other than
// "pending".
constexpr auto kTelegramPollLimit = std::chrono::minutes(10);
// Ten minutes at this pace allow about 300 ticks; a tick that finds the previous poll unanswered
// sends nothing.
constexpr auto kTelegramPollPeriod = std::chrono::seconds(2);

// The values index fields_ and focus_ and form the widget keys, so they have to run from 0 without
// gaps. kFieldCount sizes both arrays and must stay last.
enum Field : int {
  kEmailAddress,
  kEmailCode,
  kLogin,
  kPassword,
  kRegUsername,
  kRegPassword,
  kRegRepeat,
  kResetEmail,
  kResetCode,
  kResetPassword,
  kFieldCount
};
// The four password fields' "show in clear" flags.
enum Secret : int { kShowPassword, kShowRegPassword, kShowRegRepeat, kShowResetPassword };

// Two soft glows behind the card.
class GlowPainter : public kit::Painter {
 public:
  GlowPainter(kit::Color a, kit::Color b) : a_(a), b_(b) {}
  void paint(cairo_t* cr, kit::Size size) const override {
    auto glow = [&](double cx, double cy, double r, kit::Color c) {
      cairo_pattern_t* p = cairo_pattern_create_radial(cx, cy, 0, cx, cy, r);
      cairo_pattern_add_color_stop_rgba(p, 0, c.r, c.g, c.b, c.a);
      // The gradient ends fully transparent, and cairo's default extend mode carries that end
      // colour past r, so filling the whole area shows nothing outside the circle.
      cairo_pattern_add_color_stop_rgba(p, 1, c.r, c.g, c.b, 0);
      cairo_set_source(cr, p);
      cairo_rectangle(cr, 0, 0, size.width, size.height);
      cairo_fill(cr);
      // cairo_set_source took its own reference; this drops the one from creation, which would
      // otherwise leak on each paint.
      cairo_pattern_destroy(p);
    };
    // The radius follows the longer side. At 1000 by 600 it is 550, with the centres at (120, 60)
    // and (900, 570).
    const double r = std::max(size.width, size.height) * 0.55;
    glow(size.width * 0.12, size.height * 0.1, r, a_);
    glow(size.width * 0.9, size.height * 0.95, r, b_);
  }
  bool shouldRepaint(const kit::Painter& old) const override {
    // The cast is unchecked, so `old` has to be a GlowPainter.
    const auto& o = static_cast<const GlowPainter&>(old);
    return !(o.a_ == a_) || !(o.b_ == b_);
  }

 private:
  kit::Color a_, b_;
};

// Holds what must survive rebuilds: the field controllers, the chosen form, the busy flags and the
// Telegram run. Each kind of request has a flag that bars a second start while the first is under
// way.
class LoginPageState : public kit::State<LoginPage> {
 public:
  // The controllers are made once here, since making them in build would lose the typed text.
  // Until loadMethods answers, the page offers just the password forms.
  void initState() override {
    for (auto& c : fields_) c = std::make_shared<kit::TextEditingController>();
    for (auto& f : focus_) f = std::make_shared<kit::FocusNode>();
    kit::spawn(loadMethods(weakThis<LoginPageState>(), view().api));
  }

  // Besides stopping its timer, stopTelegramPoll raises the serial, so a poll still waiting for
  // its answer finds itself outdated, and it closes the code dialog.
  void dispose() override {
    countdownTimer_.cancel();
    stopTelegramPoll();
  }

  ViewPtr build(kit::BuildContext& ctx) override {
    const AccountColors c = accountColorsOf(ctx);
    const kit::Size window = kit::mediaOf(ctx).size;
    // A height of 0 keeps the normal layout; 479 is compact and 480 is not.
    compact_ = window.height > 0 && window.height < 480;
    const double band = compact_ ? 96 : 128;

    ViewPtr background = kit::colored(
        c.surface,
        kit::customPaint(std::make_shared<GlowPainter>(c.primary.withOpacity(0.22),
                                                       c.secondaryContainer.withOpacity(0.35)),
                         {}));
    LoginRibbonsOptions ribbons;
    ribbons.colourA = c.primary;
    ribbons.colourB = c.onSecondaryContainer;
    ribbons.height = band;
    // Decoration only, so it must not take pointer events.
    ViewPtr waves = kit::ignorePointer(true, loginRibbonsHeader(ribbons));

    ViewPtr card = buildCard(c);
    // The minimum height of one window gives the centring room to work in. A card taller than that
    // grows the content, which then scrolls.
    ViewPtr centred = kit::scrollView(kit::constrained(
        {0, kit::kInfinity, std::max(0.0, window.height), kit::kInfinity},
        kit::center(kit::padding(kit::EdgeInsets{16, compact_ ? 36.0 : 48.0, 16, 16},
                                 kit::constrained({0, 424, 0, kit::kInfinity}, card)))));
    // Later children lie over earlier ones, so the card covers the waves. The band is centred by
    // height: 800 with a band of 128 puts its top at 336. The clamp keeps the top at 0 in a window
    // lower than the band.
    return kit::stack({kit::fill(background),
                       kit::positioned({.left = 0,
                                        .top = std::max(0.0, (window.height - band) / 2),
                                        .right = 0,
                                        .height = band},
                                       waves),
                       kit::fill(centred)},
                      kit::Alignment::topLeft(), kit::StackFit::expand);
  }

  // ---- test hooks ----
  bool emailAvailable() const { return emailAvailable_; }

 private:
  // ---- layout ----

  ViewPtr gap(double h) const { return kit::sizedBox(std::nullopt, h); }
  double buttonHeight() const { return compact_ ? 42 : 48; }

  ViewPtr buildCard(const AccountColors& c) {
    const double tile = compact_ ? 48 : 56;
    const double mark = compact_ ? 32 : 38;
    kit::BoxDecoration tileDeco;
    tileDeco.color = c.primary.withOpacity(0.16);
    tileDeco.borderRadius = kit::BorderRadius::circular(compact_ ? 14 : 16);
    kit::Children col;
    col.push_back(kit::center(kit::decorated(
        tileDeco, kit::sizedBox(tile, tile, kit::center(appMark(mark, c.primary))))));
    col.push_back(gap(compact_ ? 10 : 14));
    col.push_back(centredText("Zevo Music", accountText(compact_ ? 21 : 24, 800, c.onSurface)));
    col.push_back(gap(4));
    col.push_back(centredText(translate("Лайки, плейлисты и «Моя волна» на всех устройствах"),
                              accountText(13.5, 400, c.onSurfaceVariant)));
    col.push_back(gap(compact_ ? 14 : 20));
    // Without email support there is nothing to choose between, and the password forms are shown
    // whatever method_ holds.
    if (emailAvailable_) {
      std::vector<SegmentOption> methods{{std::nullopt, translate("Почта")},
                                         {std::nullopt, translate("Логин")}};
      col.push_back(segmentedChoice(
          controlPalette(themeContextOf(context())), std::move(methods), method_,
          [this](int i) { setState([&] { method_ = i; }); }, compact_, 392.0));
      col.push_back(gap(12));
    }
    if (emailAvailable_ && method_ == 0) {
      buildEmailForm(c, col);
    } else {
      buildPasswordForms(c, col);
    }
    col.push_back(gap(compact_ ? 14 : 18));
    col.push_back(captionDivider(c, translate("или быстро через")));
    col.push_back(gap(compact_ ? 12 : 14));
    col.push_back(kit::row(
        {kit::expanded(telegramButton(c)), kit::sizedBox(10, 0), kit::expanded(qrButton(c))}));

    kit::BoxDecoration d;
    d.color = c.surfaceContainer.withOpacity(0.88);
    d.borderRadius = kit::BorderRadius::circular(28);
    d.border = kit::BorderSide{c.outlineVariant.withOpacity(0.55), 1, {}};
    return kit::decorated(
        d, kit::padding(
               compact_ ? 18 : 24,
               kit::column(std::move(col), {.crossAxisAlignment = kit::CrossAxisAlignment::stretch,
                                            .mainAxisSize = kit::MainAxisSize::min})));
  }

  // Builds one input from its Field index, which picks the controller, the focus node and the key.
  // The label arrives untranslated and is translated here. Passing a Secret obscures the text and
  // adds the toggle.
  ViewPtr field(const AccountColors& c, Field f, std::string label,
                std::function<void(const std::string&)> onSubmitted,
                std::optional<Secret> secret = {}, std::size_t maxLength = 0,
                bool autofocus = false) {
    AccountFieldOptions field;
    field.controller = fields_[f];
    field.focus = focus_[f];
    field.label = translate(label);
    if (secret) {
      field.obscure = !shown_[*secret];
      // Copied out because the toggle runs long after the parameter is gone.
      const Secret s = *secret;
      field.onToggleObscure = [this, s] { setState([&] { shown_[s] = !shown_[s]; }); };
    }
    field.maxLength = maxLength;
    field.autofocus = autofocus;
    field.onSubmitted = std::move(onSubmitted);
    if (f == kRegUsername) field.suffix = textFieldSuffixButton(fields_[f]);
    // Keyed: a field keeps its element (and its focus node's attachment)
    // when rows above it come and go.
    return kit::keyed(kit::Key("field_" + std::to_string(int(f))),
                      accountField(c, std::move(field)));
  }
  // Gives a submit handler that moves the focus to `f`, so Enter walks through the fields of a
  // form.
  auto next(Field f) {
    return [this, f](const std::string&) { focus_[f]->requestFocus(); };
  }

  void buildPasswordForms(const AccountColors& c, kit::Children& col) {
    std::vector<SegmentOption> forms{{std::nullopt, translate("Вход")},
                                     {std::nullopt, translate("Регистрация")}};
    col.push_back(segmentedChoice(
        controlPalette(themeContextOf(context())), std::move(forms), form_,
        [this](int i) { setState([&] { form_ = i; }); }, compact_, 392.0));
    col.push_back(gap(12));
    // Registration is tested before resetMode_, so switching to it during a reset and back again
    // returns to the reset form.
    if (form_ == 1) {
      col.push_back(field(c, kRegUsername, "Имя пользователя", next(kRegPassword)));
      col.push_back(gap(10));
      col.push_back(field(c, kRegPassword, "Пароль", next(kRegRepeat), kShowRegPassword));
      col.push_back(gap(10));
      col.push_back(field(
          c, kRegRepeat, "Повторить пароль", [this](const std::string&) { submitRegister(); },
          kShowRegRepeat));
      col.push_back(gap(14));
      col.push_back(accountButton(c, {.label = translate("Создать аккаунт"),
                                      .busy = registerBusy_,
                                      .height = buttonHeight(),
                                      .onTap = [this] { submitRegister(); }}));
      return;
    }
    if (resetMode_) {
      buildResetForm(c, col);
      return;
    }
    col.push_back(field(c, kLogin, "Логин или почта", next(kPassword)));
    col.push_back(gap(10));
    col.push_back(field(
        c, kPassword, "Пароль", [this](const std::string&) { submitLogin(); }, kShowPassword));
    // A reset relies on an emailed code, so the link appears only with email support; otherwise a
    // gap takes its place.
    if (emailAvailable_) {
      col.push_back(kit::align(
          kit::Alignment::centerRight(),
          accountButton(c, {.kind = AccountButtonKind::text,
                            .label = translate("Забыли пароль?"),
                            .height = 34,
                            .onTap = [this] { setState([&] { resetMode_ = true; }); }})));
    } else {
      col.push_back(gap(14));
    }
    col.push_back(accountButton(c, {.label = translate("Войти в Zevo Music"),
                                    .busy = loginBusy_,
                                    .height = buttonHeight(),
                                    .onTap = [this] { submitLogin(); }}));
  }

  // Both steps share one form. The code and password fields join the email field once a code has
  // been sent, and submitReset reads the address from that same field again.
  void buildResetForm(const AccountColors& c, kit::Children& col) {
    col.push_back(
        field(c, kResetEmail, "Почта", [this](const std::string&) { requestResetCode(); }));
    col.push_back(gap(10));
    col.push_back(accountButton(c, {.kind = AccountButtonKind::tonal,
                                    .label = translate("Получить код"),
                                    .busy = resetBusy_,
                                    .height = buttonHeight(),
                                    .onTap = [this] { requestResetCode(); }}));
    if (resetCodeSent_) {
      col.push_back(gap(10));
      col.push_back(field(c, kResetCode, "Код", next(kResetPassword), std::nullopt, 12, true));
      col.push_back(gap(10));
      col.push_back(field(
          c, kResetPassword, "Новый пароль", [this](const std::string&) { submitReset(); },
          kShowResetPassword));
      col.push_back(gap(12));
      col.push_back(accountButton(c, {.label = translate("Сменить пароль"),
                                      .busy = resetBusy_,
                                      .height = buttonHeight(),
                                      .onTap = [this] { submitReset(); }}));
    }
    col.push_back(gap(4));
    // Cancelling clears just resetMode_. The typed text and resetCodeSent_ stay, so reopening the
    // form continues at the step it had reached.
    col.push_back(kit::center(
        accountButton(c, {.kind = AccountButtonKind::text,
                          .label = translate("Отмена"),
                          .height = 34,
                          .onTap = [this] { setState([&] { resetMode_ = false; }); }})));
  }

  void buildEmailForm(const AccountColors& c, kit::Children& col) {
    col.push_back(
        field(c, kEmailAddress, "Почта", [this](const std::string&) { requestLoginCode(); }));
    col.push_back(gap(10));
    ViewPtr getCode = accountButton(c, {.kind = AccountButtonKind::tonal,
                                        .label = translate("Получить код"),
                                        .busy = emailBusy_,
                                        .height = buttonHeight(),
                                        .onTap = [this] { requestLoginCode(); }});
    if (!codeSent_) {
      col.push_back(getCode);
    } else {
      // While the countdown runs the label shows the seconds left, such as "45 с", and the button
      // is disabled; at 0 it offers another send.
      const std::string again = countdown_ > 0 ? std::to_string(countdown_) + " " + translate("с")
                                               : translate("Отправить ещё раз");
      ViewPtr resend = accountButton(c, {.kind = AccountButtonKind::tonal,
                                         .label = again,
                                         .enabled = countdown_ == 0 && !emailBusy_,
                                         .height = buttonHeight(),
                                         .onTap = [this] { requestLoginCode(); }});
      // One above the other when the form is narrow.
      col.push_back(kit::builder([getCode, resend](kit::BuildContext& ctx) -> ViewPtr {
        // The width left inside the card: 32 is the outer padding of 16 on both sides, 48 the
        // card's 24 on both sides. A window of 360 leaves 328 - 48 = 280 and stacks the buttons;
        // one of 400 leaves 320 and sets them side by side.
        const double cardWidth = std::min(424.0, kit::mediaOf(ctx).size.width - 32) - 48;
        if (cardWidth < 300)
          return kit::column({getCode, kit::sizedBox(std::nullopt, 8), resend},
                             {.crossAxisAlignment = kit::CrossAxisAlignment::stretch,
                              .mainAxisSize = kit::MainAxisSize::min});
        return kit::row({kit::expanded(getCode), kit::sizedBox(8, 0), kit::expanded(resend)});
      }));
      col.push_back(gap(10));
      // The last argument asks for focus, so the user can type the code as soon as the field
      // appears.
      col.push_back(field(
          c, kEmailCode, "Код", [this](const std::string&) { submitEmailCode(); }, std::nullopt, 12,
          true));
      col.push_back(gap(12));
      col.push_back(accountButton(c, {.label = translate("Войти"),
                                      .busy = emailBusy_,
                                      .height = buttonHeight(),
                                      .onTap = [this] { submitEmailCode(); }}));
    }
    col.push_back(gap(10));
    col.push_back(centredText(translate("Нет аккаунта — он создастся сам"),
                              accountText(12.5, 400, c.onSurfaceVariant)));
  }

  ViewPtr telegramButton(const AccountColors& c) {
    const double h = compact_ ? 42 : 46;
    // Busy covers only the request that starts the flow, not the polling after it. A tap during
    // polling therefore begins a new run, which replaces the old one.
    if (telegramBusy_) {
      return accountButton(c, {.kind = AccountButtonKind::tonal,
                               .label = translate("Подключение…"),
                               .busy = true,
                               .height = h});
    }
    return accountButton(
        c, {.kind = AccountButtonKind::tonal,
            .label = "Telegram",
            .leading = kit::customPaint(std::make_shared<TelegramMarkPainter>(
                                            TelegramMarkStyle::badge, c.onSecondaryContainer),
                                        {18, 18}),
            .height = h,
            .onTap = [this] { startTelegram(); }});
  }

  ViewPtr qrButton(const AccountColors& c) {
    return accountButton(c, {.kind = AccountButtonKind::tonal,
                             .label = translate("По QR"),
                             .leading = shellIcon("qr_code_2", 18, c.onSecondaryContainer),
                             .height = compact_ ? 42.0 : 46.0,
                             .onTap = [this] { showQrLoginDialog(context(), *view().api); }});
  }

  // ---- flows ----

  std::string text(Field f) const { return fields_[f]->text(); }
  // For logins, addresses and codes. Passwords are read through text() instead, because spaces in
  // them may be intended.
  std::string trimmed(Field f) const { return trimText(fields_[f]->text()); }

  void snack(const std::string& message) { showAccountSnack(context(), message); }

  // Runs `call` with `busy` set; its failure becomes a snack bar, its
  // success runs `done`. Nothing of the page is touched once it is gone.
  void runBusy(bool LoginPageState::*busy, kit::Task<void> call,
               std::function<void(LoginPageState&)> done = {}) {
    // The flag is set before the task is spawned, so a second tap is already turned away by the
    // submit method. Taking a pointer to member lets one routine serve the login, registration,
    // reset and email flags.
    setState([&] { this->*busy = true; });
    kit::spawn(guarded(weakThis<LoginPageState>(), busy, std::move(call), std::move(done)));
  }

  // Static, so the coroutine frame holds a weak pointer and no `this` that could dangle after a
  // suspension.
  static kit::Task<void> guarded(std::weak_ptr<LoginPageState> weak, bool LoginPageState::*busy,
                                 kit::Task<void> call, std::function<void(LoginPageState&)> done) {
    auto settled = co_await settleCall(std::move(weak), std::move(call));
    if (!settled) co_return;
    auto& s = settled.view;
    // Cleared before the snack or the follow-up, so `done` meets a page that is idle again. The
    // sign-in calls pass no follow-up, and for them success only clears the flag.
    s->setState([&] { s.get()->*busy = false; });
    if (const auto& error = settled.error) {
      s->snack(*error);
    } else if (done) {
      done(*s);
    }
  }

  static kit::Task<void> loadMethods(std::weak_ptr<LoginPageState> weak, ApiClient* api) {
    Json methods;
    try {
      methods = co_await getAuthMethods(*api);
    } catch (...) {
      co_return;  // login and registration only
    }
    auto s = weak.lock();
    // The page may have been closed while the request ran; the client pointer was passed in
    // separately, so the request itself never needed the page.
    if (!s || !s->mounted()) co_return;
    auto email = methods.find("email");
    const bool available = email != methods.end() && email->is_boolean() && email->get<bool>();
    // method_ starts at the password side, so a late answer adds the method choice without
    // replacing the form the user is typing in.
    s->setState([&] { s->emailAvailable_ = available; });
  }

  void submitLogin() {
    if (loginBusy_) return;
    std::string login = trimmed(kLogin);
    // Drops all leading "@": "@@user" becomes "user". For "@" alone the search gives npos, which
    // substr would answer with an exception, so size() is used and the empty login is refused
    // below.
    if (login.starts_with('@'))
      login = login.substr(login.find_first_not_of('@') == std::string::npos
                               ? login.size()
                               : login.find_first_not_of('@'));
    const std::string password = text(kPassword);
    if (login.empty() || password.empty()) return;
    runBusy(&LoginPageState::loginBusy_,
            loginWithPassword(*view().api, login, password, kSignInDevice));
  }

  void submitRegister() {
    if (registerBusy_) return;
    std::string username = trimmed(kRegUsername);
    const auto first = username.find_first_not_of('@');
    // The same stripping of "@" as for the login; a name made of nothing else becomes empty.
    username = first == std::string::npos ? std::string() : username.substr(first);
    const std::string password = text(kRegPassword), repeat = text(kRegRepeat);
    // Empty fields are ignored silently, while passwords that differ are reported; in neither case
    // is anything sent.
    if (username.empty() || password.empty() || repeat.empty()) return;
    if (password != repeat) {
      snack(translate("Пароли не совпадают"));
      return;
    }
    runBusy(&LoginPageState::registerBusy_,
            registerAccount(*view().api, username, password, kSignInDevice));
  }

  void requestResetCode() {
    if (resetBusy_) return;
    const std::string email = trimmed(kResetEmail);
    if (email.empty()) return;
    // The second step opens only after the service took the request; a failure leaves the form as
    // it was and shows the error.
    runBusy(&LoginPageState::resetBusy_, discard(startEmailCode(*view().api, email, "reset")),
            [](LoginPageState& s) { s.setState([&] { s.resetCodeSent_ = true; }); });
  }

  void submitReset() {
    // Shared with requestResetCode, so asking for a code and changing the password cannot overlap.
    if (resetBusy_) return;
    const std::string email = trimmed(kResetEmail), code = trimmed(kResetCode);
    const std::string password = text(kResetPassword);
    if (email.empty() || code.empty() || password.empty()) return;
    runBusy(&LoginPageState::resetBusy_,
            resetPassword(*view().api, email, code, password, kSignInDevice));
  }

  // Serves the first send and the repeat alike. The countdown starts only on success, so after a
  // failure the user can try again at once.
  void requestLoginCode() {
    if (emailBusy_) return;
    const std::string email = trimmed(kEmailAddress);
    if (email.empty()) return;
    runBusy(&LoginPageState::emailBusy_, discard(startEmailCode(*view().api, email, "login")),
            [](LoginPageState& s) { s.startCountdown(); });
  }

  void startCountdown() {
    setState([&] {
      codeSent_ = true;
      countdown_ = 60;
    });
    // A repeat send may find the earlier timer still running; with both alive the count would fall
    // by two each second.
    countdownTimer_.cancel();
    // A strong pointer here would let the timer, which the page owns, keep the page alive.
    auto weak = weakThis<LoginPageState>();
    countdownTimer_ = kit::Timer::periodic(std::chrono::seconds(1), [weak](std::int64_t) {
      auto s = weak.lock();
      if (!s || !s->mounted()) return;
      if (s->countdown_ > 0) s->setState([&] { --s->countdown_; });
      // Tested after the decrement, so the tick that goes from 1 to 0 is also the last one.
      if (s->countdown_ <= 0) s->countdownTimer_.cancel();
    });
  }

  void submitEmailCode() {
    // emailBusy_ is shared with requestLoginCode, so a code is not submitted while a new one is
    // being requested.
    if (emailBusy_) return;
    const std::string email = trimmed(kEmailAddress), code = trimmed(kEmailCode);
    if (email.empty() || code.empty()) return;
    runBusy(&LoginPageState::emailBusy_, verifyEmailCode(*view().api, email, code, kSignInDevice));
  }

  // Adapts a call with a JSON answer to the Task<void> that runBusy takes. An exception still
  // passes through and is reported there.
  static kit::Task<void> discard(kit::Task<Json> call) { (void)co_await std::move(call); }

  // ---- Telegram ----

  void startTelegram() {
    if (telegramBusy_) return;
    setState([&] { telegramBusy_ = true; });
    kit::spawn(telegramFlow(weakThis<LoginPageState>(), view().api));
  }

  static kit::Task<void> telegramFlow(std::weak_ptr<LoginPageState> weak, ApiClient* api) {
    kit::Task<TelegramAuthStart> starting = startTelegramAuth(*api, kSignInDevice, false);
    auto settled = co_await settleCall(std::move(weak), std::move(starting));
    if (!settled) co_return;
    auto& s = settled.view;
    const auto& start = settled.value;
    const auto& error = settled.error;
    if (start) {
      // The link is opened and the poll set up before telegramBusy_ is cleared, so the button
      // stays barred until the new run is in place.
      openExternalUrl(start->link);
      s->beginTelegramPoll(*start);
    }
    s->setState([&] { s->telegramBusy_ = false; });
    if (error) s->snack(*error);
  }

  // Ends any earlier run, then claims a new serial. From serial 4, stopping moves to 5 and the
  // increment to 6; the timer and the dialog callback keep 6 and fall silent once the number moves
  // on.
  void beginTelegramPoll(const TelegramAuthStart& start) {
    stopTelegramPoll();
    const int serial = ++telegramSerial_;
    telegramStart_ = start;
    // Fixed once per run; "pending" answers and failed polls do not extend it.
    telegramDeadline_ = kit::clock().now() + kTelegramPollLimit;
    auto weak = weakThis<LoginPageState>();
    telegramTimer_ = kit::Timer::periodic(kTelegramPollPeriod, [weak, serial](std::int64_t) {
      if (auto s = weak.lock(); s && s->mounted()) s->telegramTick(serial);
    });
    telegramDialog_ = showTelegramCodeDialog(context(), start.confirm, [weak, serial] {
      // Dismissing the dialog ends its own run only. Without the comparison, the dialog of a
      // replaced run could stop the newer one.
      if (auto s = weak.lock(); s && s->telegramSerial_ == serial) s->stopTelegramPoll();
    });
  }

  void stopTelegramPoll() {
    // Raised first, so a dialog callback fired by the closing below sees a different serial and
    // does not call back into this method. It also runs with no poll active, from dispose and at
    // the start of each run.
    ++telegramSerial_;
    telegramTimer_.cancel();
    telegramStart_.reset();
    // Lets the next run poll at once instead of waiting for an answer to the old one.
    telegramInFlight_ = false;
    closeDialog(telegramDialog_);
  }

  void telegramTick(int serial) {
    // A tick of an ended run has nothing left to ask about.
    if (serial != telegramSerial_ || !telegramStart_) return;
    // Signed in meanwhile (another method): this poll has nothing to add.
    if (view().api->token()) {
      stopTelegramPoll();
      return;
    }
    // Tested before the in-flight flag, so a request that hangs cannot put off the expiry.
    if (kit::clock().now() >= telegramDeadline_) {
      stopTelegramPoll();
      snack(translate("Срок действия запроса истёк"));
      return;
    }
    if (telegramInFlight_) return;  // one poll at a time
    // Set before spawning, so the next tick sees it. The poll receives its own copy of the start,
    // which resetting telegramStart_ does not affect.
    telegramInFlight_ = true;
    kit::spawn(telegramPoll(weakThis<LoginPageState>(), view().api, *telegramStart_, serial));
  }

  static kit::Task<void> telegramPoll(std::weak_ptr<LoginPageState> weak, ApiClient* api,
                                      TelegramAuthStart start, int serial) {
    // The session is installed only while this poll is still the page's own.
    auto wanted = [weak, serial, api] {
      auto s = weak.lock();
      return s && s->mounted() && s->telegramSerial_ == serial && !api->token();
    };
    std::string status;
    std::optional<std::string> failure;
    try {
      status = co_await pollTelegramAuth(*api, start, wanted);
    } catch (const ApiException& e) {
      // A sign-in this device could not keep ends the flow with its reason;
      // any other failed poll changes nothing and the next tick asks again.
      status = "pending";
      if (e.code() == kSessionNotStored) {
        status = e.code();
        failure = apiErrorMessage(e);
      }
    } catch (...) {
      status = "pending";
    }
    auto s = weak.lock();
    // Must come before the flag is cleared: after a newer run has begun, telegramInFlight_ belongs
    // to that run, and clearing it would allow two polls at once.
    if (!s || !s->mounted() || s->telegramSerial_ != serial) co_return;
    s->telegramInFlight_ = false;
    // The timer is still running and asks again at a later tick.
    if (status == "pending") co_return;
    // Every other status is final. One without a message below, a successful sign-in included,
    // closes the dialog without a word.
    s->stopTelegramPoll();
    std::optional<std::string> message;
    if (status == "denied") message = "Вход отменён";
    if (status == "expired") message = "Время вышло, попробуй ещё раз";
    if (status == "telegram_taken") message = "Этот Telegram уже привязан к другому аккаунту";
    if (status == "too_many_accounts")
      message = "С этого интернета уже создано много аккаунтов. Войди в свой или попробуй позже";
    if (message) s->snack(translate(*message));
    // Already a text for the user from apiErrorMessage, so unlike the messages above it is not
    // passed through translate.
    if (failure) s->snack(*failure);
  }

  std::array<std::shared_ptr<kit::TextEditingController>, kFieldCount> fields_;
  std::array<std::shared_ptr<kit::FocusNode>, kFieldCount> focus_;
  // Indexed by Secret, so its size has to follow that enum; false means hidden.
  std::array<bool, 4> shown_{};
  bool compact_ = false;
  // Stays false when the methods request fails or does not answer with exactly true.
  bool emailAvailable_ = false;
  // 0 is email and 1 is password, matching the order of the segments in buildCard.
  int method_ = 1;
  // 0 is login and 1 is registration, as in buildPasswordForms.
  int form_ = 0;
  bool resetMode_ = false;
  // emailBusy_ and resetBusy_ each cover two requests, sending a code and using it; the others
  // cover one.
  bool telegramBusy_ = false, emailBusy_ = false, loginBusy_ = false, registerBusy_ = false,
       resetBusy_ = false;
  // Nothing sets it back, so the code field stays once a first code has been sent.
  bool codeSent_ = false;
  // Seconds until another send is offered, from 60 down to 0.
  int countdown_ = 0;
  kit::Timer countdownTimer_;
  bool resetCodeSent_ = false;
  // The Telegram flow: the start being polled, its serial (a newer start or
  // a stop makes older answers harmless), its timer and code dialog.
  std::optional<TelegramAuthStart> telegramStart_;
  // Only ever raised, by each stop and each start, so a number held by an older callback never
  // becomes current again.
  int telegramSerial_ = 0;
  bool telegramInFlight_ = false;
  // A reading of kit::clock plus the limit, so it can be compared only with later readings of that
  // clock.
  kit::Duration telegramDeadline_{};
  kit::Timer telegramTimer_;
  DialogHandle telegramDialog_;
};

}  // namespace

std::unique_ptr<kit::StateBase> LoginPage::createState() const {
  return std::make_unique<LoginPageState>();
}

// The state hands the client on as a plain pointer to coroutines that may still be waiting after
// the page is gone, so `api` has to outlive both the page and its pending calls.
kit::ViewPtr loginPage(ApiClient& api) {
  return std::make_shared<LoginPage>(api);
}

}  // namespace zevo::ui
