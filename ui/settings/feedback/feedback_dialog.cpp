/*
 * Shows the feedback dialog: a bug or idea form, the thank-you view after sending, and the list of
 * the user's tickets. openFeedbackView() wraps the view in a sheet or dialog frame and supplies
 * the callbacks; from there build() chooses the body from the tab, the sign-in and the last
 * submission. Taps change fields through setState, and the network calls run as coroutines in one
 * task scope that hold the state weakly and write back only while it is mounted. A second small
 * view hosts the sign-in page over the dialog and closes itself after a sign-in that began signed
 * out.
 */
#include "ui/settings/feedback/feedback_dialog.h"

#include <memory>
#include <set>
#include <vector>

#include "toolkit/ui/overlays/navigator.h"
#include "toolkit/ui/scrolling/scrollable.h"
#include "toolkit/ui/text/text_editing.h"
#include "toolkit/ui/widgets/focus.h"
#include "toolkit/ui/widgets/text_area.h"
#include "toolkit/ui/widgets/views.h"
#include "ui/account/account_page.h"
#include "ui/account/account_views.h"
#include "ui/account/login_page.h"
#include "ui/base/i18n/translate.h"
#include "ui/common/controls/ring_spinner.h"
#include "ui/common/dialogs/confirm_dialog.h"
#include "ui/common/dialogs/dialog_palette.h"
#include "ui/common/dialogs/layout_metrics.h"
#include "ui/common/settings_kit/settings_blocks.h"
#include "ui/common/settings_kit/settings_pieces.h"
#include "ui/common/settings_kit/view_helpers.h"
#include "ui/service/api_client.h"
#include "ui/service/service_context.h"
#include "ui/settings/feedback/feedback_data.h"
#include "ui/settings/feedback/ticket_card.h"
#include "ui/shell/frame/app_snack_bar.h"
#include "ui/shell/frame/app_theme_scope.h"

namespace zevo::ui {
namespace {

using i18n::pickByLanguage;
using kit::ViewPtr;
using namespace settings_detail;

// Returns an owned string for the language of the moment, so views built from it must be rebuilt
// when the language changes; the listener in initState() does that.
std::string pick(std::string_view ru, std::string_view en) {
  return std::string(pickByLanguage(ru, en));
}

ViewPtr pill(const SettingsPalette& p, std::string label, bool filled, bool enabled,
             std::function<void()> onTap, ViewPtr leading = nullptr, double minHeight = 40) {
  return pillButton(p, {.label = std::move(label),
                        .filled = filled,
                        .enabled = enabled,
                        .onTap = std::move(onTap),
                        .leading = std::move(leading),
                        .minHeight = minHeight,
                        .radius = 14});
}

class FeedbackView : public kit::StatefulView {
 public:
  explicit FeedbackView(FeedbackDialogOptions o) : options(std::move(o)) {}
  FeedbackDialogOptions options;
  std::unique_ptr<kit::StateBase> createState() const override;
};

// Three things decide what is on screen: `tab_`, signedIn() and `submitted_`. The handlers change
// fields and build() derives the rest, so a new action should go through setState as well, or its
// change will not be drawn.
class FeedbackState : public kit::State<FeedbackView> {
 public:
  // `api_` comes first because signedIn(), the user listener and loadTickets() all go through it.
  // The tab is settled last, since choosing "my" starts a request at once.
  void initState() override {
    api_ = view().options.api ? view().options.api : &apiClient();
    text_ = std::make_shared<kit::TextEditingController>();
    // The same 2000 stands in the text area, in the counter and in submitFeedback(), which clips
    // to it again. Change them together, or the tail of a longer text would be cut without the
    // user seeing it.
    text_->setMaxLength(2000);
    focus_ = std::make_shared<kit::FocusNode>();
    versionText_ = appVersionText();
    bot_ = supportBotHandle();
    // The listeners hold the state weakly: a shared pointer in a callback would keep the state
    // alive for as long as the callback is kept.
    auto weak = weakThis<FeedbackState>();
    userSub_ = api_->currentUser().listen([weak] {
      if (auto s = weak.lock()) s->onUserChanged();
    });
    langSub_ = i18n::uiLanguage().listen([weak] {
      if (auto s = weak.lock()) s->setState();
    });
    const auto& o = view().options;
    // A ticket id alone is enough to ask for the tickets, even next to an `initialTab` of "idea".
    // Signed out, a form is shown instead: "idea" stays "idea", while "my" and "tickets" become
    // "bug".
    const bool wantsTickets =
        (o.initialTab && (*o.initialTab == "my" || *o.initialTab == "tickets")) ||
        o.highlightTicketId.has_value();
    if (wantsTickets && signedIn()) {
      tab_ = "my";
      // Filled before the list arrives, so loadTickets() finds `expanded_` non-empty and leaves
      // the first ticket closed: opening the dialog for ticket 42 unfolds 42 and nothing else.
      if (o.highlightTicketId && *o.highlightTicketId > 0) expanded_.insert(*o.highlightTicketId);
      loadTickets();
    } else {
      tab_ = o.initialTab && *o.initialTab == "idea" ? "idea" : "bug";
    }
  }
  void dispose() override {
    userSub_.cancel();
    langSub_.cancel();
    scope_.cancel();
  }

  bool signedIn() const { return api_ && api_->token().has_value(); }
  // The value sent to the service. The tickets tab has no kind of its own and counts as "bug".
  std::string kind() const { return tab_ == "idea" ? "idea" : "bug"; }

  ViewPtr build(kit::BuildContext& ctx) override {
    const SettingsPalette p = settingsPalette(themeContextOf(ctx));
    const LayoutMetrics m = layoutMetricsOf(ctx);
    const bool compact = m.width() < 360;
    viewSize_ = m.size;
    // Taken anew on each build and kept in a field: send() and openBot() copy this one instead of
    // making another, so what goes out matches the preview of the last build even if the track has
    // changed since.
    attachment_ = buildFeedbackAttachment(versionText_, viewSize_);
    auto weak = weakThis<FeedbackState>();
    // Wraps an action on the state into a tap handler that does nothing once the state is gone or
    // unmounted, which a handler capturing `this` could not tell. It is handed to the form and the
    // other parts through the template parameter `Act`, because the type of a lambda cannot be
    // written out.
    auto act = [weak](auto fn) {
      return [weak, fn] {
        if (auto s = weak.lock(); s && s->mounted()) fn(*s);
      };
    };

    kit::Children body;
    // Header.
    kit::Children header{
        kit::sizedBox(40, 40,
                      kit::decorated(rounded(at(p.secondaryContainer, 0.65), 12),
                                     kit::center(kit::icon(
                                         tab_ == "my"     ? "inbox"
                                         : tab_ == "idea" ? "lightbulb"
                                                          : "bug_report",
                                         {.size = 20, .color = col(p.onSecondaryContainer)})))),
        kit::sizedBox(12, std::nullopt),
        kit::expanded(kit::text(pick("Обратная связь", "Feedback & Ideas"),
                                textStyle(compact ? 19 : 21, 800, col(p.onSurface)),
                                {.maxLines = 1}))};
    // Greyed out while a load runs, which keeps repeated taps from starting a second request.
    if (tab_ == "my" && signedIn())
      header.push_back(
          kit::keyed(kit::Key("feedback_refresh"),
                     iconButton(p, "refresh", pick("Обновить", "Refresh"), !ticketsLoading_,
                                act([](FeedbackState& s) { s.loadTickets(); }))));
    if (signedIn() && view().options.openSignIn)
      header.push_back(kit::keyed(
          kit::Key("feedback_account"),
          iconButton(p, "account_circle", pick("Аккаунт", "Account"), true,
                     act([](FeedbackState& s) { s.view().options.openSignIn(s.context()); }))));
    // openFeedbackView() sets `asSheet` for the wide dialog as well, so both forms get this
    // button.
    if (view().options.asSheet)
      header.push_back(kit::keyed(
          kit::Key("feedback_close"),
          iconButton(p, "close", pick("Закрыть", "Close"), true, view().options.onClose)));
    body.push_back(
        kit::row(std::move(header), {.crossAxisAlignment = kit::CrossAxisAlignment::center}));
    body.push_back(kit::sizedBox(std::nullopt, 14.0));

    // Tabs.
    struct TabItem {
      const char* id;
      const char* icon;
      std::string label;
    };
    std::vector<TabItem> items{{"bug", "bug_report", pick("Баг", "Bug")},
                               {"idea", "lightbulb", pick("Идея", "Idea")}};
    if (signedIn()) items.push_back({"my", "inbox", pick("Мои обращения", "My tickets")});
    kit::Children chips;
    for (const auto& item : items) {
      const std::string id = item.id;
      chips.push_back(
          kit::keyed(kit::Key("feedback_tab_" + id),
                     settingsOptionChip(item.label, glyphIcon(item.icon), p.primary, tab_ == id,
                                        false, act([id](FeedbackState& s) { s.selectTab(id); }))));
    }
    kit::WrapOptions w;
    w.spacing = 8;
    w.runSpacing = 8;
    body.push_back(kit::wrap(std::move(chips), w));
    body.push_back(kit::sizedBox(std::nullopt, 16.0));

    // The tickets are tested before the thank-you view, so `submitted_` may stay set while they
    // are open. "my" without a sign-in falls through to the other two.
    if (tab_ == "my" && signedIn()) {
      body.push_back(ticketsView(p, act));
    } else if (submitted_) {
      body.push_back(successView(p, act));
    } else {
      for (auto& v : form(p, act)) body.push_back(std::move(v));
    }
    return kit::padding(
        kit::EdgeInsets::symmetric(compact ? 14 : 20, 20),
        kit::column(std::move(body), {.crossAxisAlignment = kit::CrossAxisAlignment::stretch,
                                      .mainAxisSize = kit::MainAxisSize::min}));
  }

  // A disabled button is returned early, dimmed and without handler, cursor or tooltip; `onTap` is
  // dropped then.
  ViewPtr iconButton(const SettingsPalette& p, std::string glyphName, std::string tip, bool enabled,
                     std::function<void()> onTap) {
    ViewPtr b = kit::sizedBox(
        36, 36, kit::center(kit::icon(glyphName, {.size = 20, .color = col(p.onSurfaceVariant)})));
    if (!enabled) return kit::opacity(0.4, b);
    return withTooltip(tip, tappable(std::move(onTap), withCursor("pointer", b)));
  }

  // Returns the pieces of the form in order, for build() to append to its column. Signed in, it
  // starts with the text field; signed out, with an invitation to sign in. The technical data and
  // the bot box are common to both, while the send button needs a sign-in.
  template <class Act>
  std::vector<ViewPtr> form(const SettingsPalette& p, Act act) {
    std::vector<ViewPtr> out;
    if (signedIn()) {
      kit::TextAreaOptions f;
      f.controller = text_;
      f.focusNode = focus_;
      f.style = textStyle(14, 500, col(p.onSurface));
      f.caretColor = col(p.primary);
      f.maxLength = 2000;
      f.minLines = 3;
      f.maxLines = 6;
      f.hint =
          kind() == "idea"
              ? pick("Расскажите, какую функцию или улучшение хочется увидеть в Zevo Music…",
                     "Describe the feature or improvement you would love to see in Zevo Music…")
              : pick("Опишите, что пошло не так, на каком экране и как это повторить…",
                     "Describe what went wrong, on which screen, and how to reproduce it…");
      auto weak = weakThis<FeedbackState>();
      // The text itself lives in the controller; the rebuild is needed for the counter and the
      // length warning, which are computed from it.
      f.onChanged = [weak](const std::string&) {
        if (auto s = weak.lock()) s->setState();
      };
      out.push_back(kit::keyed(
          kit::Key("feedback_text"),
          kit::decorated(rounded(white(0.06), 14), kit::padding(kit::EdgeInsets::symmetric(14, 14),
                                                                kit::textArea(std::move(f))))));
      // Counts user-perceived characters after trimming, the same measure send() uses: "  ok " is
      // 2 and still too short. The warning waits for a first refused attempt, so an untouched form
      // shows no error, and it goes away at the fourth character.
      const std::size_t n = graphemeCount(text_->text());
      kit::Children counter;
      if (submitAttempted_ && n < 4)
        counter.push_back(kit::expanded(
            kit::text(pick("Введите хотя бы 4 символа", "Please enter at least 4 characters"),
                      textStyle(12, 600, kit::Color::fromARGB(0xFFFF6B6B)), {.maxLines = 1})));
      else
        counter.push_back(kit::spacer());
      counter.push_back(kit::text(std::to_string(graphemeCount(text_->text())) + "/2000",
                                  textStyle(11.5, 500, col(p.onSurfaceVariant))));
      out.push_back(kit::padding(kit::EdgeInsets::only(4, 6, 4, 0), kit::row(std::move(counter))));
    } else {
      kit::Children card{
          kit::row({kit::icon("account_circle", {.size = 22, .color = col(p.primary)}),
                    kit::sizedBox(10, std::nullopt),
                    kit::expanded(kit::text(pick("Войдите для отправки прямо из приложения",
                                                 "Sign in to submit directly inside the app"),
                                            textStyle(14, 700, col(p.onSurface))))}),
          kit::sizedBox(std::nullopt, 8.0),
          // The bot is offered only when one is configured: without it the
          // text names no bot.
          kit::text(bot_ ? pick("С аккаунтом вы сможете отправлять обращения в один тап и "
                                "получать уведомления об ответах команды. Или напишите боту в "
                                "Telegram ниже без входа.",
                                "Signing in lets you submit in one tap and get reply notifications "
                                "in the app — or use the Telegram bot below right away.")
                         : pick("С аккаунтом вы сможете отправлять обращения в один тап и "
                                "получать уведомления об ответах команды.",
                                "Signing in lets you submit in one tap and get reply notifications "
                                "in the app."),
                    textStyle(12.5, 400, col(p.onSurfaceVariant)))};
      if (view().options.openSignIn) {
        card.push_back(kit::sizedBox(std::nullopt, 12.0));
        card.push_back(kit::keyed(
            kit::Key("feedback_sign_in"),
            pill(p, pick("Войти в аккаунт", "Sign in"), true, true,
                 act([](FeedbackState& s) { s.view().options.openSignIn(s.context()); }))));
      }
      out.push_back(kit::decorated(
          rounded(white(0.05), 16),
          kit::padding(
              kit::EdgeInsets::all(14),
              kit::column(std::move(card), {.crossAxisAlignment = kit::CrossAxisAlignment::stretch,
                                            .mainAxisSize = kit::MainAxisSize::min}))));
    }
    out.push_back(kit::sizedBox(std::nullopt, 12.0));

    // Technical data.
    kit::Children box;
    box.push_back(settingsRow(
        p, {.icon = glyphIcon("terminal"),
            .tint = p.primary,
            .title = pick("Прикрепить техданные", "Attach technical data"),
            .subtitle = pick("Версия, система, текущий трек и диагностика плеера",
                             "App version, OS, current track & player diagnostics"),
            .trailing =
                kit::keyed(kit::Key("feedback_attach"),
                           toggleSwitch(p, attach_, [weak = weakThis<FeedbackState>()](bool on) {
                             if (auto s = weak.lock()) s->setState([&] { s->attach_ = on; });
                           }))}));
    // Switching the attachment off hides the preview but keeps `previewOpen_`, so switching it on
    // again brings the preview back as it was.
    if (attach_) {
      box.push_back(kit::keyed(
          kit::Key("feedback_preview_toggle"),
          settingsRow(p, {.icon = glyphIcon("code"),
                          .tint = p.primary,
                          .title = previewOpen_ ? pick("Скрыть предпросмотр данных",
                                                       "Hide attached data preview")
                                                : pick("Показать, что будет отправлено",
                                                       "Preview attached diagnostics"),
                          .trailing = kit::icon(previewOpen_ ? "expand_less" : "expand_more",
                                                {.size = 20, .color = col(p.onSurfaceVariant)}),
                          .onTap = act([](FeedbackState& s) {
                            s.setState([&] { s.previewOpen_ = !s.previewOpen_; });
                          })})));
      if (previewOpen_) box.push_back(attachmentPreview(p));
    }
    out.push_back(settingsSection(p, "", std::move(box)));
    if (error_) {
      out.push_back(kit::sizedBox(std::nullopt, 10.0));
      out.push_back(
          kit::row({kit::icon("error", {.size = 18, .color = kit::Color::fromARGB(0xFFFF6B6B)}),
                    kit::sizedBox(8, std::nullopt),
                    kit::expanded(kit::text(
                        *error_, textStyle(12.5, 600, kit::Color::fromARGB(0xFFFF6B6B))))}));
    }
    if (signedIn()) {
      out.push_back(kit::sizedBox(std::nullopt, 14.0));
      ViewPtr label = sending_ ? ringSpinner(col(p.onPrimaryContrast), 18)
                               : kit::icon("send", {.size = 18, .color = col(p.onPrimaryContrast)});
      out.push_back(
          kit::keyed(kit::Key("feedback_send"),
                     pill(p,
                          sending_           ? pick("Отправляю…", "Sending…")
                          : kind() == "idea" ? pick("Отправить идею", "Submit idea")
                                             : pick("Отправить баг-репорт", "Submit bug report"),
                          true, !sending_, act([](FeedbackState& s) { s.send(); }), label, 48)));
    }
    if (bot_) {
      out.push_back(kit::sizedBox(std::nullopt, 14.0));
      out.push_back(telegramBox(p, act));
    }
    return out;
  }

  // The version and system with the copy button, the track, then the logs
  // in a monospaced box of at most 120 px that scrolls, to select and copy.
  ViewPtr attachmentPreview(const SettingsPalette& p) {
    // A copy for this build: the handler below puts the data of these lines on the clipboard,
    // whatever later builds store in `attachment_`.
    const FeedbackAttachment a = attachment_;
    auto weak = weakThis<FeedbackState>();
    ViewPtr copy = kit::keyed(
        kit::Key("feedback_copy"),
        tappable(
            [weak, a] {
              auto s = weak.lock();
              if (!s || !s->mounted()) return;
              kit::focusManagerOf(s->context()).clipboard().setText(feedbackCopyText(a));
              showAppSnackBar(s->context(), pick("Техданные скопированы", "Diagnostics copied"),
                              std::chrono::seconds(4));
            },
            withCursor("pointer",
                       kit::padding(
                           4, kit::icon("content_copy", {.size = 16, .color = col(p.primary)})))));
    kit::TextStyle mono = textStyle(11, 500, col(p.onSurfaceVariant));
    mono.family = "monospace";
    kit::Children lines{
        kit::row({kit::expanded(kit::text(a.appVersion + " · " + a.device,
                                          textStyle(12, 600, col(p.onSurface)), {.maxLines = 1})),
                  copy},
                 {.crossAxisAlignment = kit::CrossAxisAlignment::center}),
        kit::text(pick("Трек", "Track") + ": " + feedbackTrackLine(a),
                  textStyle(11.5, 500, col(p.onSurfaceVariant)), {.maxLines = 2}),
        kit::constrained(
            kit::BoxConstraints{0, kit::kInfinity, 0, 120},
            kit::scrollView(kit::keyed(
                kit::Key("feedback_logs"),
                feedbackSelectableText(a.logs, mono, themeContextOf(context()).theme.colors))))};
    return kit::keyed(
        kit::Key("feedback_preview"),
        kit::padding(
            kit::EdgeInsets::only(16, 4, 16, 14),
            kit::decorated(
                rounded(kit::Color::fromARGB(0xFF101014), 10),
                kit::padding(kit::EdgeInsets::all(10),
                             kit::column(std::move(lines),
                                         {.crossAxisAlignment = kit::CrossAxisAlignment::stretch,
                                          .mainAxisSize = kit::MainAxisSize::min,
                                          .spacing = 6})))));
  }

  template <class Act>
  ViewPtr telegramBox(const SettingsPalette& p, Act act) {
    // `bot_` must have a value here, since it is dereferenced without a check; form() tests it
    // before the call.
    const std::string handle = *bot_;
    return kit::decorated(
        rounded(white(0.05), 16),
        kit::padding(
            kit::EdgeInsets::all(14),
            kit::column(
                {kit::row({kit::sizedBox(
                               36, 36,
                               kit::decorated(rounded(at(p.primary, 0.18), 10),
                                              kit::center(kit::icon(
                                                  "send", {.size = 18, .color = col(p.primary)})))),
                           kit::sizedBox(10, std::nullopt),
                           kit::expanded(kit::text(pick("Нужно приложить скриншот или видео?",
                                                        "Need to attach screenshots or video?"),
                                                   textStyle(13.5, 700, col(p.onSurface))))}),
                 kit::sizedBox(std::nullopt, 8.0),
                 kit::text(pick("Откройте @", "Open @") + handle +
                               pick(" — удобно для фото, записи экрана и получения личного ответа "
                                    "в Telegram.",
                                    " to attach photos, screen recordings, or receive a personal "
                                    "DM reply in Telegram."),
                           textStyle(12.5, 400, col(p.onSurfaceVariant))),
                 kit::sizedBox(std::nullopt, 10.0),
                 kit::keyed(kit::Key("feedback_bot"),
                            pill(p,
                                 openingBot_ ? pick("Открываю Telegram…", "Opening Telegram…")
                                             : pick("Написать в @", "Open @") + handle,
                                 false, !openingBot_, act([](FeedbackState& s) { s.openBot(); }),
                                 nullptr, 44))},
                {.crossAxisAlignment = kit::CrossAxisAlignment::stretch,
                 .mainAxisSize = kit::MainAxisSize::min})));
  }

  template <class Act>
  ViewPtr successView(const SettingsPalette& p, Act act) {
    kit::Children c;
    c.push_back(kit::center(kit::sizedBox(
        56, 56,
        kit::decorated(rounded(at(p.primary, 0.2), 28),
                       kit::center(kit::icon("check", {.size = 28, .color = col(p.primary)}))))));
    c.push_back(kit::sizedBox(std::nullopt, 12.0));
    // `submitted_` must have a value here, which build() has tested. It is 0 when the answer
    // carried no id: the report was sent, but there is no number to show.
    if (*submitted_ >= 1)
      c.push_back(kit::center(kit::keyed(
          kit::Key("feedback_ticket_chip"),
          kit::decorated(
              rounded(at(p.primary, 0.18), 999),
              kit::padding(kit::EdgeInsets::symmetric(12, 5),
                           kit::text(pick("Обращение #", "Ticket #") + std::to_string(*submitted_),
                                     textStyle(12.5, 800, col(p.primary))))))));
    c.push_back(kit::sizedBox(std::nullopt, 10.0));
    c.push_back(kit::text(kind() == "idea" ? pick("Идея отправлена!", "Idea submitted!")
                                           : pick("Баг-репорт отправлен!", "Bug report submitted!"),
                          textStyle(18, 800, col(p.onSurface)), {.align = kit::TextAlign::center}));
    c.push_back(kit::sizedBox(std::nullopt, 6.0));
    c.push_back(kit::text(
        pick("Команда Zevo Music получит ваше сообщение. Когда статус изменится или придёт ответ, "
             "вы "
             "увидите уведомление.",
             "The Zevo Music team has received your message. You will get a notification when the "
             "status changes or a reply arrives."),
        textStyle(12.5, 400, col(p.onSurfaceVariant)), {.align = kit::TextAlign::center}));
    c.push_back(kit::sizedBox(std::nullopt, 14.0));
    kit::Children buttons;
    if (signedIn())
      buttons.push_back(kit::keyed(
          kit::Key("feedback_to_tickets"),
          pill(p, pick("Мои обращения", "My tickets"), false, true, act([](FeedbackState& s) {
                 // Clearing `submitted_` means a later return to a form finds it ready for another
                 // report. loadTickets() stays outside because it calls setState itself. If the
                 // new ticket has an id, send() has put it into `expanded_`, so the list shows it
                 // unfolded.
                 s.setState([&] {
                   s.submitted_.reset();
                   s.tab_ = "my";
                 });
                 s.loadTickets();
               }))));
    buttons.push_back(kit::keyed(kit::Key("feedback_done"), pill(p, pick("Готово", "Done"), true,
                                                                 true, view().options.onClose)));
    kit::WrapOptions w;
    w.spacing = 8;
    w.runSpacing = 8;
    c.push_back(kit::center(kit::wrap(std::move(buttons), w)));
    c.push_back(kit::sizedBox(std::nullopt, 8.0));
    c.push_back(kit::center(kit::keyed(
        kit::Key("feedback_again"),
        tappable(
            act([](FeedbackState& s) { s.setState([&] { s.submitted_.reset(); }); }),
            withCursor("pointer", kit::padding(kit::EdgeInsets::all(8),
                                               kit::text(pick("Отправить ещё", "Send another"),
                                                         textStyle(13, 700, col(p.primary)))))))));
    return kit::decorated(
        rounded(white(0.05), 18),
        kit::padding(
            kit::EdgeInsets::all(18),
            kit::column(std::move(c), {.crossAxisAlignment = kit::CrossAxisAlignment::stretch,
                                       .mainAxisSize = kit::MainAxisSize::min})));
  }

  // The checks run from nothing known to the full list. The spinner and the failure view appear
  // only while there are no cards to show; with cards on screen, a reload or a failed one leaves
  // them in place.
  template <class Act>
  ViewPtr ticketsView(const SettingsPalette& p, Act act) {
    auto centred = [&](kit::Children c) {
      return kit::padding(
          kit::EdgeInsets::symmetric(0, 42),
          kit::column(std::move(c), {.crossAxisAlignment = kit::CrossAxisAlignment::center,
                                     .mainAxisSize = kit::MainAxisSize::min,
                                     .spacing = 8}));
    };
    const bool none = !tickets_ || tickets_->empty();
    // Needs a missing list, not just an empty one: after an empty answer a reload keeps the "No
    // tickets yet" view instead of switching to the spinner.
    if (ticketsLoading_ && !tickets_) return centred({ringSpinner(col(p.primary), 24)});
    if (ticketsFailed_ && none)
      return centred(
          {kit::icon("cloud_off", {.size = 30, .color = col(p.onSurfaceVariant)}),
           kit::text(pick("Не удалось загрузить обращения", "Could not load your tickets"),
                     textStyle(14, 700, col(p.onSurface))),
           kit::keyed(kit::Key("feedback_retry"),
                      pill(p, pick("Повторить", "Retry"), false, true,
                           act([](FeedbackState& s) { s.loadTickets(); })))});
    if (none)
      return centred(
          {kit::icon("mark_chat_read", {.size = 30, .color = col(p.onSurfaceVariant)}),
           kit::text(pick("Обращений пока нет", "No tickets yet"),
                     textStyle(14, 700, col(p.onSurface))),
           kit::text(
               pick(
                   "Отправленные баг-репорты, идеи и ответы команды появятся здесь.",
                   "Your submitted bug reports, feature ideas, and team replies will appear here."),
               textStyle(12.5, 400, col(p.onSurfaceVariant)), {.align = kit::TextAlign::center}),
           kit::keyed(kit::Key("feedback_new"),
                      pill(p, pick("Создать обращение", "New feedback"), true, true,
                           act([](FeedbackState& s) { s.selectTab("bug"); })))});
    kit::Children cards;
    for (const FeedbackTicket& t : *tickets_) cards.push_back(ticketCard(t));
    return kit::column(std::move(cards), {.crossAxisAlignment = kit::CrossAxisAlignment::stretch,
                                          .mainAxisSize = kit::MainAxisSize::min,
                                          .spacing = 10});
  }

  // The handler captures the id and not the ticket, because `t` refers into `tickets_`, which the
  // next load replaces. `marked` is true just for the ticket id the dialog was opened with.
  ViewPtr ticketCard(const FeedbackTicket& t) {
    const long long id = t.id;
    const bool marked = view().options.highlightTicketId && *view().options.highlightTicketId == id;
    auto weak = weakThis<FeedbackState>();
    return feedbackTicketCard(t, expanded_.count(id) > 0, marked, [weak, id] {
      if (auto s = weak.lock(); s && s->mounted())
        s->setState([&] {
          // erase() returns how many entries it removed, so 0 means the card was folded and is now
          // unfolded.
          if (!s->expanded_.erase(id)) s->expanded_.insert(id);
        });
    });
  }

  // ---- actions ------------------------------------------------------------

  void selectTab(const std::string& tab) {
    // Tapping the tab already open does nothing, not even a reload; the tickets have the refresh
    // button for that.
    if (tab == tab_) return;
    setState([&] {
      tab_ = tab;
      error_.reset();
      // A visit to the tickets keeps the submission, but going on to a form ends it; otherwise the
      // thank-you view of the last report would stand where the form is expected.
      if (tab != "my") submitted_.reset();
    });
    if (tab == "my") loadTickets();
  }

  // Signing out takes the tickets tab away, so the selection has to leave it. Other changes alter
  // no field here, but the rebuild is still needed, since header, chips and form depend on
  // signedIn().
  void onUserChanged() {
    if (!mounted()) return;
    setState([&] {
      if (!signedIn() && tab_ == "my") tab_ = "bug";
    });
  }

  void send() {
    if (sending_) return;
    const std::string text = text_->text();
    if (graphemeCount(text) < 4) {
      setState([&] { submitAttempted_ = true; });
      return;
    }
    focus_->unfocus();
    setState([&] {
      sending_ = true;
      error_.reset();
    });
    std::optional<FeedbackAttachment> attachment;
    if (attach_) attachment = attachment_;
    // The lambda captures nothing and gets its data as parameters. Parameters are moved or copied
    // into the coroutine's frame, while captures would live in the lambda object, which is
    // destroyed at the end of this statement, possibly before the answer comes. `api` is a plain
    // pointer, so the client has to outlive the task.
    scope_.spawn([](std::weak_ptr<FeedbackState> weak, ApiClient* api, std::string kind,
                    std::string text,
                    std::optional<FeedbackAttachment> attachment) -> kit::Task<void> {
      long long id = 0;
      std::optional<std::string> failure;
      // An ApiException, such as the "bad_answer" of submitFeedback(), is turned into its own
      // message; anything else is shown as a connection problem.
      try {
        id = co_await submitFeedback(*api, kind, text, attachment);
      } catch (const ApiException& e) {
        failure = apiErrorMessage(e);
      } catch (...) {
        failure = pick("Не удалось отправить — проверьте интернет",
                       "Could not send — check your internet connection");
      }
      // Locked only after the wait, so a running request does not keep the state of a closed
      // dialog alive.
      auto s = weak.lock();
      if (!s || !s->mounted()) co_return;
      s->setState([&] {
        s->sending_ = false;
        // On failure the text stays in the field for another try. On success it is `submitted_`
        // having a value that switches the view, so it is set even for id 0.
        if (failure) {
          s->error_ = failure;
          return;
        }
        s->submitted_ = id;
        s->text_->setText("");
        s->submitAttempted_ = false;
        // Replaces the whole set, so just the new ticket is unfolded in the list; without an id
        // the former choice stays.
        if (id >= 1) s->expanded_ = {id};
      });
    }(weakThis<FeedbackState>(), api_, kind(), text, attachment));
  }

  // Signed out there is nothing to ask for: the list is emptied and both flags are cleared without
  // a request.
  void loadTickets() {
    if (!signedIn()) {
      setState([&] {
        tickets_ = std::vector<FeedbackTicket>{};
        ticketsLoading_ = ticketsFailed_ = false;
      });
      return;
    }
    setState([&] {
      ticketsLoading_ = true;
      ticketsFailed_ = false;
    });
    scope_.spawn([](std::weak_ptr<FeedbackState> weak, ApiClient* api) -> kit::Task<void> {
      // No value stands for a failed request, whatever the error was; an empty vector is a good
      // answer.
      std::optional<std::vector<FeedbackTicket>> list;
      try {
        list = co_await getFeedbackTickets(*api);
      } catch (...) {
      }
      auto s = weak.lock();
      if (!s || !s->mounted()) co_return;
      s->setState([&] {
        s->ticketsLoading_ = false;
        s->ticketsFailed_ = !list;
        // Leaves the earlier list in place; ticketsView() reports the failure only when that list
        // has no cards.
        if (!list) return;
        s->tickets_ = std::move(*list);
        // Unfolds the first ticket only when no id is in the set, so a highlighted ticket, one
        // just sent or the user's own choice goes first. If the user has folded everything, the
        // next reload opens the first one again. A first ticket with an id below 1 is left folded.
        if (s->expanded_.empty() && !s->tickets_->empty() && s->tickets_->front().id > 0)
          s->expanded_.insert(s->tickets_->front().id);
      });
    }(weakThis<FeedbackState>(), api_));
  }

  // Opens the bot's chat, first trying to hand the context to the service. `openingBot_` blocks a
  // second tap until the task has finished; `bot_` is tested because it is dereferenced below.
  void openBot() {
    if (openingBot_ || !bot_) return;
    setState([&] { openingBot_ = true; });
    std::optional<FeedbackAttachment> attachment;
    if (attach_) attachment = attachment_;
    // Whether the user is signed in is read at the tap and passed by value, like the handle, so a
    // change during the request does not affect the running task.
    scope_.spawn([](std::weak_ptr<FeedbackState> weak, ApiClient* api, bool signedIn,
                    std::string kind, std::optional<FeedbackAttachment> attachment,
                    std::string handle) -> kit::Task<void> {
      const std::string bot = supportBotLink(handle);
      std::string link = bot;
      // The context is an extra: signed out it is skipped, and a request that throws still ends
      // with the bot's plain link.
      if (signedIn) {
        try {
          link = co_await postFeedbackContext(*api, kind, attachment, bot);
        } catch (...) {
          link = bot;
        }
      }
      bool failed = false;
      try {
        if (!openExternalUrl(link)) (void)openExternalUrl(bot);
      } catch (...) {
        failed = true;
      }
      auto s = weak.lock();
      if (!s || !s->mounted()) co_return;
      if (failed)
        showAppSnackBar(
            s->context(),
            pick("Не удалось открыть Telegram (@", "Could not open Telegram (@") + handle + ")");
      // Reached with or without a failure, since the button stays locked for as long as this is
      // true.
      s->setState([&] { s->openingBot_ = false; });
    }(weakThis<FeedbackState>(), api_, signedIn(), kind(), attachment, *bot_));
  }

 private:
  ApiClient* api_ = nullptr;
  // Holds "bug", "idea" or "my"; the option value "tickets" is turned into "my" in initState().
  std::string tab_ = "bug";
  std::shared_ptr<kit::TextEditingController> text_;
  std::shared_ptr<kit::FocusNode> focus_;
  bool submitAttempted_ = false, attach_ = true, previewOpen_ = false, sending_ = false,
       openingBot_ = false;
  std::optional<std::string> error_;
  // Having a value is what shows the thank-you view; the number inside may be 0.
  std::optional<long long> submitted_;
  std::string versionText_;
  std::optional<std::string> bot_;
  // No value until a list has been stored; empty when there was nothing to list.
  std::optional<std::vector<FeedbackTicket>> tickets_;
  bool ticketsLoading_ = false, ticketsFailed_ = false;
  // Ids of the unfolded cards. Reloads keep them, so an open ticket stays open.
  std::set<long long> expanded_;
  kit::Size viewSize_;
  FeedbackAttachment attachment_;
  kit::Subscription userSub_, langSub_;
  kit::TaskScope scope_;
};

std::unique_ptr<kit::StateBase> FeedbackView::createState() const {
  return std::make_unique<FeedbackState>();
}

// The sign-in page over the dialog: "Назад" closes it, and so does a sign-in
// when nobody was signed in as it opened.
class SignInPageView : public kit::StatefulView {
 public:
  explicit SignInPageView(ApiClient* a) : api(a) {}
  ApiClient* api;
  std::unique_ptr<kit::StateBase> createState() const override;
};

class SignInPageState : public kit::State<SignInPageView> {
 public:
  void initState() override {
    // Remembers how the page was opened: opened signed out, it closes on sign-in; opened signed
    // in, it shows the account and stays.
    wasSignedOut_ = !view().api->token().has_value();
    auto weak = weakThis<SignInPageState>();
    sub_ = view().api->currentUser().listen([weak] {
      auto s = weak.lock();
      if (!s || !s->mounted() || !s->wasSignedOut_ || !s->view().api->token()) return;
      // Cleared before pop(), because a further user change would otherwise pop again and could
      // take the page beneath with it.
      s->wasSignedOut_ = false;
      if (kit::NavigatorState* n = kit::navigatorOf(s->context())) n->pop();
    });
  }
  void dispose() override { sub_.cancel(); }
  ViewPtr build(kit::BuildContext& ctx) override {
    // Opened while signed in, the account screen is the account page.
    if (!wasSignedOut_ && view().api->token()) {
      // A page supplied by the program wins; otherwise the stock account page is built and given
      // the client for signing out.
      if (const auto& page = programAccountPage(); page) return page();
      AccountScreenDeps deps;
      deps.signOut.api = view().api;
      return accountPage(std::move(deps));
    }
    const SettingsPalette p = settingsPalette(themeContextOf(ctx));
    auto back = [&ctx] {
      if (kit::NavigatorState* n = kit::navigatorOf(ctx)) n->pop();
    };
    return kit::stack(
        {kit::fill(loginPage(*view().api)),
         kit::positioned(
             {.left = 8, .top = 8},
             kit::keyed(kit::Key("feedback_sign_in_back"),
                        pill(p, pick("Назад", "Back"), false, true, back,
                             kit::icon("arrow_back",
                                       {.size = 18, .color = col(p.onSecondaryContainer)}))))});
  }

 private:
  bool wasSignedOut_ = false;
  kit::Subscription sub_;
};

std::unique_ptr<kit::StateBase> SignInPageView::createState() const {
  return std::make_unique<SignInPageState>();
}

}  // namespace

// Keeps the address of `api`, so the client must outlive the page.
kit::ViewPtr feedbackSignInPage(ApiClient& api) {
  return std::make_shared<SignInPageView>(&api);
}

kit::ViewPtr feedbackDialog(FeedbackDialogOptions options) {
  return std::make_shared<FeedbackView>(std::move(options));
}

// Sheet or dialog is decided once here and captured, while the sizes are read again in the builder
// from its own context. At a width of 599 a sheet opens, at 600 a dialog.
void openFeedbackView(kit::BuildContext& ctx, std::optional<std::string> initialTab,
                      std::optional<long long> highlightTicketId, ApiClient* api) {
  const LayoutMetrics m = layoutMetricsOf(ctx);
  const bool sheet = m.width() < 600;
  auto build = [initialTab, highlightTicketId, sheet, api](kit::BuildContext& at) -> ViewPtr {
    kit::NavigatorState* nav = kit::navigatorOf(at);
    FeedbackDialogOptions o;
    // May be null: FeedbackState then takes the program's client, and the sign-in callback below
    // makes the same choice for itself.
    o.api = api;
    o.initialTab = initialTab;
    o.highlightTicketId = highlightTicketId;
    o.asSheet = true;
    o.onClose = [nav] {
      if (nav) nav->pop();
    };
    // Finds the navigator from the context passed at the tap and pushes the page over the dialog;
    // without a navigator nothing happens.
    o.openSignIn = [api](kit::BuildContext& c) {
      if (kit::NavigatorState* n = kit::navigatorOf(c))
        n->push(std::make_shared<kit::PageRoute>(
            [api](kit::BuildContext&) { return feedbackSignInPage(api ? *api : apiClient()); }));
    };
    const ThemeContext& theme = themeContextOf(at);
    const LayoutMetrics metrics = layoutMetricsOf(at);
    // The sheet asks for a fixed 540 by 740, the dialog for a width of 560 and nine tenths of the
    // height, so 720 when that is 800. The widths are repeated in the calls below and have to
    // agree with them.
    const kit::Size want = sheet ? kit::Size{540, 740} : kit::Size{560, metrics.height() * 0.9};
    // The view's column takes the height of its content, so the scroll view is what keeps a long
    // form or ticket list reachable inside the frame.
    return dialogFrame(
        dialogPalette(theme), want, metrics.size,
        kit::keyed(kit::Key("feedback_dialog"), kit::scrollView(feedbackDialog(std::move(o)))));
  };
  if (sheet) {
    kit::showBottomSheet(ctx, build, {.maxWidth = 540});
  } else {
    kit::showDialog(ctx, build, {.maxWidth = dialogFrameRouteWidth(560)});
  }
}

}  // namespace zevo::ui
