/*
 * Runs one sign-in attempt at a time: requestCode begins it, start fetches the code and sets two
 * timers going, and pollOnce either installs the session and closes the dialog or puts an error on
 * screen. generation_ numbers the attempts, and an answer to the start or poll request is used
 * only while its number is still current. The coroutines hold the state weakly while they wait on
 * the network and lock it again before touching it. build picks one of three faces from loading_,
 * code_ and error_.
 */
#include "ui/account/qr_login_dialog.h"

#include <fmt/format.h>
#include <glib.h>

#include <chrono>
#include <optional>

#include "toolkit/async/timer.h"
#include "toolkit/net/http_client.h"
#include "toolkit/ui/overlays/navigator.h"
#include "toolkit/ui/scrolling/scrollable.h"
#include "toolkit/ui/widgets/focus.h"
#include "toolkit/ui/widgets/gestures.h"
#include "toolkit/ui/widgets/views.h"
#include "ui/account/account_form.h"
#include "ui/account/account_views.h"
#include "ui/account/sign_in_calls.h"
#include "ui/base/i18n/translate.h"
#include "ui/common/controls/ring_spinner.h"
#include "ui/common/matching/text_match.h"
#include "ui/common/qr/qr_code_view.h"
#include "ui/service/api_client.h"
#include "ui/service/client_id.h"
#include "ui/service/system_proxy.h"
#include "ui/shell/frame/shell_widgets.h"

namespace zevo::ui {

// Minutes are not wrapped into hours: 125 gives "02:05" and 6000 gives "100:00".
std::string formatCountdown(int seconds) {
  if (seconds < 0) seconds = 0;
  return fmt::format("{:02}:{:02}", seconds / 60, seconds % 60);
}

namespace {

using i18n::translate;
using kit::ViewPtr;

constexpr std::size_t kQrAnswerLimit = 1u << 20;
// Seconds a code is taken to live when the answer has no numeric "expires_in".
constexpr int kDefaultLifetime = 120;

// What the start request answered, or why it failed.
struct QrAnswer {
  int status = 0;
  Json body = Json::object();
};

// The body as a JSON object; an empty body is an empty object. Anything
// else throws.
Json decodeObject(const std::string& text) {
  if (trimText(text).empty()) return Json::object();
  // With exceptions off, malformed text gives a discarded value, which is not an object either, so
  // bad syntax and a valid array or number leave by the same throw.
  Json j = Json::parse(text, nullptr, false);
  if (!j.is_object()) throw std::runtime_error("the answer is not a JSON object");
  return j;
}

// A missing key and a value of another type both give nullopt; an empty string is still a value,
// so callers that need content test for it themselves.
std::optional<std::string> textOf(const Json& j, const char* key) {
  auto it = j.find(key);
  if (it == j.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

// "1234" as "1  2  3  4".
std::string spacedDigits(const std::string& digits) {
  std::string out;
  const char* p = digits.c_str();
  const char* end = p + digits.size();
  while (p < end) {
    // GLib returns null when no further character starts before end. That happens on the last
    // character, which then runs up to end; without the fallback the append would get a null
    // pointer.
    const char* next = g_utf8_find_next_char(p, end);
    if (!next) next = end;
    if (!out.empty()) out += "  ";
    out.append(p, next);
    p = next;
  }
  return out;
}

class QrLoginState : public kit::State<QrLoginDialog> {
 public:
  void initState() override {
    // Must exist before requestCode, since sendStart copies client_ for its first attempt.
    client_ = std::make_shared<kit::net::HttpClient>();
    requestCode();
  }
  void dispose() override {
    stopTimers();
    copiedTimer_.cancel();
    // Aborts requests still under way. Their coroutines own a share of the old client, so it lives
    // until they have unwound.
    resetClient();
  }

  ViewPtr build(kit::BuildContext& ctx) override {
    const AccountColors c = accountColorsOf(ctx);
    kit::Children col;
    col.push_back(
        centredText(translate("Вход по QR с телефона"), accountText(19, 800, c.onSurface)));
    col.push_back(kit::sizedBox(std::nullopt, 8));
    col.push_back(
        centredText(translate("Отсканируй QR в приложении Zevo Music на телефоне и сверь цифры:"),
                    accountText(13.5, 400, c.onSurfaceVariant)));
    col.push_back(kit::sizedBox(std::nullopt, 16));
    // A code alone is not enough: after a timeout or a denial code_ is still set, and error_ is
    // what switches to the failed box. That box has its own button for a new code, so the refresh
    // action below is added only while waiting.
    const bool waiting = !loading_ && code_ && !error_;
    if (loading_) {
      col.push_back(kit::center(kit::sizedBox(204, 204, kit::center(ringSpinner(c.primary, 28)))));
    } else if (!waiting) {
      col.push_back(failedBox(c));
    } else {
      buildWaiting(c, col);
    }
    col.push_back(kit::sizedBox(std::nullopt, 14));
    kit::Children actions;
    if (waiting) {
      actions.push_back(accountButton(c, {.kind = AccountButtonKind::text,
                                          .label = translate("Обновить"),
                                          .leading = shellIcon("refresh", 18, c.primary),
                                          .height = 38,
                                          .onTap = [this] { requestCode(); }}));
      actions.push_back(kit::sizedBox(4, 0));
    }
    actions.push_back(accountButton(c, {.kind = AccountButtonKind::text,
                                        .label = translate("Закрыть"),
                                        .height = 38,
                                        .onTap = [this] { close(false); }}));
    col.push_back(kit::row(std::move(actions), {.mainAxisAlignment = kit::MainAxisAlignment::end}));
    ViewPtr content = kit::constrained(
        {0, 360, 0, kit::kInfinity},
        kit::column(std::move(col), {.crossAxisAlignment = kit::CrossAxisAlignment::stretch,
                                     .mainAxisSize = kit::MainAxisSize::min}));
    return accountDialogFrame(ctx, kit::scrollView(content), 404);
  }

  // False as soon as the route is closed, even if the view is still mounted. A dialog built
  // without the closed flag counts as open for as long as it is mounted.
  bool open() const { return mounted() && !(view().closed && *view().closed); }

  // ---- what tests look at ----
  bool loading() const { return loading_; }
  const std::optional<std::string>& error() const { return error_; }
  int secondsLeft() const { return secondsLeft_; }

 private:
  // Also covers the state with neither a code nor an error, for which the general text stands in.
  ViewPtr failedBox(const AccountColors& c) {
    kit::BoxDecoration d;
    d.color = c.error.withOpacity(0.12);
    d.borderRadius = kit::BorderRadius::circular(20);
    d.border = kit::BorderSide{c.error.withOpacity(0.35), 1, {}};
    ViewPtr box = kit::decorated(
        d, kit::padding(18, kit::column({shellIcon("qr_code_2", 40, c.error),
                                         kit::sizedBox(std::nullopt, 10),
                                         centredText(error_.value_or(translate(
                                                         "Что-то пошло не так — попробуй ещё раз")),
                                                     accountText(14, 600, c.error))},
                                        {.mainAxisSize = kit::MainAxisSize::min})));
    return kit::column(
        {box, kit::sizedBox(std::nullopt, 12),
         accountButton(c, {.kind = AccountButtonKind::tonal,
                           .label = translate("Новый код"),
                           .leading = shellIcon("refresh", 18, c.onSecondaryContainer),
                           .height = 44,
                           .onTap = [this] { requestCode(); }})},
        {.crossAxisAlignment = kit::CrossAxisAlignment::stretch,
         .mainAxisSize = kit::MainAxisSize::min});
  }

  // Needs code_ to be set, which build ensures through its waiting test. The QR symbol carries the
  // prefix and the code, while the text row and the clipboard get the bare code.
  void buildWaiting(const AccountColors& c, kit::Children& col) {
    col.push_back(kit::center(qrCodeView(std::string(kQrPayloadPrefix) + *code_)));
    col.push_back(kit::sizedBox(std::nullopt, 14));
    kit::BoxDecoration tint;
    tint.color = c.primary.withOpacity(0.12);
    tint.borderRadius = kit::BorderRadius::circular(16);
    kit::TextStyle digits = accountText(26, 800, c.onSurface);
    digits.letterSpacing = 4;
    // start only requires the digits to be present as text, so an empty string can get here and is
    // shown as a dash.
    const std::string shown =
        confirmDigits_ && !confirmDigits_->empty() ? spacedDigits(*confirmDigits_) : "—";
    col.push_back(kit::decorated(
        tint, kit::padding(kit::EdgeInsets{14, 10, 14, 12},
                           kit::column({centredText(translate("Код подтверждения"),
                                                    accountText(12.5, 600, c.onSurfaceVariant)),
                                        kit::sizedBox(std::nullopt, 4), centredText(shown, digits)},
                                       {.crossAxisAlignment = kit::CrossAxisAlignment::stretch,
                                        .mainAxisSize = kit::MainAxisSize::min}))));
    col.push_back(kit::sizedBox(std::nullopt, 10));
    kit::TextStyle figures = accountText(14, 600, c.onSurfaceVariant);
    // Figures of equal width keep the centred row from shifting as the countdown changes each
    // second.
    figures.tabularFigures = true;
    col.push_back(kit::row({shellIcon("schedule", 18, c.onSurfaceVariant), kit::sizedBox(6, 0),
                            kit::text(formatCountdown(secondsLeft_), figures)},
                           {.mainAxisAlignment = kit::MainAxisAlignment::center,
                            .crossAxisAlignment = kit::CrossAxisAlignment::center}));
    col.push_back(kit::sizedBox(std::nullopt, 8));
    kit::TextStyle mono = accountText(13, 500, c.onSurface);
    mono.family = "monospace";
    kit::ParagraphOptions one;
    one.maxLines = 1;
    kit::Gestures copyTap;
    copyTap.behavior = kit::HitBehavior::opaque;
    copyTap.onTap = [this] { copyCode(); };
    ViewPtr copy = kit::tooltip(
        translate(copied_ ? "Скопировано" : "Скопировать код"),
        kit::mouseRegion({.cursor = "pointer"},
                         kit::gestureDetector(
                             std::move(copyTap),
                             kit::sizedBox(36, 36,
                                           kit::center(shellIcon(copied_ ? "check" : "content_copy",
                                                                 18, c.onSurfaceVariant))))));
    col.push_back(kit::row({kit::expanded(kit::text(*code_, mono, one)), copy},
                           {.crossAxisAlignment = kit::CrossAxisAlignment::center}));
  }

  void close(bool signedIn) {
    if (view().onClose) view().onClose(signedIn);
  }

  void stopTimers() {
    pollTimer_.cancel();
    countdownTimer_.cancel();
  }

  // The new client is in place before the old one is aborted, so client_ is never null or half
  // torn down for whatever runs during the abort. Errors from aborting are swallowed because
  // dispose and the retry must go on regardless.
  void resetClient() {
    auto old = std::exchange(client_, std::make_shared<kit::net::HttpClient>());
    try {
      if (old) old->abort_all();
    } catch (...) {
    }
  }

  void requestCode() {
    stopTimers();
    // From here on, answers and ticks that carry an older number are ignored, even if their
    // request was already sent.
    const int g = ++generation_;
    setState([&] {
      loading_ = true;
      // Has to be cleared here: a poll of the previous attempt returns at its generation check
      // before it reaches the line that clears the flag, and a flag left set would block polling
      // for the new code.
      polling_ = false;
      done_ = false;
      error_.reset();
      code_.reset();
      pollToken_.reset();
      confirmDigits_.reset();
      secondsLeft_ = 0;
    });
    kit::spawn(start(weakThis<QrLoginState>(), g));
  }

  kit::net::HttpRequest startRequest() const {
    kit::net::HttpRequest req;
    req.method = "POST";
    req.url = view().api->config().base_url + "/api/auth/qr/start";
    req.headers.emplace_back("Content-Type", "application/json");
    req.headers.emplace_back("X-Zevo-Client", clientId());
    req.content_type = "application/json";
    req.body = R"j({"device":"Zevo Music (Linux)"})j";
    req.timeout = std::chrono::seconds(15);
    // A redirect therefore comes back as a 3xx status, which start treats as a failure like any
    // other status from 300 up.
    req.follow_redirects = false;
    req.max_body_bytes = kQrAnswerLimit;
    return req;
  }

  // The start request with its one retry after a forced proxy check and a
  // new client.
  static kit::Task<kit::net::HttpResponse> sendStart(std::weak_ptr<QrLoginState> weak) {
    std::exception_ptr last;
    for (int attempt = 1; attempt <= 2; ++attempt) {
      auto s = weak.lock();
      // Thrown outside the inner try, so it is not retried. start catches it, fails to lock the
      // state and ends quietly.
      if (!s) throw std::runtime_error("closed");
      auto client = s->client_;
      kit::net::HttpRequest req = s->startRequest();
      SystemProxy* proxy = s->view().api->systemProxy();
      // Lets go of the state before waiting, so that a slow request does not keep a closed dialog
      // alive. The client and the request are held separately.
      s.reset();
      try {
        co_return co_await client->send(std::move(req));
      } catch (...) {
        // Only stored here, because C++ does not allow co_await inside a catch handler; the proxy
        // check has to run after it.
        last = std::current_exception();
      }
      if (attempt == 2) break;
      if (proxy) co_await proxy->refresh(true);
      // The second attempt reads client_ afresh, so it sends through the client made here.
      if (auto again = weak.lock()) again->resetClient();
    }
    // Reached after two failed sends. An HTTP error status is not one of them: it is returned as a
    // response and judged in start.
    throw ApiException("network", Json{{"detail", classifyNetworkError(last)}});
  }

  static kit::Task<void> start(std::weak_ptr<QrLoginState> weak, int g) {
    std::optional<std::string> failure;
    try {
      kit::net::HttpResponse resp = co_await sendStart(weak);
      auto s = weak.lock();
      // The dialog may have closed or begun a newer attempt during the wait; in both cases this
      // answer must change nothing.
      if (!s || !s->open() || s->generation_ != g) co_return;
      Json body = decodeObject(resp.body);
      if (resp.status >= 300) {
        auto code = textOf(body, "error");
        // The service's own "error" text is preferred. A 503 with an empty body becomes
        // "http_503", while a body that is not a JSON object has already thrown in decodeObject
        // and ends in the connection message.
        throw ApiException(code ? *code : "http_" + std::to_string(resp.status), body);
      }
      auto code = textOf(body, "code");
      auto poll = textOf(body, "poll");
      auto confirm = textOf(body, "confirm");
      // The code must have content, but the poll token and the digits only have to be present as
      // text.
      if (!code || code->empty() || !poll || !confirm) throw ApiException("network");
      int lifetime = kDefaultLifetime;
      if (auto e = body.find("expires_in"); e != body.end() && e->is_number()) {
        const double v = e->get<double>();
        // Limits the value before the cast, since converting a double outside the range of int is
        // undefined. 90.7 becomes 90, 0 or a negative number becomes 1, and 5e9 becomes 1000000.
        lifetime = v >= 1e6 ? 1000000 : v <= 1 ? 1 : int(v);
      }
      s->setState([&] {
        s->loading_ = false;
        s->code_ = code;
        s->pollToken_ = poll;
        s->confirmDigits_ = confirm;
        s->secondsLeft_ = std::max(lifetime, 1);
      });
      s->startTimers(g);
      co_return;
    } catch (const ApiException& e) {
      failure = apiErrorMessage(e);
    } catch (...) {
      failure = translate("Нет связи с сервером");
    }
    // Locked anew because the pointer inside the try block is gone, and the failure may have come
    // before any lock was taken.
    auto s = weak.lock();
    if (!s || !s->open() || s->generation_ != g) co_return;
    s->setState([&] {
      s->loading_ = false;
      s->error_ = failure;
    });
  }

  // The callbacks capture a weak pointer because the state owns the timers; a strong one would
  // make a cycle. The first poll goes out two seconds after the code appears.
  void startTimers(int g) {
    auto weak = weakThis<QrLoginState>();
    countdownTimer_ = kit::Timer::periodic(std::chrono::seconds(1), [weak, g](std::int64_t) {
      auto s = weak.lock();
      if (!s) return;
      if (!s->open()) return s->stopTimers();
      s->countdownTick(g);
    });
    pollTimer_ = kit::Timer::periodic(std::chrono::seconds(2), [weak, g](std::int64_t) {
      auto s = weak.lock();
      if (!s) return;
      if (!s->open()) return s->stopTimers();
      if (s->generation_ == g) s->poll(g);
    });
  }

  void countdownTick(int g) {
    if (generation_ != g) return;
    // Ends on the tick that finds 1, so 00:00 is never shown as a running countdown: a lifetime of
    // 120 takes 119 decrements, and the 120th tick sets the timeout error.
    if (secondsLeft_ > 1) {
      setState([&] { --secondsLeft_; });
      return;
    }
    stopTimers();
    setState([&] {
      secondsLeft_ = 0;
      error_ = translate("Время вышло, попробуй ещё раз");
    });
  }

  void poll(int g) {
    // Allows one request at a time. If a poll sent at second 2 takes 5 seconds, the ticks at 4 and
    // 6 are skipped and the next one goes out at 8.
    if (generation_ != g || polling_ || done_ || !pollToken_) return;
    polling_ = true;
    kit::net::HttpRequest req;
    req.method = "GET";
    req.url = view().api->config().base_url +
              "/api/auth/qr/poll?poll=" + encodeQueryComponent(*pollToken_);
    req.headers.emplace_back("X-Zevo-Client", clientId());
    req.timeout = std::chrono::seconds(10);
    req.follow_redirects = false;
    req.max_body_bytes = kQrAnswerLimit;
    kit::spawn(pollOnce(weakThis<QrLoginState>(), client_, std::move(req), g));
  }

  static kit::Task<void> pollOnce(std::weak_ptr<QrLoginState> weak,
                                  std::shared_ptr<kit::net::HttpClient> client,
                                  kit::net::HttpRequest req, int g) {
    std::optional<kit::net::HttpResponse> resp;
    try {
      resp = co_await client->send(std::move(req));
    } catch (...) {
    }
    auto s = weak.lock();
    if (!s || !s->open() || s->generation_ != g) co_return;
    // Cleared only after the generation check, so a late answer cannot release the flag held by a
    // newer attempt's poll.
    s->polling_ = false;
    // A failed or empty poll is not shown to the user; the next tick tries again, and the
    // countdown limits how long that goes on.
    if (!resp || resp->status >= 300 || trimText(resp->body).empty()) co_return;
    Json body = Json::parse(resp->body, nullptr, false);
    if (!body.is_object()) co_return;
    // An object without a text "status" is handled as an expired code and ends the attempt.
    const std::string status = textOf(body, "status").value_or("expired");
    if (status == "pending") co_return;
    auto token = textOf(body, "token");
    auto user = body.find("user");
    if (status == "ok" && token && user != body.end() && user->is_object()) {
      s->stopTimers();
      // Keeps poll from sending again while the session is being installed.
      s->done_ = true;
      // Fetched before the reset below, since the view is reached through the state.
      ApiClient* api = s->view().api;
      Json u = *user;
      s.reset();
      kit::Task<void> install = api->setSession(*token, std::move(u));
      auto settled = co_await settleCall(weak, std::move(install));
      if (!settled || !settled.view->open()) co_return;
      auto& again = settled.view;
      if (const auto& failure = settled.error) {
        // Nothing was installed: say so and offer a new code.
        again->setState([&] {
          again->done_ = false;
          again->error_ = failure;
        });
        co_return;
      }
      again->close(true);
      co_return;
    }
    // Any other status ends the attempt, including "ok" without a token or a user object, which
    // gets the general text.
    s->stopTimers();
    std::string text = "Что-то пошло не так — попробуй ещё раз";
    if (status == "denied") text = "Вход отклонён";
    if (status == "expired") text = "Время вышло, попробуй ещё раз";
    s->setState([&] { s->error_ = translate(text); });
  }

  void copyCode() {
    if (!code_ || code_->empty()) return;
    kit::focusManagerOf(context()).clipboard().setText(*code_);
    // Restarts the two seconds on a repeated copy: taps at 0 and 1.5 seconds keep the check mark
    // until 3.5, not 2. stopTimers leaves this timer alone, so a new code does not cut it short.
    copiedTimer_.cancel();
    setState([&] { copied_ = true; });
    auto weak = weakThis<QrLoginState>();
    copiedTimer_ = kit::Timer::once(std::chrono::seconds(2), [weak] {
      if (auto s = weak.lock(); s && s->open()) s->setState([&] { s->copied_ = false; });
    });
  }

  std::shared_ptr<kit::net::HttpClient> client_;
  kit::Timer pollTimer_, countdownTimer_, copiedTimer_;
  bool loading_ = true, polling_ = false, copied_ = false, done_ = false;
  std::optional<std::string> code_, pollToken_, confirmDigits_, error_;
  int secondsLeft_ = 0;
  // Goes up by one in each requestCode and is never reset, so an old number cannot become current
  // again.
  int generation_ = 0;
};

}  // namespace

std::unique_ptr<kit::StateBase> QrLoginDialog::createState() const {
  return std::make_unique<QrLoginState>();
}

void showQrLoginDialog(kit::BuildContext& ctx, ApiClient& api) {
  // The close callback needs the handle that showAccountDialog has yet to return, so it shares
  // this cell and reads it only when the dialog asks to close.
  auto cell = std::make_shared<DialogHandle>();
  auto closed = std::make_shared<bool>(false);
  kit::DialogOptions options;
  options.maxWidth = 404;
  *cell = showAccountDialog(
      ctx,
      [&api, cell, closed](kit::BuildContext&) -> kit::ViewPtr {
        auto v = std::make_shared<QrLoginDialog>(api);
        v->onClose = [cell](bool signedIn) { closeDialog(*cell, signedIn); };
        v->closed = closed;
        return v;
      },
      options);
  if (auto route = cell->route.lock())
    route->onComplete = [closed](const std::any&) { *closed = true; };
}

}  // namespace zevo::ui
