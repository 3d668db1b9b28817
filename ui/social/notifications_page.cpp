/*
 * Draws the notifications page and holds the helpers that decode, describe and fetch its items. A
 * load requests the notifications, the preferences and the friend lists together, stores the
 * results in the page state and then reports the newest id as read. Accepting a request and
 * flipping a switch each mark the state as busy, run a detached coroutine and settle the state
 * when it ends. These coroutines hold the page weakly while they wait, so they check that it still
 * exists and is mounted before touching it. The service client is held by raw pointer and has to
 * outlive them.
 */
#include "ui/social/notifications_page.h"

#include <set>

#include "toolkit/async/combinators.h"
#include "toolkit/ui/overlays/navigator.h"
#include "toolkit/ui/scrolling/scrollable.h"
#include "toolkit/ui/widgets/gestures.h"
#include "toolkit/ui/widgets/views.h"
#include "ui/account/account_form.h"
#include "ui/account/account_views.h"
#include "ui/base/desktop_nav_state.h"
#include "ui/base/i18n/translate.h"
#include "ui/common/artwork/image_urls.h"
#include "ui/common/controls/ring_spinner.h"
#include "ui/common/helpers/relative_time.h"
#include "ui/common/motion/staggered_entrance.h"
#include "ui/common/settings_kit/settings_blocks.h"
#include "ui/common/settings_kit/settings_pieces.h"
#include "ui/service/json_text.h"
#include "ui/shell/frame/app_theme_scope.h"
#include "ui/shell/frame/shell_widgets.h"
#include "ui/social/friends_service.h"
#include "ui/social/notification_prefs.h"
#include "ui/social/social_views.h"

namespace zevo::ui {

using i18n::translate;
namespace {

using kit::ViewPtr;

// The returned function keeps the bare pointer, so the name must outlive it; the names used here
// are string literals.
IconView glyph(const char* name) {
  return [name](double size, kit::Color color) { return shellIcon(name, size, color); };
}

// One row of the settings card. The key must be one that NotificationPrefs::flag knows, because
// settingsCard dereferences its result without a check. A null subtitle gives a row without one.
struct PrefSwitch {
  const char* key;
  const char* icon;
  const char* title;
  const char* subtitle;
};
constexpr PrefSwitch kSwitches[] = {
    {"friends", "person_add", "Заявки в друзья", nullptr},
    {"lobby_invite_notify", "headphones", "Приглашения в лобби",
     "Уведомлять, когда друг зовёт «Слушать вместе»"},
    {"comments", "chat_bubble", "Комментарии в профиле", nullptr},
    {"comment_likes", "favorite", "Лайки комментариев", nullptr},
    {"playlist_likes", "queue_music", "Лайки плейлистов", nullptr},
};

// Works on whole UTF-8 characters, so Cyrillic headings change case too, which a byte by byte
// conversion would not do. GLib returns a newly allocated string that has to be released with
// g_free.
std::string upper(const std::string& s) {
  std::string out = s;
  if (gchar* u = g_utf8_strup(s.c_str(), gssize(s.size()))) {
    out = u;
    g_free(u);
  }
  return out;
}

}  // namespace

NotificationItem NotificationItem::fromJson(const Json& item) {
  NotificationItem n;
  n.kind = jsonText(item, "kind");
  if (auto a = item.find("actor"); a != item.end() && a->is_object())
    n.actor = UserSummary::fromRawJson(*a);
  n.text = jsonText(item, "text");
  if (auto r = item.find("ref"); r != item.end() && r->is_string()) n.ref = r->get<std::string>();
  auto at = item.find("at");
  // "created_at" steps in both when "at" is missing and when it does not parse; if neither parses,
  // the item has no time.
  if (at == item.end() || !parseTimestamp(*at)) at = item.find("created_at");
  if (at != item.end()) n.at = parseTimestamp(*at);
  return n;
}

// An answer without an "items" array gives an empty list, and entries that are not objects are
// skipped, so one bad entry does not cost the rest.
std::vector<NotificationItem> notificationItemsOf(const Json& answer) {
  std::vector<NotificationItem> out;
  if (!answer.is_object()) return out;
  auto items = answer.find("items");
  if (items == answer.end() || !items->is_array()) return out;
  for (const Json& e : *items)
    if (e.is_object()) out.push_back(NotificationItem::fromJson(e));
  return out;
}

// The line under the title, without the time. A kind not listed here shows its own text, which may
// be empty.
std::string notificationDescription(const NotificationItem& item) {
  const std::string& k = item.kind;
  if (k == "friend_request") return translate("хочет добавить вас в друзья");
  if (k == "friend_accept") return translate("принял(а) заявку в друзья");
  if (k == "comment") {
    if (item.text.empty()) return translate("оставил(а) комментарий");
    return translate("прокомментировал(а)") + ": «" + item.text + "»";
  }
  if (k == "comment_like") return translate("оценил(а) ваш комментарий");
  if (k == "listen_invite") return translate("зовёт слушать вместе");
  if (k == "playlist_like") return translate("оценил(а) ваш плейлист");
  if (k == "system_reply")
    return item.text.empty() ? translate("Ответ по вашему обращению") : item.text;
  return item.text;
}

// The name comes before the username, and the app name is the last resort for an item without a
// usable actor.
std::string notificationTitle(const NotificationItem& item) {
  if (item.kind == "system_reply") return translate("Команда Zevo Music");
  if (!item.actor.name.empty()) return item.actor.name;
  if (item.actor.username) return *item.actor.username;
  return "Zevo Music";
}

// The ticket number in a reference such as "ticket:123", here 123. "ticket:", "ticket:12a" and
// "ticket:-5" give none.
std::optional<long long> notificationTicket(const NotificationItem& item) {
  if (!item.ref || !item.ref->starts_with("ticket:")) return std::nullopt;
  const std::string rest = item.ref->substr(7);
  // Eighteen digits always fit a long long, so std::stoll below cannot throw for being out of
  // range.
  if (rest.empty() || rest.size() > 18) return std::nullopt;
  for (char c : rest)
    if (c < '0' || c > '9') return std::nullopt;
  return std::stoll(rest);
}

kit::Task<Json> getNotifications(ApiClient& api) {
  ApiRequestOptions o;
  o.noCache = true;
  o.timeout = std::chrono::seconds(15);
  co_return co_await api.request("GET", "/api/notifications?after=0", std::move(o));
}

kit::Task<Json> markNotificationsRead(ApiClient& api, std::optional<long long> seenId) {
  ApiRequestOptions o;
  o.noCache = true;
  o.timeout = std::chrono::seconds(10);
  // Without an id the body is an empty object, not a null "seen_id".
  o.body = seenId ? Json{{"seen_id", *seenId}} : Json::object();
  co_return co_await api.request("POST", "/api/notifications/read", std::move(o));
}

namespace {

// The state behind the page. The static run functions are coroutines that get a weak pointer
// instead of `this`, since the page can be closed while a request is under way.
class NotificationsPageState : public kit::State<NotificationsPage> {
 public:
  void initState() override {
    // Opening the page clears the unread counter at once, before any answer arrives.
    if (auto* unread = view().deps.unreadCount) unread->set(0);
    if (const kit::Listenable* changed = view().deps.notificationsChanged) {
      changedSub_ = changed->listen([this] {
        if (mounted()) load();
      });
    }
    if (view().deps.loadOnOpen) load();
  }
  // The listener captures `this`, so it must be gone before the state is.
  void dispose() override { changedSub_.cancel(); }

  ViewPtr build(kit::BuildContext& ctx) override {
    const AccountColors c = accountColorsOf(ctx);
    const SettingsPalette p = settingsPalette(themeContextOf(ctx));
    std::vector<ViewPtr> blocks{header(c), listCard(c, p)};
    // The switches need a loaded record; until the first load ends, the list card stands alone.
    if (signedIn() && prefs_) blocks.push_back(settingsCard(p));
    kit::Children col;
    for (std::size_t i = 0; i < blocks.size(); ++i) {
      if (i > 0) col.push_back(gap(0, 22));
      col.push_back(staggeredEntrance({.index = int(i)}, blocks[i]));
    }
    return kit::scrollView(kit::padding(
        kit::EdgeInsets{28, 24, 28, 40},
        kit::align(
            kit::Alignment::topCenter(),
            kit::constrained(
                {0, 760.0, 0, kit::kInfinity},
                kit::column(std::move(col), {.crossAxisAlignment = kit::CrossAxisAlignment::stretch,
                                             .mainAxisSize = kit::MainAxisSize::min})))));
  }

  // For tests and the refresh button.
  void load() { kit::spawn(runLoad(weakThis<NotificationsPageState>(), ++loadGeneration_)); }

 private:
  ApiClient& api() const { return *view().deps.api; }
  bool signedIn() const { return view().deps.api && view().deps.api->token().has_value(); }

  // Loads may overlap, and the last one started wins. If a refresh starts load 2 while load 1
  // waits, load 1 finds its generation 1 unequal to 2 and drops its answer, even when it arrives
  // last.
  static kit::Task<void> runLoad(std::weak_ptr<NotificationsPageState> weak, int generation) {
    auto s = weak.lock();
    if (!s) co_return;
    if (!s->signedIn()) {
      // Signed out there is nothing to request; the empty list and the defaults end the loading
      // state.
      s->setState([&] {
        s->items_ = std::vector<NotificationItem>();
        s->prefs_ = NotificationPrefs::defaults();
      });
      co_return;
    }
    ApiClient* api = s->view().deps.api;
    // Gives up the strong reference before waiting, so that a slow request does not keep a closed
    // page alive. Nothing may use `s` until it is locked again.
    s.reset();
    Json answer;
    NotificationPrefs prefs;
    FriendLists lists;
    bool ok = true;
    try {
      std::vector<kit::Task<void>> all;
      // The lambdas capture nothing and take pointers as parameters, because parameters are kept
      // in the coroutine's own frame while captures would die with the temporary lambda. The
      // results go into locals of this coroutine, which stay alive while it is suspended.
      all.push_back([](ApiClient* api, Json* out) -> kit::Task<void> {
        *out = co_await getNotifications(*api);
      }(api, &answer));
      all.push_back([](ApiClient* api, NotificationPrefs* out) -> kit::Task<void> {
        // A failure of the preferences is absorbed here, so the list still appears and the
        // switches show the defaults. A failure of either other request fails the whole load.
        try {
          *out = co_await fetchNotificationPrefs(*api);
        } catch (...) {
          *out = NotificationPrefs::defaults();
        }
      }(api, &prefs));
      all.push_back([](ApiClient* api, FriendLists* out) -> kit::Task<void> {
        *out = co_await loadFriendLists(*api);
      }(api, &lists));
      co_await kit::when_all(std::move(all));
    } catch (...) {
      ok = false;
    }
    s = weak.lock();
    // The page may have been closed or reloaded during the wait.
    if (!s || !s->mounted() || generation != s->loadGeneration_) co_return;
    if (!ok) {
      s->setState([&] {
        // A failed refresh keeps the items and settings already shown; empty ones are filled in
        // only when there were none, which also ends the spinner.
        if (!s->items_) s->items_ = std::vector<NotificationItem>();
        if (!s->prefs_) s->prefs_ = NotificationPrefs::defaults();
        s->failed_ = true;
      });
      co_return;
    }
    s->setState([&] {
      // The friends are replaced, not merged, so somebody no longer in the list loses the mark.
      // acceptedIds_ is left alone and keeps requests accepted on this page marked.
      s->friendIds_.clear();
      for (const UserSummary& f : lists.friends) s->friendIds_.insert(f.id);
      s->items_ = notificationItemsOf(answer);
      s->prefs_ = prefs;
      s->failed_ = false;
    });
    // Clears again what the counter may have received while the load was running.
    if (auto* unread = s->view().deps.unreadCount) unread->set(0);
    // Stays empty when the answer has no numeric "latest_id"; the read call then goes out without
    // an id.
    std::optional<long long> latest;
    if (auto l = answer.find("latest_id"); l != answer.end() && l->is_number())
      latest = l->is_number_integer() ? l->get<long long>() : (long long)l->get<double>();
    // Detached and with its errors dropped: the list is already shown, and a failed read mark must
    // not turn the load into a failure.
    kit::spawn([](ApiClient* api, std::optional<long long> seen) -> kit::Task<void> {
      try {
        (void)co_await markNotificationsRead(*api, seen);
      } catch (...) {
      }
    }(api, latest));
  }

  void acceptRequest(const NotificationItem& item) {
    const std::string handle = profileHandleOf(item.actor.username, item.actor.id);
    // A second tap while the first answer is pending does nothing, nor does an actor without a
    // handle.
    if (handle.empty() || busyIds_.count(item.actor.id)) return;
    setState([&] { busyIds_.insert(item.actor.id); });
    kit::spawn(runAccept(weakThis<NotificationsPageState>(), &api(), handle, item.actor.id));
  }

  // Sends the acceptance and then settles the row. The failure is stored rather than handled in
  // the catch block, because the busy mark has to go first in either case.
  static kit::Task<void> runAccept(std::weak_ptr<NotificationsPageState> weak, ApiClient* api,
                                   std::string handle, long long id) {
    std::exception_ptr failure;
    try {
      (void)co_await respondFriendRequest(*api, handle);
    } catch (...) {
      failure = std::current_exception();
    }
    auto s = weak.lock();
    // Comes before the mounted check, so the rest of the app hears of the new friend even if the
    // page was unmounted meanwhile, provided its state still exists.
    if (!failure && s && s->view().deps.profilesChanged) s->view().deps.profilesChanged();
    if (!s || !s->mounted()) co_return;
    s->setState([&] {
      // Removed after a failure too, which brings the accept button back for another try.
      s->busyIds_.erase(id);
      if (!failure) {
        s->acceptedIds_.insert(id);
        s->friendIds_.insert(id);
      }
    });
    if (failure) showAccountSnack(s->context(), acceptFailureNotice(failure));
  }

  // "Не получилось — проверь интернет" for a network failure or anything
  // that is no service answer; else the service's own message.
  static std::string acceptFailureNotice(std::exception_ptr failure) {
    try {
      // Rethrown to sort it by type. A "network" code leaves the handler without returning and
      // reaches the general text below.
      std::rethrow_exception(failure);
    } catch (const ApiException& e) {
      if (e.code() != "network") return apiErrorMessage(e);
    } catch (...) {
    }
    return translate("Не получилось — проверь интернет");
  }

  // Runs the action of a tapped item. An invite or a playlist without a reference does nothing,
  // while kinds without a branch of their own, such as friend requests and comments, open the
  // actor's profile. A callback that is not set makes the tap a no-op.
  void openItem(const NotificationItem& item) {
    const auto& d = view().deps;
    // A missing reference and an empty one are treated alike.
    const std::string ref = item.ref.value_or("");
    if (item.kind == "listen_invite") {
      if (!ref.empty() && d.joinRoom) d.joinRoom(ref);
    } else if (item.kind == "playlist_like") {
      if (!ref.empty() && d.openSharedPlaylist) d.openSharedPlaylist(ref);
    } else if (item.kind == "system_reply") {
      if (d.openFeedback) d.openFeedback(notificationTicket(item));
    } else {
      const std::string handle = profileHandleOf(item.actor.username, item.actor.id);
      if (!handle.empty() && d.openProfile) d.openProfile(handle);
    }
  }

  void updatePref(const std::string& key, bool value) {
    // One save at a time: the answer replaces the whole record, so an earlier answer could undo a
    // later switch on screen.
    if (!prefs_ || saving_ || !signedIn()) return;
    bool* flag = prefs_->flag(key);
    if (!flag) return;
    // Kept for the way back. Switching comments from true to false shows false immediately, and a
    // failed save restores true.
    const bool before = *flag;
    setState([&] {
      *flag = value;
      saving_ = true;
    });
    kit::spawn(runSave(weakThis<NotificationsPageState>(), &api(), key, value, before));
  }

  // Sends the one changed key and takes over the record from the answer, so switches changed
  // elsewhere are updated as well.
  static kit::Task<void> runSave(std::weak_ptr<NotificationsPageState> weak, ApiClient* api,
                                 std::string key, bool value, bool before) {
    std::optional<NotificationPrefs> saved;
    try {
      saved = co_await putNotificationPrefsPatch(*api, key, value);
    } catch (...) {
    }
    auto s = weak.lock();
    if (!s || !s->mounted()) co_return;
    s->setState([&] {
      s->saving_ = false;
      if (saved) {
        s->prefs_ = *saved;
      } else if (s->prefs_) {
        // Only this flag goes back. It is looked up again by key because a load may have replaced
        // the record during the wait.
        if (bool* flag = s->prefs_->flag(key)) *flag = before;
      }
    });
    if (!saved) showAccountSnack(s->context(), translate("Не получилось сохранить"));
  }

  // ---- views ----

  ViewPtr header(const AccountColors& c) {
    kit::BoxDecoration tonal;
    tonal.color = c.secondaryContainer;
    tonal.shape = kit::BoxShape::circle;
    kit::Gestures tap;
    tap.behavior = kit::HitBehavior::opaque;
    tap.onTap = [this] { load(); };
    ViewPtr icon = kit::decorated(
        tonal,
        kit::sizedBox(40, 40, kit::center(shellIcon("refresh", 20, c.onSecondaryContainer))));
    ViewPtr refresh = kit::tooltip(
        translate("Обновить"),
        kit::mouseRegion({.cursor = "pointer"}, kit::gestureDetector(std::move(tap), icon)));
    return kit::row(
        {kit::expanded(kit::text(translate("Уведомления"), accountText(26, 800, c.onSurface))),
         refresh},
        {.crossAxisAlignment = kit::CrossAxisAlignment::center});
  }

  ViewPtr placeholder(const AccountColors& c, std::string text) {
    return kit::padding(
        kit::EdgeInsets{20, 28, 20, 28},
        kit::column({kit::center(shellIcon("notifications", 32, c.onSurfaceVariant)), gap(0, 10),
                     centredText(std::move(text), accountText(14, 500, c.onSurfaceVariant))},
                    {.crossAxisAlignment = kit::CrossAxisAlignment::stretch,
                     .mainAxisSize = kit::MainAxisSize::min}));
  }

  // The order of the checks matters: signed out comes first, then not loaded yet, then loaded but
  // empty. The failure text shows only for an empty list, so items kept from an earlier load stay
  // visible.
  ViewPtr listCard(const AccountColors& c, const SettingsPalette& p) {
    kit::Children rows;
    if (!signedIn()) {
      rows.push_back(placeholder(c, translate("Войди в аккаунт, чтобы получать уведомления")));
    } else if (!items_) {
      rows.push_back(
          kit::padding(kit::EdgeInsets{0, 28, 0, 28}, kit::center(ringSpinner(c.primary, 26))));
    } else if (items_->empty()) {
      rows.push_back(placeholder(c, failed_ ? translate("Не получилось — проверь интернет")
                                            : translate("Пока новых уведомлений нет")));
    } else {
      for (const NotificationItem& item : *items_) rows.push_back(itemRow(c, p, item));
    }
    return settingsSection(p, upper(translate("Последние события")), std::move(rows));
  }

  ViewPtr leading(const SettingsPalette& p, const AccountColors& c, const NotificationItem& item) {
    if (item.kind == "system_reply") {
      kit::BoxDecoration d;
      d.color = c.secondaryContainer;
      d.shape = kit::BoxShape::circle;
      return kit::decorated(
          d, kit::sizedBox(40, 40,
                           kit::center(shellIcon("support_agent", 22, c.onSecondaryContainer))));
    }
    std::optional<std::string> avatar;
    // An unusable address is left out, and the avatar is then built from the name alone.
    if (isUsableImageUrl(item.actor.avatarUrl)) avatar = item.actor.avatarUrl;
    return initialAvatar(p, avatar, item.actor.name, 40);
  }

  // The control at the right end of a row, or null when the item has none.
  ViewPtr trailing(const AccountColors& c, const NotificationItem& item) {
    const auto& d = view().deps;
    const long long id = item.actor.id;
    if (item.kind == "friend_request") {
      // Checked before the busy mark and the button, so a request from somebody who is already a
      // friend does not offer acceptance again.
      if (acceptedIds_.count(id) || friendIds_.count(id)) {
        kit::BoxDecoration chip;
        chip.color = c.primary.withOpacity(0.16);
        chip.borderRadius = kit::BorderRadius::circular(999);
        return kit::decorated(chip, kit::padding(kit::EdgeInsets{10, 6, 10, 6},
                                                 kit::text("✓ " + translate("В друзьях"),
                                                           accountText(12.5, 700, c.primary))));
      }
      if (busyIds_.count(id)) return ringSpinner(c.primary, 18);
      return accountButton(c, {.kind = AccountButtonKind::tonal,
                               .label = translate("Принять"),
                               .leading = shellIcon("check", 16, c.onSecondaryContainer),
                               .height = 34,
                               .onTap = [this, item] { acceptRequest(item); }});
    }
    // The same conditions as in openItem, so the button does not appear where a tap would do
    // nothing.
    if (item.kind == "listen_invite" && item.ref && !item.ref->empty() && d.joinRoom) {
      return accountButton(c, {.kind = AccountButtonKind::tonal,
                               .label = translate("Войти"),
                               .leading = shellIcon("headphones", 16, c.onSecondaryContainer),
                               .height = 34,
                               .onTap = [this, item] { openItem(item); }});
    }
    if (item.kind == "system_reply" && d.openFeedback) {
      return accountButton(c, {.kind = AccountButtonKind::tonal,
                               .label = translate("Мои обращения"),
                               .leading = shellIcon("inbox", 16, c.onSecondaryContainer),
                               .height = 34,
                               .onTap = [this, item] { openItem(item); }});
    }
    return nullptr;
  }

  ViewPtr itemRow(const AccountColors& c, const SettingsPalette& p, const NotificationItem& item) {
    std::string subtitle = notificationDescription(item);
    // The time is appended only when it could be read, so no lone separator is left behind.
    if (item.at) subtitle += " · " + formatRelativeTime(*item.at);
    kit::ParagraphOptions two, four;
    two.maxLines = 2;
    four.maxLines = 4;
    kit::Children parts{
        leading(p, c, item), gap(14, 0),
        kit::expanded(kit::column(
            {kit::text(notificationTitle(item), accountText(14.5, 700, c.onSurface), two),
             gap(0, 2),
             kit::text(std::move(subtitle), accountText(12.5, 400, c.onSurfaceVariant), four)},
            {.crossAxisAlignment = kit::CrossAxisAlignment::start,
             .mainAxisSize = kit::MainAxisSize::min}))};
    // The gap is added together with the control, so a row without one gives its text the full
    // width.
    if (ViewPtr t = trailing(c, item)) {
      parts.push_back(gap(10, 0));
      parts.push_back(t);
    }
    kit::Gestures tap;
    tap.behavior = kit::HitBehavior::opaque;
    // The whole row reacts, not just the button; for a friend request this opens the profile,
    // while acceptance stays with the button.
    tap.onTap = [this, item] { openItem(item); };
    return kit::mouseRegion(
        {.cursor = "pointer"},
        kit::gestureDetector(
            std::move(tap),
            kit::padding(kit::EdgeInsets{16, 12, 14, 12},
                         kit::row(std::move(parts),
                                  {.crossAxisAlignment = kit::CrossAxisAlignment::center}))));
  }

  // Call it only with prefs_ set; build checks that.
  ViewPtr settingsCard(const SettingsPalette& p) {
    kit::Children rows;
    for (std::size_t i = 0; i < std::size(kSwitches); ++i) {
      const PrefSwitch& s = kSwitches[i];
      // A divider goes between rows, not above the first.
      if (i > 0)
        rows.push_back(kit::sizedBox(std::nullopt, 1, kit::colored(kit::kWhite.withOpacity(0.06))));
      // Not null, because the keys in kSwitches are all among those that flag knows.
      const bool value = *prefs_->flag(s.key);
      const std::string key = s.key;
      SettingsRowOptions row;
      row.icon = glyph(s.icon);
      row.tint = p.primary;
      row.title = translate(s.title);
      if (s.subtitle) row.subtitle = translate(s.subtitle);
      row.trailing = toggleSwitch(p, value, [this, key](bool v) { updatePref(key, v); });
      rows.push_back(settingsRow(p, std::move(row)));
    }
    return titledCard(p, translate("Настройки уведомлений"), std::move(rows));
  }

  kit::Subscription changedSub_;
  // Empty optional means not loaded yet and shows the spinner; an empty vector means loaded
  // without items and shows the placeholder.
  std::optional<std::vector<NotificationItem>> items_;
  std::optional<NotificationPrefs> prefs_;
  // These hold user ids, not notification ids, so two requests from the same person share one
  // state.
  std::set<long long> friendIds_, acceptedIds_, busyIds_;
  bool saving_ = false;
  bool failed_ = false;
  // Raised by each load; a coroutine carrying an older number discards its result.
  int loadGeneration_ = 0;
};

}  // namespace

std::unique_ptr<kit::StateBase> NotificationsPage::createState() const {
  return std::make_unique<NotificationsPageState>();
}

kit::ViewPtr notificationsPage(NotificationsPageDeps deps) {
  return std::make_shared<NotificationsPage>(std::move(deps));
}

}  // namespace zevo::ui
