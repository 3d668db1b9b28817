/*
 * Builds the account page as either a sign-in promo or a column of account sections, chosen on
 * each build by whether the client has a current user. The page state subscribes to the user, the
 * favourites and the last sync time, and loads counts, bio, sign-in methods and device sessions in
 * separate tasks. Button taps start static coroutines that hold the page weakly, show a dialog,
 * call the service and then update the page if it is still mounted. The sign-out sequence is a
 * free function, so it can run without this page's state.
 */
#include "ui/account/desktop_account_page.h"

#include <cairo.h>
#include <fmt/format.h>

#include <ctime>
#include <vector>

#include "toolkit/async/combinators.h"
#include "toolkit/ui/overlays/navigator.h"
#include "toolkit/ui/scrolling/scrollable.h"
#include "toolkit/ui/widgets/gestures.h"
#include "toolkit/ui/widgets/views.h"
#include "ui/account/account_dialogs.h"
#include "ui/account/account_form.h"
#include "ui/account/account_views.h"
#include "ui/account/beta_tester_badge.h"
#include "ui/account/device_rename_dialog.h"
#include "ui/account/device_sessions.h"
#include "ui/account/qr_approve.h"
#include "ui/account/qr_login_dialog.h"
#include "ui/account/sign_in_calls.h"
#include "ui/account/sign_in_dialogs.h"
#include "ui/account/user_views.h"
#include "ui/base/i18n/translate.h"
#include "ui/common/artwork/network_artwork.h"
#include "ui/common/controls/ring_spinner.h"
#include "ui/common/dialogs/confirm_dialog.h"
#include "ui/common/dialogs/layout_metrics.h"
#include "ui/common/matching/text_match.h"
#include "ui/common/motion/staggered_entrance.h"
#include "ui/common/painters/service_marks.h"
#include "ui/common/settings_kit/settings_palette.h"
#include "ui/common/settings_kit/settings_pieces.h"
#include "ui/service/api_client.h"
#include "ui/service/sync/sync_failure.h"
#include "ui/shell/frame/app_theme_scope.h"
#include "ui/shell/frame/shell_widgets.h"

namespace zevo::ui {

using i18n::translate;
using kit::ViewPtr;

// The steps are: no time yet, under a minute, under an hour in whole minutes, then the local clock
// time. 59 s reads as "just now", 60 s as 1 minute, 3599 s as 59 minutes, since duration_cast
// drops the remainder. A time slightly ahead of `now` gives a negative difference and also reads
// as "just now".
std::string syncStatusText(SyncTime last, std::chrono::system_clock::time_point now) {
  if (!last) return translate("Ещё не выполнялась");
  const auto elapsed = now - *last;
  if (elapsed < std::chrono::seconds(60)) return translate("Синхронизировано только что");
  const auto minutes = std::chrono::duration_cast<std::chrono::minutes>(elapsed).count();
  if (minutes < 60)
    return translate("Синхронизировано") + " " + std::to_string(minutes) + " " +
           translate("мин назад");
  const std::time_t t = std::chrono::system_clock::to_time_t(*last);
  std::tm local{};
  // The reentrant form fills a local struct instead of the shared buffer of localtime. The format
  // pads both numbers, so five past nine prints as 09:05.
  localtime_r(&t, &local);
  return translate("Синхронизировано в") + " " +
         fmt::format("{:02}:{:02}", local.tm_hour, local.tm_min);
}

// Picks the most readable identity there is: the username with "@", then the name, then the id.
// Anything but a JSON object gives an empty text.
std::string telegramAccountLabel(const Json& telegram) {
  if (!telegram.is_object()) return {};
  auto text = [&](const char* key) -> std::string {
    // A missing key, a null and a value of another type all read as empty, so an odd answer falls
    // through to the next choice instead of throwing.
    auto it = telegram.find(key);
    return it != telegram.end() && it->is_string() ? it->get<std::string>() : std::string();
  };
  if (auto u = text("username"); !u.empty()) return "@" + u;
  if (auto n = text("name"); !n.empty()) return n;
  std::string id;
  // The id is accepted as a string or a number: 12345 and "12345" both end as "Telegram ID 12345".
  // Dumping a string would add quotes, hence the two branches.
  if (auto it = telegram.find("id"); it != telegram.end() && !it->is_null())
    id = it->is_string() ? it->get<std::string>() : it->dump();
  return "Telegram ID " + id;
}

// One process-wide slot, empty until someone assigns through the reference. It is allocated and
// not freed, so static destruction at exit cannot take it away from late users.
std::function<kit::Task<bool>(kit::BuildContext&, std::string)>& accountProfileEditor() {
  static auto* editor = new std::function<kit::Task<bool>(kit::BuildContext&, std::string)>();
  return *editor;
}

// Runs in a fixed order: ask, push unsynced changes, ask again if they did not go through, leave
// the room, log out. True means the logout call finished; false means the user declined or the
// page went away. A failure of the flush or the logout is thrown to the caller. `deps` is taken by
// value because the coroutine uses it after its suspensions.
kit::Task<bool> confirmSignOut(kit::BuildContext& ctx, SignOutDeps deps,
                               std::function<bool()> alive) {
  ConfirmDialogRequest ask;
  ask.title = translate("Выйти из аккаунта?");
  ask.message = translate(
      "Локальные данные этого аккаунта на устройстве будут очищены — при следующем входе они снова "
      "загрузятся из облака.");
  ask.confirmLabel = "Выйти";
  // Palette and metrics are read once, before the first wait, and serve both dialogs, so the
  // second one does not need to look them up again.
  const LayoutMetrics metrics = layoutMetricsOf(ctx);
  const DialogPalette palette = dialogPalette(themeContextOf(ctx));
  const bool confirmed = co_await showConfirmDialog(ctx, palette, metrics, ask);
  if (!confirmed) co_return false;
  // An empty `alive` counts as alive. The test follows the wait because the page may have closed
  // while the dialog was open.
  if (alive && !alive()) co_return false;
  // Unsynced changes would be wiped with the local data: say so first.
  const FlushOutcome flushed = co_await flushSyncBeforeLogout(deps);
  // Other outcomes of the flush go straight on to the sign-out. Only notPushed costs a second
  // question, and for that `ctx` is used again, so the page is checked once more.
  if (flushed == FlushOutcome::notPushed) {
    if (alive && !alive()) co_return false;
    ConfirmDialogRequest again;
    again.title = translate("Не все изменения синхронизированы. Выйти всё равно?");
    again.confirmLabel = "Выйти";
    const bool leaveAnyway = co_await showConfirmDialog(ctx, palette, metrics, again);
    if (!leaveAnyway) co_return false;
  }
  // Only a sign-out that goes ahead leaves the listening room.
  if (deps.leaveRoom) {
    // Leaving the room is best effort: a failure there is swallowed so that it cannot hold up a
    // sign-out the user has confirmed.
    try {
      co_await deps.leaveRoom();
    } catch (...) {
    }
  }
  // From here on the context is not used, so the page may close without stopping the logout.
  co_await logoutOnServer(*deps.api);
  co_return true;
}

namespace {

constexpr kit::Color kRed = kit::Color::fromARGB(0xFFFFB4AB);
constexpr kit::Color kGreen = kit::Color::fromARGB(0xFF7FDCA4);
constexpr kit::Color kTelegramBlue = kit::Color::fromARGB(0xFF2AABEE);

ViewPtr gap(double w, double h) {
  return kit::sizedBox(w, h);
}

// A 38 px tile holding a row's icon.
ViewPtr rowIcon(ViewPtr child, kit::Color tint, double radius = 12) {
  kit::BoxDecoration d;
  d.color = tint;
  d.borderRadius = kit::BorderRadius::circular(radius);
  return kit::decorated(d, kit::sizedBox(38, 38, kit::center(std::move(child))));
}

// A row: leading tile, title over a subtitle (or a second-line view), the
// trailing control.
ViewPtr sectionRow(const AccountColors& c, ViewPtr leading, std::string title, std::string subtitle,
                   ViewPtr trailing = nullptr, ViewPtr secondLine = nullptr,
                   std::function<void()> onTap = {}) {
  kit::Children text{kit::text(std::move(title), accountText(14.5, 700, c.onSurface))};
  kit::ParagraphOptions two;
  two.maxLines = 2;
  // A second-line view wins over the subtitle, and with neither the title stands alone without the
  // 2 px gap.
  if (secondLine) {
    text.push_back(gap(0, 2));
    text.push_back(secondLine);
  } else if (!subtitle.empty()) {
    text.push_back(gap(0, 2));
    text.push_back(
        kit::text(std::move(subtitle), accountText(12.5, 400, c.onSurface.withOpacity(0.56)), two));
  }
  // The text column is expanded, so it takes the free width and pushes the trailing control to the
  // right edge.
  kit::Children parts{leading, gap(14, 0),
                      kit::expanded(kit::column(
                          std::move(text), {.crossAxisAlignment = kit::CrossAxisAlignment::start,
                                            .mainAxisSize = kit::MainAxisSize::min}))};
  if (trailing) {
    parts.push_back(gap(10, 0));
    parts.push_back(trailing);
  }
  ViewPtr row = kit::padding(
      kit::EdgeInsets{16, 12, 14, 12},
      kit::row(std::move(parts), {.crossAxisAlignment = kit::CrossAxisAlignment::center}));
  // A row without an action stays a plain view, with no pointer cursor to suggest a tap.
  if (!onTap) return row;
  kit::Gestures tap;
  tap.behavior = kit::HitBehavior::opaque;
  tap.onTap = std::move(onTap);
  return kit::mouseRegion({.cursor = "pointer"}, kit::gestureDetector(std::move(tap), row));
}

// The upper-case label above a glass panel of rows split by faint lines.
ViewPtr settingsGroup(const ThemeContext& theme, std::string label, kit::Children rows) {
  kit::Children col;
  // A line goes before each row but the first, so three rows give five children and no line
  // touches the panel's edge.
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (i > 0)
      col.push_back(kit::sizedBox(std::nullopt, 1, kit::colored(kit::kWhite.withOpacity(0.06))));
    col.push_back(rows[i]);
  }
  const PanelDecoration p = panelDecoration(theme);
  kit::BoxDecoration d;
  d.color = kit::Color::fromARGB(p.fill.argb);
  d.borderRadius = kit::BorderRadius::circular(22);
  d.border = kit::BorderSide{kit::Color::fromARGB(p.border.color.argb), p.border.width, {}};
  kit::TextStyle caption = accountText(11.5, 800, kit::kWhite.withOpacity(0.48));
  caption.letterSpacing = 1.2;
  std::string upper = label;
  // GLib's Unicode upper-casing is used because labels are Cyrillic. It returns a new buffer,
  // which is copied and then freed; the original label is kept if it returns null.
  if (gchar* u = g_utf8_strup(label.c_str(), gssize(label.size()))) {
    upper = u;
    g_free(u);
  }
  // The clip has the panel's own radius of 22, so the lines and rows do not stick out of its
  // rounded corners.
  return kit::column(
      {kit::padding(kit::EdgeInsets{6, 0, 0, 8}, kit::text(upper, caption)),
       kit::decorated(
           d, kit::clipRRect(kit::BorderRadius::circular(22),
                             kit::column(std::move(col),
                                         {.crossAxisAlignment = kit::CrossAxisAlignment::stretch,
                                          .mainAxisSize = kit::MainAxisSize::min})))},
      {.crossAxisAlignment = kit::CrossAxisAlignment::stretch,
       .mainAxisSize = kit::MainAxisSize::min});
}

ViewPtr pill(std::string text, kit::Color colour) {
  kit::BoxDecoration d;
  d.color = colour.withOpacity(0.16);
  d.borderRadius = kit::BorderRadius::circular(999);
  return kit::decorated(d,
                        kit::padding(kit::EdgeInsets{10, 5, 10, 5},
                                     kit::text(std::move(text), accountText(12.5, 700, colour))));
}

ViewPtr smallIconButton(const AccountColors& c, const char* glyph, std::string tip,
                        std::function<void()> onTap) {
  kit::Gestures tap;
  // The tap area is the full 34 px box, although the glyph is 18 px wide.
  tap.behavior = kit::HitBehavior::opaque;
  tap.onTap = std::move(onTap);
  return kit::tooltip(
      std::move(tip),
      kit::mouseRegion(
          {.cursor = "pointer"},
          kit::gestureDetector(
              std::move(tap),
              kit::sizedBox(34, 34, kit::center(shellIcon(glyph, 18, c.onSurfaceVariant))))));
}

// The flows below share one pattern. They are static and take a weak pointer; they lock it, copy
// out what they need, release it before waiting and lock it again afterwards. Holding the strong
// pointer across a wait would keep a closed page's state alive. `mounted()` is tested as well,
// because a state can still exist after its view has left the tree. The ApiClient is passed as a
// bare pointer and has to outlive the tasks.
class AccountPageState : public kit::State<DesktopAccountPage> {
 public:
  void initState() override {
    // The client is dereferenced unchecked here and throughout the state, so `deps.signOut.api`
    // must be set. The other two sources subscribed to below are optional.
    ApiClient& api = *view().deps.signOut.api;
    // The listener carries no data: the rebuild reads the current user afresh, which also switches
    // between promo and account sections.
    userSub_ = api.currentUser().listen([this] {
      if (mounted()) setState();
    });
    if (const kit::Listenable* fav = view().deps.favouritesChanged) {
      favSub_ = fav->listen([this] {
        // A like changes the favourites alone: the playlists (a long one
        // costs a read of every track) are not counted again.
        if (mounted() && view().deps.loadOnOpen) reloadCounts(Counts::favourites);
      });
    }
    if (const auto* sync = view().deps.lastSyncTime) {
      syncSub_ = sync->listen([this] {
        if (mounted()) setState();
      });
    }
    // Loading comes after the subscriptions, so a change that happens while the loads run is still
    // heard.
    loadAll();
  }
  void dispose() override {
    // The listeners capture `this`, so the subscriptions must end with the state.
    userSub_.cancel();
    favSub_.cancel();
    syncSub_.cancel();
  }

  ViewPtr build(kit::BuildContext& ctx) override {
    const AccountColors c = accountColorsOf(ctx);
    // With a user the column may grow to 760 px, the promo card to 460 px; the outer scroll view
    // leaves the height free.
    const auto& user = view().deps.signOut.api->currentUser().value();
    ViewPtr body = user ? signedIn(ctx, c, *user) : promo(c);
    return kit::scrollView(kit::padding(
        kit::EdgeInsets{28, 24, 28, 40},
        kit::align(kit::Alignment::topCenter(),
                   kit::constrained({0, user ? 760.0 : 460.0, 0, kit::kInfinity}, body))));
  }

 private:
  ApiClient& api() const { return *view().deps.signOut.api; }

  void loadAll() {
    // `loadOnOpen` switches off this whole round of reads, not just the first one: later calls,
    // such as the one after a sign-in, stop here too.
    if (!view().deps.loadOnOpen) return;
    reloadCounts();
    kit::spawn(loadBio(weakThis<AccountPageState>()));
    // Loaded for signed-out users too, because the promo's login dialog is told whether mail is
    // available. Sessions, by contrast, need a token.
    kit::spawn(loadMethods(weakThis<AccountPageState>(), &api()));
    if (api().token()) loadSessions();
  }

  enum class Counts { all, favourites };
  void reloadCounts(Counts which = Counts::all) {
    kit::spawn(loadCounts(weakThis<AccountPageState>(), which));
  }

  // Reads one or both counts and shows them in a single update. `playlists` stays empty for a
  // favourites-only read, which means "keep the number on screen": after a like with 12 playlists
  // the tracks change and the 12 stays.
  static kit::Task<void> loadCounts(std::weak_ptr<AccountPageState> weak, Counts which) {
    int tracks = 0;
    std::optional<int> playlists;
    try {
      auto s = weak.lock();
      if (!s) co_return;
      auto fav = s->view().deps.favouriteCount;
      auto pls = s->view().deps.playlistCount;
      // The functions were copied out above, so the state can be let go while they run.
      s.reset();
      if (fav) tracks = co_await fav();
      if (which == Counts::all) {
        // A full read without a playlist source sets the count to 0, unlike the skipped read,
        // which leaves it unset.
        playlists = 0;
        if (pls) playlists = co_await pls();
      }
    } catch (...) {
      // If either read fails the task ends before the update, so both old numbers stay and no
      // half-new pair appears.
      co_return;
    }
    auto s = weak.lock();
    if (!s || !s->mounted()) co_return;
    s->setState([&] {
      s->trackCount_ = tracks;
      if (playlists) s->playlistCount_ = *playlists;
    });
  }

  static kit::Task<void> editProfile(std::weak_ptr<AccountPageState> weak) {
    auto s = weak.lock();
    if (!s || !s->mounted()) co_return;
    // The function and the bio are copied because the state is released before the editor opens.
    // `open` is called without a null test: the button that leads here is built only when
    // `editProfile` is set.
    auto open = s->view().deps.editProfile;
    const std::string bio = s->bio_;
    kit::BuildContext& ctx = s->context();
    s.reset();
    const bool saved = co_await open(ctx, bio);
    s = weak.lock();
    // A cancelled editor changes nothing, so the bio is read again only after a save.
    if (!saved || !s || !s->mounted()) co_return;
    kit::spawn(loadBio(weak));
  }

  static kit::Task<void> loadBio(std::weak_ptr<AccountPageState> weak) {
    std::string bio;
    try {
      auto s = weak.lock();
      if (!s || !s->view().deps.bio) co_return;
      // Copied so that the call does not depend on the view's deps while it waits. A failed read
      // keeps the bio that is already shown.
      auto read = s->view().deps.bio;
      s.reset();
      bio = co_await read();
    } catch (...) {
      co_return;
    }
    auto s = weak.lock();
    if (!s || !s->mounted()) co_return;
    // After trimming, a bio of spaces is empty and the header leaves its line out.
    s->setState([&] { s->bio_ = trimText(bio); });
  }

  static kit::Task<void> loadMethods(std::weak_ptr<AccountPageState> weak, ApiClient* api) {
    Json methods;
    try {
      methods = co_await getAuthMethods(*api);
    } catch (...) {
      co_return;
    }
    auto s = weak.lock();
    if (!s || !s->mounted()) co_return;
    auto email = methods.find("email");
    // Set without setState because nothing drawn depends on it: it is read when a promo button is
    // tapped. A missing or non-boolean "email" counts as unavailable.
    s->mailAvailable_ = email != methods.end() && email->is_boolean() && email->get<bool>();
  }

  void loadSessions() {
    // Callers come here straight after their actions, so the token and the load switch are tested
    // again rather than relied on.
    if (!api().token() || !view().deps.loadOnOpen) return;
    setState([&] { sessionsLoading_ = true; });
    kit::spawn(fetchSessions(weakThis<AccountPageState>(), &api()));
  }

  static kit::Task<void> fetchSessions(std::weak_ptr<AccountPageState> weak, ApiClient* api) {
    std::optional<Json> answer;
    try {
      // A failure leaves `answer` empty and falls through instead of returning: the spinner raised
      // by loadSessions still has to be taken down.
      answer = co_await refreshSessionUser(*api);
    } catch (...) {
    }
    auto s = weak.lock();
    if (!s || !s->mounted()) co_return;
    s->setState([&] {
      s->sessionsLoading_ = false;
      // On failure the previous sessions stay, and with none the section falls back to its row for
      // the current device.
      if (!answer) return;
      s->sessions_ = parseSessions(*answer);
      auto mail = answer->find("mail_available");
      // This answer can only raise the flag. An absent or false value leaves whatever loadMethods
      // has found.
      if (mail != answer->end() && mail->is_boolean() && mail->get<bool>())
        s->mailAvailable_ = true;
    });
  }

  void snack(const std::string& text) { showAccountSnack(context(), text); }
  // "Ошибка: " and the user text of the failure.
  static std::string errorText(std::exception_ptr e) {
    return translate("Ошибка") + ": " + failureText(e);
  }

  // ---- the promo ----

  ViewPtr promo(const AccountColors& c) {
    kit::BoxDecoration circle;
    circle.color = c.primary.withOpacity(0.16);
    circle.shape = kit::BoxShape::circle;
    // The keys name the four sign-in buttons independently of their translated labels. Three of
    // them go through signInFromPromo; the QR button opens its dialog directly and starts no flow
    // on this page.
    kit::Children col{
        kit::center(kit::decorated(
            circle, kit::sizedBox(64, 64, kit::center(shellIcon("person", 32, c.primary))))),
        gap(0, 14),
        centredText(translate("Аккаунт Zevo Music"), accountText(22, 800, c.onSurface)),
        gap(0, 6),
        centredText(
            translate(
                "Синхронизируйте любимые треки, плейлисты, историю и профиль на всех устройствах"),
            accountText(13.5, 400, c.onSurfaceVariant)),
        gap(0, 18),
        kit::keyed(kit::Key("account_promo_telegram"),
                   accountButton(
                       c, {.label = translate("Войти через Telegram"),
                           .leading = kit::customPaint(std::make_shared<TelegramMarkPainter>(
                                                           TelegramMarkStyle::plane, c.onPrimary),
                                                       {18, 18}),
                           .onTap = [this] { signInFromPromo(kPromoTelegram); }})),
        gap(0, 10),
        kit::keyed(kit::Key("account_promo_qr"),
                   accountButton(c, {.kind = AccountButtonKind::tonal,
                                     .label = translate("Войти по QR-коду с телефона"),
                                     .leading = shellIcon("qr_code_2", 18, c.onSecondaryContainer),
                                     .onTap = [this] { showQrLoginDialog(context(), api()); }})),
        gap(0, 10),
        kit::row(
            {kit::expanded(kit::keyed(kit::Key("account_promo_login"),
                                      outlinedButton(c, translate("Войти по логину"),
                                                     [this] { signInFromPromo(kPromoLogin); }))),
             gap(10, 0),
             kit::expanded(
                 kit::keyed(kit::Key("account_promo_register"),
                            outlinedButton(c, translate("Регистрация"),
                                           [this] { signInFromPromo(kPromoRegister); })))}),
    };
    kit::BoxDecoration d;
    d.color = c.surfaceContainer.withOpacity(0.9);
    d.borderRadius = kit::BorderRadius::circular(28);
    return kit::decorated(
        d, kit::padding(28, kit::column(std::move(col),
                                        {.crossAxisAlignment = kit::CrossAxisAlignment::stretch,
                                         .mainAxisSize = kit::MainAxisSize::min})));
  }

  // Has a border and no fill, so the opaque hit behaviour matters: without it the empty area
  // around the label need not react to a tap.
  ViewPtr outlinedButton(const AccountColors& c, std::string label, std::function<void()> onTap) {
    kit::BoxDecoration d;
    d.borderRadius = kit::BorderRadius::circular(14);
    d.border = kit::BorderSide{c.outlineVariant, 1.0, {}};
    kit::Gestures tap;
    tap.behavior = kit::HitBehavior::opaque;
    tap.onTap = std::move(onTap);
    return kit::mouseRegion(
        {.cursor = "pointer"},
        kit::gestureDetector(
            std::move(tap),
            kit::decorated(
                d, kit::sizedBox(std::nullopt, 46,
                                 kit::center(kit::text(std::move(label),
                                                       accountText(14.5, 700, c.onSurface)))))));
  }

  // ---- signed in ----

  ViewPtr signedIn(kit::BuildContext& ctx, const AccountColors& c, const SessionUser& user) {
    const ThemeContext& theme = themeContextOf(ctx);
    // The order of this list is both the order on the page and the order of the entrance, as the
    // position becomes each block's stagger index.
    std::vector<ViewPtr> blocks{header(ctx, c, user), syncSection(theme, c),
                                securitySection(theme, c, user), sessionsSection(theme, c),
                                managementSection(theme, c)};
    kit::Children col;
    for (std::size_t i = 0; i < blocks.size(); ++i) {
      if (i > 0) col.push_back(gap(0, 22));
      col.push_back(staggeredEntrance({.index = int(i)}, blocks[i]));
    }
    return kit::column(std::move(col), {.crossAxisAlignment = kit::CrossAxisAlignment::stretch,
                                        .mainAxisSize = kit::MainAxisSize::min});
  }

  ViewPtr header(kit::BuildContext& ctx, const AccountColors& c, const SessionUser& user) {
    const std::string username = user.username().value_or("");
    const std::string email = user.email().value_or("");
    std::string name = user.displayName().value_or("");
    // The heading falls back from the display name to "@" and the username, then to the user's
    // label, so a bare account still gets a title.
    if (name.empty()) name = username.empty() ? user.label() : "@" + username;
    std::string second = username.empty() ? "" : "@" + username;
    // The separator is added only when a username precedes it: with an e-mail alone the line is
    // just the e-mail.
    if (!email.empty()) second += (second.empty() ? "" : " · ") + email;

    kit::ParagraphOptions two;
    two.maxLines = 2;
    kit::Children info;
    if (user.isTester()) {
      info.push_back(
          kit::row({kit::flexible(kit::text(name, accountText(22, 800, c.onSurface), two)),
                    gap(8, 0), betaTesterBadge(true)},
                   {.crossAxisAlignment = kit::CrossAxisAlignment::center,
                    .mainAxisSize = kit::MainAxisSize::min}));
    } else {
      info.push_back(kit::text(name, accountText(22, 800, c.onSurface), two));
    }
    if (!second.empty()) {
      info.push_back(gap(0, 4));
      info.push_back(kit::text(second, accountText(13.5, 400, kit::kWhite.withOpacity(0.62))));
    }
    if (!bio_.empty()) {
      kit::ParagraphOptions four;
      four.maxLines = 4;
      info.push_back(gap(0, 8));
      info.push_back(kit::text(bio_, accountText(13, 400, kit::kWhite.withOpacity(0.78)), four));
    }
    kit::Children buttons;
    // A button whose action was not supplied is left out rather than shown dead. Sign-out needs no
    // such test and is always the last one.
    if (view().deps.openProfile) {
      buttons.push_back(
          accountButton(c, {.kind = AccountButtonKind::tonal,
                            .label = translate("Открыть профиль"),
                            .leading = shellIcon("person", 18, c.onSecondaryContainer),
                            .height = 40,
                            .onTap = view().deps.openProfile}));
    }
    if (view().deps.editProfile) {
      buttons.push_back(accountButton(
          c, {.kind = AccountButtonKind::tonal,
              .label = translate("Редактировать профиль"),
              .leading = shellIcon("edit", 18, c.onSecondaryContainer),
              .height = 40,
              .onTap = [this] { kit::spawn(editProfile(weakThis<AccountPageState>())); }}));
    }
    buttons.push_back(redButton(translate("Выйти"), "logout", [this] { signOut(); }));
    info.push_back(gap(0, 14));
    info.push_back(kit::wrap(std::move(buttons), {.spacing = 10, .runSpacing = 10}));

    ViewPtr avatar = userAvatar({.user = user, .baseUrl = api().config().base_url, .radius = 36});
    const PanelDecoration p = panelDecoration(themeContextOf(ctx));
    kit::BoxDecoration d;
    d.color = kit::Color::fromARGB(p.fill.argb);
    d.borderRadius = kit::BorderRadius::circular(28);
    d.border = kit::BorderSide{kit::Color::fromARGB(p.border.color.argb), p.border.width, {}};
    const std::string banner = user.bannerUrl(api().config().base_url).value_or("");
    const bool hasBanner = !user.bannerUrl("").value_or("").empty();
    // Under a banner the top padding shrinks from 22 to 8 px, because the faded foot of the strip
    // already gives space.
    ViewPtr content = kit::padding(
        kit::EdgeInsets{22, hasBanner ? 8.0 : 22.0, 22, 22},
        kit::row({avatar, gap(18, 0),
                  kit::expanded(kit::column(std::move(info),
                                            {.crossAxisAlignment = kit::CrossAxisAlignment::start,
                                             .mainAxisSize = kit::MainAxisSize::min}))},
                 {.crossAxisAlignment = kit::CrossAxisAlignment::start}));
    if (!hasBanner) return kit::decorated(d, content);
    // The clip repeats the panel's radius of 28; the banner reaches the card's top edge and would
    // otherwise cover the rounded corners.
    return kit::decorated(
        d, kit::clipRRect(
               kit::BorderRadius::circular(28),
               kit::column({bannerStrip(banner, kit::Color::fromARGB(p.fill.argb)), content},
                           {.crossAxisAlignment = kit::CrossAxisAlignment::stretch,
                            .mainAxisSize = kit::MainAxisSize::min})));
  }

  // The user's banner across the card's top, fading out downwards; a
  // picture that does not load leaves the plain panel.
  static ViewPtr bannerStrip(const std::string& url, kit::Color panel) {
    NetworkArtworkOptions o;
    o.size = 1024;
    // The error view has the panel's own colour, so a failed picture blends into the card.
    o.errorView = kit::colored(panel);
    ViewPtr picture = kit::fill(networkArtwork(url, o));
    auto fade = [](cairo_t* cr, kit::Size size) {
      cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, 0, size.height);
      const double stops[][2] = {{0, 0.91},    {0.30, 1.0}, {0.62, 0.6},
                                 {0.85, 0.15}, {0.96, 0},   {1.0, 0}};
      // Only the alpha of these stops counts. On the 148 px strip the picture is fully opaque at
      // about 44 px, at 0.6 near 92 px, and gone from about 142 px down.
      for (const auto& st : stops) cairo_pattern_add_color_stop_rgba(g, st[0], 0, 0, 0, st[1]);
      // DEST_IN keeps the picture already on the layer and multiplies it by the gradient's alpha.
      // It works on the mask's own layer, so the panel below shows through instead of being
      // erased.
      cairo_set_operator(cr, CAIRO_OPERATOR_DEST_IN);
      cairo_set_source(cr, g);
      cairo_paint(cr);
      cairo_pattern_destroy(g);
    };
    return kit::keyed(
        kit::Key("account_banner"),
        kit::sizedBox(std::nullopt, 148,
                      kit::maskLayer(fade, kit::stack({picture}, kit::Alignment::center(),
                                                      kit::StackFit::expand))));
  }

  ViewPtr redButton(std::string label, const char* glyph, std::function<void()> onTap) {
    kit::BoxDecoration d;
    d.color = kRed.withOpacity(0.14);
    d.borderRadius = kit::BorderRadius::circular(14);
    kit::Gestures tap;
    tap.behavior = kit::HitBehavior::opaque;
    tap.onTap = std::move(onTap);
    return kit::mouseRegion(
        {.cursor = "pointer"},
        kit::gestureDetector(
            std::move(tap),
            kit::decorated(
                d, kit::padding(kit::EdgeInsets{14, 10, 16, 10},
                                kit::row({shellIcon(glyph, 18, kRed), gap(8, 0),
                                          kit::text(std::move(label), accountText(14, 700, kRed))},
                                         {.crossAxisAlignment = kit::CrossAxisAlignment::center,
                                          .mainAxisSize = kit::MainAxisSize::min})))));
  }

  ViewPtr syncSection(const ThemeContext& theme, const AccountColors& c) {
    // Without a sync source the time is empty, and syncStatusText then says that no sync has run
    // yet.
    const SyncTime last = view().deps.lastSyncTime ? view().deps.lastSyncTime->value() : SyncTime{};
    const std::string counts =
        std::to_string(trackCount_) + " " +
        std::string(i18n::plural(trackCount_, "трек", "трека", "треков", "track", "tracks")) +
        " · " + std::to_string(playlistCount_) + " " +
        std::string(i18n::plural(playlistCount_, "плейлист", "плейлиста", "плейлистов", "playlist",
                                 "playlists")) +
        " · " + syncStatusText(last, std::chrono::system_clock::now());
    ViewPtr button = accountButton(c, {.kind = AccountButtonKind::tonal,
                                       .label = translate("Синхронизировать сейчас"),
                                       .leading = shellIcon("sync", 18, c.onSecondaryContainer),
                                       .busy = syncing_,
                                       .height = 40,
                                       .onTap = [this] { syncNowFromPage(); }});
    return settingsGroup(
        theme, translate("Синхронизация"),
        {sectionRow(c, rowIcon(shellIcon("cloud_done", 20, c.primary), c.primary.withOpacity(0.14)),
                    translate("Облако Zevo Music"), counts, button)});
  }

  ViewPtr securitySection(const ThemeContext& theme, const AccountColors& c,
                          const SessionUser& user) {
    kit::Children rows;
    const auto tg = user.telegram();
    // An absent value and an empty object both mean "not linked"; this one test picks the label
    // and the button together, so they cannot disagree.
    const bool tgLinked = tg && !tg->empty();
    rows.push_back(sectionRow(
        c,
        rowIcon(kit::customPaint(
                    std::make_shared<TelegramMarkPainter>(TelegramMarkStyle::plane, kTelegramBlue),
                    {18, 18}),
                kTelegramBlue.withOpacity(0.14)),
        "Telegram", tgLinked ? telegramAccountLabel(*tg) : translate("Не привязан"),
        tgLinked ? accountButton(c, {.kind = AccountButtonKind::text,
                                     .label = translate("Отвязать"),
                                     .height = 36,
                                     .onTap = [this] { unlink("telegram"); }})
                 : kit::keyed(kit::Key("account_telegram_link"),
                              accountButton(c, {.kind = AccountButtonKind::tonal,
                                                .label = translate("Привязать"),
                                                .height = 36,
                                                .onTap = [this] { linkTelegramFromPage(); }}))));
    // The page can unlink Google but not link it. Without a link the trailing view is null and
    // sectionRow leaves out both the control and its gap.
    rows.push_back(sectionRow(
        c,
        rowIcon(kit::customPaint(std::make_shared<GoogleMarkPainter>(), {18, 18}),
                kit::kWhite.withOpacity(0.08)),
        "Google",
        user.hasGoogle() ? translate("Привязан")
                         : translate("Не привязан (привязка доступна в мобильной/веб-версии)"),
        user.hasGoogle() ? accountButton(c, {.kind = AccountButtonKind::text,
                                             .label = translate("Отвязать"),
                                             .height = 36,
                                             .onTap = [this] { unlink("google"); }})
                         : nullptr));
    // Shown for information only, without a control, and dropped when the address is absent or
    // empty.
    if (auto email = user.email(); email && !email->empty()) {
      rows.push_back(sectionRow(c,
                                rowIcon(shellIcon("alternate_email", 20, c.onSurfaceVariant),
                                        kit::kWhite.withOpacity(0.08)),
                                translate("Электронная почта"), *email));
    }
    // The same flag chooses the subtitle, the button's label and, captured by value, the kind of
    // dialog, so the dialog matches what the user saw when tapping.
    rows.push_back(sectionRow(
        c, rowIcon(shellIcon("password", 20, c.onSurfaceVariant), kit::kWhite.withOpacity(0.08)),
        translate("Пароль"),
        user.hasPassword() ? translate("Пароль установлен") : translate("Пароль не задан"),
        kit::keyed(
            kit::Key("account_password"),
            accountButton(
                c, {.kind = AccountButtonKind::tonal,
                    .label = translate(user.hasPassword() ? "Изменить" : "Установить"),
                    .height = 36,
                    .onTap = [this, has = user.hasPassword()] { changePasswordFromPage(has); }}))));
    // Here the whole row is the button: the action goes to sectionRow's `onTap`, and the chevron
    // is just a picture. The null before it is the unused second-line view.
    rows.push_back(kit::keyed(
        kit::Key("account_qr"),
        sectionRow(
            c,
            rowIcon(shellIcon("qr_code_2", 20, c.onSurfaceVariant), kit::kWhite.withOpacity(0.08)),
            translate("Вход по QR-коду"),
            translate("Подтвердить вход на другом устройстве или открыть QR"),
            shellIcon("chevron_right", 22, c.onSurfaceVariant), nullptr,
            [this] { showQrLinkLoginDialog(context(), api()); })));
    // Letting another device in by the code it shows, step by step, as on
    // the phone: the approval page over the window.
    rows.push_back(kit::keyed(
        kit::Key("account_qr_approve"),
        sectionRow(c,
                   rowIcon(shellIcon("qr_code_scanner", 20, c.onSurfaceVariant),
                           kit::kWhite.withOpacity(0.08)),
                   translate("Вход по QR"), translate("Отсканировать QR-код на другом устройстве"),
                   shellIcon("chevron_right", 22, c.onSurfaceVariant), nullptr,
                   [this] { (void)pushQrLoginApprovePage(api()); })));
    return settingsGroup(theme, translate("Вход и безопасность"), std::move(rows));
  }

  ViewPtr sessionsSection(const ThemeContext& theme, const AccountColors& c) {
    kit::Children rows;
    if (sessionsLoading_) {
      rows.push_back(kit::padding(18, kit::center(ringSpinner(c.primary, 22))));
    } else if (sessions_.empty()) {
      rows.push_back(
          sectionRow(c, rowIcon(shellIcon("devices", 19, kGreen), kGreen.withOpacity(0.14), 11),
                     translate("Текущее устройство"), "Linux Desktop"));
    } else {
      for (const auto& s : sessions_) rows.push_back(sessionRow(c, s));
    }
    return settingsGroup(theme, translate("Активные сессии"), std::move(rows));
  }

  ViewPtr sessionRow(const AccountColors& c, const DeviceSession& s) {
    const bool current = sessionCurrent(s), online = sessionOnline(s);
    // The translated word is the fallback for a session without a name. The resulting name is used
    // three times: as the title, for choosing the icon and as the starting text of the rename.
    const std::string name = sessionName(s, translate("Устройство"));
    const kit::Color tint = current || online ? kGreen : kit::kWhite.withOpacity(0.7);
    const std::string status = sessionStatusLine(s);
    ViewPtr second;
    // When online, the status text moves into this line behind the green dot, and the subtitle
    // passed below is empty. Offline, `second` stays null and the status goes out as the plain
    // subtitle.
    if (online) {
      kit::BoxDecoration dot;
      dot.color = kit::Color::fromARGB(0xFF34D399);
      dot.shape = kit::BoxShape::circle;
      kit::Children line{
          kit::decorated(dot, kit::sizedBox(7, 7)), gap(6, 0),
          kit::text(translate("Онлайн"), accountText(12.5, 600, kit::Color::fromARGB(0xFF34D399)))};
      if (!status.empty()) {
        kit::ParagraphOptions two;
        two.maxLines = 2;
        line.push_back(gap(6, 0));
        line.push_back(kit::flexible(
            kit::text("· " + status, accountText(12.5, 400, kit::kWhite.withOpacity(0.56)), two)));
      }
      second = kit::row(std::move(line), {.crossAxisAlignment = kit::CrossAxisAlignment::center});
    }
    kit::Children trailing;
    const auto id = sessionId(s);
    // Both actions address a session by id, so a row without one offers neither. The id and name
    // are captured by value, as the row's session may be replaced by the next load.
    if (id) {
      trailing.push_back(smallIconButton(c, "edit", translate("Переименовать"),
                                         [this, id = *id, name] { rename(id, name); }));
    }
    // The current device gets a label where others get the button to end the session; leaving on
    // this device goes through the header's sign-out.
    if (current) {
      trailing.push_back(gap(6, 0));
      trailing.push_back(pill(translate("Активна"), kGreen));
    } else if (id) {
      trailing.push_back(accountButton(c, {.kind = AccountButtonKind::text,
                                           .label = translate("Завершить"),
                                           .height = 34,
                                           .onTap = [this, id = *id] { endSession(id); }}));
    }
    return sectionRow(
        c,
        rowIcon(shellIcon(deviceIconGlyph(deviceIconFor(name)), 19, tint), tint.withOpacity(0.14),
                11),
        name, online ? "" : status,
        kit::row(std::move(trailing), {.crossAxisAlignment = kit::CrossAxisAlignment::center,
                                       .mainAxisSize = kit::MainAxisSize::min}),
        second);
  }

  ViewPtr managementSection(const ThemeContext& theme, const AccountColors& c) {
    return settingsGroup(
        theme, translate("Управление аккаунтом"),
        {sectionRow(c, rowIcon(shellIcon("delete", 20, kRed), kRed.withOpacity(0.14)),
                    translate("Удалить аккаунт"),
                    translate("Безвозвратно удалит профиль, плейлисты и облачные данные"),
                    kit::keyed(kit::Key("account_delete"),
                               accountButton(c, {.kind = AccountButtonKind::text,
                                                 .label = translate("Удалить"),
                                                 .height = 36,
                                                 .onTap = [this] { deleteFromPage(); }})))});
  }

  // ---- actions ----

  void changePasswordFromPage(bool hasPassword) {
    kit::spawn(passwordFlow(weakThis<AccountPageState>(), &api(), hasPassword));
  }

  static kit::Task<void> passwordFlow(std::weak_ptr<AccountPageState> weak, ApiClient* api,
                                      bool hasPassword) {
    auto s = weak.lock();
    if (!s || !s->mounted()) co_return;
    // The context is taken while the state is locked and used to open the dialog right after the
    // release.
    kit::BuildContext& ctx = s->context();
    s.reset();
    const bool changed = co_await showPasswordDialog(ctx, *api, hasPassword);
    s = weak.lock();
    // A dismissed dialog and a closed page end the flow in the same way: nothing is reloaded and
    // no message appears.
    if (!changed || !s || !s->mounted()) co_return;
    s->loadSessions();
    s->snack(translate("Пароль обновлён"));
  }

  void linkTelegramFromPage() { kit::spawn(telegramFlow(weakThis<AccountPageState>(), &api())); }

  static kit::Task<void> telegramFlow(std::weak_ptr<AccountPageState> weak, ApiClient* api) {
    auto s = weak.lock();
    if (!s || !s->mounted()) co_return;
    kit::BuildContext& ctx = s->context();
    s.reset();
    // The last argument is true for linking to the present account; the promo's sign-in passes
    // false to the same dialog.
    const bool linked = co_await showTelegramLoginDialog(ctx, *api, true);
    s = weak.lock();
    if (!linked || !s || !s->mounted()) co_return;
    // Reloads everything the page shows, as after a sign-in, while the password flow refreshes the
    // sessions alone.
    s->loadAll();
    s->snack(translate("Telegram привязан"));
  }

  // The promo's sign-ins: Telegram, or the login / registration dialog.
  void signInFromPromo(int how) {
    // The mail flag is copied at the tap. If the methods have not arrived yet it is still false,
    // and the open dialog does not learn of a later change.
    kit::spawn(signInFlow(weakThis<AccountPageState>(), &api(), how, mailAvailable_));
  }

  static kit::Task<void> signInFlow(std::weak_ptr<AccountPageState> weak, ApiClient* api, int how,
                                    bool mail) {
    auto s = weak.lock();
    if (!s || !s->mounted()) co_return;
    kit::BuildContext& ctx = s->context();
    s.reset();
    bool signedIn = false;
    if (how == kPromoTelegram) {
      signedIn = co_await showTelegramLoginDialog(ctx, *api, false);
    } else {
      // One dialog serves both remaining choices; the comparison tells it whether to start as
      // registration.
      signedIn = co_await showLoginDialog(ctx, *api, how == kPromoRegister, mail);
    }
    s = weak.lock();
    if (!signedIn || !s || !s->mounted()) co_return;
    s->loadAll();
    // Only the Telegram path announces success here; the login and registration path just reloads
    // the page.
    if (how == kPromoTelegram) s->snack(translate("Вход через Telegram выполнен"));
  }
  static constexpr int kPromoTelegram = 0, kPromoLogin = 1, kPromoRegister = 2;

  void deleteFromPage() {
    const auto& user = api().currentUser().value();
    if (!user) return;
    // The user is copied into the flow: the reference points into the notifier's value, which may
    // change while the dialog is open.
    kit::spawn(deleteFlow(weakThis<AccountPageState>(), &api(), *user));
  }

  static kit::Task<void> deleteFlow(std::weak_ptr<AccountPageState> weak, ApiClient* api,
                                    SessionUser user) {
    auto s = weak.lock();
    if (!s || !s->mounted()) co_return;
    kit::BuildContext& ctx = s->context();
    s.reset();
    const bool deleted = co_await showDeleteAccountDialog(ctx, *api, user);
    s = weak.lock();
    if (!deleted || !s || !s->mounted()) co_return;
    s->snack(translate("Аккаунт удалён"));
    // Drops the deleted account's devices from the state, so they cannot show up under the next
    // account signed in on this page.
    s->setState([&] { s->sessions_.clear(); });
  }

  void syncNowFromPage() {
    // Guards against a second sync while one is running, and makes the tap do nothing if no sync
    // function was supplied.
    if (syncing_ || !view().deps.signOut.syncNow) return;
    // Raised before the task starts. Raised afterwards, it could overwrite the reset of a sync
    // that finished at once and leave the button busy.
    setState([&] { syncing_ = true; });
    kit::spawn(syncFlow(weakThis<AccountPageState>(), view().deps.signOut.syncNow));
  }

  static kit::Task<void> syncFlow(std::weak_ptr<AccountPageState> weak,
                                  std::function<kit::Task<void>()> sync) {
    kit::Task<void> syncing = sync();
    // settleCall waits for the call and turns a failure into user text, here through
    // syncFailureMessage. A false result means there is no page left to update.
    auto settled = co_await settleCall(weak, std::move(syncing), syncFailureMessage);
    if (!settled) co_return;
    auto& s = settled.view;
    // Lowered before the error is looked at, so the button is free again after a failure as well
    // as after a success.
    s->setState([&] { s->syncing_ = false; });
    if (settled.error) {
      s->snack(*settled.error);
      co_return;
    }
    // A sync may have brought in tracks, playlists or a bio from elsewhere, so these are read
    // again. The sync time needs no call, as it has its own subscription.
    s->reloadCounts();
    kit::spawn(loadBio(weak));
    s->snack(translate("Синхронизация завершена"));
  }

  void signOut() { kit::spawn(signOutFlow(weakThis<AccountPageState>(), view().deps.signOut)); }

  static kit::Task<void> signOutFlow(std::weak_ptr<AccountPageState> weak, SignOutDeps deps) {
    auto s = weak.lock();
    if (!s || !s->mounted()) co_return;
    kit::BuildContext& ctx = s->context();
    s.reset();
    // Handed to confirmSignOut, which tests it between its dialogs. It captures the weak pointer,
    // so the question itself does not keep the page alive.
    auto alive = [weak] {
      auto st = weak.lock();
      return st && st->mounted();
    };
    kit::Task<bool> signingOut = confirmSignOut(ctx, deps, alive);
    auto settled = co_await settleCall(weak, std::move(signingOut), errorText);
    if (!settled) co_return;
    s = std::move(settled.view);
    if (settled.error) s->snack(*settled.error);
    // The value is empty after an error and false after a declined question; in both cases the
    // account remains and its session list is kept.
    if (settled.value.value_or(false)) s->setState([&] { s->sessions_.clear(); });
  }

  void unlink(std::string provider) {
    kit::spawn(unlinkFlow(weakThis<AccountPageState>(), &api(), std::move(provider)));
  }

  static kit::Task<void> unlinkFlow(std::weak_ptr<AccountPageState> weak, ApiClient* api,
                                    std::string provider) {
    auto s = weak.lock();
    if (!s || !s->mounted()) co_return;
    kit::BuildContext& ctx = s->context();
    // "telegram" selects the Telegram texts and any other provider gets the Google ones, so a
    // third provider would need its own wording here and in the final message.
    const bool tg = provider == "telegram";
    ConfirmDialogRequest ask;
    ask.title = translate(tg ? "Отвязать Telegram?" : "Отвязать Google?");
    ask.message = translate("Убедитесь, что у вас настроен другой способ входа.");
    ask.confirmLabel = "Отвязать";
    s.reset();
    // Palette and metrics are looked up as the dialog opens. The context is not touched after this
    // wait; the rest of the flow goes through the settled view.
    const bool confirmed = co_await showConfirmDialog(ctx, dialogPalette(themeContextOf(ctx)),
                                                      layoutMetricsOf(ctx), ask);
    if (!confirmed) co_return;
    kit::Task<void> unlinking = unlinkLoginMethod(*api, provider);
    auto settled = co_await settleCall(weak, std::move(unlinking), errorText);
    if (!settled) co_return;
    s = std::move(settled.view);
    if (settled.error) {
      s->snack(*settled.error);
      co_return;
    }
    // On success the account is asked for again instead of patching the row by hand. A failure has
    // returned above, leaving the page as it was.
    s->loadSessions();
    s->snack(translate(tg ? "Telegram отвязан" : "Google отвязан"));
  }

  void rename(long long id, std::string name) {
    DeviceRenameHost host = listingRenameHost(
        weakThis<AccountPageState>(), [this](long long session, const std::string& device) {
          // Renames the entry of the local list in place, so the new name appears without fetching
          // the sessions again or showing the spinner.
          setState([&] { renameListedEntry(sessions_, session, device); });
        });
    kit::spawn(renameListedDeviceSession(std::move(host), api(), id, std::move(name)));
  }

  void endSession(long long id) { kit::spawn(endFlow(weakThis<AccountPageState>(), &api(), id)); }

  static kit::Task<void> endFlow(std::weak_ptr<AccountPageState> weak, ApiClient* api,
                                 long long id) {
    auto s = weak.lock();
    if (!s || !s->mounted()) co_return;
    kit::BuildContext& ctx = s->context();
    s.reset();
    ConfirmDialogRequest ask;
    ask.title = translate("Выйти на этом устройстве?");
    ask.message = translate("Сессия на выбранном устройстве будет завершена.");
    ask.confirmLabel = "Завершить";
    const bool confirmed = co_await showConfirmDialog(ctx, dialogPalette(themeContextOf(ctx)),
                                                      layoutMetricsOf(ctx), ask);
    if (!confirmed) co_return;
    // The request starts only after the confirmation, and its failure is shown as a message with
    // the list unchanged.
    kit::Task<void> ending = endDeviceSession(*api, id);
    auto settled = co_await settleCall(weak, std::move(ending), errorText);
    if (!settled) co_return;
    s = std::move(settled.view);
    if (settled.error) {
      s->snack(*settled.error);
      co_return;
    }
    // The ended session is not removed from the list locally; the reload brings the list as the
    // service now has it.
    s->loadSessions();
    s->snack(translate("Сессия завершена"));
  }

  // `favSub_` and `syncSub_` stay empty when their sources are not supplied; dispose cancels all
  // three regardless.
  kit::Subscription userSub_, favSub_, syncSub_;
  int trackCount_ = 0, playlistCount_ = 0;
  std::string bio_;
  // The first two drive what is drawn and change through setState; `mailAvailable_` is merely kept
  // for the next login dialog.
  bool syncing_ = false, sessionsLoading_ = false, mailAvailable_ = false;
  // Replaced as a whole by each successful fetch, edited in place by a rename, and cleared after a
  // sign-out or a deletion.
  std::vector<DeviceSession> sessions_;
};

}  // namespace

std::unique_ptr<kit::StateBase> DesktopAccountPage::createState() const {
  return std::make_unique<AccountPageState>();
}

kit::ViewPtr desktopAccountPage(AccountPageDeps deps) {
  return std::make_shared<DesktopAccountPage>(std::move(deps));
}

}  // namespace zevo::ui
