/*
 * Keeps an editable copy of a profile's people and artists and shows it as three tabs, or as mixed
 * search results while the field holds text. Changes to people follow one path: the row is marked
 * busy, the call runs in a coroutine, and success edits the local lists without fetching them
 * again, while failure shows a snack. Following an artist works the other way round, changing the
 * view first and undoing it on failure. Coroutines reach the state through weak pointers and check
 * that it is still mounted before using it.
 */
#include "ui/social/friends_dialog.h"

#include <algorithm>
#include <memory>

#include "toolkit/async/timer.h"
#include "toolkit/ui/overlays/navigator.h"
#include "toolkit/ui/scrolling/scrollable.h"
#include "toolkit/ui/text/text_editing.h"
#include "toolkit/ui/widgets/views.h"
#include "ui/account/account_form.h"
#include "ui/account/account_views.h"
#include "ui/base/desktop_nav_state.h"
#include "ui/base/i18n/translate.h"
#include "ui/common/artwork/image_urls.h"
#include "ui/common/controls/ring_spinner.h"
#include "ui/common/dialogs/confirm_dialog.h"
#include "ui/common/dialogs/dialog_palette.h"
#include "ui/common/dialogs/layout_metrics.h"
#include "ui/common/matching/text_match.h"
#include "ui/common/motion/segmented_tabs.h"
#include "ui/common/settings_kit/settings_palette.h"
#include "ui/common/settings_kit/settings_pieces.h"
#include "ui/service/text_util.h"
#include "ui/shell/frame/app_theme_scope.h"
#include "ui/shell/frame/shell_widgets.h"
#include "ui/social/friends_service.h"
#include "ui/social/people_sheets.h"
#include "ui/social/social_views.h"

namespace zevo::ui {

using i18n::translate;
namespace {

using kit::ViewPtr;

constexpr kit::Color kOnlineDot = kit::Color::fromARGB(0xFF7FDCA4);
constexpr kit::Color kDotRing = kit::Color::fromARGB(0xFF201F24);

// Which buttons userRow() puts at the end of a row. On someone else's profile the value has no
// effect, as own_ is tested first.
enum class RowAction { none, acceptDecline, cancel, remove };
using FollowCall = decltype(FriendsDialogDeps::setArtistFollowed);

void eraseId(std::vector<UserSummary>& list, long long id) {
  std::erase_if(list, [id](const UserSummary& u) { return u.id == id; });
}

class FriendsDialogState : public kit::State<FriendsDialog> {
 public:
  void initState() override {
    const FriendsDialogDeps& d = view().deps;
    const UserProfile& p = d.data.profile;
    own_ = d.data.isOwn;
    // Clamped to the three tabs: an initialTab of 5 opens tab 2, and -1 opens tab 0.
    tab_ = std::clamp(d.initialTab, 0, 2);
    friends_ = p.friends.value_or(std::vector<UserSummary>{});
    // In the user's own dialog the second and third tabs hold friend requests, incoming and
    // outgoing, which is why their rows can accept, decline or cancel; for another profile they
    // hold its followers and the people it follows.
    followers_ = own_ ? d.data.incoming : d.data.followers;
    following_ = own_ ? d.data.outgoing : d.data.following;
    artists_ = p.followedArtists.value_or(std::vector<FollowedArtistRef>{});
    // Opens the artists directly when no people are followed but some artist is, so the third tab
    // does not start on an empty message.
    followingView_ = following_.empty() && !artists_.empty() ? 1 : 0;
    field_ = std::make_shared<kit::TextEditingController>();
    focus_ = std::make_shared<kit::FocusNode>();
    fieldSub_ = field_->listen([this] {
      if (mounted()) onQueryChanged(field_->text());
    });
    loadArtistAvatars();
  }
  void dispose() override {
    // Cancelling stops the listener and the timer, which hold a bare this. Requests already under
    // way are not stopped here; their coroutines check mounted() or closed_ before touching the
    // state.
    closed_ = true;
    fieldSub_.cancel();
    debounce_.cancel();
  }

  ViewPtr build(kit::BuildContext& ctx) override {
    const AccountColors c = accountColorsOf(ctx);
    const std::string& name = view().deps.data.profile.name;
    const std::string title = own_           ? translate("Друзья и подписки")
                              : name.empty() ? translate("Профиль")
                                             : name;
    ViewPtr close = kit::tooltip(
        translate("Закрыть"),
        tappable([this] { closeSelf(); },
                 kit::sizedBox(36, 36, kit::center(shellIcon("close", 20, c.onSurface)))));
    kit::Children col{kit::row(
        {kit::expanded(kit::text(title, accountText(20, 800, c.onSurface), {.maxLines = 2})),
         close},
        {.crossAxisAlignment = kit::CrossAxisAlignment::center})};
    col.push_back(gap(0, 12));
    col.push_back(searchField(c));
    if (query_.empty()) {
      col.push_back(gap(0, 12));
      SegmentLabels tabs;
      tabs.labels = {translate("Друзья") + " " + std::to_string(friends_.size()),
                     translate("Подписчики") + " " + std::to_string(followers_.size()),
                     translate("Подписки") + " " + std::to_string(followingCount())};
      tabs.style = accountText(13, 700, c.onSurface);
      tabs.selectedColor = c.onPrimary;
      tabs.color = c.onSurfaceVariant;
      tabs.onSelect = [this](int i) { setState([&] { tab_ = i; }); };
      col.push_back(segmentedLabelTabs({.selected = tab_,
                                        .pill = c.primary,
                                        .background = c.surfaceContainerHigh,
                                        .height = 40,
                                        .inset = 3},
                                       std::move(tabs)));
    }
    col.push_back(gap(0, 10));
    col.push_back(kit::expanded(query_.empty() ? tabBody(ctx, c) : results(ctx, c)));
    col.push_back(kit::align(kit::Alignment::centerRight(),
                             accountButton(c, {.kind = AccountButtonKind::text,
                                               .label = translate("Закрыть"),
                                               .height = 36,
                                               .onTap = [this] { closeSelf(); }})));
    return kit::sizedBox(
        std::nullopt, 576,
        kit::column(std::move(col), {.crossAxisAlignment = kit::CrossAxisAlignment::stretch}));
  }

 private:
  const FriendsDialogDeps& deps() const { return view().deps; }
  void closeSelf() {
    if (deps().close) deps().close();
  }

  // Counts people plus artists still followed. unfollowed_ holds lower-case names, so the lookup
  // must lower the name too. With 3 people and 4 artists, one of them just unfollowed, the tab
  // shows 3 + 3 = 6.
  std::size_t followingCount() const {
    std::size_t artists = 0;
    for (const auto& a : artists_) artists += unfollowed_.count(lowerText(a.name)) ? 0 : 1;
    return following_.size() + artists;
  }

  ViewPtr searchField(const AccountColors& c) {
    AccountFieldOptions f;
    f.controller = field_;
    f.focus = focus_;
    f.label = translate("Найти людей или подписки");
    f.autofocus = true;
    if (!query_.empty())
      f.suffix = tappable(
          [this] {
            field_->setText("");
            onQueryChanged("");
          },
          kit::sizedBox(36, 36, kit::center(shellIcon("close", 18, c.onSurfaceVariant))));
    return kit::row(
        {shellIcon("search", 20, c.onSurfaceVariant), gap(8, 0), kit::expanded(accountField(c, f))},
        {.crossAxisAlignment = kit::CrossAxisAlignment::center});
  }

  // ---- search ----

  void onQueryChanged(const std::string& raw) {
    // Three forms of the text are needed: " @Ann " gives trimmed "@Ann" for the server, q "@ann"
    // for matching here, and bare "Ann" for the test whether it can be searched.
    const std::string trimmed(text::trim(raw));
    const std::string q = lowerText(trimmed);
    debounce_.cancel();
    std::string bare = trimmed;
    std::erase(bare, '@');
    const bool searches = isSearchableUserQuery(bare);
    // searching_ turns on here and not when the timer fires, so with no local match the delay
    // shows a spinner instead of the message for no matches. Text that can't be searched drops
    // remote_, as no answer will come to replace it.
    setState([&] {
      query_ = q;
      searching_ = searches;
      if (!searches) remote_.clear();
    });
    if (!searches || !deps().searchOnType) return;
    debounce_ = kit::Timer::once(kFriendsDialogSearchDelay, [this, trimmed] {
      if (mounted()) runSearch(trimmed);
    });
  }

 public:
  // text goes to the server, and the current query_ goes along as q to recognise the answer later.
  // The field is trimmed and lowered before the comparison, so an answer for "Ann" still counts
  // when the field now reads "ann ".
  void runSearch(const std::string& text) {
    // The lambda captures nothing and gets all it needs as parameters: those are copied into the
    // coroutine, while captures would die with the temporary lambda once this statement ends. The
    // other coroutine lambdas here follow the same rule.
    kit::spawn([](std::weak_ptr<FriendsDialogState> weak, ApiClient* api, std::string text,
                  std::string q) -> kit::Task<void> {
      std::optional<std::vector<UserSummary>> found;
      try {
        found = co_await searchUsers(*api, text);
      } catch (...) {
      }
      auto s = weak.lock();
      if (!s || !s->mounted()) co_return;
      if (found && lowerText(text::trim(s->field_->text())) != q) co_return;  // an older query
      s->setState([&] {
        s->searching_ = false;
        s->remote_ = found ? std::move(*found) : std::vector<UserSummary>{};
      });
    }(weakThis<FriendsDialogState>(), deps().api, text, query_));
  }

 private:
  ViewPtr results(kit::BuildContext& ctx, const AccountColors& c) {
    const FriendsDialogMatches m =
        friendsDialogMatches(query_, artists_, {&friends_, &followers_, &following_}, remote_);
    // A second match without artists and remote people counts the local hits alone. If remote_
    // holds 4 people of an earlier answer and nothing local fits, local is 0 and the spinner
    // shows, so those 4 do not pass for hits of the new text.
    const std::size_t local =
        friendsDialogMatches(query_, {}, {&friends_, &followers_, &following_}, {}).people.size();
    const bool anyLocal = !m.artists.empty() || local > 0;
    if (searching_ && !anyLocal) return kit::center(ringSpinner(c.primary, 24));
    if (m.artists.empty() && m.people.empty()) return centred(c, translate("Никого не нашли"));
    kit::Children rows;
    if (!m.artists.empty()) {
      rows.push_back(section(c, translate("Исполнители")));
      for (const auto& a : m.artists) rows.push_back(artistRow(ctx, c, a));
    }
    if (!m.people.empty()) {
      rows.push_back(section(c, translate("Люди")));
      for (const auto& u : m.people) rows.push_back(userRow(ctx, c, u, RowAction::none));
    }
    return list(std::move(rows));
  }

  // ---- tabs ----

  ViewPtr tabBody(kit::BuildContext& ctx, const AccountColors& c) {
    if (tab_ == 0) {
      if (friends_.empty()) return centred(c, translate("Пока нет друзей"));
      kit::Children rows;
      for (const auto& u : friends_) rows.push_back(userRow(ctx, c, u, RowAction::remove));
      return list(std::move(rows));
    }
    if (tab_ == 1) {
      if (followers_.empty()) return centred(c, translate("Пока нет подписчиков"));
      kit::Children rows;
      for (const auto& u : followers_) rows.push_back(userRow(ctx, c, u, RowAction::acceptDecline));
      return list(std::move(rows));
    }
    // Only the number leaves out unfollowed artists; their rows stay below so the follow can be
    // taken up again. With 2 artists, both unfollowed, the chip says 0 while two rows remain,
    // which is why the empty message tests artists_ instead.
    std::size_t artists = 0;
    for (const auto& a : artists_) artists += unfollowed_.count(lowerText(a.name)) ? 0 : 1;
    const SettingsPalette p = settingsPalette(themeContextOf(ctx));
    ViewPtr chips = kit::row({kit::expanded(settingsOptionChip(
                                  translate("Друзья") + " " + std::to_string(following_.size()),
                                  glyphIcon("group"), p.primary, followingView_ == 0, false,
                                  [this] { setState([&] { followingView_ = 0; }); })),
                              gap(8, 0),
                              kit::expanded(settingsOptionChip(
                                  translate("Исполнители") + " " + std::to_string(artists),
                                  glyphIcon("music_note"), p.primary, followingView_ == 1, false,
                                  [this] { setState([&] { followingView_ = 1; }); }))});
    ViewPtr body;
    if (followingView_ == 1) {
      if (artists_.empty()) {
        body = centred(c, translate("Нет подписок на исполнителей"));
      } else {
        kit::Children rows;
        for (const auto& a : artists_) rows.push_back(artistRow(ctx, c, a));
        body = list(std::move(rows));
      }
    } else if (following_.empty()) {
      body = centred(c, translate("Нет подписок на друзей"));
    } else {
      kit::Children rows;
      for (const auto& u : following_) rows.push_back(userRow(ctx, c, u, RowAction::cancel));
      body = list(std::move(rows));
    }
    return kit::column({chips, gap(0, 10), kit::expanded(body)},
                       {.crossAxisAlignment = kit::CrossAxisAlignment::stretch});
  }

  ViewPtr list(kit::Children rows) {
    // The rows are held by a shared pointer because the item callback outlives this call, and its
    // copies then share one vector. Rows are built up front, so the callback merely hands them out
    // by index.
    auto shared = std::make_shared<kit::Children>(std::move(rows));
    return kit::measuredListView(int(shared->size()),
                                 [shared](kit::BuildContext&, int i) { return (*shared)[i]; }, {});
  }
  ViewPtr centred(const AccountColors& c, const std::string& text) {
    return kit::center(kit::padding(kit::EdgeInsets{16, 24, 16, 24},
                                    centredText(text, accountText(14, 500, c.onSurfaceVariant))));
  }
  ViewPtr section(const AccountColors& c, const std::string& title) {
    kit::TextStyle st = accountText(11, 700, c.onSurfaceVariant);
    st.letterSpacing = 0.8;
    return kit::padding(kit::EdgeInsets{4, 10, 4, 6}, kit::text(title, st, {.upperCase = true}));
  }

  ViewPtr iconButton(const AccountColors& c, const std::string& tip, std::function<void()> onTap) {
    return kit::tooltip(
        tip, tappable(std::move(onTap),
                      kit::sizedBox(36, 36, kit::center(shellIcon("close", 18, c.onSurface)))));
  }

  ViewPtr userRow(kit::BuildContext& ctx, const AccountColors& c, const UserSummary& u,
                  RowAction action) {
    PersonRowOptions r;
    r.title = u.name.empty() ? "Zevo Music" : u.name;
    r.initialOf = u.name;
    if (u.username) r.subtitle = "@" + *u.username;
    if (isUsableImageUrl(u.avatarUrl)) r.avatar = u.avatarUrl;
    r.diameter = 40;
    if (u.online) r.onlineDot = kOnlineDot;
    r.dotRing = kDotRing;
    r.tester = u.tester;
    r.titleLines = 2;
    // The order matters: another profile's rows and search results get no button whatever their
    // state, then a busy person gets a spinner in place of the buttons, which also prevents a
    // second tap on them.
    if (!own_ || action == RowAction::none) {
      // the chevron
    } else if (busy_.count(u.id)) {
      r.trailing = ringSpinner(c.primary, 20);
    } else if (action == RowAction::acceptDecline) {
      r.trailing = kit::row({accountButton(c, {.kind = AccountButtonKind::tonal,
                                               .label = translate("Принять"),
                                               .height = 34,
                                               .onTap = [this, u] { accept(u); }}),
                             gap(4, 0),
                             iconButton(c, translate("Отклонить"),
                                        [this, u] { removeUser(u, FriendRemoval::decline); })},
                            {.crossAxisAlignment = kit::CrossAxisAlignment::center,
                             .mainAxisSize = kit::MainAxisSize::min});
    } else if (action == RowAction::cancel) {
      r.trailing = iconButton(c, translate("Отменить заявку"),
                              [this, u] { removeUser(u, FriendRemoval::cancel); });
    } else {
      r.trailing =
          iconButton(c, translate("Удалить"), [this, u] { removeUser(u, FriendRemoval::remove); });
    }
    r.onTap = [this, u] { openUser(u); };
    return personRow(ctx, std::move(r));
  }

  ViewPtr artistRow(kit::BuildContext& ctx, const AccountColors& c, const FollowedArtistRef& a) {
    PersonRowOptions r;
    r.title = a.name;
    r.initialOf = a.name;
    // Every source but "youtube" counts as SoundCloud, an empty one too, in line with the default
    // that toggleArtistFollow() sends.
    r.subtitle = a.source == "youtube" ? "YouTube Music" : "SoundCloud";
    std::optional<std::string> avatar;
    // The artist's own address wins, even if it then proves unusable; the looked-up one is used
    // when that is missing or empty. avatars_ is keyed by the name as written, unlike unfollowed_.
    if (a.avatar && !a.avatar->empty()) {
      avatar = a.avatar;
    } else if (auto it = avatars_.find(a.name); it != avatars_.end()) {
      avatar = it->second;
    }
    if (isUsableImageUrl(avatar)) r.avatar = avatar;
    r.diameter = 40;
    r.titleLines = 2;
    if (own_) {
      const bool followed = !unfollowed_.count(lowerText(a.name));
      r.trailing = accountButton(c, {.kind = AccountButtonKind::tonal,
                                     .label = translate(followed ? "В подписках" : "Подписаться"),
                                     .height = 34,
                                     .onTap = [this, a] { toggleArtistFollow(a); }});
    }
    r.onTap = [this, a] {
      auto open = deps().openArtist;
      closeSelf();
      if (open) open(a);
    };
    return personRow(ctx, std::move(r));
  }

  // ---- actions ----

  void openUser(const UserSummary& u) {
    const std::string handle = profileHandleOf(u.username, u.id);
    if (handle.empty()) return;
    // The whole struct is copied because deps() refers into the view, which closeSelf() may
    // release. The signed-in user is also read before closing; with nobody signed in myId stays 0
    // and myName unset, so the row counts as another person.
    const FriendsDialogDeps d = deps();
    long long myId = 0;
    std::optional<std::string> myName;
    if (d.api)
      if (const auto& me = d.api->currentUser().value()) {
        myId = me->id();
        myName = me->username();
      }
    closeSelf();
    if (isSignedInUser(u, handle, myId, myName)) {
      if (d.openOwnProfile) d.openOwnProfile();
    } else if (d.openUser) {
      d.openUser(handle);
    }
  }

  // Answers an incoming request. busy_ turns away a second call for the same id until the first
  // ends; other rows stay usable.
  void accept(const UserSummary& u) {
    if (busy_.count(u.id)) return;
    setState([&] { busy_.insert(u.id); });
    kit::spawn([](std::weak_ptr<FriendsDialogState> weak, ApiClient* api,
                  UserSummary u) -> kit::Task<void> {
      bool ok = true;
      try {
        (void)co_await respondFriendRequest(*api, profileHandleOf(u.username, u.id));
      } catch (...) {
        ok = false;
      }
      auto s = weak.lock();
      if (!s || !s->mounted() || s->closed_) co_return;
      if (ok) {
        // Moves the person instead of reloading: with 3 requests and 10 friends the tabs then read
        // 2 and 11. The check for a known id keeps a friend from appearing twice.
        s->setState([&] {
          eraseId(s->followers_, u.id);
          const bool known = std::any_of(s->friends_.begin(), s->friends_.end(),
                                         [&](const UserSummary& f) { return f.id == u.id; });
          if (!known) s->friends_.insert(s->friends_.begin(), u);
        });
        if (s->deps().onChanged) s->deps().onChanged();
      } else {
        showAccountSnack(s->context(), translate("Не получилось — проверь интернет"));
      }
      s->setState([&] { s->busy_.erase(u.id); });
    }(weakThis<FriendsDialogState>(), deps().api, u));
  }

  // Declines, cancels or removes through one server call; kind picks the question and, later, the
  // one list to edit. The row turns busy only after the user confirms, so backing out changes
  // nothing.
  void removeUser(const UserSummary& u, FriendRemoval kind) {
    if (busy_.count(u.id)) return;
    const FriendConfirmText t = friendConfirmText(kind, u.name);
    ConfirmDialogRequest ask;
    ask.title = t.title;
    ask.message = t.message;
    kit::BuildContext& ctx = context();
    auto answer =
        showConfirmDialog(ctx, dialogPalette(themeContextOf(ctx)), layoutMetricsOf(ctx), ask);
    kit::spawn([](std::weak_ptr<FriendsDialogState> weak, ApiClient* api, kit::Future<bool> yes,
                  UserSummary u, FriendRemoval kind) -> kit::Task<void> {
      const bool confirmed = co_await std::move(yes);
      auto s = weak.lock();
      // Everything is checked anew, as the question may have been open a long time: the dialog may
      // be gone, or another action on this person may have begun.
      if (!confirmed || !s || !s->mounted() || s->closed_ || s->busy_.count(u.id)) co_return;
      s->setState([&] { s->busy_.insert(u.id); });
      s.reset();
      bool ok = true;
      try {
        (void)co_await removeFriend(*api, profileHandleOf(u.username, u.id));
      } catch (...) {
        ok = false;
      }
      s = weak.lock();
      if (!s || !s->mounted() || s->closed_) co_return;
      if (ok) {
        s->setState([&] {
          eraseId(kind == FriendRemoval::decline  ? s->followers_
                  : kind == FriendRemoval::cancel ? s->following_
                                                  : s->friends_,
                  u.id);
        });
        if (s->deps().onChanged) s->deps().onChanged();
      } else {
        showAccountSnack(s->context(), translate("Не получилось — проверь интернет"));
      }
      s->setState([&] { s->busy_.erase(u.id); });
    }(weakThis<FriendsDialogState>(), deps().api, std::move(answer), u, kind));
  }

  // Shows the new state at once and makes the call afterwards. wasUnfollowed doubles as the wanted
  // state: on the first tap for "Abc", key "abc" is not in the set, so it is inserted and follow
  // gets false; if the call throws, the key is erased again.
  void toggleArtistFollow(const FollowedArtistRef& a) {
    const std::string key = lowerText(a.name);
    const bool wasUnfollowed = unfollowed_.count(key) > 0;
    setState([&] {
      if (wasUnfollowed)
        unfollowed_.erase(key);
      else
        unfollowed_.insert(key);
    });
    if (!deps().setArtistFollowed) return;
    kit::spawn([](std::weak_ptr<FriendsDialogState> weak, FollowCall follow,
                  std::function<void()> changed, FollowedArtistRef a, std::string key,
                  bool wasUnfollowed) -> kit::Task<void> {
      bool ok = true;
      try {
        const std::string source = a.source.empty() ? "soundcloud" : a.source;
        co_await follow(a.avatar, wasUnfollowed, a.name, source);
      } catch (...) {
        ok = false;
      }
      if (ok) {
        if (changed) changed();  // also after the dialog closed
        co_return;
      }
      auto s = weak.lock();
      if (!s || !s->mounted() || s->closed_) co_return;
      s->setState([&] {
        if (wasUnfollowed)
          s->unfollowed_.insert(key);
        else
          s->unfollowed_.erase(key);
      });
    }(weakThis<FriendsDialogState>(), deps().setArtistFollowed, deps().onChanged, a, key,
                                      wasUnfollowed));
  }

  // Addresses arrive one at a time through the callback, perhaps after dispose(), hence the weak
  // pointer and the checks. It needs artists_ filled, so initState() calls it last.
  void loadArtistAvatars() {
    if (!deps().artistAvatar) return;
    auto weak = weakThis<FriendsDialogState>();
    lookUpMissingAvatars(artists_, deps().artistAvatar,
                         [weak](const std::string& name, const std::string& url) {
                           auto s = weak.lock();
                           if (s && s->mounted() && !s->closed_)
                             s->setState([&] { s->avatars_[name] = url; });
                         });
  }

  bool own_ = false, closed_ = false, searching_ = false;
  int tab_ = 0, followingView_ = 0;
  std::vector<UserSummary> friends_, followers_, following_, remote_;
  std::vector<FollowedArtistRef> artists_;
  std::set<long long> busy_;
  // Lower-case names of artists unfollowed since the dialog opened; artists_ itself is not
  // changed, so this set is the sole record of it.
  std::set<std::string> unfollowed_;
  std::map<std::string, std::string> avatars_;
  // Trimmed and lower-case, as friendsDialogMatches() expects; empty means the tabs are shown.
  std::string query_;
  std::shared_ptr<kit::TextEditingController> field_;
  std::shared_ptr<kit::FocusNode> focus_;
  kit::Subscription fieldSub_;
  kit::Timer debounce_;
};

}  // namespace

// Collects hits in a fixed order: artists, then people list by list, then remote people. q must
// already be lower-case, since artist names are lowered here and q is not. The first card for an
// id wins: friends {5}, followers {5, 8} and remote {8, 9}, all matching, give 5, 8, 9.
FriendsDialogMatches friendsDialogMatches(const std::string& q,
                                          const std::vector<FollowedArtistRef>& artists,
                                          const std::vector<const std::vector<UserSummary>*>& lists,
                                          const std::vector<UserSummary>& remote) {
  FriendsDialogMatches m;
  for (const auto& a : artists)
    if (lowerText(a.name).find(q) != std::string::npos) m.artists.push_back(a);
  std::set<long long> seen;
  // The id is recorded only after a match, so a local person who does not fit q can still come in
  // through remote. Remote people are not tested against q, as the server chose them.
  for (const auto* list : lists)
    for (const auto& u : *list)
      if (userMatches(u, q) && seen.insert(u.id).second) m.people.push_back(u);
  for (const auto& u : remote)
    if (seen.insert(u.id).second) m.people.push_back(u);
  return m;
}

// The id decides first, with 0 standing for nobody signed in. Otherwise the username is compared
// with the handle regardless of case, so "Ann" and "ann" are the same user; an unset or empty
// username matches nobody.
bool isSignedInUser(const UserSummary& card, const std::string& handle, long long myId,
                    const std::optional<std::string>& myUsername) {
  if (myId >= 1 && myId == card.id) return true;
  return myUsername && !myUsername->empty() && lowerText(*myUsername) == lowerText(handle);
}

std::unique_ptr<kit::StateBase> FriendsDialog::createState() const {
  return std::make_unique<FriendsDialogState>();
}

void showFriendsDialog(kit::BuildContext& ctx, FriendsDialogDeps deps) {
  // deps is moved inside the builder, which holds it by reference, so the builder has to run
  // before this function returns and not twice. close must be set before the move to reach the
  // dialog.
  showSocialDialog(ctx, 540, [&deps](std::function<void()> close) -> kit::ViewPtr {
    deps.close = std::move(close);
    return std::make_shared<FriendsDialog>(std::move(deps));
  });
}

}  // namespace zevo::ui
