/*
 * Approves a sign-in that another device has requested by QR code, through either a pushed page or
 * a dialog that takes a link or token. Both first peek at the code to learn which device asks,
 * then confirm it with the digits that device shows, or deny it. Service calls run as coroutines
 * holding a weak reference to the view's state and look again after each wait whether the view is
 * still there. Shared busy and error handling sits in one base class. The ApiClient is passed by
 * reference throughout, so it must outlive the page, the dialog and their running calls.
 */
#include "ui/account/qr_approve.h"

#include <glib.h>

#include <optional>

#include "toolkit/async/listenable.h"
#include "toolkit/ui/overlays/navigator.h"
#include "toolkit/ui/scrolling/scrollable.h"
#include "toolkit/ui/text/text_editing.h"
#include "toolkit/ui/widgets/focus.h"
#include "toolkit/ui/widgets/gestures.h"
#include "toolkit/ui/widgets/views.h"
#include "ui/account/account_form.h"
#include "ui/account/account_views.h"
#include "ui/account/qr_login_dialog.h"
#include "ui/base/app_ports.h"
#include "ui/base/i18n/translate.h"
#include "ui/common/controls/ring_spinner.h"
#include "ui/common/dialogs/confirm_dialog.h"
#include "ui/common/dialogs/layout_metrics.h"
#include "ui/common/matching/text_match.h"
#include "ui/library/qr_scan_window.h"
#include "ui/service/api_exception.h"
#include "ui/shell/frame/app_theme_scope.h"
#include "ui/shell/frame/pushed_page.h"
#include "ui/shell/frame/shell_widgets.h"
#include "ui/shell/frame/window_frame.h"

namespace zevo::ui {

using i18n::translate;
using kit::ViewPtr;

// Compares bytes with ASCII ranges, independent of the locale, so a Cyrillic letter that looks
// like a Latin one fails. "abc_1234" passes with exactly 8 characters; "abc 1234" fails on the
// space.
bool qrCodePattern(std::string_view code) {
  if (code.size() < 8 || code.size() > 32) return false;
  for (char ch : code) {
    const bool ok = (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') ||
                    (ch >= '0' && ch <= '9') || ch == '_' || ch == '-';
    if (!ok) return false;
  }
  return true;
}

// Takes a whole link or a bare token: "q?token=abc&x=1" gives "abc", and text without "token="
// comes back trimmed but otherwise unchanged. The value is not percent-decoded. A link ending in
// "token=" gives an empty string, which the dialog's check() ignores.
std::string extractToken(std::string_view text) {
  const std::string t = trimText(std::string(text));
  const auto at = t.find("token=");
  if (at == std::string::npos) return t;
  const auto from = at + 6;
  const auto amp = t.find('&', from);
  return t.substr(from, amp == std::string::npos ? std::string::npos : amp - from);
}

kit::Task<Json> peekQrLogin(ApiClient& api, std::string code) {
  Json body = {{"code", std::move(code)}};
  Json answer = co_await api.post(std::string("/api/auth/qr/peek"), std::move(body));
  co_return answer;
}

// The digits travel under the name "confirm". The answer's content is dropped, so success means
// only that the call did not throw.
kit::Task<void> confirmQrLogin(ApiClient& api, std::string code, std::string digits) {
  OrderedJson body = {{"code", std::move(code)}, {"confirm", std::move(digits)}};
  (void)co_await api.post(std::string("/api/auth/qr/confirm"), std::move(body));
}

kit::Task<void> denyQrLogin(ApiClient& api, std::string code) {
  Json body = {{"code", std::move(code)}};
  (void)co_await api.post(std::string("/api/auth/qr/deny"), std::move(body));
}

namespace {

// Puts the limits of qrCodePattern into words; the two have to change together.
constexpr const char* kBadCode = "Код: 8–32 символа, латиница, цифры, _ и -";

std::string trimmedText(const kit::TextEditingController& c) {
  return trimText(c.text());
}

ViewPtr gapH(double h) {
  return kit::sizedBox(std::nullopt, h);
}

// The camera's place: no camera here, so the scan window frames the note
// that the code is typed instead.
ViewPtr cameraArea(const AccountColors& c, double height) {
  kit::BoxDecoration d;
  d.color = c.surfaceContainerHigh;
  d.borderRadius = kit::BorderRadius::circular(20);
  // The clip repeats the box's radius of 20 because the scan window fills the box to its corners
  // and would otherwise paint over the rounding.
  return kit::clipRRect(
      kit::BorderRadius::circular(20),
      kit::decorated(
          d,
          kit::sizedBox(
              std::nullopt, height,
              kit::stack(
                  {kit::fill(qrScanWindow()),
                   kit::fill(kit::align(
                       kit::Alignment::bottomCenter(),
                       kit::padding(
                           14,
                           kit::column(
                               {shellIcon("no_photography", 22, kit::kWhite.withOpacity(0.7)),
                                gapH(4),
                                centredText(translate("Камера недоступна — введите код"),
                                            accountText(13.5, 600, kit::kWhite.withOpacity(0.82)))},
                               {.mainAxisSize = kit::MainAxisSize::min}))))},
                  kit::Alignment::center(), kit::StackFit::expand))));
}

// What the page and the dialog share: one service call at a time, with
// busy set and the error cleared while it runs; once it is done, while the
// view is still shown, its failure's text or `done` with its answer.
template <class V>
class QrCallState : public kit::State<V> {
 protected:
  // S is the concrete state, so that `done` can reach members this base does not know. The weak
  // reference keeps a waiting call from holding a closed view's state alive. `call` and `done` are
  // taken by value and live in the coroutine's frame until it ends.
  template <class S>
  static kit::Task<void> runCall(std::weak_ptr<S> weak,
                                 std::function<kit::Task<Json>(ApiClient&)> call,
                                 std::function<void(S&, const Json&)> done) {
    // Stays null when the view has gone before the start, and then no request is sent. The strong
    // reference ends with the if statement, ahead of the wait.
    ApiClient* api = nullptr;
    if (auto s = weak.lock(); s && s->mounted()) {
      s->setState([&] {
        s->busy_ = true;
        s->error_.reset();
      });
      api = s->view().api;
    }
    if (!api) co_return;
    kit::Task<Json> pending = call(*api);
    auto settled = co_await settleCall(std::move(weak), std::move(pending), shownFailureText);
    if (!settled) co_return;
    auto& s = settled.view;
    // busy_ falls in the same setState that stores the error or runs `done`, so no build sees a
    // finished call without its result. `done` therefore just assigns fields and needs no setState
    // of its own.
    s->setState([&] {
      s->busy_ = false;
      if (settled.error)
        s->error_ = settled.error;
      else
        done(*s, *settled.value);
    });
  }
  // True from before the request until its result is stored. The page refuses a new check,
  // confirmation or denial while it is set.
  bool busy_ = false;
  std::optional<std::string> error_;
};

// Fits confirmQrLogin, which yields nothing, to the Json answer runCall expects: an empty object
// stands for success, and an exception passes through the co_await to become the error text.
kit::Task<Json> confirmed(ApiClient& api, std::string code, std::string digits) {
  co_await confirmQrLogin(api, std::move(code), std::move(digits));
  co_return Json::object();
}

// Moves from scan to confirm when a peek succeeds, and from confirm to done when the confirmation
// does; scanAgain leads back to scan. A failed call leaves the step as it was and shows its error
// there. code_ is fixed when the check starts, so confirm and deny act on the code that was peeked
// at, not on whatever the field holds later.
class QrApproveState : public QrCallState<QrLoginApprovePage> {
 public:
  void initState() override {
    // 32 is the longest code qrCodePattern accepts, and 4 is the length confirm() asks for.
    codeField_->setMaxLength(32);
    digitsField_->setMaxLength(4);
    // The buttons follow the typed text.
    subs_.push_back(codeField_->listen([this] { setState([] {}); }));
    subs_.push_back(digitsField_->listen([this] { setState([] {}); }));
  }
  // The listeners capture a bare `this`, while the controllers are shared with the fields, so the
  // subscriptions must not outlast the state.
  void dispose() override { subs_.clear(); }

  ViewPtr build(kit::BuildContext& ctx) override {
    const AccountColors c = accountColorsOf(ctx);
    const bool compact = isCompactWindow(layoutMetricsOf(ctx));
    ViewPtr body;
    double maxWidth = 460;
    if (step_ == Step::scan) {
      body = buildManualEntry(c, compact);
    } else if (step_ == Step::confirm) {
      body = buildConfirm(c, compact);
    } else {
      body = buildDone(c, compact);
      maxWidth = 440;
    }
    // Only the width is capped. The height stays unbounded because the column sits in a scroll
    // view, which lets a low window scroll the step instead of cutting it off.
    ViewPtr column = kit::center(kit::constrained(
        {0, maxWidth, 0, kit::kInfinity},
        kit::padding(kit::EdgeInsets{20, compact ? 12.0 : 24.0, 20, 24}, std::move(body))));
    return kit::colored(
        c.surface,
        kit::column({appBar(ctx, c), kit::expanded(kit::scrollView(kit::align(
                                         kit::Alignment::topCenter(), std::move(column))))},
                    {.crossAxisAlignment = kit::CrossAxisAlignment::stretch}));
  }

  // ---- steps ----

  ViewPtr buildManualEntry(const AccountColors& c, bool compact) {
    // Read afresh at each build; together with the listeners of initState this lets the button
    // below turn on as soon as the trimmed text is a valid code.
    const std::string code = trimmedText(*codeField_);
    kit::Children col;
    col.push_back(cameraArea(c, compact ? 200 : 260));
    col.push_back(gapH(compact ? 16 : 22));
    col.push_back(kit::text(translate("Ввести код вручную"), accountText(18, 800, c.onSurface)));
    col.push_back(gapH(6));
    col.push_back(kit::text(translate("Код показан под QR-кодом на экране устройства"),
                            accountText(13.5, 400, c.onSurfaceVariant)));
    col.push_back(gapH(compact ? 12 : 16));
    AccountFieldOptions field;
    field.controller = codeField_;
    field.focus = codeFocus_;
    field.label = translate("Код");
    field.maxLength = 32;
    kit::TextStyle mono = accountText(15, 500, c.onSurface);
    mono.family = "monospace";
    field.style = mono;
    field.enabled = !busy_;
    // Submitting from the field does not pass through the button's enabled test, which is why
    // checkManualCode repeats it.
    field.onSubmitted = [this](const std::string&) { checkManualCode(); };
    col.push_back(kit::keyed(kit::Key("qr_code_field"), accountField(c, std::move(field))));
    col.push_back(gapH(12));
    col.push_back(kit::keyed(kit::Key("qr_check"),
                             accountButton(c, {.label = translate("Проверить"),
                                               .busy = busy_,
                                               .enabled = !busy_ && qrCodePattern(code),
                                               .onTap = [this] { checkManualCode(); }})));
    addError(c, col);
    return kit::column(std::move(col), {.crossAxisAlignment = kit::CrossAxisAlignment::stretch,
                                        .mainAxisSize = kit::MainAxisSize::min});
  }

  ViewPtr buildConfirm(const AccountColors& c, bool compact) {
    const std::string digits = trimmedText(*digitsField_);
    kit::Children col;
    col.push_back(kit::center(shellIcon("qr_code_scanner", compact ? 44 : 56, c.primary)));
    col.push_back(gapH(compact ? 10 : 14));
    // The sentence is translated with its {name} placeholder and filled afterwards, so a
    // translation may put the device name wherever its grammar needs it. Without a name a separate
    // sentence is used.
    const std::string heading =
        deviceName_ ? i18n::fillPlaceholder(translate("Устройство «{name}» запрашивает вход"),
                                            "name", *deviceName_)
                    : translate("Устройство запрашивает вход");
    col.push_back(centredText(heading, accountText(18, 800, c.onSurface)));
    col.push_back(gapH(6));
    col.push_back(centredText(translate("Введи 4 цифры с экрана другого устройства"),
                              accountText(13.5, 400, c.onSurfaceVariant)));
    col.push_back(gapH(compact ? 12 : 16));
    AccountFieldOptions field;
    field.controller = digitsField_;
    field.focus = digitsFocus_;
    field.maxLength = 4;
    kit::TextStyle large = accountText(compact ? 20 : 24, 700, c.onSurface);
    large.letterSpacing = 8;
    field.style = large;
    field.enabled = !busy_;
    field.autofocus = true;
    field.onSubmitted = [this](const std::string&) { confirm(); };
    col.push_back(kit::keyed(kit::Key("qr_digits_field"), accountField(c, std::move(field))));
    col.push_back(gapH(10));
    // The spinner and the error share this place and never compete, since starting a call clears
    // the error. The gap above is already in the column, so addError is told not to add its own.
    if (busy_) {
      col.push_back(kit::center(ringSpinner(c.primary, 18)));
    } else {
      addError(c, col, false);
    }
    col.push_back(gapH(10));
    // The button needs four characters, counted by g_utf8_strlen as in confirm(), and not four
    // bytes. The two tests have to stay alike, or an enabled button would do nothing when tapped.
    col.push_back(
        kit::keyed(kit::Key("qr_confirm"),
                   accountButton(c, {.label = translate(busy_ ? "Проверяем…" : "Подтвердить"),
                                     .enabled = !busy_ && g_utf8_strlen(digits.c_str(), -1) == 4,
                                     .onTap = [this] { confirm(); }})));
    col.push_back(gapH(10));
    col.push_back(kit::row(
        {kit::expanded(
             kit::keyed(kit::Key("qr_deny"), accountButton(c, {.kind = AccountButtonKind::tonal,
                                                               .label = translate("Отклонить"),
                                                               .enabled = !busy_,
                                                               .height = 44,
                                                               .onTap = [this] { deny(); }}))),
         kit::sizedBox(10, 0),
         kit::expanded(kit::keyed(kit::Key("qr_again"),
                                  accountButton(c, {.kind = AccountButtonKind::tonal,
                                                    .label = translate("Сканировать ещё раз"),
                                                    .enabled = !busy_,
                                                    .height = 44,
                                                    .onTap = [this] { scanAgain(); }})))}));
    return kit::column(std::move(col), {.crossAxisAlignment = kit::CrossAxisAlignment::stretch,
                                        .mainAxisSize = kit::MainAxisSize::min});
  }

  // Takes neither busy_ nor error_ into account: this step is reached only from a successful
  // confirmation, in the same setState that clears busy_.
  ViewPtr buildDone(const AccountColors& c, bool compact) {
    return kit::column(
        {kit::center(shellIcon("check_circle", compact ? 52 : 64, c.primary)), gapH(14),
         centredText(translate("Вход подтверждён"), accountText(20, 800, c.onSurface)), gapH(6),
         centredText(translate("Устройство вошло в аккаунт"),
                     accountText(13.5, 400, c.onSurfaceVariant)),
         gapH(20),
         kit::keyed(kit::Key("qr_done"), accountButton(c, {.label = translate("Готово"),
                                                           .onTap = [this] { leave(); }}))},
        {.crossAxisAlignment = kit::CrossAxisAlignment::stretch,
         .mainAxisSize = kit::MainAxisSize::min});
  }

  // ---- actions ----

  void checkManualCode() {
    if (busy_) return;
    const std::string code = trimmedText(*codeField_);
    // A bad code is answered with the rule it breaks, without asking the service. error_ set here
    // lasts until the next call starts or scanAgain clears it.
    if (!qrCodePattern(code)) {
      setState([&] { error_ = translate(kBadCode); });
      return;
    }
    // Stored before the request goes out, so code_ is also set after a failed peek; the step, not
    // code_, tells whether the peek succeeded.
    setState([&] { code_ = code; });
    kit::spawn(peek(weakThis<QrApproveState>(), code));
  }

  // Static, so a coroutine that resumes after the page has closed has no `this` to touch. The
  // state comes back only as the reference handed to `done`, which runCall gives out while the
  // page is still shown.
  static kit::Task<void> peek(std::weak_ptr<QrApproveState> weak, std::string code) {
    // Named first: lambdas built inside a co_await expression miscompile.
    std::function<kit::Task<Json>(ApiClient&)> call = [code](ApiClient& api) {
      return peekQrLogin(api, code);
    };
    std::function<void(QrApproveState&, const Json&)> done = [](QrApproveState& s,
                                                                const Json& answer) {
      // Cleared first, so an answer without a usable name does not leave the previous device's
      // name in the heading. A missing, non-text or blank "device" all end as no name, and the
      // approval can still go on.
      s.deviceName_.reset();
      if (auto it = answer.find("device"); it != answer.end() && it->is_string()) {
        const std::string name = trimText(it->get<std::string>());
        if (!name.empty()) s.deviceName_ = name;
      }
      s.step_ = Step::confirm;
    };
    co_await runCall<QrApproveState>(weak, std::move(call), std::move(done));
  }

  void confirm() {
    const std::string digits = trimmedText(*digitsField_);
    // The field's submit action also lands here, so the button's conditions are tested again. The
    // code and digits are then copied into the coroutine, and later typing cannot change what is
    // sent.
    if (busy_ || !code_ || g_utf8_strlen(digits.c_str(), -1) != 4) return;
    kit::spawn(confirmFlow(weakThis<QrApproveState>(), *code_, digits));
  }

  static kit::Task<void> confirmFlow(std::weak_ptr<QrApproveState> weak, std::string code,
                                     std::string digits) {
    // Named first: lambdas built inside a co_await expression miscompile.
    std::function<kit::Task<Json>(ApiClient&)> call = [code, digits](ApiClient& api) {
      return confirmed(api, code, digits);
    };
    // The answer is ignored, as `confirmed` supplies only an empty object.
    std::function<void(QrApproveState&, const Json&)> done = [](QrApproveState& s, const Json&) {
      s.step_ = Step::done;
    };
    co_await runCall<QrApproveState>(weak, std::move(call), std::move(done));
  }

  void deny() {
    if (busy_ || !code_) return;
    kit::spawn(denyFlow(weakThis<QrApproveState>()));
  }

  // Does not use runCall, because it waits for the user's yes before the request and closes the
  // page after it. The states it passes through are the same: busy_ on and the error cleared, then
  // either the page closes or the error appears.
  static kit::Task<void> denyFlow(std::weak_ptr<QrApproveState> weak) {
    // Declared outside the block so that the strong reference taken inside is released before the
    // wait. The dialog may stay open for long, and the page can be closed meanwhile.
    kit::Future<bool> asked;
    {
      auto s = weak.lock();
      if (!s || !s->mounted()) co_return;
      kit::BuildContext& ctx = s->context();
      ConfirmDialogRequest ask;
      ask.title = translate("Отклонить вход?");
      ask.message = translate("Запрос на вход с другого устройства будет отменён.");
      asked = showConfirmDialog(ctx, dialogPalette(themeContextOf(ctx)), layoutMetricsOf(ctx), ask);
    }
    const bool yes = co_await std::move(asked);
    auto s = weak.lock();
    // Everything is tested anew after the wait: while the question was open the page may have
    // closed, another call may have started, or scanAgain may have cleared code_. A "no" also ends
    // here and changes nothing.
    if (!yes || !s || !s->mounted() || s->busy_ || !s->code_) co_return;
    const std::string code = *s->code_;
    ApiClient* api = s->view().api;
    s->setState([&] {
      s->busy_ = true;
      s->error_.reset();
    });
    // Lets go of the state for the length of the request, so this coroutine does not keep a closed
    // page's state alive. The code and the client pointer were taken out beforehand for that
    // reason.
    s.reset();
    kit::Task<void> denial = denyQrLogin(*api, code);
    auto settled = co_await settleCall(weak, std::move(denial), shownFailureText);
    if (!settled) co_return;
    s = std::move(settled.view);
    if (!settled.error) {
      // busy_ is left set on this path, which keeps the buttons disabled while the page goes away.
      s->leave();
      co_return;
    }
    // A failed denial stays on the confirm step with code_ intact, so the user can deny again or
    // still confirm.
    s->setState([&] {
      s->busy_ = false;
      s->error_ = settled.error;
    });
  }

  // A purely local reset: nothing is sent, so the request on the service is neither confirmed nor
  // denied by it.
  void scanAgain() {
    setState([&] {
      step_ = Step::scan;
      busy_ = false;
      error_.reset();
      code_.reset();
      deviceName_.reset();
    });
    // The texts are emptied after the setState and not inside it, because the listeners from
    // initState call setState themselves.
    codeField_->setText("");
    digitsField_->setText("");
  }

  // Also called from denyFlow after a wait, hence the mounted test before the context is used.
  // Without a navigator above the page it does nothing.
  void leave() {
    if (!mounted()) return;
    if (kit::NavigatorState* nav = kit::navigatorOf(context())) nav->pop();
  }

  // ---- pieces ----

  ViewPtr appBar(kit::BuildContext& ctx, const AccountColors& c) {
    // The tap comes long after this build has returned, so the callback keeps the context's
    // address and asks whether it is still mounted before using it.
    kit::BuildContext* at = &ctx;
    kit::Gestures back;
    back.behavior = kit::HitBehavior::opaque;
    back.onTap = [at] {
      if (at->mounted()) leavePushedPage(*at);
    };
    return kit::sizedBox(
        std::nullopt, 48,
        kit::row(
            {kit::sizedBox(8, std::nullopt),
             kit::tooltip(
                 translate("Назад"),
                 kit::mouseRegion(
                     {.cursor = "pointer"},
                     kit::gestureDetector(
                         std::move(back),
                         kit::sizedBox(40, 40,
                                       kit::center(shellIcon("arrow_back", 22, c.onSurface)))))),
             kit::sizedBox(8, std::nullopt),
             kit::expanded(kit::text(translate("Вход по QR"), accountText(18, 700, c.onSurface))),
             kit::sizedBox(kCaptionButtonsWidth, std::nullopt)},
            {.crossAxisAlignment = kit::CrossAxisAlignment::center}));
  }

  // Adds nothing at all without an error, not even the gap, so the column does not shift in the
  // normal case. Pass false for `gap` where the caller has already spaced the place.
  void addError(const AccountColors& c, kit::Children& col, bool gap = true) {
    if (!error_) return;
    if (gap) col.push_back(gapH(10));
    col.push_back(centredText(*error_, accountText(13, 600, c.error)));
  }

 public:
  // ---- what tests look at ----
  enum class Step { scan, confirm, done };
  Step step() const { return step_; }
  bool busy() const { return busy_; }
  const std::optional<std::string>& error() const { return error_; }
  const std::optional<std::string>& deviceName() const { return deviceName_; }
  kit::TextEditingController& codeField() { return *codeField_; }
  kit::TextEditingController& digitsField() { return *digitsField_; }

 private:
  Step step_ = Step::scan;
  // code_ is empty until the first check and again after scanAgain; confirm() and deny() do
  // nothing while it is empty.
  std::optional<std::string> code_, deviceName_;
  std::shared_ptr<kit::TextEditingController> codeField_ =
      std::make_shared<kit::TextEditingController>();
  std::shared_ptr<kit::TextEditingController> digitsField_ =
      std::make_shared<kit::TextEditingController>();
  std::shared_ptr<kit::FocusNode> codeFocus_ = std::make_shared<kit::FocusNode>();
  std::shared_ptr<kit::FocusNode> digitsFocus_ = std::make_shared<kit::FocusNode>();
  // Declared after the controllers, so it is destroyed before them.
  std::vector<kit::Subscription> subs_;
};

// ---- the desktop dialog ----

class QrLinkState : public QrCallState<QrLinkLoginDialog> {
 public:
  // Unlike the page, no listener is needed: none of the dialog's buttons depends on the typed
  // text, and check() and confirm() read the fields when they run.
  void initState() override { digitsField_->setMaxLength(4); }

  ViewPtr build(kit::BuildContext& ctx) override {
    const AccountColors c = accountColorsOf(ctx);
    kit::Children col;
    col.push_back(kit::row(
        {shellIcon("qr_code_2", 22, c.primary), kit::sizedBox(10, 0),
         kit::expanded(kit::text(translate("Вход по QR-коду"), accountText(18, 800, c.onSurface))),
         iconButton(c, "close", translate("Закрыть"), [this] { close(); })},
        {.crossAxisAlignment = kit::CrossAxisAlignment::center}));
    col.push_back(gapH(10));
    col.push_back(kit::text(translate("Вставьте ссылку или токен с другого устройства, чтобы "
                                      "подтвердить вход, либо откройте QR-код для входа."),
                            accountText(13.5, 400, c.onSurfaceVariant)));
    col.push_back(gapH(14));
    AccountFieldOptions link;
    link.controller = linkField_;
    link.focus = linkFocus_;
    link.label = translate("QR-токен или ссылка");
    link.autofocus = true;
    link.onSubmitted = [this](const std::string&) { check(); };
    col.push_back(kit::row(
        {kit::expanded(kit::keyed(kit::Key("qr_link_field"), accountField(c, std::move(link)))),
         kit::sizedBox(10, 0),
         kit::keyed(kit::Key("qr_link_check"), accountButton(c, {.kind = AccountButtonKind::tonal,
                                                                 .label = translate("Проверить"),
                                                                 .busy = busy_,
                                                                 .onTap = [this] { check(); }}))},
        {.crossAxisAlignment = kit::CrossAxisAlignment::center}));
    // peek_ alone decides whether the digits field and the confirm and deny buttons exist. It is
    // filled by a successful check and emptied by a confirmation or a denial.
    if (peek_) col.push_back(deviceCard(c));
    // The two messages end in different ways: runCall clears the error at the start of each call,
    // while the success text stays until the next check.
    if (error_) {
      col.push_back(gapH(10));
      col.push_back(kit::text(*error_, accountText(13, 600, kit::Color::fromARGB(0xFFFF8A80))));
    }
    if (success_) {
      col.push_back(gapH(10));
      col.push_back(kit::text(*success_, accountText(13, 600, kit::Color::fromARGB(0xFF7FDCA4))));
    }
    col.push_back(gapH(14));
    col.push_back(kit::colored(c.outlineVariant.withOpacity(0.5), kit::sizedBox(std::nullopt, 1)));
    col.push_back(gapH(8));
    col.push_back(
        kit::align(kit::Alignment::centerLeft(),
                   kit::keyed(kit::Key("qr_link_show"),
                              accountButton(c, {.kind = AccountButtonKind::text,
                                                .label = translate("Показать QR-код для входа"),
                                                .leading = shellIcon("qr_code_2", 18, c.primary),
                                                .height = 40,
                                                .onTap = [this] { showQr(); }}))));
    return accountDialogFrame(
        ctx,
        kit::column(std::move(col), {.crossAxisAlignment = kit::CrossAxisAlignment::stretch,
                                     .mainAxisSize = kit::MainAxisSize::min}),
        460);
  }

  // ---- what tests look at ----
  bool busy() const { return busy_; }
  const std::optional<Json>& peekResult() const { return peek_; }
  const std::optional<std::string>& error() const { return error_; }
  const std::optional<std::string>& success() const { return success_; }
  kit::TextEditingController& linkField() { return *linkField_; }
  kit::TextEditingController& digitsField() { return *digitsField_; }
  // Only emptiness is tested here, not qrCodePattern. A token of another shape is sent as it is,
  // and the service's refusal comes back as the error text.
  void check() {
    const std::string token = extractToken(linkField_->text());
    if (token.empty()) return;
    kit::spawn(checkFlow(weakThis<QrLinkState>(), token));
  }
  void confirm() {
    const std::string token = extractToken(linkField_->text());
    const std::string digits = trimText(digitsField_->text());
    // size() counts bytes, which for a digits-only field equals the characters. The field's limit
    // of 4 makes "at least 4" mean exactly 4.
    if (token.empty() || digits.size() < 4) return;
    kit::spawn(confirmFlow(weakThis<QrLinkState>(), token, digits));
  }
  void deny() {
    const std::string token = extractToken(linkField_->text());
    kit::spawn(denyFlow(weakThis<QrLinkState>(), token));
  }

 private:
  // Reads peek_ without a test, so it may be called only while peek_ holds an answer, as build
  // does. An answer without a text "device" is shown as "Desktop".
  ViewPtr deviceCard(const AccountColors& c) {
    std::string device = "Desktop";
    if (auto it = peek_->find("device"); it != peek_->end() && it->is_string())
      device = it->get<std::string>();
    kit::BoxDecoration d;
    d.color = c.surfaceContainerHigh;
    d.borderRadius = kit::BorderRadius::circular(18);
    AccountFieldOptions digits;
    digits.controller = digitsField_;
    digits.focus = digitsFocus_;
    digits.label = translate("4-значный код с экрана");
    digits.maxLength = 4;
    digits.digitsOnly = true;
    digits.onSubmitted = [this](const std::string&) { confirm(); };
    return kit::padding(
        kit::EdgeInsets{0, 14, 0, 0},
        kit::decorated(
            d,
            kit::padding(
                16, kit::column(
                        {kit::text(translate("Устройство") + ": " + device,
                                   accountText(14, 600, c.onSurface)),
                         gapH(12),
                         kit::keyed(kit::Key("qr_link_digits"), accountField(c, std::move(digits))),
                         gapH(12),
                         kit::row({kit::keyed(kit::Key("qr_link_deny"),
                                              accountButton(c, {.kind = AccountButtonKind::text,
                                                                .label = translate("Отклонить"),
                                                                .enabled = !busy_,
                                                                .height = 40,
                                                                .onTap = [this] { deny(); }})),
                                   kit::sizedBox(8, 0),
                                   kit::keyed(kit::Key("qr_link_confirm"),
                                              accountButton(c, {.label = translate("Подтвердить"),
                                                                .enabled = !busy_,
                                                                .height = 40,
                                                                .onTap = [this] { confirm(); }}))},
                                  {.mainAxisAlignment = kit::MainAxisAlignment::end})},
                        {.crossAxisAlignment = kit::CrossAxisAlignment::stretch,
                         .mainAxisSize = kit::MainAxisSize::min}))));
  }

  static ViewPtr iconButton(const AccountColors& c, const char* icon, std::string tip,
                            std::function<void()> onTap) {
    kit::Gestures g;
    g.behavior = kit::HitBehavior::opaque;
    g.onTap = std::move(onTap);
    return kit::tooltip(
        std::move(tip),
        kit::mouseRegion(
            {.cursor = "pointer"},
            kit::gestureDetector(
                std::move(g),
                kit::sizedBox(36, 36, kit::center(shellIcon(icon, 20, c.onSurface))))));
  }

  // Both callbacks are optional and are supplied by showQrLinkLoginDialog; in a view created
  // without them the close button and the QR link do nothing.
  void close() {
    if (view().onClose) view().onClose();
  }
  void showQr() {
    if (view().onShowQr) view().onShowQr();
  }

  static kit::Task<void> checkFlow(std::weak_ptr<QrLinkState> weak, std::string token) {
    // runCall resets only what the two views share, so the dialog's own success text is cleared
    // here. peek_ is left alone: an earlier device card stays during the check and is replaced
    // only by a new answer.
    if (auto s = weak.lock(); s && s->mounted()) s->setState([&] { s->success_.reset(); });
    // Named first: lambdas built inside a co_await expression miscompile.
    std::function<kit::Task<Json>(ApiClient&)> call = [token](ApiClient& api) {
      return peekQrLogin(api, token);
    };
    std::function<void(QrLinkState&, const Json&)> done = [](QrLinkState& s, const Json& answer) {
      // The whole answer is kept, and deviceCard picks the device's name out of it at each build.
      s.peek_ = answer;
    };
    co_await runCall<QrLinkState>(weak, std::move(call), std::move(done));
  }

  static kit::Task<void> confirmFlow(std::weak_ptr<QrLinkState> weak, std::string token,
                                     std::string digits) {
    // Named first: lambdas built inside a co_await expression miscompile.
    std::function<kit::Task<Json>(ApiClient&)> call = [token, digits](ApiClient& api) {
      return confirmed(api, token, digits);
    };
    // Runs inside runCall's setState, so the device card disappears in the same build that shows
    // the success text. With the card gone, its buttons cannot confirm the same token again.
    std::function<void(QrLinkState&, const Json&)> done = [](QrLinkState& s, const Json&) {
      s.success_ = translate("Вход подтверждён");
      s.peek_.reset();
    };
    co_await runCall<QrLinkState>(weak, std::move(call), std::move(done));
  }

  // Works without runCall and touches neither busy_ nor error_. On success the device card goes
  // away, while the link field keeps its text.
  static kit::Task<void> denyFlow(std::weak_ptr<QrLinkState> weak, std::string token) {
    ApiClient* api = nullptr;
    if (auto s = weak.lock(); s && s->mounted()) api = s->view().api;
    if (!api) co_return;
    try {
      co_await denyQrLogin(*api, token);
    } catch (...) {
      co_return;  // a failed denial leaves the dialog as it was
    }
    // The state is locked again instead of being held through the request, as the dialog may have
    // been closed in the meantime.
    if (auto s = weak.lock(); s && s->mounted()) s->setState([&] { s->peek_.reset(); });
  }

  std::optional<Json> peek_;
  std::optional<std::string> success_;
  std::shared_ptr<kit::TextEditingController> linkField_ =
      std::make_shared<kit::TextEditingController>();
  std::shared_ptr<kit::TextEditingController> digitsField_ =
      std::make_shared<kit::TextEditingController>();
  std::shared_ptr<kit::FocusNode> linkFocus_ = std::make_shared<kit::FocusNode>();
  std::shared_ptr<kit::FocusNode> digitsFocus_ = std::make_shared<kit::FocusNode>();
};

}  // namespace

std::unique_ptr<kit::StateBase> QrLoginApprovePage::createState() const {
  return std::make_unique<QrApproveState>();
}

kit::ViewPtr qrLoginApprovePage(ApiClient& api) {
  return std::make_shared<QrLoginApprovePage>(api);
}

// False means nothing was pushed, because there is no navigator or it is not ready yet; the caller
// can then act otherwise. The builder captures the client by reference and may run after this
// function has returned.
bool pushQrLoginApprovePage(ApiClient& api) {
  NavigatorPort* n = appPorts().navigator;
  if (!n || !n->ready()) return false;
  n->pushPage([&api] { return qrLoginApprovePage(api); });
  return true;
}

std::unique_ptr<kit::StateBase> QrLinkLoginDialog::createState() const {
  return std::make_unique<QrLinkState>();
}

void showQrLinkLoginDialog(kit::BuildContext& ctx, ApiClient& api) {
  // The handle exists only once showAccountDialog has returned, yet the builder's callbacks need
  // it to close the dialog. They share this cell, which is filled afterwards and read only when a
  // button is tapped.
  auto cell = std::make_shared<DialogHandle>();
  kit::BuildContext* at = &ctx;
  kit::DialogOptions options;
  options.maxWidth = 460;
  *cell = showAccountDialog(
      ctx,
      [&api, cell, at](kit::BuildContext&) -> kit::ViewPtr {
        auto v = std::make_shared<QrLinkLoginDialog>(api);
        v->onClose = [cell] { closeDialog(*cell); };
        // Closes this dialog first, then opens the QR one from the caller's context, since the
        // dialog's own context goes away with it. If the caller's view has gone too, the dialog
        // just closes.
        v->onShowQr = [cell, at, &api] {
          closeDialog(*cell);
          if (at->mounted()) showQrLoginDialog(*at, api);
        };
        return v;
      },
      options);
}

}  // namespace zevo::ui
