/*
 * Builds a pushed page for one user's profile and binds its actions. A shared loader holds the
 * profile shown; its change callback rebuilds the page, and build hands the data and a set of
 * callbacks to the header. The page fills in steps: the stored answer, else the caller's card,
 * then a load. Actions that wait on the service run as coroutines, and several end by reloading
 * through the same loader. The page can go away while one waits, so they keep a weak reference and
 * check it again before touching the state or its context.
 */
#include "ui/profile/user_profile_page.h"

#include <memory>

#include "toolkit/async/listenable.h"
#include "toolkit/ui/overlays/navigator.h"
#include "toolkit/ui/widgets/focus.h"
#include "toolkit/ui/widgets/gestures.h"
#include "toolkit/ui/widgets/views.h"
#include "ui/account/account_form.h"
#include "ui/account/account_views.h"
#include "ui/account/profile_data/profile_loader.h"
#include "ui/base/app_ports.h"
#include "ui/base/app_revisions.h"
#include "ui/base/i18n/translate.h"
#include "ui/common/controls/ring_spinner.h"
#include "ui/common/dialogs/confirm_dialog.h"
#include "ui/common/dialogs/layout_metrics.h"
#include "ui/common/tracks/track_menu.h"
#include "ui/profile/profile_backdrop.h"
#include "ui/profile/profile_header.h"
#include "ui/profile/profile_page.h"
#include "ui/service/api_client.h"
#include "ui/shell/frame/app_theme_scope.h"
#include "ui/shell/frame/pushed_page.h"
#include "ui/shell/frame/shell_widgets.h"
#include "ui/social/profile_comments.h"
#include "ui/social/room_entry.h"
#include "ui/social/user_page_opener.h"

namespace zevo::ui {
namespace {

using i18n::translate;
using kit::ViewPtr;

// "Не получилось — проверь интернет" for a transport failure and anything
// that is not the service's; else the service's own text.
std::string actionFailureText(std::exception_ptr failure) {
  try {
    std::rethrow_exception(failure);
  } catch (const ApiException& e) {
    // The service's own text is used for a code such as "http_403". The code "network" falls
    // through to the general text, as does a plain std::runtime_error such as "no friend service".
    if (e.code() != "network") return failureText(std::current_exception());
  } catch (...) {
  }
  return translate("Не получилось — проверь интернет");
}

// Carries the two arguments to the state, which reads them when it is initialised: the handle goes
// to the loader, the card is used if the stored answer gave nothing.
class UserPageView : public kit::StatefulView {
 public:
  UserPageView(std::string h, std::optional<UserSummary> s)
      : handle(std::move(h)), summary(std::move(s)) {}
  std::string handle;
  std::optional<UserSummary> summary;
  std::unique_ptr<kit::StateBase> createState() const override;
};

// After a co_await in a member coroutine `this` may be gone. Lock the weak reference taken before
// the wait, check mounted(), and only then use members or context().
class UserPageState : public kit::State<UserPageView> {
 public:
  void initState() override {
    loader_ = ProfileLoader::create(view().handle, true);
    auto weak = weakThis<UserPageState>();
    // The state owns the loader and the loader owns this callback, so capturing a strong reference
    // would make a cycle that keeps both alive.
    loader_->onChanged = [weak] {
      auto s = weak.lock();
      if (!s || !s->mounted()) return;
      s->setState([&] { s->followShown(); });
    };
    subs_.push_back(profileRevision().listen([weak] {
      if (auto s = weak.lock(); s && s->mounted()) s->refresh();
    }));
    const ProfilePageActions& a = profilePageActions();
    // The hook may be unset or may return null; either way the page goes without comment events.
    if (const kit::Listenable* comments = a.commentsRevision ? a.commentsRevision() : nullptr) {
      // The getter for the last event is copied into the callback, which then doesn't depend on
      // the actions object when an event comes.
      subs_.push_back(comments->listen([weak, last = a.lastCommentsEvent] {
        auto s = weak.lock();
        if (!s || !s->mounted()) return;
        // Id 0 stands for "no profile loaded yet" when the event is matched against this page.
        const long long shown = s->loader_->data() ? s->loader_->data()->profile.id : 0;
        if (commentEventConcerns(last ? last() : std::nullopt, shown)) s->refresh();
      }));
    }
    // The order matters: the stored answer is tried first, and the card is painted only if that
    // left no data, so it can't cover a fuller profile. The card is marked provisional, which
    // holds back the friend actions and lets a load error replace it.
    loader_->restoreCached();
    if (!loader_->data() && view().summary) {
      ProfilePageData first;
      first.profile = UserProfile::fromUserSummary(*view().summary);
      loader_->paintProvisional(std::move(first));
    }
    // Called directly so that the listening flag and the room lookup also follow what was painted
    // just above.
    followShown();
    kit::spawn(load(false));
  }
  void dispose() override {
    // Events are cut off before the loader is closed, so none can start a refresh on it. The
    // loader object may live on in changeFriendship, which asks isOpen() before rolling back.
    for (auto& s : subs_) s.cancel();
    loader_->close();
  }

  ViewPtr build(kit::BuildContext& ctx) override {
    const auto& data = loader_->data();
    std::optional<ProfileTheme> theme;
    std::optional<std::string> art;
    if (data) {
      theme = data->profile.theme;
      // The backdrop takes its artwork from the first showcase entry; with no data or an empty
      // showcase there is none.
      if (data->profile.showcase && !data->profile.showcase->empty())
        art = data->profile.showcase->front().artwork;
    }
    (void)ctx;
    return profileBackdrop(
        theme, art, [this](kit::BuildContext& inner, bool active) { return page(inner, active); });
  }

 private:
  // The handle inside the loaded profile wins over the one the page was opened with, which serves
  // until data comes or when the profile has an empty one.
  std::string shownHandle() const {
    if (loader_->data()) {
      std::string h = loader_->data()->profile.handle();
      if (!h.empty()) return h;
    }
    return loader_->handle();
  }

  // The listening flag and the room follow the profile shown.
  void followShown() {
    const auto& d = loader_->data();
    listening_.set(d && d->profile.activity &&
                   d->profile.activity->kind == ActivityKind::listening);
    // This runs on each loader change, so the last answers() value is remembered to avoid repeated
    // lookups. It starts at -1: a first value of 0 differs and starts a lookup, while a later
    // change still at 0 starts none. It is stored before the spawn, so a repeated call sees it.
    if (d && loader_->answers() != roomLookedUpFor_) {
      roomLookedUpFor_ = loader_->answers();
      kit::spawn(fetchRoomOfUser(shownHandle()));
    }
  }

  kit::Task<void> load(bool fresh) { co_await loader_->load(fresh, false); }

  // A quiet reload: the shown profile stays on a failure.
  void refresh() { kit::spawn(loader_->load(true, true)); }
  // Unlike refresh(), this reload is not quiet. It serves the error button and the reloads after
  // comments change.
  void retry() { kit::spawn(loader_->load(true, false)); }

  kit::Task<void> fetchRoomOfUser(std::string handle) {
    ApiClient* api = profileEnv().api;
    // The lookup needs a signed-in viewer; without a token no request is made.
    if (handle.empty() || !api || !api->token()) co_return;
    auto self = weakThis<UserPageState>();
    std::optional<std::string> code;
    try {
      code = co_await getUserRoom(*api, handle);
    } catch (...) {
      // A failed lookup keeps the room code known so far, while a successful one without a room
      // clears it.
      co_return;
    }
    auto s = self.lock();
    if (s && s->mounted() && s->roomCode_ != code) s->setState([&] { s->roomCode_ = code; });
  }

  ViewPtr page(kit::BuildContext& ctx, bool active) {
    const AccountColors c = accountColorsOf(ctx);
    const auto& data = loader_->data();
    ViewPtr body;
    // The card alone is no profile: a failed load says so.
    if ((!data || loader_->provisional()) && loader_->error()) {
      body = kit::center(kit::column(
          {centredText(*loader_->error(), accountText(16, 700, c.onSurface)), kit::sizedBox(0, 16),
           // Its own width, not the window's.
           kit::wrap({accountButton(c, {.kind = AccountButtonKind::tonal,
                                        .label = translate("Повторить"),
                                        .height = 40,
                                        .onTap = [this] { retry(); }})})},
          {.crossAxisAlignment = kit::CrossAxisAlignment::center,
           .mainAxisSize = kit::MainAxisSize::min}));
    } else if (!data) {
      // Reached with neither data nor an error. When a card is present the header is drawn instead
      // of the spinner while the load runs.
      body = kit::center(ringSpinner(c.primary, 28));
    } else {
      body = profileHeader(headerInputs(*data));
    }
    kit::Gestures back;
    // The padding takes taps too: a 22 icon with 8 on each side gives a 38 by 38 target.
    back.behavior = kit::HitBehavior::opaque;
    back.onTap = [this] {
      if (mounted()) leavePushedPage(context());
    };
    ViewPtr bar = kit::sizedBox(
        std::nullopt, 48,
        kit::align(kit::Alignment::centerLeft(),
                   kit::padding(kit::EdgeInsets{8, 0, 0, 0},
                                kit::tooltip(translate("Назад"),
                                             kit::mouseRegion(
                                                 {.cursor = "pointer"},
                                                 kit::gestureDetector(
                                                     std::move(back),
                                                     kit::padding(8, shellIcon("arrow_back", 22,
                                                                               c.onSurface))))))));
    ViewPtr column = kit::column({bar, kit::expanded(body)},
                                 {.crossAxisAlignment = kit::CrossAxisAlignment::stretch});
    // Over an active backdrop the column stays unfilled so the backdrop shows through; otherwise
    // it gets the plain surface colour.
    return active ? column : kit::colored(c.surface, column);
  }

  // Made anew on each page build, so conditions checked here, such as the friend state, hold for
  // that build. Callbacks that depend on later state check it again when they run.
  ProfileHeaderInputs headerInputs(const ProfilePageData& d) {
    ProfileHeaderInputs in;
    const UserProfile& u = d.profile;
    in.profile = u;
    in.statsLayout = d.statsLayout;
    in.blockOrder = d.blockOrder;
    // Passed by address: the notifier belongs to this state, and followShown() updates it in
    // place.
    in.listening = &listening_;
    if (u.activity && u.activity->track) in.listeningArtwork = u.activity->track->artwork;
    // A missing code and an empty one both count as not being in a room.
    in.inRoom = roomCode_ && !roomCode_->empty();
    in.friendBusy = friendBusy_;
    in.onShare = [this] { shareInvite(); };
    // A card says nothing of the user's relation to the viewer: no friend
    // button until the profile itself came.
    if (!loader_->provisional()) {
      // Listening together is offered to friends only, and only where a room source is bound.
      if (u.friendState == FriendState::friends && profilePageActions().room)
        in.onListenTogether = [this] { kit::spawn(listenTogether()); };
      in.onFriendAction = [this] { kit::spawn(changeFriendship()); };
    }
    in.onOpenFriends = [this] { openPeople("Друзья", &UserProfile::friends); };
    in.onOpenFollowers = [this] { openPeople("Подписчики", &UserProfile::followers); };
    in.onOpenFollowing = [this] {
      const auto& open = profilePageActions().openFollowing;
      if (!open || !loader_->data() || !mounted()) return;
      const UserProfile& p = loader_->data()->profile;
      // A list the profile doesn't carry opens as an empty one.
      open(context(), p.followingUsers.value_or(std::vector<UserSummary>{}),
           p.followedArtists.value_or(std::vector<FollowedArtistRef>{}));
    };
    in.onPlayTrack = [](const ProfileTrack& t) {
      if (profilePageActions().playTrack) profilePageActions().playTrack(t);
    };
    // trackMenu() calls this hook without checking it, so the callback must stay unset when the
    // hook is missing.
    if (profileSources().trackFromLink)
      in.onTrackMenu = [this](const ProfileTrack& t) { kit::spawn(trackMenu(t)); };
    in.onOpenPlaylist = [this](const ProfilePlaylistCard& card) {
      if (!card.shareCode || card.shareCode->empty()) {
        snack(translate("Этот плейлист пока не опубликован — пусть владелец откроет свой профиль"));
        return;
      }
      if (NavigatorPort* root = appPorts().navigator; root && root->ready())
        root->openSharedPlaylist(*card.shareCode);
    };
    // Captures nothing of this page: the author's profile is pushed as a page of its own, with the
    // author's card for its first paint.
    in.onOpenAuthor = [](const std::string& handle, const UserSummary& author) {
      pushUserProfile(handle, author);
    };
    in.onSendComment = [this](std::string text) { kit::spawn(sendComment(std::move(text))); };
    in.onDeleteComment = [this](const ProfileComment& c) { kit::spawn(deleteComment(c)); };
    in.onToggleCommentLike = [this](const ProfileComment& c, bool liked) {
      // Unlike sending or deleting a comment, a like asks for no reload here.
      if (ApiClient* api = profileEnv().api) kit::spawn(toggleCommentLike(*api, c, liked));
    };
    in.onShowAllComments = [this] {
      const auto& open = profilePageActions().openComments;
      if (!open || !mounted()) return;
      auto weak = weakThis<UserPageState>();
      // The comments page may call back after this page has gone, hence the weak reference.
      open(context(), shownHandle(), [weak] {
        if (auto s = weak.lock(); s && s->mounted()) s->retry();
      });
    };
    return in;
  }

  void snack(const std::string& text) {
    if (mounted()) showAccountSnack(context(), text);
  }

  // `list` is a pointer to member that picks which people list of the profile to open, so friends
  // and followers share this code. The title is translated here, not by the caller.
  void openPeople(const char* title, std::optional<std::vector<UserSummary>> UserProfile::*list) {
    const auto& open = profilePageActions().openPeople;
    if (!open || !loader_->data() || !mounted()) return;
    open(context(), translate(title),
         (loader_->data()->profile.*list).value_or(std::vector<UserSummary>{}));
  }

  void shareInvite() {
    const std::string handle = shownHandle();
    if (handle.empty() || !mounted()) return;
    // Before any data comes, the handle also serves as the name in the shared text.
    const std::string name = loader_->data() ? loader_->data()->profile.name : handle;
    kit::focusManagerOf(context()).clipboard().setText(profileShareText(name, handle));
    snack(translate("Ссылка на профиль скопирована"));
  }

  kit::Task<void> trackMenu(ProfileTrack t) {
    auto self = weakThis<UserPageState>();
    try {
      core::Track track = co_await profileSources().trackFromLink(std::move(t));
      auto s = self.lock();
      // The menu needs a live context, so nothing opens if the page was left while the track was
      // being resolved. A failure to resolve it is silent.
      if (!s || !s->mounted()) co_return;
      TrackMenuRequest request;
      request.track = std::move(track);
      showTrackMenu(s->context(), std::move(request));
    } catch (...) {
    }
  }

  kit::Task<void> sendComment(std::string text) {
    ApiClient* api = profileEnv().api;
    const std::string handle = shownHandle();
    if (!api || handle.empty()) co_return;
    auto self = weakThis<UserPageState>();
    (void)co_await sendProfileComment(*api, handle, std::move(text));
    // The result of the call is ignored and the profile reloads whatever it was; an exception
    // skips the reload.
    if (auto s = self.lock(); s && s->mounted()) s->retry();
  }

  kit::Task<void> deleteComment(ProfileComment comment) {
    ApiClient* api = profileEnv().api;
    if (!api || !mounted()) co_return;
    auto self = weakThis<UserPageState>();
    const bool deleted = co_await confirmAndDeleteComment(context(), *api, std::move(comment));
    // The profile reloads only if the deletion went through; a false result leaves it as it is.
    if (auto s = self.lock(); deleted && s && s->mounted()) s->retry();
  }

  // The friend button: a question before ending a friendship or a request,
  // the new state at once, the call, then a fresh profile; a failed call
  // puts the old state back and says why.
  kit::Task<void> changeFriendship() {
    if (friendBusy_ || !loader_->data() || loader_->provisional()) co_return;
    auto self = weakThis<UserPageState>();
    // A reference of its own keeps the loader alive if the page is closed during the call. The
    // profile is copied for a similar reason: a refresh may replace the loader's data while the
    // dialog is open.
    std::shared_ptr<ProfileLoader> loader = loader_;
    const UserProfile u = loader->data()->profile;
    const std::string handle = shownHandle();
    const FriendState before = u.friendState;
    // Friends and an outgoing request both end through removeFriend; the other states go through
    // respondFriendRequest.
    const bool remove = before == FriendState::friends || before == FriendState::outgoing;
    if (remove) {
      ConfirmDialogRequest ask;
      const bool friends = before == FriendState::friends;
      ask.title = translate(friends ? "Удалить из друзей?" : "Отменить заявку?");
      ask.message = translate(friends ? "Пользователь «{name}» будет удалён из списка друзей."
                                      : "Отправленная заявка в друзья будет отменена.");
      // The name goes in after translation, so the lookup sees the fixed text. 6 is the length of
      // "{name}"; the request message has no such mark and stays unchanged.
      if (auto at = ask.message.find("{name}"); at != std::string::npos)
        ask.message.replace(at, 6, u.name);
      ask.confirmLabel = "Да";
      ask.destructive = true;
      const bool yes = co_await showConfirmDialog(
          context(), dialogPalette(themeContextOf(context())), layoutMetricsOf(context()), ask);
      auto alive = self.lock();
      // friendBusy_ is tested again because it isn't set while the dialog is open, so another run
      // may have begun. The `alive` checks must come first, as the flag is read through `this`.
      if (!yes || !alive || !alive->mounted() || friendBusy_) co_return;
    }
    // Changes the friend state on a copy of the loader's current data, so other fields that a
    // refresh brought in meanwhile survive both the early change and the rollback.
    auto withState = [&](FriendState state) {
      if (!loader->data()) return;
      ProfilePageData shown = *loader->data();
      shown.profile.friendState = state;
      loader->show(std::move(shown));
    };
    setState([&] { friendBusy_ = true; });
    // An outgoing request becomes none, an incoming one becomes friends, and none becomes
    // outgoing.
    withState(remove                            ? FriendState::none
              : before == FriendState::incoming ? FriendState::friends
                                                : FriendState::outgoing);
    ProfilePageActions& a = profilePageActions();
    std::exception_ptr failure;
    try {
      if (remove) {
        // A missing hook is thrown into the same handler as a failed call, so it also rolls back
        // and shows a message.
        if (!a.removeFriend) throw std::runtime_error("no friend service");
        co_await a.removeFriend(handle);
      } else {
        if (!a.respondFriendRequest) throw std::runtime_error("no friend service");
        (void)co_await a.respondFriendRequest(handle);
      }
    } catch (...) {
      failure = std::current_exception();
    }
    auto s = self.lock();
    if (failure) {
      // The rollback goes through the loader, not the state, and is skipped once dispose() has
      // closed it.
      if (loader->isOpen()) withState(before);
      if (s && s->mounted()) {
        s->setState([&] { s->friendBusy_ = false; });
        s->snack(actionFailureText(failure));
      }
      co_return;
    }
    if (s && s->mounted()) s->setState([&] { s->friendBusy_ = false; });
    // The cache is cleared before the bump, so listeners that reload on the event don't start from
    // the old friend state. This page's own subscription hears the bump too.
    clearProfileCache();
    bump(profileRevision());
    // A failed reload keeps the new state.
    co_await loader->load(true, true);
  }

  kit::Task<void> listenTogether() {
    if (roomBusy_ || !loader_->data()) co_return;
    RoomSession* room = profilePageActions().room ? profilePageActions().room() : nullptr;
    ApiClient* api = profileEnv().api;
    const std::string handle = shownHandle();
    if (!room || !api || handle.empty()) co_return;
    auto self = weakThis<UserPageState>();
    setState([&] { roomBusy_ = true; });
    // Starts from the last known code, which stays in use if the fresh lookup below fails. A
    // successful lookup without a room leads to the invitation branch.
    std::optional<std::string> code = roomCode_;
    try {
      code = co_await getUserRoom(*api, handle);
    } catch (...) {
    }
    {
      auto s = self.lock();
      if (!s || !s->mounted()) co_return;
      if (s->roomCode_ != code) s->setState([&] { s->roomCode_ = code; });
    }
    std::optional<std::string> message;
    bool openSheet = false;
    try {
      if (code) {
        // Joining is skipped when the session is already in that room. The sheet opens only if the
        // session reports being in a room afterwards.
        if (room->roomCode() != code) co_await joinRoomByCode(*room, *code);
        openSheet = room->inRoom();
      } else {
        // The user has no room, so they are invited to the viewer's: the current one if there is
        // one, else a new one. The room must exist before the invitation is sent.
        if (!room->inRoom()) co_await room->create();
        co_await room->invite(handle);
        message = translate("Приглашение отправлено");
        openSheet = true;
      }
    } catch (...) {
      // A failure in any step replaces the message and keeps the sheet closed, even if the room
      // was already created.
      message = actionFailureText(std::current_exception());
      openSheet = false;
    }
    auto s = self.lock();
    if (!s || !s->mounted()) co_return;
    s->setState([&] { s->roomBusy_ = false; });
    if (message) s->snack(*message);
    if (openSheet && profilePageActions().openRoom) profilePageActions().openRoom(s->context());
  }

  // Shared, because changeFriendship() may need it after this state is gone.
  std::shared_ptr<ProfileLoader> loader_;
  std::vector<kit::Subscription> subs_;
  kit::ValueNotifier<bool> listening_{false};
  std::optional<std::string> roomCode_;
  int roomLookedUpFor_ = -1;
  // Both flags stop a second run of their action while one is going; friendBusy_ is also passed to
  // the header.
  bool friendBusy_ = false, roomBusy_ = false;
};

std::unique_ptr<kit::StateBase> UserPageView::createState() const {
  return std::make_unique<UserPageState>();
}

}  // namespace

// Only makes the view; loading starts when its state is initialised.
kit::ViewPtr userProfilePage(std::string handle, std::optional<UserSummary> summary) {
  return std::make_shared<UserPageView>(std::move(handle), std::move(summary));
}

}  // namespace zevo::ui
