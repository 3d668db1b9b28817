/*
 * Builds the scrolling account page and runs its actions. The page draws from three sources: the
 * signed-in user held by the ApiClient, the last sync time, and the device sessions fetched by
 * load; changes in the first two and in the pull indicator trigger a rebuild. Actions that wait
 * run as coroutines holding a weak pointer to the state; they lock it again after the wait and
 * then show a snack, reload or leave the page. The functions before the state class turn service
 * data and window sizes into labels and layout choices without needing a page.
 */
#include "ui/account/account_page.h"

#include <fmt/format.h>

#include <ctime>
#include <vector>

#include "toolkit/ui/overlays/navigator.h"
#include "toolkit/ui/scrolling/scrollable.h"
#include "toolkit/ui/widgets/gestures.h"
#include "toolkit/ui/widgets/media.h"
#include "toolkit/ui/widgets/views.h"
#include "ui/account/account_calls.h"
#include "ui/account/account_dialogs.h"
#include "ui/account/account_form.h"
#include "ui/account/account_views.h"
#include "ui/account/device_rename_dialog.h"
#include "ui/account/qr_approve.h"
#include "ui/account/sign_in_calls.h"
#include "ui/account/user_views.h"
#include "ui/base/i18n/translate.h"
#include "ui/common/controls/ring_spinner.h"
#include "ui/common/dialogs/confirm_dialog.h"
#include "ui/common/dialogs/dialog_palette.h"
#include "ui/common/dialogs/layout_metrics.h"
#include "ui/common/matching/text_match.h"
#include "ui/common/painters/service_marks.h"
#include "ui/common/settings_kit/settings_palette.h"
#include "ui/common/settings_kit/settings_pieces.h"
#include "ui/service/api_client.h"
#include "ui/shell/frame/app_theme_scope.h"
#include "ui/shell/frame/shell_widgets.h"
#include "ui/shell/frame/window_frame.h"

namespace zevo::ui {

using i18n::translate;
using kit::ViewPtr;

// Picks the best label the linked account offers: username first, then name, then a plain
// "привязан". A username "sam" gives "@sam" and "@sam" stays as it is. Without a username, the
// name "sam" gives "@sam", while "Sam K" is kept, since a space marks it as a display name rather
// than a handle.
std::string telegramRowLabel(const std::optional<Json>& telegram) {
  if (!telegram) return translate("не привязан");
  // A missing key and a value that is not a string both read as empty, so a null from the service
  // falls through to the next choice instead of throwing.
  auto text = [&](const char* key) -> std::string {
    auto it = telegram->find(key);
    return it != telegram->end() && it->is_string() ? trimText(it->get<std::string>())
                                                    : std::string();
  };
  if (std::string u = text("username"); !u.empty()) return u.starts_with("@") ? u : "@" + u;
  const std::string name = text("name");
  if (name.empty()) return translate("привязан");
  if (name.starts_with("@") || name.find(' ') != std::string::npos) return name;
  return "@" + name;
}

// Shows hours and minutes without a date, in the machine's local time zone: a sync at five past
// nine gives "09:05", whether it ran today or last week. An empty time means no sync has been
// recorded.
std::string lastSyncLabel(SyncTime last) {
  if (!last) return translate("Ещё не было");
  const std::time_t t = std::chrono::system_clock::to_time_t(*last);
  std::tm local{};
  localtime_r(&t, &local);
  std::string text = translate("Последняя: {t}");
  // The placeholder is searched for in the translated text, so a translation may put the time
  // anywhere in the sentence. One without "{t}" is shown unchanged. The 3 is the length of "{t}".
  if (auto at = text.find("{t}"); at != std::string::npos)
    text.replace(at, 3, fmt::format("{:02}:{:02}", local.tm_hour, local.tm_min));
  return text;
}

// Chooses the smaller avatar and the 12 px side margins. Both limits are strict: a width of 395 at
// scale 1.1 is still the normal layout. Enlarged text makes the page compact however wide the
// window is.
bool accountPageCompact(double width, double textScale) {
  return width < 395 || textScale > 1.1;
}

// Chooses whether the sync button moves below its row. This is independent of the compact test: a
// width of 400 at scale 1 is narrow but not compact, and a width of 800 at scale 1.11 is compact
// but not narrow.
bool accountPageNarrow(double width, double textScale) {
  return width < 420 || textScale > 1.12;
}

// Gathers what a device row shows, apart from any drawing, so deviceRow merely has to lay it out.
DeviceRowFacts deviceRowFacts(const DeviceSession& session) {
  DeviceRowFacts f;
  f.id = sessionId(session);
  f.current = sessionCurrent(session);
  f.online = sessionOnline(session);
  f.name = sessionRowName(session);
  auto ip = session.find("ip");
  // An address that is missing or not a string leaves f.ip empty, and the row then omits it
  // together with its separator.
  if (ip != session.end() && ip->is_string()) f.ip = trimText(ip->get<std::string>());
  // The status stays unset for this device and for online ones: deviceRow draws its own line for
  // an online device, and leaves the second line out for a current device that is not reported
  // online.
  if (!f.online && !f.current) {
    std::string status = lastSeenLabel(session);
    if (!f.ip.empty()) status += " · " + f.ip;
    f.status = std::move(status);
  }
  return f;
}

// The function lives on the heap behind a static pointer, so no destructor runs for it at exit and
// the reference stays valid for other static objects. It starts empty; calling it before a factory
// is assigned throws std::bad_function_call.
std::function<kit::ViewPtr()>& programAccountPage() {
  static auto* make = new std::function<kit::ViewPtr()>();
  return *make;
}

namespace {

constexpr kit::Color kOnline = kit::Color::fromARGB(0xFF34D399);

// What "Привязать" next to Google says once the service offers Google
// sign-in: the token it needs comes only from Google's own libraries.
constexpr const char* kGoogleNeedsItsLibraries =
    "Привязать Google в этой версии нельзя: нужен Google ID-токен, а его выдают только "
    "библиотеки входа Google";

ViewPtr gap(double w, double h) {
  return kit::sizedBox(w, h);
}

ViewPtr tappable(std::function<void()> onTap, ViewPtr child) {
  kit::Gestures tap;
  tap.behavior = kit::HitBehavior::opaque;
  tap.onTap = std::move(onTap);
  return kit::mouseRegion({.cursor = "pointer"}, kit::gestureDetector(std::move(tap), child));
}

IconView glyph(const char* name) {
  return glyphIcon(name);
}

// A list row: the leading tile, the title over an optional second line,
// the trailing part.
ViewPtr tile(const AccountColors& c, ViewPtr leading, ViewPtr title, ViewPtr subtitle,
             ViewPtr trailing, std::function<void()> onTap = {}) {
  kit::Children text{title};
  // Without a second line the gap is left out as well, so the title stays vertically centred
  // against the leading tile.
  if (subtitle) {
    text.push_back(gap(0, 2));
    text.push_back(subtitle);
  }
  kit::Children parts{leading, gap(14, 0),
                      kit::expanded(kit::column(
                          std::move(text), {.crossAxisAlignment = kit::CrossAxisAlignment::start,
                                            .mainAxisSize = kit::MainAxisSize::min}))};
  if (trailing) {
    parts.push_back(gap(8, 0));
    parts.push_back(trailing);
  }
  ViewPtr row = kit::padding(
      kit::EdgeInsets{16, 12, 12, 12},
      kit::row(std::move(parts), {.crossAxisAlignment = kit::CrossAxisAlignment::center}));
  (void)c;
  // A row without an action is returned bare, so it shows no pointer cursor and leaves taps to the
  // buttons inside it.
  return onTap ? tappable(std::move(onTap), row) : row;
}

ViewPtr oneLine(std::string text, const kit::TextStyle& style) {
  kit::ParagraphOptions o;
  o.maxLines = 1;
  return kit::text(std::move(text), style, o);
}

ViewPtr titleText(const AccountColors& c, std::string text) {
  return oneLine(std::move(text), accountText(15, 600, c.onSurface));
}

ViewPtr subtitleText(const AccountColors& c, std::string text) {
  return oneLine(std::move(text), accountText(13, 400, c.onSurfaceVariant));
}

// The thin line between rows, under the text rather than the icon.
ViewPtr rowDivider(const AccountColors& c) {
  // The left inset of 68 matches the start of the title for a leading tile 38 wide: 16 of row
  // padding, 38 of tile and 14 of gap. Changing those values in tile means changing this one too.
  return kit::padding(
      kit::EdgeInsets{68, 0, 20, 0},
      kit::sizedBox(std::nullopt, 1, kit::colored(c.outlineVariant.withOpacity(0.35))));
}

// Puts lines between rows, not before the first or after the last: three rows become five
// children, one row stays alone, and an empty list stays empty.
kit::Children divided(const AccountColors& c, kit::Children rows) {
  kit::Children out;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (i > 0) out.push_back(rowDivider(c));
    out.push_back(rows[i]);
  }
  return out;
}

// The small, dense buttons of the rows.
ViewPtr smallButton(const AccountColors& c, AccountButtonKind kind, std::string label,
                    std::function<void()> onTap, bool enabled = true) {
  return accountButton(c, {.kind = kind,
                           .label = std::move(label),
                           .enabled = enabled,
                           .height = 34,
                           .onTap = std::move(onTap)});
}

ViewPtr iconButton(const AccountColors& c, const char* name, double size, std::string tip,
                   std::function<void()> onTap) {
  // The tap area is 34 by 34 whatever the glyph size, so a 19 px and a 20 px icon side by side
  // still line up.
  return kit::tooltip(
      std::move(tip),
      tappable(std::move(onTap),
               kit::sizedBox(34, 34, kit::center(shellIcon(name, size, c.onSurfaceVariant)))));
}

// The app theme's settings palette with the account colours.
SettingsPalette paletteOf(kit::BuildContext& ctx) {
  return settingsPalette(themeContextOf(ctx));
}

// Holds what the page itself owns: the loaded sessions, the busy flags and the listeners. The user
// and the sync time are read from their sources at each build, so there is no second copy to keep
// in step.
class AccountPageState : public kit::State<AccountPage> {
 public:
  void initState() override {
    // The listeners capture a raw this, which is why their subscriptions are kept as members and
    // cancelled in dispose. The mounted check covers a notification that arrives when the page is
    // no longer shown.
    userSub_ = api().currentUser().listen([this] {
      if (mounted()) setState();
    });
    // The sync time is optional. Without a source there is nothing to listen to, and syncRow shows
    // the text for no sync yet.
    if (const auto* sync = view().deps.lastSyncTime) {
      syncSub_ = sync->listen([this] {
        if (mounted()) setState();
      });
    }
    // The 64 is the pull distance that list also uses to place and fade the spinner; keep the two
    // equal.
    pull_ = std::make_shared<kit::PullToRefresh>(64, [this] { pullReload(); });
    pullSub_ = pull_->listen([this] {
      if (mounted()) setState();
    });
    if (view().deps.loadOnOpen) {
      kit::spawn(load(weakThis<AccountPageState>(), &api(), false));
    } else {
      // With no load to wait for, the page counts as loaded at once. Otherwise the spinner would
      // stay, because loaded_ is set nowhere else but at the end of load.
      loaded_ = true;
    }
  }
  void dispose() override {
    userSub_.cancel();
    syncSub_.cancel();
    pullSub_.cancel();
  }

  ViewPtr build(kit::BuildContext& ctx) override {
    const AccountColors c = accountColorsOf(ctx);
    const kit::MediaData& media = kit::mediaOf(ctx);
    const bool compact = accountPageCompact(media.size.width, media.textScale);
    const bool narrow = accountPageNarrow(media.size.width, media.textScale);
    ViewPtr body;
    // The spinner covers just the first load. Later reloads keep the list on screen, since loaded_
    // does not go back to false.
    if (!loaded_) {
      body = kit::center(ringSpinner(c.primary, 28));
    } else {
      body = list(ctx, c, compact, narrow);
    }
    return kit::colored(c.surface,
                        kit::column({titleBar(ctx, c), kit::expanded(body)},
                                    {.crossAxisAlignment = kit::CrossAxisAlignment::stretch}));
  }

 private:
  // The pointer must be set before the page is shown, because initState already dereferences it.
  // The coroutines keep it as a raw pointer across their waits, so the client has to outlive them,
  // not just the page.
  ApiClient& api() const { return *view().deps.signOut.api; }
  SessionUser user() const {
    const auto& u = view().deps.signOut.api->currentUser().value();
    // With nobody signed in, the page still gets a user object with id 0 to draw. This matters
    // after a sign-out or deletion, when a change of the current user can rebuild the page before
    // leave has removed it.
    return u ? *u : SessionUser{Json{{"id", 0}}};
  }
  void snack(const std::string& text) { showAccountSnack(context(), text); }
  std::function<bool()> alive() {
    // Holds the state weakly, so a long sign-out can keep this check without keeping the page
    // alive; it answers false once the page is gone.
    return [weak = weakThis<AccountPageState>()] {
      auto s = weak.lock();
      return s && s->mounted();
    };
  }
  ShownContext shown() {
    // Gives the context anew at each call and null once the page is gone. Callers that wait must
    // ask again afterwards instead of keeping the pointer.
    return [weak = weakThis<AccountPageState>()]() -> kit::BuildContext* {
      auto s = weak.lock();
      return s && s->mounted() ? &s->context() : nullptr;
    };
  }

  // ---- loading ----

  // The account data; a reload keeps the old data when it fails and says
  // why, the first load fails silently.
  static kit::Task<void> load(std::weak_ptr<AccountPageState> weak, ApiClient* api, bool report) {
    // Both stay empty when something other than an ApiException is thrown. Such a failure ends the
    // loading state without a message, even on a reload.
    std::optional<Json> answer;
    std::optional<std::string> error;
    try {
      answer = co_await refreshSessionUser(*api);
    } catch (const ApiException& e) {
      error = apiErrorMessage(e);
    } catch (...) {
    }
    // The wait may outlast the page, so the state is locked here, after the answer, and not held
    // during the request.
    auto s = weak.lock();
    if (!s || !s->mounted()) co_return;
    s->setState([&] {
      // Set on failure as well, so a first load that fails still replaces the spinner with the
      // list. The sessions are replaced only when an answer came, which is how a failed reload
      // keeps the old devices.
      s->loaded_ = true;
      if (answer) s->sessions_ = parseSessions(*answer);
    });
    if (error && report) s->snack(*error);
  }

  void reload() { kit::spawn(load(weakThis<AccountPageState>(), &api(), true)); }

  void pullReload() {
    // The lambda captures nothing and takes its values as parameters, because a coroutine copies
    // parameters into its frame, while captures would die with the temporary lambda during the
    // first wait. The other actions here follow the same pattern.
    kit::spawn([](std::weak_ptr<AccountPageState> weak, ApiClient* api) -> kit::Task<void> {
      co_await load(weak, api, true);
      // load handles the request's exceptions itself, so this line is reached after a failed
      // refresh too and the pull indicator does not keep spinning.
      if (auto s = weak.lock(); s && s->pull_) s->pull_->endRefresh();
    }(weakThis<AccountPageState>(), &api()));
  }

  // ---- layout ----

  ViewPtr titleBar(kit::BuildContext& ctx, const AccountColors& c) {
    kit::Children parts{gap(8, 0)};
    // Whether the page was pushed, as it first showed: a sheet or dialog
    // above it later gives no back arrow.
    if (!pushed_) {
      // pushed_ has three states: unset before the first build, then true or false for good. The
      // test above asks whether it has been decided, the one below what was decided.
      kit::NavigatorState* nav = kit::navigatorOf(ctx);
      pushed_ = nav && nav->canPop();
    }
    if (*pushed_) {
      kit::BuildContext* at = &ctx;
      parts.push_back(kit::tooltip(
          translate("Назад"),
          tappable(
              [at] {
                // The tap may come after the context was unmounted, for example during the closing
                // transition, and looking up a navigator from it would then be wrong.
                if (!at->mounted()) return;
                if (kit::NavigatorState* n = kit::navigatorOf(*at)) n->pop();
              },
              kit::sizedBox(40, 40, kit::center(shellIcon("arrow_back", 22, c.onSurface))))));
      parts.push_back(gap(8, 0));
    } else {
      parts.push_back(gap(8, 0));
    }
    parts.push_back(
        kit::expanded(kit::text(translate("Аккаунт"), accountText(20, 700, c.onSurface))));
    return kit::sizedBox(
        std::nullopt, 56,
        kit::row(std::move(parts), {.crossAxisAlignment = kit::CrossAxisAlignment::center}));
  }

  ViewPtr list(kit::BuildContext& ctx, const AccountColors& c, bool compact, bool narrow) {
    const SettingsPalette p = paletteOf(ctx);
    const SessionUser u = user();
    kit::Children col{
        titledCard(p, translate("Профиль"), {profileRow(c, u, compact)}),        gap(0, 16),
        titledCard(p, translate("Способы входа"), divided(c, methodRows(c, u))), gap(0, 16),
        titledCard(p, translate("Синхронизация"), {syncRow(c, narrow)}),
    };
    // The card is left out until sessions are known, so it is also missing after a failed first
    // load or when loading on open is off.
    if (!sessions_.empty()) {
      kit::Children rows;
      for (const auto& s : sessions_) rows.push_back(deviceRow(c, s));
      col.push_back(gap(0, 16));
      col.push_back(titledCard(p, translate("Устройства"), divided(c, std::move(rows))));
    }
    col.push_back(gap(0, 24));
    col.push_back(kit::keyed(kit::Key("account_page_sign_out"), outlined(c)));
    col.push_back(gap(0, 8));
    col.push_back(kit::keyed(
        kit::Key("account_page_delete"),
        kit::center(tappable([this] { deleteAccount(); },
                             kit::padding(kit::EdgeInsets::symmetric(16, 10),
                                          kit::text(translate("Удалить аккаунт"),
                                                    accountText(14.5, 600, c.error)))))));
    const double side = compact ? 12 : 16;
    ViewPtr content = kit::padding(
        kit::EdgeInsets{side, 4, side, 32},
        kit::column(std::move(col), {.crossAxisAlignment = kit::CrossAxisAlignment::stretch,
                                     .mainAxisSize = kit::MainAxisSize::min}));
    // Wide windows: one centred column of at most 680.
    content = kit::align(kit::Alignment::topCenter(),
                         kit::constrained({0, 680, 0, kit::kInfinity}, content));
    // The scroll view reports its overscroll to pull_, whose listener rebuilds the page; that is
    // how the spinner below follows the finger.
    kit::ScrollOptions o;
    o.overscroll = pull_;
    kit::Children layers{kit::scrollView(content, o)};
    if (pull_->pulled() > 0 || pull_->refreshing()) {
      // The spinner moves at half the speed of the pull and fades in with it. A pull of 32 gives
      // top 6 and opacity 0.5; a pull of 90 is capped at 64, giving top 22 and full opacity.
      const double down = std::min(pull_->pulled(), 64.0);
      layers.push_back(kit::positioned(
          {.left = 0, .top = down / 2 - 10, .right = 0},
          kit::center(kit::opacity(std::min(1.0, down / 64), ringSpinner(c.primary, 24)))));
    }
    return kit::stack(std::move(layers), kit::Alignment::topLeft(), kit::StackFit::expand);
  }

  ViewPtr outlined(const AccountColors& c) {
    kit::BoxDecoration d;
    // A radius far beyond half the height of 48 gives fully round ends at any width.
    d.borderRadius = kit::BorderRadius::circular(999);
    d.border = kit::BorderSide{c.outlineVariant, 1.0, {}};
    return tappable(
        [this] { signOut(); },
        kit::decorated(d, kit::sizedBox(std::nullopt, 48,
                                        kit::center(kit::text(translate("Выйти из аккаунта"),
                                                              accountText(15, 600, c.primary))))));
  }

  ViewPtr profileRow(const AccountColors& c, const SessionUser& u, bool compact) {
    ViewPtr avatar = kit::keyed(kit::Key("account_page_avatar"),
                                userAvatar({.user = u,
                                            .baseUrl = api().config().base_url,
                                            .radius = compact ? 22.0 : 28.0,
                                            .onTap = [this] { changeAvatar(); }}));
    const std::string username = u.username().value_or("");
    const std::string email = u.email().value_or("");
    kit::Children lines;
    if (!username.empty()) lines.push_back(subtitleText(c, "@" + username));
    if (!email.empty()) lines.push_back(subtitleText(c, email));
    // Stays null when the account has neither username nor email, and tile then drops the second
    // line with its gap.
    ViewPtr subtitle;
    if (!lines.empty())
      subtitle =
          kit::column(std::move(lines), {.crossAxisAlignment = kit::CrossAxisAlignment::start,
                                         .mainAxisSize = kit::MainAxisSize::min});
    kit::BoxDecoration tonal;
    tonal.color = c.secondaryContainer;
    tonal.shape = kit::BoxShape::circle;
    ViewPtr edit = kit::keyed(
        kit::Key("account_page_edit"),
        kit::tooltip(
            translate("Редактировать профиль"),
            tappable([this] { editProfile(); },
                     kit::decorated(
                         tonal, kit::sizedBox(
                                    40, 40,
                                    kit::center(shellIcon("edit", 20, c.onSecondaryContainer)))))));
    return tile(c, avatar, userNameLabel(u, accountText(16, 700, c.onSurface)), subtitle, edit);
  }

  kit::Children methodRows(const AccountColors& c, const SessionUser& u) {
    const SettingsPalette p = paletteOf(context());
    kit::Children rows;
    // Presence of the Telegram object decides the button, while telegramRowLabel decides the text.
    // An account linked without username or name therefore shows "привязан" next to the unlink
    // button.
    const bool telegram = u.telegram().has_value();
    rows.push_back(kit::keyed(
        kit::Key("account_page_telegram"),
        tile(c,
             deviceIconTile(p,
                            [](double, kit::Color) {
                              return kit::customPaint(std::make_shared<TelegramMarkPainter>(
                                                          TelegramMarkStyle::badge, kit::kWhite),
                                                      {22, 22});
                            }),
             titleText(c, "Telegram"), subtitleText(c, telegramRowLabel(u.telegram())),
             telegram ? smallButton(c, AccountButtonKind::text, translate("Отвязать"),
                                    [this] { unlink("telegram"); })
                      : smallButton(c, AccountButtonKind::tonal, translate("Привязать"),
                                    [this] { linkTelegram(); }))));
    // The busy flag disables linking only. While linkGoogleAccount waits for the service, the
    // button stays in place but takes no second tap.
    ViewPtr google = u.hasGoogle() ? smallButton(c, AccountButtonKind::text, translate("Отвязать"),
                                                 [this] { unlink("google"); })
                                   : smallButton(
                                         c, AccountButtonKind::tonal, translate("Привязать"),
                                         [this] { linkGoogleAccount(); }, !googleBusy_);
    rows.push_back(kit::keyed(
        kit::Key("account_page_google"),
        tile(c,
             deviceIconTile(
                 p,
                 [](double, kit::Color) {
                   return kit::customPaint(std::make_shared<GoogleMarkPainter>(), {20, 20});
                 }),
             titleText(c, "Google"),
             subtitleText(c, translate(u.hasGoogle() ? "привязан" : "не привязан")), google)));
    const bool has = u.hasPassword();
    rows.push_back(kit::keyed(
        kit::Key("account_page_password"),
        tile(c, deviceIconTile(p, glyph("lock")), titleText(c, translate("Пароль")),
             subtitleText(c, translate(has ? "Задан" : "Не задан")),
             smallButton(c, AccountButtonKind::tonal, translate(has ? "Сменить" : "Задать"),
                         [this, has] { changePassword(has); }))));
    // Unlike the rows above, this one passes an action to tile, so the whole row is the tap target
    // and the chevron is mere decoration.
    rows.push_back(kit::keyed(
        kit::Key("account_page_qr"),
        tile(c, deviceIconTile(p, glyph("qr_code_scanner")), titleText(c, translate("Вход по QR")),
             subtitleText(c, translate("Отсканировать QR-код на другом устройстве")),
             shellIcon("chevron_right", 22, c.onSurfaceVariant), [this] { openQrApproval(); })));
    return rows;
  }

  ViewPtr syncRow(const AccountColors& c, bool narrow) {
    const SettingsPalette p = paletteOf(context());
    const SyncTime last = view().deps.lastSyncTime ? view().deps.lastSyncTime->value() : SyncTime{};
    // The spinner takes the button's place while a sync runs, so there is nothing to press twice;
    // the guard in syncNow covers a tap that arrives before the rebuild.
    ViewPtr action =
        syncing_
            ? kit::sizedBox(20, 20, ringSpinner(c.primary, 20))
            : kit::keyed(kit::Key("account_page_sync"),
                         smallButton(c, AccountButtonKind::tonal,
                                     translate("Синхронизировать сейчас"), [this] { syncNow(); }));
    ViewPtr leading = deviceIconTile(p, glyph("sync"));
    ViewPtr title = titleText(c, translate("Синхронизация"));
    ViewPtr status = subtitleText(c, lastSyncLabel(last));
    // On a narrow page the tile gets no trailing part, which leaves its full width to the text,
    // and the action goes on its own line, pushed to the right by the spacer.
    if (!narrow) return tile(c, leading, title, status, action);
    return kit::column(
        {tile(c, leading, title, status, nullptr),
         kit::padding(kit::EdgeInsets{16, 0, 12, 12}, kit::row({kit::spacer(), action}))},
        {.crossAxisAlignment = kit::CrossAxisAlignment::stretch,
         .mainAxisSize = kit::MainAxisSize::min});
  }

  ViewPtr deviceRow(const AccountColors& c, const DeviceSession& s) {
    const SettingsPalette p = paletteOf(context());
    const DeviceRowFacts f = deviceRowFacts(s);
    ViewPtr subtitle;
    if (f.online) {
      kit::BoxDecoration dot;
      dot.color = kOnline;
      dot.shape = kit::BoxShape::circle;
      kit::Children line{kit::decorated(dot, kit::sizedBox(7, 7)), gap(5, 0),
                         kit::text(translate("Онлайн"), accountText(12.5, 600, kOnline))};
      // The address is shown for other devices only. It sits in an expanded box so that a long one
      // is held to the space left over instead of pushing the row wider.
      if (!f.current && !f.ip.empty()) {
        line.push_back(gap(5, 0));
        line.push_back(kit::expanded(subtitleText(c, "· " + f.ip)));
      }
      subtitle = kit::row(std::move(line), {.crossAxisAlignment = kit::CrossAxisAlignment::center});
    } else if (f.status) {
      subtitle = subtitleText(c, *f.status);
    }
    // The id decides which actions exist. Another device with an id gets rename and sign-out; this
    // device gets rename and the badge; without an id there is nothing to send to the service, so
    // just the badge can remain.
    kit::Children trailing;
    if (f.id)
      trailing.push_back(iconButton(c, "edit", 19, translate("Переименовать"),
                                    [this, id = *f.id, name = f.name] { rename(id, name); }));
    // This device gets a badge instead of a sign-out icon, since signing out here goes through the
    // button at the bottom, which also runs the steps in SignOutDeps.
    if (f.current) {
      kit::BoxDecoration badge;
      badge.color = c.secondaryContainer;
      badge.borderRadius = kit::BorderRadius::circular(999);
      trailing.push_back(kit::decorated(
          badge, kit::padding(kit::EdgeInsets::symmetric(10, 5),
                              kit::text(translate("Это устройство"),
                                        accountText(12, 700, c.onSecondaryContainer)))));
    } else if (f.id) {
      trailing.push_back(iconButton(c, "logout", 20, translate("Выйти на этом устройстве"),
                                    [this, id = *f.id] { endSession(id); }));
    }
    ViewPtr end;
    if (!trailing.empty())
      end = kit::row(std::move(trailing), {.crossAxisAlignment = kit::CrossAxisAlignment::center,
                                           .mainAxisSize = kit::MainAxisSize::min});
    return tile(c, deviceIconTile(p, glyph(deviceIconGlyph(deviceIconFor(f.name)))),
                titleText(c, f.name), subtitle, end);
  }

  // ---- actions ----

  // Runs `call`; a service error goes to the snack, a success reloads.
  static kit::Task<void> settle(std::weak_ptr<AccountPageState> weak, kit::Task<void> call) {
    auto settled = co_await settleCall(std::move(weak), std::move(call));
    // An empty result carries no page to report to, so neither the snack nor the reload is
    // attempted.
    if (!settled) co_return;
    if (settled.error) {
      settled.view->snack(*settled.error);
      co_return;
    }
    settled.view->reload();
  }

  // Takes the untranslated texts and translates them here, so callers must not translate first. It
  // returns the future instead of waiting on it, which lets a caller open the dialog while it
  // holds the state and then release the state before the wait.
  kit::Future<bool> confirm(std::string title, std::string message) {
    kit::BuildContext& ctx = context();
    ConfirmDialogRequest ask;
    ask.title = translate(title.c_str());
    ask.message = translate(message.c_str());
    return showConfirmDialog(ctx, dialogPalette(themeContextOf(ctx)), layoutMetricsOf(ctx),
                             std::move(ask));
  }

  void changeAvatar() {
    // Works on a copy of the page's avatar settings, so setting the client here does not change
    // the description the page was built from.
    AvatarMenuDeps d = view().deps.avatar;
    d.api = &api();
    kit::spawn(editAvatar(shown(), std::move(d)));
  }

  void editProfile() {
    kit::spawn([](std::weak_ptr<AccountPageState> weak, ApiClient* api) -> kit::Task<void> {
      auto s = weak.lock();
      if (!s || !s->mounted()) co_return;
      const SessionUser u = s->user();
      // The controllers are shared with the dialog and held by this coroutine, so the typed text
      // can still be read after the dialog has closed.
      AccountNameFields fields{
          std::make_shared<kit::TextEditingController>(u.displayName().value_or("")),
          std::make_shared<kit::TextEditingController>(u.username().value_or(""))};
      kit::BuildContext& ctx = s->context();
      // The strong pointer is dropped before the wait; otherwise an open dialog would keep the
      // page's state alive after the page is gone.
      s.reset();
      const bool saved = co_await showEditProfileDialog(ctx, fields);
      if (!saved) co_return;
      // If the page went away while the dialog was open, the edit is dropped and no request is
      // sent.
      s = weak.lock();
      if (!s || !s->mounted()) co_return;
      s.reset();
      // Trims the field and turns a blank one into no value: " sam " becomes "sam", and three
      // spaces become std::nullopt rather than an empty name.
      auto orNone = [](const std::string& text) -> std::optional<std::string> {
        std::string t = trimText(text);
        if (t.empty()) return std::nullopt;
        return t;
      };
      co_await settle(
          weak, updateAccount(*api, orNone(fields.name->text()), orNone(fields.username->text())));
    }(weakThis<AccountPageState>(), &api()));
  }

  void linkTelegram() {
    kit::spawn([](std::weak_ptr<AccountPageState> weak, ApiClient* api) -> kit::Task<void> {
      auto s = weak.lock();
      if (!s || !s->mounted()) co_return;
      kit::BuildContext& ctx = s->context();
      s.reset();
      const bool linked = co_await showTelegramLinkDialog(ctx, *api);
      s = weak.lock();
      // Closing the dialog without linking leaves the page as it is. After a link, the reload
      // fetches the account data again.
      if (linked && s && s->mounted()) s->reload();
    }(weakThis<AccountPageState>(), &api()));
  }

  void unlink(std::string provider) {
    kit::spawn([](std::weak_ptr<AccountPageState> weak, ApiClient* api,
                  std::string provider) -> kit::Task<void> {
      auto s = weak.lock();
      if (!s || !s->mounted()) co_return;
      // Any provider other than "telegram" gets the Google wording, so a third one needs its own
      // texts here. The string itself is passed on to the service call unchanged.
      const bool tg = provider == "telegram";
      kit::Future<bool> asked = s->confirm(tg ? "Отвязать Telegram?" : "Отвязать Google?",
                                           tg ? "Ты больше не сможешь входить через Telegram."
                                              : "Ты больше не сможешь входить через Google.");
      s.reset();
      const bool confirmed = co_await std::move(asked);
      if (!confirmed) co_return;
      co_await settle(weak, unlinkLoginMethod(*api, provider));
    }(weakThis<AccountPageState>(), &api(), std::move(provider)));
  }

  // Only when the service offers Google sign-in; then the Google ID token,
  // which this desktop cannot obtain: it says so rather than ending silently.
  void linkGoogleAccount() {
    // The flag is tested here as well as on the button, because a second tap can arrive before the
    // rebuild that disables it.
    if (googleBusy_) return;
    setState([&] { googleBusy_ = true; });
    kit::spawn([](std::weak_ptr<AccountPageState> weak, ApiClient* api) -> kit::Task<void> {
      std::optional<std::string> message;
      bool linked = false;
      try {
        const Json methods = co_await getAuthMethods(*api);
        auto google = methods.find("google");
        // Google counts as offered when the service names it with a string. A missing entry, null
        // or a boolean gives the "not available" message, and linkGoogle is not tried.
        if (google == methods.end() || !google->is_string()) {
          message = translate("Вход через Google пока недоступен");
        } else {
          co_await linkGoogle(*api);
          linked = true;
        }
      } catch (const ApiException& e) {
        // A sign-in the user cancelled is not reported as an error: message stays empty, and the
        // page just enables its button again.
        if (e.code() != "google_cancelled") message = apiErrorMessage(e);
      } catch (const GoogleSignInUnavailable&) {
        message = translate(kGoogleNeedsItsLibraries);
      } catch (...) {
      }
      auto s = weak.lock();
      if (!s || !s->mounted()) co_return;
      // The handlers above swallow whatever was thrown, so each outcome passes here and the button
      // does not stay disabled. The flag is cleared before the reload starts, because linking
      // itself is over by then.
      s->setState([&] { s->googleBusy_ = false; });
      if (message) s->snack(*message);
      if (linked) s->reload();
    }(weakThis<AccountPageState>(), &api()));
  }

  void changePassword(bool has) {
    kit::spawn(
        [](std::weak_ptr<AccountPageState> weak, ApiClient* api, bool has) -> kit::Task<void> {
          auto s = weak.lock();
          if (!s || !s->mounted()) co_return;
          kit::BuildContext& ctx = s->context();
          s.reset();
          // The flag tells the dialog whether a password already exists; it was read when the row
          // was drawn, not when the dialog opens.
          const bool changed = co_await showPasswordDialog(ctx, *api, has, PasswordForm::repeated);
          s = weak.lock();
          if (changed && s && s->mounted()) s->reload();
        }(weakThis<AccountPageState>(), &api(), has));
  }

  void openQrApproval() {
    kit::NavigatorState* nav = kit::navigatorOf(context());
    if (!nav) return;
    // The route's builder captures the client and not this, so it does not depend on the page's
    // state when the navigator calls it.
    ApiClient* client = &api();
    nav->push(std::make_shared<kit::PageRoute>(
        [client](kit::BuildContext&) { return qrLoginApprovePage(*client); }));
  }

  void syncNow() {
    // The sync callback is optional: without one the button does nothing, where calling an empty
    // std::function would throw.
    if (syncing_ || !view().deps.signOut.syncNow) return;
    setState([&] { syncing_ = true; });
    kit::spawn([](std::weak_ptr<AccountPageState> weak,
                  std::function<kit::Task<void>()> sync) -> kit::Task<void> {
      std::string text = translate("Готово");
      try {
        // The callback is a parameter copied into the coroutine, so it stays valid for the whole
        // wait even if the page and its deps are gone.
        co_await sync();
      } catch (...) {
        // This page says what the failure itself says (the desktop page
        // puts it in the app's words).
        text = shownFailureText(std::current_exception());
      }
      auto s = weak.lock();
      if (!s || !s->mounted()) co_return;
      // Cleared after success and failure alike. There is no reload here: the row's time changes
      // through the lastSyncTime listener set up in initState.
      s->setState([&] { s->syncing_ = false; });
      s->snack(text);
    }(weakThis<AccountPageState>(), view().deps.signOut.syncNow));
  }

  void rename(long long id, std::string name) {
    DeviceRenameHost host = listingRenameHost(
        weakThis<AccountPageState>(), [this](long long session, const std::string& device) {
          // The list is patched first, so the new name shows without waiting for the service. The
          // reload then replaces the list with the service's own; if it fails, the patched name
          // stays.
          setState([&] { renameListedEntry(sessions_, session, device); });
          reload();
        });
    kit::spawn(renameListedDeviceSession(std::move(host), api(), id, std::move(name)));
  }

  void endSession(long long id) {
    kit::spawn(
        [](std::weak_ptr<AccountPageState> weak, ApiClient* api, long long id) -> kit::Task<void> {
          auto s = weak.lock();
          if (!s || !s->mounted()) co_return;
          // The dialog is opened while the state is held, since confirm needs its context; the
          // state is released before the answer is awaited.
          kit::Future<bool> asked = s->confirm("Выйти на этом устройстве?",
                                               "Сессия на выбранном устройстве будет завершена.");
          s.reset();
          const bool confirmed = co_await std::move(asked);
          if (!confirmed) co_return;
          // On success settle reloads the page, so the device list comes from the service rather
          // than from removing the row here. On an error the list stays as it was.
          co_await settle(weak, endDeviceSession(*api, id));
        }(weakThis<AccountPageState>(), &api(), id));
  }

  // After a sign-out or a deletion the page goes back to the navigator's
  // first screen, where nobody is signed in any more.
  void leave() {
    // The navigator is looked up once, because popping can remove this page and its context while
    // the loop is still running. On a page that is itself the first screen, the loop ends at once.
    kit::NavigatorState* nav = kit::navigatorOf(context());
    while (nav && nav->canPop()) nav->pop();
  }

  void signOut() {
    kit::spawn([](std::weak_ptr<AccountPageState> weak, SignOutDeps deps) -> kit::Task<void> {
      auto s = weak.lock();
      if (!s || !s->mounted()) co_return;
      kit::BuildContext& ctx = s->context();
      // Taken before the state is released, so confirmSignOut can ask during its own waits whether
      // the page is still shown.
      auto alive = s->alive();
      s.reset();
      // Stays false when the sign-out is cancelled or throws, and the page then remains open
      // without a message from here.
      bool done = false;
      try {
        done = co_await confirmSignOut(ctx, deps, alive);
      } catch (...) {
      }
      s = weak.lock();
      if (done && s && s->mounted()) s->leave();
    }(weakThis<AccountPageState>(), view().deps.signOut));
  }

  // The proof that fits the account (its password, else a mailed code,
  // else a plain confirm), then the deletion itself; a refusal shows in the
  // snack and changes nothing, an accepted one has signed this device out.
  void deleteAccount() {
    // The proof is chosen from the user as it is at the tap and passed on by value, so a later
    // change of the current user does not alter the question halfway.
    const auto& u = api().currentUser().value();
    if (!u) return;
    kit::spawn([](std::weak_ptr<AccountPageState> weak, ApiClient* api,
                  DeletionProof proof) -> kit::Task<void> {
      auto s = weak.lock();
      if (!s || !s->mounted()) co_return;
      kit::BuildContext& ctx = s->context();
      // An empty optional means the user backed out. A filled one means go ahead, even when its
      // code and password are both empty, as after the plain confirmation, where emplace() creates
      // just such an answer.
      std::optional<DeletionProofAnswer> answer;
      if (proof == DeletionProof::none) {
        kit::Future<bool> asked =
            s->confirm("Удалить аккаунт?", "Все данные будут удалены безвозвратно.");
        s.reset();
        const bool confirmed = co_await std::move(asked);
        if (confirmed) answer.emplace();
      } else {
        s.reset();
        answer = co_await askDeletionProof(ctx, *api, proof);
      }
      if (!answer) co_return;
      auto settled =
          co_await settleCall(weak, zevo::ui::deleteAccount(*api, answer->code, answer->password));
      if (!settled) co_return;
      if (settled.error) {
        settled.view->snack(*settled.error);
        co_return;
      }
      // Leaves instead of reloading, because there is no account left to fetch.
      settled.view->leave();
    }(weakThis<AccountPageState>(), &api(), deletionProofFor(*u)));
  }

  kit::Subscription userSub_, syncSub_, pullSub_;
  // Created in initState, since its callback needs this object. It is shared so that the scroll
  // options can hold it as well.
  std::shared_ptr<kit::PullToRefresh> pull_;
  bool loaded_ = false, syncing_ = false, googleBusy_ = false;
  std::optional<bool> pushed_;
  // Comes from the last successful load, apart from a name patched by rename. Empty means the
  // devices card is not drawn.
  std::vector<DeviceSession> sessions_;
};

}  // namespace

std::unique_ptr<kit::StateBase> AccountPage::createState() const {
  return std::make_unique<AccountPageState>();
}

// Wraps the deps in a page description. The caller must have set signOut.api; the sync callback
// and the sync time source may be left out.
kit::ViewPtr accountPage(AccountScreenDeps deps) {
  return std::make_shared<AccountPage>(std::move(deps));
}

}  // namespace zevo::ui
