/*
 * Draws a shared listening room in three forms from one state class: within a page, in a dialog
 * and in a sheet. The session's state value decides what shows: without one the landing, with one
 * the tabs for the queue, the chat and adding tracks. Taps go out through the session's calls, and
 * the room's own data changes on screen when the session publishes a new state. Kept locally are
 * the loaded friends and favourites, the search and the marks of what was invited or added. The
 * session is held by plain pointer, so it must outlive the panel and the calls started from it.
 */
#include "ui/social/room_panel.h"

#include <set>

#include "toolkit/async/timer.h"
#include "toolkit/ui/animation/curves.h"
#include "toolkit/ui/overlays/navigator.h"
#include "toolkit/ui/scrolling/scroll_controller.h"
#include "toolkit/ui/scrolling/scrollable.h"
#include "toolkit/ui/text/text_editing.h"
#include "toolkit/ui/widgets/gestures.h"
#include "toolkit/ui/widgets/text_area.h"
#include "toolkit/ui/widgets/views.h"
#include "ui/account/account_form.h"
#include "ui/account/account_views.h"
#include "ui/base/desktop_nav_state.h"
#include "ui/base/i18n/translate.h"
#include "ui/common/artwork/network_artwork.h"
#include "ui/common/controls/control_palette.h"
#include "ui/common/controls/ring_spinner.h"
#include "ui/common/controls/segmented_choice.h"
#include "ui/common/dialogs/app_dialog.h"
#include "ui/common/dialogs/confirm_dialog.h"
#include "ui/common/dialogs/dialog_palette.h"
#include "ui/common/dialogs/layout_metrics.h"
#include "ui/common/helpers/relative_time.h"
#include "ui/common/motion/staggered_entrance.h"
#include "ui/common/settings_kit/settings_pieces.h"
#include "ui/common/theme_colors/theme_colors.h"
#include "ui/service/json_text.h"
#include "ui/service/text_util.h"
#include "ui/shell/frame/app_theme_scope.h"
#include "ui/shell/frame/shell_widgets.h"
#include "ui/social/friends_service.h"
#include "ui/social/live_session_landing.h"
#include "ui/social/social_sheet.h"
#include "ui/social/social_views.h"

namespace zevo::ui {

using i18n::translate;
namespace {

using kit::ViewPtr;

// Stretches the children to the full width and takes only the height they need, so the result can
// stand in a vertical scroll view, where the height has no bound.
ViewPtr vcolumn(kit::Children c) {
  return kit::column(std::move(c), {.crossAxisAlignment = kit::CrossAxisAlignment::stretch,
                                    .mainAxisSize = kit::MainAxisSize::min});
}

}  // namespace

// Places in the room's queue to list: the current entry first, then what follows, 40 at most. With
// 100 entries and index 70 the rows are 70 to 99; with index 10 they are 10 to 49. A number is the
// entry's place in the queue, not on screen.
std::vector<int> roomQueueRows(const Json& state) {
  const int n = int(roomQueueKeysOf(state).size());
  std::vector<int> rows;
  // Has to come before the clamp: with no entries the upper bound would be -1, below the lower
  // bound 0, which std::clamp does not allow.
  if (n == 0) return rows;
  // An index outside the queue lands on the nearest end: -1 gives 0, and 12 with 5 entries gives
  // 4. A non-empty queue thus yields at least one row, and the callers rely on that when they take
  // rows.front().
  const int from = std::clamp(roomStateIndex(state), 0, n - 1);
  for (int i = from; i < n && int(rows.size()) < 40; ++i) rows.push_back(i);
  return rows;
}

// Friends who can still be called into the room, in the order of the given list. A member is
// recognised by id or by username, as either may be absent from the state; a friend without a
// usable handle is left out because the invitation is addressed by handle.
std::vector<UserSummary> invitableFriends(const std::vector<UserSummary>& friends,
                                          const Json& state) {
  std::set<long long> ids;
  std::set<std::string> usernames;
  if (auto m = state.find("members"); m != state.end() && m->is_array())
    for (const Json& x : *m) {
      if (!x.is_object()) continue;
      // Only integer ids and string usernames are taken, so a malformed member excludes nobody
      // instead of making get throw.
      if (auto id = x.find("id"); id != x.end() && id->is_number_integer())
        ids.insert(id->get<long long>());
      if (auto u = x.find("username"); u != x.end() && u->is_string())
        usernames.insert(u->get<std::string>());
    }
  std::vector<UserSummary> out;
  for (const UserSummary& f : friends) {
    // The limit counts the friends who passed, not those looked at: when the first three are
    // already in the room and the rest qualify, entries four to eleven fill the list.
    if (out.size() >= 8) break;
    if (profileHandleOf(f.username, f.id).empty() || ids.count(f.id)) continue;
    if (f.username && usernames.count(*f.username)) continue;
    out.push_back(f);
  }
  return out;
}

// Three unread messages give "Чат (3)"; zero or a negative count leaves the bare word.
std::string roomChatTabLabel(int unread) {
  std::string label = translate("Чат");
  if (unread > 0) label += " (" + std::to_string(unread) + ")";
  return label;
}

namespace {

// State behind all three forms. Its coroutines hold a weak pointer to it, lock it again after
// their await and leave when the panel is gone or unmounted; any new one has to do the same,
// because closing the panel does not stop a call already running. Tap handlers, listeners and
// timers capture this directly.
class RoomPanelState : public kit::State<RoomPanel> {
 public:
  // Controllers and listeners come first, then the tab, then the loads that depend on it. The
  // state listener also asks for the friends, because the panel can open without a room and
  // maybeLoadFriends does nothing until there is one.
  void initState() override {
    chat_ = std::make_shared<kit::TextEditingController>();
    chatFocus_ = std::make_shared<kit::FocusNode>();
    RoomSession& s = session();
    stateSub_ = s.state.listen([this] {
      if (mounted()) {
        setState();
        maybeLoadFriends();
      }
    });
    unreadSub_ = s.unreadCount.listen([this] {
      if (mounted()) setState();
    });
    search_ = std::make_shared<kit::TextEditingController>();
    searchFocus_ = std::make_shared<kit::FocusNode>();
    searchSub_ = search_->listen([this] {
      if (mounted()) onSearchChanged(search_->text());
    });
    // An initial tab outside 0 to 2 is pulled to the nearest one, so 5 opens the tab for adding
    // tracks. Left as it is, such a number would show the queue under a tab bar with no matching
    // segment.
    tab_ = std::clamp(view().deps.initialTab, 0, 2);
    // The sheet says at once whether its chat shows; the panel only once a
    // tab is chosen (a chat open elsewhere stays open).
    if (view().deps.sheet) session().setChatOpen(tab_ == 1);
    // Otherwise selectTab starts this load, and opening straight on tab 2 does not pass through
    // it.
    if (tab_ == 2) maybeLoadFavourites();
    maybeLoadFriends();
  }
  // The listeners and timers capture this without a weak pointer, so they are cancelled here,
  // before the state goes away.
  void dispose() override {
    stateSub_.cancel();
    unreadSub_.cancel();
    searchSub_.cancel();
    searchTimer_.cancel();
    chatScrollTimer_.cancel();
    session().setChatOpen(false);
  }

  // Chooses the form. The sheet lays itself out and returns first. The dialog gets the bare body,
  // since showRoomPanelDialog draws the frame around it. The page form sits at the top centre, at
  // most 760 wide for a room and 500 for the landing.
  ViewPtr build(kit::BuildContext& ctx) override {
    const AccountColors c = accountColorsOf(ctx);
    const auto& st = session().state.value();
    if (view().deps.sheet) return sheetView(ctx, c, st);
    ViewPtr body = st ? roomView(ctx, c, *st) : landing();
    if (view().deps.inDialog) return body;
    return kit::padding(kit::EdgeInsets{28, 24, 28, 24},
                        kit::align(kit::Alignment::topCenter(),
                                   kit::constrained({0, st ? 760.0 : 500.0, 0, kit::kInfinity},
                                                    staggeredEntrance({.index = 0}, body))));
  }

 private:
  // Dereferenced without a check, so deps.session must be set before the panel is mounted.
  RoomSession& session() const { return *view().deps.session; }

  // Asks for the friends once in the life of this state. The flag is set only after all conditions
  // hold, so a call made without a room does not use up the one attempt and a later state change
  // can still start the load.
  void maybeLoadFriends() {
    if (friendsRequested_ || !session().inRoom() || !view().deps.loadOnOpen || !view().deps.api)
      return;
    friendsRequested_ = true;
    // What the coroutine needs comes in as parameters, not captures. Parameters are copied into
    // its frame, while captures live in the lambda object, which is gone when this statement ends
    // although the coroutine may still be suspended. The other spawned lambdas of this class
    // follow the same rule.
    kit::spawn([](std::weak_ptr<RoomPanelState> weak, ApiClient* api) -> kit::Task<void> {
      std::vector<UserSummary> friends;
      try {
        friends = (co_await loadFriendLists(*api)).friends;
      } catch (...) {
      }
      // A failed load arrives here with an empty list and is still marked as loaded below. That
      // ends the spinner and brings up the text about having nobody to call; this state does not
      // ask again.
      auto s = weak.lock();
      if (!s || !s->mounted()) co_return;
      s->setState([&] {
        s->friends_ = std::move(friends);
        s->friendsLoaded_ = true;
      });
    }(weakThis<RoomPanelState>(), view().deps.api));
  }

  // Runs once per state and, unlike the friends load, needs no room. A failed load ends as an
  // empty list marked as loaded.
  void maybeLoadFavourites() {
    if (favouritesRequested_ || !view().deps.favourites) return;
    favouritesRequested_ = true;
    kit::spawn([](std::weak_ptr<RoomPanelState> weak,
                  std::function<kit::Task<std::vector<core::Track>>()> load) -> kit::Task<void> {
      std::vector<core::Track> all;
      try {
        all = co_await load();
      } catch (...) {
      }
      auto s = weak.lock();
      if (!s || !s->mounted()) co_return;
      // Tracks whose source is "local" are skipped and do not count towards the limit. Of 40
      // favourites with 12 local ones 28 remain: the sheet with its limit of 30 lists them all,
      // the other forms the first 25.
      std::vector<core::Track> usable;
      const std::size_t limit = s->view().deps.sheet ? 30 : 25;
      for (auto& t : all)
        if (t.source != "local" && usable.size() < limit) usable.push_back(t);
      s->setState([&] {
        s->favourites_ = std::move(usable);
        s->favouritesLoaded_ = true;
      });
    }(weakThis<RoomPanelState>(), view().deps.favourites));
  }

  // Runs a session call with the busy flag; failures become a notice.
  void runBusy(std::function<kit::Task<void>()> action) {
    // Create, join, leave and invite share this flag, so one runs at a time and a second tap is
    // dropped, not queued. Their buttons are also drawn from busy_, but this check covers a tap
    // that comes before the rebuild.
    if (busy_) return;
    setState([&] { busy_ = true; });
    kit::spawn([](std::weak_ptr<RoomPanelState> weak,
                  std::function<kit::Task<void>()> action) -> kit::Task<void> {
      std::optional<std::string> failure;
      try {
        // The action is a parameter of this coroutine, so the function object and whatever its
        // lambda captured stay alive in the frame until the awaited task ends.
        co_await action();
      } catch (...) {
        failure = failureNotice(std::current_exception(), "Не получилось — проверь интернет");
      }
      auto s = weak.lock();
      if (!s || !s->mounted()) co_return;
      // Cleared after a failure as well as after a success, otherwise every later room action
      // would be blocked. If the panel closed in the meantime the failure is not shown, as there
      // is no context left to show it over.
      s->setState([&] { s->busy_ = false; });
      if (failure) showAccountSnack(s->context(), *failure);
    }(weakThis<RoomPanelState>(), std::move(action)));
  }

  // Each choice tells the session whether the chat is the visible tab: 1 opens it, 0 and 2 close
  // it. The favourites wait for the first visit to tab 2.
  void selectTab(int i) {
    setState([&] { tab_ = i; });
    session().setChatOpen(i == 1);
    if (i == 2) maybeLoadFavourites();
  }

  // Every change of the search text: the pending search goes, a blank text
  // shows the favourites again, another runs after the delay.
  void onSearchChanged(const std::string& raw) {
    searchTimer_.cancel();
    const std::string q(text::trim(raw));
    if (q == searchText_) return;
    searchText_ = q;
    // The results go back to none and not to an empty list: none means the favourites show, an
    // empty list means a search found nothing. An answer still on its way is dropped later,
    // because its text no longer equals searchText_.
    if (q.empty()) {
      setState([&] {
        searching_ = false;
        results_.reset();
      });
      return;
    }
    // Set before the delay and not when the request starts, so the rows of the previous text do
    // not stand under the new one; addTab hides them while this holds.
    setState([&] { searching_ = true; });
    // Three different letters typed 100 ms apart lead to one search for the whole text, 320 ms
    // after the last letter in the sheet and 300 ms in the other forms.
    const auto delay = std::chrono::milliseconds(view().deps.sheet ? 320 : 300);
    searchTimer_ = kit::Timer::once(delay, [this, q] {
      if (mounted()) runSearch(q);
    });
  }

  void runSearch(const std::string& q) {
    // Without a search function the result is an empty list, so the tab says that nothing was
    // found and the spinner ends.
    if (!view().deps.search) {
      setState([&] {
        searching_ = false;
        results_ = std::vector<core::Track>{};
      });
      return;
    }
    kit::spawn([](std::weak_ptr<RoomPanelState> weak,
                  std::function<kit::Task<std::vector<core::Track>>(std::string)> search,
                  std::string q) -> kit::Task<void> {
      // Stays empty when the search throws, so a failure reads like a search without hits.
      std::vector<core::Track> found;
      try {
        found = co_await search(q);
      } catch (...) {
      }
      auto s = weak.lock();
      // An answer for a text the field no longer holds is dropped.
      if (!s || !s->mounted() || s->searchText_ != q) co_return;
      s->setState([&] {
        s->searching_ = false;
        s->results_ = std::move(found);
      });
    }(weakThis<RoomPanelState>(), view().deps.search, q));
  }

  // An empty code, or a tap during another room action, does nothing. The lambda takes the
  // session's address and a copy of the code, not this, because the join may still run after the
  // panel has closed.
  void join(std::string code) {
    if (code.empty() || busy_) return;
    RoomSession* s = &session();
    runBusy([s, code]() -> kit::Task<void> { co_await s->join(code); });
  }

  // Asks first, then leaves. Host or guest, the same leave() runs; isHost only chooses the words
  // of the question.
  void confirmLeave() {
    if (busy_) return;
    const bool host = session().isHost();
    ConfirmDialogRequest ask;
    ask.title = translate(host ? "Закрыть комнату?" : "Выйти из комнаты?");
    ask.message = translate(host ? "Комната завершится для всех участников."
                                 : "Ты отключишься от совместного прослушивания.");
    kit::BuildContext& ctx = context();
    // The dialog is opened here, while the context is in use by a live panel. The coroutine below
    // gets only the future of the answer, so it holds no reference to a context that may be gone
    // by then.
    auto confirmed =
        showConfirmDialog(ctx, dialogPalette(themeContextOf(ctx)), layoutMetricsOf(ctx), ask);
    kit::spawn([](std::weak_ptr<RoomPanelState> weak, kit::Future<bool> yes) -> kit::Task<void> {
      const bool ok = co_await std::move(yes);
      auto s = weak.lock();
      // busy_ is tested again, since the question may stay open for a while and another action may
      // have started behind it.
      if (!ok || !s || !s->mounted() || s->busy_) co_return;
      RoomSession* room = &s->session();
      s->runBusy([room]() -> kit::Task<void> { co_await room->leave(); });
    }(weakThis<RoomPanelState>(), std::move(confirmed)));
  }

  // Sends the trimmed text. The chat has a flag of its own, so a message can go out while busy_
  // holds back the room actions. The button and Enter both end here, and sending_ keeps them from
  // sending the same text twice while the first call runs.
  void sendChat() {
    const std::string text(text::trim(chat_->text()));
    if (text.empty() || sending_) return;
    setState([&] { sending_ = true; });
    kit::spawn([](std::weak_ptr<RoomPanelState> weak, RoomSession* room,
                  std::string text) -> kit::Task<void> {
      std::optional<std::string> failure;
      try {
        co_await room->sendChat(text);
      } catch (...) {
        failure = failureNotice(std::current_exception(), "Не получилось отправить сообщение");
      }
      auto s = weak.lock();
      if (!s || !s->mounted()) co_return;
      s->setState([&] { s->sending_ = false; });
      if (failure) {
        showAccountSnack(s->context(), *failure);  // the typed text stays
      } else {
        s->chat_->setText("");
      }
    }(weakThis<RoomPanelState>(), &session(), text));
  }

  // Queues one track at "after_next" or "end". No flag holds it back: calls for several tracks may
  // run side by side, and tapping a track that is already marked sends it again, since added_ only
  // changes the icon.
  void addTrack(const core::Track& t, const std::string& position) {
    kit::spawn([](std::weak_ptr<RoomPanelState> weak, RoomSession* room, core::Track t,
                  std::string position) -> kit::Task<void> {
      std::optional<std::string> failure;
      try {
        std::vector<core::Track> one{t};
        co_await room->addTracksAt(std::move(one), position);
      } catch (...) {
        failure = failureNotice(std::current_exception(), "Не получилось — проверь интернет");
      }
      auto s = weak.lock();
      if (!s || !s->mounted()) co_return;
      if (failure) {
        showAccountSnack(s->context(), *failure);
        co_return;
      }
      // The mark joins track and place: a track with key "k" put at the end stores "k:end", and
      // its "after_next" icon stays as it was. It is stored only after the call succeeded.
      s->setState([&] { s->added_.insert(t.key() + ":" + position); });
      showAppSnackBarText(s->context(),
                          translate(position == "after_next" ? "Добавлено после следующего трека"
                                                             : "Добавлено в конец очереди"));
    }(weakThis<RoomPanelState>(), &session(), t, position));
  }

  static void showAppSnackBarText(kit::BuildContext& ctx, const std::string& text) {
    showAccountSnack(ctx, text);
  }

  // ---- views ----

  ViewPtr landing() {
    RoomSession* room = &session();
    LiveSessionLandingOptions o;
    o.busy = busy_;
    o.onCreate = [this, room] {
      runBusy([room]() -> kit::Task<void> { co_await room->create(); });
    };
    o.onJoin = [this](std::string code) { join(std::move(code)); };
    // One landing serves all the forms. In the dialog it drops its own frame, as the dialog
    // already draws one, and onClose passes on the close action of the deps, which may be empty.
    o.frameless = view().deps.inDialog;
    o.onClose = view().deps.close;
    return liveSessionLanding(std::move(o));
  }

  ViewPtr sectionTitle(const AccountColors& c, const std::string& text) {
    return kit::padding(kit::EdgeInsets{2, 14, 2, 8},
                        kit::text(text, accountText(13, 800, c.onSurfaceVariant)));
  }

  // The page and the dialog show members and friends by initial alone; the sheet uses
  // avatarCircle, which lays a picture over it.
  ViewPtr initialCircle(const AccountColors& c, const std::string& name, double size = 32) {
    kit::BoxDecoration d;
    d.color = c.primary.withOpacity(0.2);
    d.shape = kit::BoxShape::circle;
    return kit::decorated(
        d, kit::sizedBox(
               size, size,
               kit::center(kit::text(avatarInitial(name), accountText(14, 800, c.primary)))));
  }

  // The room as the page and the dialog show it. One leave button is built and used once: at the
  // end of the title row, or, when the deps bring a close action, on a line below the title while
  // "Закрыть" takes its place.
  ViewPtr roomView(kit::BuildContext& ctx, const AccountColors& c, const Json& st) {
    const bool host = session().isHost();
    int members = 0;
    // Entries that are not objects are not counted. queueTab applies the same test to its chips,
    // so the number in the pill matches the names shown there.
    if (auto m = st.find("members"); m != st.end() && m->is_array())
      for (const Json& x : *m) members += x.is_object() ? 1 : 0;
    kit::BoxDecoration pill;
    pill.color = c.primary.withOpacity(0.14);
    pill.borderRadius = kit::BorderRadius::circular(999);
    kit::BoxDecoration dot;
    dot.color = c.primary;
    dot.shape = kit::BoxShape::circle;
    kit::ParagraphOptions one;
    one.maxLines = 1;
    kit::Children head{
        kit::text(translate("Слушать вместе"), accountText(20, 800, c.onSurface), one), gap(10, 0),
        kit::decorated(pill,
                       kit::padding(kit::EdgeInsets{10, 4, 10, 4},
                                    kit::row({kit::decorated(dot, kit::sizedBox(6, 6)), gap(6, 0),
                                              kit::text(std::to_string(members),
                                                        accountText(12, 700, c.primary))}))),
        kit::spacer()};
    ViewPtr leave =
        accountButton(c, {.kind = AccountButtonKind::tonal,
                          .label = translate(host ? "Закрыть комнату" : "Выйти из комнаты"),
                          .leading = shellIcon("logout", 16, c.onSecondaryContainer),
                          .enabled = !busy_,
                          .height = 36,
                          .onTap = [this] { confirmLeave(); }});
    if (view().deps.close) {
      head.push_back(accountButton(c, {.kind = AccountButtonKind::text,
                                       .label = translate("Закрыть"),
                                       .height = 36,
                                       .onTap = view().deps.close}));
    } else {
      head.push_back(leave);
    }
    std::vector<SegmentOption> tabs;
    tabs.push_back(SegmentOption{std::nullopt, translate("Очередь")});
    tabs.push_back(SegmentOption{std::nullopt, roomChatTabLabel(session().unreadCount.value())});
    tabs.push_back(SegmentOption{std::nullopt, translate("+ Трек")});
    ViewPtr tabBar = kit::constrained(
        {0, 440, 0, kit::kInfinity}, segmentedChoice(
                                         controlPalette(themeContextOf(ctx)), std::move(tabs), tab_,
                                         [this](int i) { selectTab(i); }, true, 440.0));
    // Tab numbers follow the order in which the segments are pushed above: 0 queue, 1 chat, 2
    // adding. selectTab, initState and sheetView use the same numbers, so a tab put in the middle
    // changes all of them.
    ViewPtr body = tab_ == 1 ? chatTab(c, st) : tab_ == 2 ? addTab(c) : queueTab(c, st);
    kit::Children col{
        kit::row(std::move(head), {.crossAxisAlignment = kit::CrossAxisAlignment::center})};
    // The dialog is narrow: its leave button gets a line of its own.
    if (view().deps.close) {
      col.push_back(gap(0, 8));
      col.push_back(kit::align(kit::Alignment::centerLeft(), leave));
    }
    col.push_back(gap(0, 14));
    col.push_back(kit::align(kit::Alignment::centerLeft(), tabBar));
    col.push_back(gap(0, 10));
    col.push_back(body);
    return vcolumn(std::move(col));
  }

  // Shows who is here, who can be called and what plays. The friends are filtered against the
  // room's state on each build, so a friend who joins disappears from the offers without a new
  // request.
  ViewPtr queueTab(const AccountColors& c, const Json& st) {
    kit::Children col;
    col.push_back(sectionTitle(c, translate("Сейчас в комнате")));
    kit::Children chips;
    if (auto m = st.find("members"); m != st.end() && m->is_array()) {
      for (const Json& x : *m) {
        if (!x.is_object()) continue;
        const std::string name = jsonText(x, "name");
        chips.push_back(kit::padding(
            kit::EdgeInsets{0, 0, 12, 6},
            kit::row({initialCircle(c, name, 28), gap(6, 0),
                      kit::text(name.empty() ? "?" : name, accountText(13, 600, c.onSurface))})));
      }
    }
    col.push_back(kit::wrap(std::move(chips)));
    col.push_back(sectionTitle(c, translate("Позвать друзей")));
    // The option is tested too, because without loadOnOpen friendsLoaded_ stays false and the
    // spinner would never end.
    if (!friendsLoaded_ && view().deps.loadOnOpen) {
      col.push_back(kit::align(kit::Alignment::centerLeft(), ringSpinner(c.primary, 18)));
    } else {
      // Counts rows after the filter, so friends who are all in the room already lead to the same
      // text as having no friends.
      int shown = 0;
      for (const UserSummary& f : invitableFriends(friends_, st)) {
        const std::string handle = profileHandleOf(f.username, f.id);
        ++shown;
        ViewPtr action = inviteAction(c, handle, accountText(12.5, 700, c.onSurfaceVariant));
        col.push_back(
            kit::padding(kit::EdgeInsets{0, 3, 0, 3},
                         kit::row({initialCircle(c, f.name), gap(10, 0),
                                   kit::expanded(kit::text(f.name.empty() ? handle : f.name,
                                                           accountText(14, 600, c.onSurface))),
                                   action},
                                  {.crossAxisAlignment = kit::CrossAxisAlignment::center})));
      }
      if (shown == 0)
        col.push_back(kit::text(translate("Некого звать — добавь друзей в профиле"),
                                accountText(13, 400, c.onSurfaceVariant)));
    }
    col.push_back(kit::row({kit::expanded(sectionTitle(c, translate("Очередь комнаты"))),
                            accountButton(c, {.kind = AccountButtonKind::text,
                                              .label = translate("Добавить трек"),
                                              .leading = shellIcon("add", 16, c.primary),
                                              .height = 32,
                                              .onTap = [this] { selectTab(2); }})},
                           {.crossAxisAlignment = kit::CrossAxisAlignment::center}));
    const std::vector<int> rows = roomQueueRows(st);
    if (rows.empty()) {
      col.push_back(vcolumn(
          {kit::center(shellIcon("queue_music", 28, c.onSurfaceVariant)), gap(0, 8),
           centredText(translate("Очередь пока пуста — добавь первый трек для всех"),
                       accountText(13.5, 500, c.onSurfaceVariant)),
           gap(0, 10),
           kit::center(accountButton(c, {.kind = AccountButtonKind::tonal,
                                         .label = translate("Найти трек"),
                                         .leading = shellIcon("search", 16, c.onSecondaryContainer),
                                         .height = 36,
                                         .onTap = [this] { selectTab(2); }}))}));
    } else {
      // Read only when there are rows: reading a missing key through a const Json is not allowed,
      // so this must not move above the check for an empty list.
      const Json& queue = st["queue"];
      // The row numbers index this list of object entries, so it has to match the entries
      // roomQueueKeysOf counted, in the same order. Pointers spare a copy of each entry and stay
      // valid because st does not change during the build.
      std::vector<const Json*> items;
      for (const Json& item : queue)
        if (item.is_object()) items.push_back(&item);
      // roomQueueRows starts at the current entry, so its first number is the one playing. With
      // index 4 in a queue of 7 the rows are 4, 5 and 6: row 4 gets the equalizer and the
      // highlight, row 5 "След.", row 6 no mark.
      const int current = rows.front();
      for (int i : rows) {
        const Json& item = *items[i];
        const bool isCurrent = i == current;
        ViewPtr mark = isCurrent ? shellIcon("equalizer", 18, c.primary)
                       : i == current + 1
                           ? kit::text(translate("След."), accountText(12, 700, c.primary))
                           : nullptr;
        ViewPtr row = trackRow(c, jsonText(item, "title"), jsonText(item, "artist"), mark);
        if (isCurrent) {
          kit::BoxDecoration hl;
          hl.color = c.primary.withOpacity(0.12);
          hl.borderRadius = kit::BorderRadius::circular(12);
          row = kit::decorated(hl, row);
        }
        RoomSession* room = &session();
        // The jump carries the place in the queue, so the second row of that example sends 5 and
        // not 1. The number is captured by value, as the tap comes after this loop has ended.
        col.push_back(tappable([room, i] { room->sendControl("jump", i, std::nullopt); }, row));
      }
    }
    return kit::scrollView(vcolumn(std::move(col)));
  }

  ViewPtr trackRow(const AccountColors& c, const std::string& title, const std::string& artist,
                   ViewPtr trailing) {
    kit::BoxDecoration art;
    art.color = c.surfaceContainerHigh;
    art.borderRadius = kit::BorderRadius::circular(8);
    kit::ParagraphOptions one;
    one.maxLines = 1;
    kit::Children parts{
        kit::decorated(
            art,
            kit::sizedBox(42, 42, kit::center(shellIcon("music_note", 20, c.onSurfaceVariant)))),
        gap(10, 0),
        kit::expanded(
            kit::column({kit::text(title, accountText(14, 700, c.onSurface), one),
                         kit::text(artist, accountText(12.5, 400, c.onSurfaceVariant), one)},
                        {.crossAxisAlignment = kit::CrossAxisAlignment::start,
                         .mainAxisSize = kit::MainAxisSize::min}))};
    // Queue rows beyond the next one pass a null mark, and a null pointer must not end up among
    // the row's children.
    if (trailing) parts.push_back(trailing);
    return kit::padding(
        kit::EdgeInsets{8, 5, 8, 5},
        kit::row(std::move(parts), {.crossAxisAlignment = kit::CrossAxisAlignment::center}));
  }

  // The chat of the page and the dialog, drawn from the room's state alone. A message just sent
  // appears when a state brings it; sendChat adds nothing to the list itself.
  ViewPtr chatTab(const AccountColors& c, const Json& st) {
    const std::vector<RoomChatMessage> messages = roomChatMessages(st);
    // Without an api the id is 0, which stands for nobody. The test me >= 1 below keeps a message
    // whose userId is also 0 from showing as the user's own.
    const long long me = view().deps.api ? view().deps.api->currentUserId() : 0;
    kit::Children col;
    if (messages.empty()) {
      col.push_back(
          kit::padding(kit::EdgeInsets{0, 24, 0, 24},
                       centredText(translate("Напиши в чат — сообщение увидят все в комнате"),
                                   accountText(13.5, 500, c.onSurfaceVariant))));
    }
    for (const RoomChatMessage& m : messages) {
      const bool mine = me >= 1 && m.userId == me;
      std::string label = mine ? translate("Ты") : m.name;
      if (m.time) label += " · " + formatRelativeTime(*m.time);
      kit::BoxDecoration bubble;
      bubble.color = mine ? c.primary.withOpacity(0.2) : c.surfaceContainerHigh;
      bubble.borderRadius = kit::BorderRadius::circular(14);
      ViewPtr b = kit::decorated(
          bubble, kit::padding(
                      kit::EdgeInsets{12, 8, 12, 8},
                      kit::column({kit::text(label, accountText(11.5, 700, c.onSurfaceVariant)),
                                   gap(0, 2), kit::text(m.text, accountText(14, 500, c.onSurface))},
                                  {.crossAxisAlignment = kit::CrossAxisAlignment::start,
                                   .mainAxisSize = kit::MainAxisSize::min})));
      col.push_back(kit::padding(
          kit::EdgeInsets{0, 3, 0, 3},
          kit::align(mine ? kit::Alignment::centerRight() : kit::Alignment::centerLeft(),
                     kit::constrained({0, 420, 0, kit::kInfinity}, b))));
    }
    AccountFieldOptions field;
    field.controller = chat_;
    field.focus = chatFocus_;
    field.label = translate("Сообщение в комнату…");
    if (view().deps.sheet) field.maxLength = 500;  // the sheet's chat takes at most 500
    field.onSubmitted = [this](const std::string&) { sendChat(); };
    col.push_back(gap(0, 10));
    col.push_back(
        kit::row({kit::expanded(accountField(c, field)), gap(6, 0),
                  accountButton(c, {.kind = AccountButtonKind::tonal,
                                    .label = translate("Отправить"),
                                    .leading = shellIcon("send", 16, c.onSecondaryContainer),
                                    .enabled = !sending_,
                                    .height = 44,
                                    .onTap = [this] { sendChat(); }})},
                 {.crossAxisAlignment = kit::CrossAxisAlignment::center}));
    return vcolumn(std::move(col));
  }

  // Lists the results once a search has answered and the favourites while the field is blank. All
  // the forms use it; the sheet differs in its cards, in the spinner while the favourites load and
  // in the hint it gives before a search.
  ViewPtr addTab(const AccountColors& c) {
    kit::Children col;
    AccountFieldOptions field;
    field.controller = search_;
    field.focus = searchFocus_;
    field.label = translate("Найти трек для общей очереди…");
    field.autofocus = true;
    // The clear button exists only while there is a text. Its handler empties the field and then
    // calls onSearchChanged itself; if the field's listener has already dealt with the blank text,
    // that call finds nothing changed and returns.
    if (!searchText_.empty())
      field.suffix = tappable(
          [this] {
            search_->setText("");
            onSearchChanged("");
          },
          kit::sizedBox(36, 36, kit::center(shellIcon("close", 18, c.onSurfaceVariant))));
    col.push_back(accountField(c, field));
    col.push_back(gap(0, 8));
    // A reference to the state's own list, not a copy. The tap handlers below therefore copy their
    // track, because a new search may have replaced the list by the time of a tap.
    const std::vector<core::Track>& tracks = results_ ? *results_ : favourites_;
    const bool sheet = view().deps.sheet;
    // The sheet shows a spinner while the favourites load; the panel an
    // empty list.
    if (searching_ || (sheet && !results_ && !favouritesLoaded_ && view().deps.favourites)) {
      col.push_back(
          kit::padding(kit::EdgeInsets{0, 20, 0, 20}, kit::center(ringSpinner(c.primary, 22))));
    } else if (tracks.empty()) {
      // Two cases share "Ничего не найдено": a search without hits, and a page or dialog with no
      // favourites to list. The sheet asks for a title instead as long as no search has answered.
      col.push_back(kit::padding(
          kit::EdgeInsets{0, 20, 0, 20},
          centredText(translate(results_ || !sheet ? "Ничего не найдено"
                                                   : "Введи название трека или артиста выше"),
                      accountText(13.5, 500, c.onSurfaceVariant))));
    }
    // results_ keeps the previous answer while a new search runs, so the rows are held back until
    // searching_ clears.
    if (!searching_)
      for (const core::Track& t : tracks) {
        // Captures by reference, which holds because it is called only while this track's buttons
        // are being built. The icon turns into a check once this panel has added the track at that
        // place.
        auto mark = [&](const char* position, const char* icon) {
          return added_.count(t.key() + ":" + position) ? shellIcon("check", 18, c.primary)
                                                        : shellIcon(icon, 18, c.onSurfaceVariant);
        };
        ViewPtr buttons = kit::row(
            {kit::tooltip(
                 translate("После след."),
                 tappable([this, t] { addTrack(t, "after_next"); },
                          kit::sizedBox(34, 34, kit::center(mark("after_next", "playlist_play"))))),
             kit::tooltip(
                 translate("В конец"),
                 tappable([this, t] { addTrack(t, "end"); },
                          kit::sizedBox(34, 34, kit::center(mark("end", "playlist_add")))))});
        // The card makes its own labelled buttons; the icon buttons built above go only to the
        // plain row.
        col.push_back(sheet ? sheetTrackCard(c, t) : trackRow(c, t.title, t.artist, buttons));
      }
    return kit::scrollView(vcolumn(std::move(col)));
  }

  // 44 × 44 artwork with rounded corners over a music note.
  ViewPtr coverTile(const AccountColors& c, const std::optional<std::string>& url) {
    kit::BoxDecoration art;
    art.color = c.surfaceContainerHigh;
    art.borderRadius = kit::BorderRadius::circular(10);
    // The note is the lowest layer of the stack, so a track without an address still gets a tile
    // of the same size.
    kit::Children cover{kit::center(shellIcon("music_note", 20, c.onSurfaceVariant))};
    if (url && !url->empty()) {
      NetworkArtworkOptions o;
      o.size = 44;
      cover.push_back(kit::fill(networkArtwork(*url, o)));
    }
    return kit::decorated(art, kit::clipRRect(kit::BorderRadius::circular(10),
                                              kit::sizedBox(44, 44, kit::stack(std::move(cover)))));
  }

  // The sheet's card of a track to add: its cover, title and artist, and
  // under them "После след." and "В конец" (a check once added here).
  ViewPtr sheetTrackCard(const AccountColors& c, const core::Track& t) {
    // Two labelled buttons share one line. Below a width of 360 each gives up 2 on either side,
    // which frees 8 in all.
    const bool narrow = layoutMetricsOf(context()).width() < 360;
    // Called twice below, within this build, so it may capture by reference. The tap handler it
    // returns lives longer and takes copies: the track, and the place as a string.
    auto button = [&](const char* position, const char* icon, double iconSize, const char* label) {
      const bool added = added_.count(t.key() + ":" + position) > 0;
      const std::string where = position;
      return tappable(
          [this, t, where] { addTrack(t, where); },
          kit::padding(kit::EdgeInsets{narrow ? 10.0 : 12.0, 6, narrow ? 10.0 : 12.0, 6},
                       kit::row({shellIcon(added ? "check" : icon, iconSize, c.primary), gap(6, 0),
                                 kit::text(translate(label), accountText(12, 700, c.primary))},
                                {.crossAxisAlignment = kit::CrossAxisAlignment::center,
                                 .mainAxisSize = kit::MainAxisSize::min})));
    };
    kit::BoxDecoration card;
    card.color = c.surfaceContainer;
    card.borderRadius = kit::BorderRadius::circular(18);
    kit::ParagraphOptions one;
    one.maxLines = 1;
    ViewPtr head =
        kit::row({coverTile(c, t.artwork), gap(12, 0),
                  kit::expanded(kit::column(
                      {kit::text(t.title, accountText(14, 700, c.onSurface), one),
                       kit::text(t.artist, accountText(12, 400, c.onSurfaceVariant), one)},
                      {.crossAxisAlignment = kit::CrossAxisAlignment::start,
                       .mainAxisSize = kit::MainAxisSize::min}))},
                 {.crossAxisAlignment = kit::CrossAxisAlignment::center});
    ViewPtr buttons = kit::align(kit::Alignment::centerRight(),
                                 kit::row({button("after_next", "playlist_play", 17, "После след."),
                                           gap(8, 0), button("end", "playlist_add", 16, "В конец")},
                                          {.mainAxisSize = kit::MainAxisSize::min}));
    return kit::padding(kit::EdgeInsets{0, 0, 0, 8},
                        kit::decorated(card, kit::padding(kit::EdgeInsets{10, 8, 10, 8},
                                                          vcolumn({head, gap(0, 4), buttons}))));
  }

  // The together sheet: the framed landing without a room, else its header
  // (the title and "Закрыть" or "Выйти"), the tabs and the tab's body.
  ViewPtr sheetView(kit::BuildContext& ctx, const AccountColors& c, const std::optional<Json>& st) {
    // This return also guards every *st below, as an empty optional must not be dereferenced.
    if (!st) return kit::padding(kit::EdgeInsets{16, 0, 16, 20}, kit::scrollView(landing()));
    const bool host = session().isHost();
    // For the host "Закрыть" closes the room, not the sheet. Both words lead to confirmLeave,
    // which asks before anything happens.
    ViewPtr leave = accountButton(c, {.kind = AccountButtonKind::text,
                                      .label = translate(host ? "Закрыть" : "Выйти"),
                                      .leading = shellIcon("logout", 17, c.primary),
                                      .enabled = !busy_,
                                      .height = 36,
                                      .onTap = [this] { confirmLeave(); }});
    ViewPtr header = kit::padding(
        kit::EdgeInsets{20, 0, 14, 8},
        kit::row({kit::expanded(kit::text(translate("Слушать вместе"),
                                          accountText(22, 700, c.onSurface), {.maxLines = 1})),
                  leave},
                 {.crossAxisAlignment = kit::CrossAxisAlignment::center}));
    std::vector<SegmentOption> tabs;
    tabs.push_back(SegmentOption{std::nullopt, translate("Очередь")});
    tabs.push_back(SegmentOption{std::nullopt, roomChatTabLabel(session().unreadCount.value())});
    tabs.push_back(SegmentOption{std::nullopt, translate("+ Трек")});
    ViewPtr tabBar = kit::padding(kit::EdgeInsets{16, 0, 16, 0},
                                  segmentedChoice(
                                      controlPalette(themeContextOf(ctx)), std::move(tabs), tab_,
                                      [this](int i) { selectTab(i); }, true, std::nullopt));
    const SheetColors sc = sheetColorsOf(ctx);
    // The body gets the height left under the tabs. The chat depends on that, since its list
    // expands above the input and needs a bounded height. addTab receives its padding here because
    // the other forms use it without one; the two sheet tabs bring their own.
    ViewPtr body = tab_ == 1   ? sheetChatTab(c, sc, *st)
                   : tab_ == 2 ? kit::padding(kit::EdgeInsets{16, 0, 16, 12}, addTab(c))
                               : sheetRoomTab(c, sc, *st);
    return kit::column({header, tabBar, gap(0, 6), kit::expanded(body)},
                       {.crossAxisAlignment = kit::CrossAxisAlignment::stretch});
  }

  // The sheet's own colour roles beside the form's.
  struct SheetColors {
    // sheetColorsOf fills these six by position. They share one type, so a changed order here
    // without the same change there would still compile and swap colours.
    kit::Color primaryContainer, onPrimaryContainer, secondaryContainer, onSecondaryContainer,
        container, high;
    // Set by name after the colours; when it is empty, sheetRoomTab falls back to 16.
    std::optional<double> titleSize;
  };
  // Called from sheetView on each build and not stored, so the colours are those of the theme in
  // force at that build.
  static SheetColors sheetColorsOf(kit::BuildContext& ctx) {
    const ThemeContext& t = themeContextOf(ctx);
    const kit::ColorScheme& s = t.theme.colors;
    auto role = [](kit::ArgbColor a) { return kit::Color::fromARGB(a.argb); };
    SheetColors c{role(s.primaryContainer),   role(s.onPrimaryContainer),
                  role(s.secondaryContainer), role(s.onSecondaryContainer),
                  role(s.surfaceContainer),   role(s.surfaceContainerHigh)};
    c.titleSize = t.theme.text[TextRole::titleMedium].size;
    return c;
  }

  // A circle with the name's initial on the accent container, the avatar
  // over it once it loads ("/…" addresses on the service).
  ViewPtr avatarCircle(const SheetColors& sc, double size, const Json& avatar,
                       const std::string& name) {
    kit::BoxDecoration d;
    d.color = sc.primaryContainer;
    d.shape = kit::BoxShape::circle;
    // The letter scales with the circle: a size of 44 gives 17.6, a size of 30 gives 12. It is
    // laid first and the picture over it, so an avatar without a usable address leaves the letter
    // visible.
    kit::Children layers{kit::center(
        kit::text(avatarInitial(name), accountText(size * 0.4, 800, sc.onPrimaryContainer)))};
    if (auto url = resolveImageUrl(avatar)) {
      NetworkArtworkOptions o;
      o.size = size;
      // Half the size as corner radius turns the square picture into a circle, for example 19 for
      // the friends' 38.
      layers.push_back(kit::fill(
          kit::clipRRect(kit::BorderRadius::circular(size / 2), networkArtwork(*url, o))));
    }
    return kit::decorated(d, kit::sizedBox(size, size, kit::stack(std::move(layers))));
  }

  // The sheet's counterpart of queueTab, with avatars, covers and cards. Both take friends and
  // rows from the same two functions, while the layout and the marks are written out twice, so a
  // change to the marks has to be made in both.
  ViewPtr sheetRoomTab(const AccountColors& c, const SheetColors& sc, const Json& st) {
    kit::ParagraphOptions one;
    one.maxLines = 1;
    kit::TextStyle titleStyle = accountText(sc.titleSize.value_or(16), 700, c.onSurface);
    kit::Children col;
    col.push_back(
        kit::text(translate("Сейчас в комнате"), accountText(13, 700, c.onSurfaceVariant)));
    col.push_back(gap(0, 10));
    kit::Children members;
    if (auto m = st.find("members"); m != st.end() && m->is_array())
      for (const Json& x : *m) {
        if (!x.is_object()) continue;
        const std::string name = jsonText(x, "name");
        // A missing avatar becomes a null value, which avatarCircle hands on for resolving like
        // any other. The object check above has to come first, as value() throws on anything that
        // is not an object.
        const Json avatar = x.value("avatar_url", Json());
        members.push_back(kit::padding(
            kit::EdgeInsets{0, 0, 14, 0},
            kit::column({avatarCircle(sc, 44, avatar, name), gap(0, 4),
                         kit::constrained({0, 72, 0, kit::kInfinity},
                                          kit::text(name, accountText(12, 500, c.onSurface), one))},
                        {.mainAxisSize = kit::MainAxisSize::min})));
      }
    // A sideways scroller inside a vertical one needs its height from outside. Of the 74, the
    // circle takes 44 and the gap 4, which leaves 26 for one line of the name; a bigger circle or
    // font needs a bigger number here.
    col.push_back(kit::sizedBox(
        std::nullopt, 74,
        kit::scrollView(
            kit::row(std::move(members), {.crossAxisAlignment = kit::CrossAxisAlignment::start}),
            {.axis = kit::Axis::horizontal, .dragWithMouse = true})));
    col.push_back(gap(0, 12));
    col.push_back(kit::text(translate("Позвать друзей"), titleStyle));
    col.push_back(gap(0, 6));
    if (!friendsLoaded_ && view().deps.loadOnOpen) {
      col.push_back(kit::padding(14, kit::center(ringSpinner(c.primary, 22))));
    } else {
      const std::vector<UserSummary> offered = invitableFriends(friends_, st);
      for (const UserSummary& f : offered) {
        const std::string handle = profileHandleOf(f.username, f.id);
        ViewPtr action = inviteAction(c, handle, accountText(13, 700, c.primary));
        // avatarCircle takes Json because the members' avatars come in that form, so a friend's
        // optional address is wrapped and a missing one becomes null.
        Json avatar = f.avatarUrl ? Json(*f.avatarUrl) : Json();
        col.push_back(
            kit::padding(kit::EdgeInsets{0, 4, 0, 4},
                         kit::row({avatarCircle(sc, 38, avatar, f.name), gap(10, 0),
                                   kit::expanded(kit::text(f.name.empty() ? handle : f.name,
                                                           accountText(14, 600, c.onSurface), one)),
                                   action},
                                  {.crossAxisAlignment = kit::CrossAxisAlignment::center})));
      }
      if (offered.empty())
        col.push_back(kit::padding(kit::EdgeInsets{0, 8, 0, 8},
                                   kit::text(translate("Некого звать — добавь друзей в профиле"),
                                             accountText(13, 400, c.onSurfaceVariant))));
    }
    col.push_back(gap(0, 14));
    col.push_back(kit::row({kit::expanded(kit::text(translate("Очередь комнаты"), titleStyle)),
                            accountButton(c, {.kind = AccountButtonKind::text,
                                              .label = translate("Добавить трек"),
                                              .leading = shellIcon("add", 18, c.primary),
                                              .height = 32,
                                              .onTap = [this] { selectTab(2); }})},
                           {.crossAxisAlignment = kit::CrossAxisAlignment::center}));
    col.push_back(gap(0, 6));
    const std::vector<int> rows = roomQueueRows(st);
    if (rows.empty()) {
      kit::BoxDecoration box;
      box.color = sc.container;
      box.borderRadius = kit::BorderRadius::circular(22);
      col.push_back(kit::decorated(
          box,
          kit::padding(
              20,
              vcolumn({kit::center(shellIcon("queue_music", 34, c.onSurfaceVariant)), gap(0, 8),
                       centredText(translate("Очередь пока пуста — добавь первый трек для всех"),
                                   accountText(13.5, 500, c.onSurfaceVariant)),
                       gap(0, 12),
                       kit::center(accountButton(
                           c, {.kind = AccountButtonKind::tonal,
                               .label = translate("Найти трек"),
                               .leading = shellIcon("search", 18, c.onSecondaryContainer),
                               .height = 36,
                               .onTap = [this] { selectTab(2); }}))}))));
    } else {
      // As in queueTab, the rows index object entries only, and the queue is read only once there
      // are rows.
      std::vector<const Json*> items;
      for (const Json& item : st["queue"])
        if (item.is_object()) items.push_back(&item);
      const int current = rows.front();
      for (int i : rows) {
        const Json& item = *items[std::size_t(i)];
        // The playing entry changes its card and its ink together: both texts switch to the colour
        // meant for the secondary container, so they stay readable on it.
        const bool now = i == current;
        kit::BoxDecoration card;
        card.color = now ? sc.secondaryContainer : sc.container;
        card.borderRadius = kit::BorderRadius::circular(18);
        std::optional<std::string> artwork;
        // Anything but a string, null included, counts as no artwork; get<std::string> would throw
        // on it.
        if (auto a = item.find("artwork"); a != item.end() && a->is_string())
          artwork = a->get<std::string>();
        ViewPtr mark = now ? shellIcon("equalizer", 20, c.primary)
                       : i == current + 1
                           ? kit::text(translate("След."), accountText(12, 700, c.primary))
                           : nullptr;
        kit::Children parts{
            coverTile(c, artwork), gap(12, 0),
            kit::expanded(kit::column(
                {kit::text(
                     jsonText(item, "title"),
                     accountText(14, now ? 800 : 600, now ? sc.onSecondaryContainer : c.onSurface),
                     one),
                 kit::text(jsonText(item, "artist"),
                           accountText(
                               12.5, 400,
                               now ? sc.onSecondaryContainer.withOpacity(0.8) : c.onSurfaceVariant),
                           one)},
                {.crossAxisAlignment = kit::CrossAxisAlignment::start,
                 .mainAxisSize = kit::MainAxisSize::min}))};
        if (mark) parts.push_back(mark);
        RoomSession* room = &session();
        col.push_back(kit::padding(
            kit::EdgeInsets{0, 0, 0, 6},
            tappable([room, i] { room->sendControl("jump", i, std::nullopt); },
                     kit::decorated(
                         card, kit::padding(kit::EdgeInsets{8, 8, 12, 8},
                                            kit::row(std::move(parts),
                                                     {.crossAxisAlignment =
                                                          kit::CrossAxisAlignment::center}))))));
      }
    }
    return kit::scrollView(kit::padding(kit::EdgeInsets{20, 8, 20, 20}, vcolumn(std::move(col))));
  }

  // The sheet's chat. Unlike chatTab it scrolls its own list and keeps the input in place below
  // it. Both share the controller, the focus node and sendChat.
  ViewPtr sheetChatTab(const AccountColors& c, const SheetColors& sc, const Json& st) {
    const std::vector<RoomChatMessage> messages = roomChatMessages(st);
    const long long me = view().deps.api ? view().deps.api->currentUserId() : 0;
    // Compares the newest id with the last one seen. After 7 an 8 scrolls to the end; another
    // rebuild with 8 still newest does not, so changes to members or queue leave the reader's
    // place alone. The id is stored at once and the scrolling left to a timer, so it does not run
    // in the middle of a build.
    if (!messages.empty() && messages.back().id != lastChatId_) {
      lastChatId_ = messages.back().id;
      scrollChatToEnd();
    }
    ViewPtr list;
    if (messages.empty()) {
      list = kit::center(
          kit::padding(24, centredText(translate("Напиши в чат — сообщение увидят все в комнате"),
                                       accountText(13.5, 500, c.onSurfaceVariant))));
    } else {
      kit::Children col;
      for (const RoomChatMessage& m : messages) {
        // The same test as in chatTab, with the same guard against id 0.
        const bool mine = me >= 1 && m.userId == me;
        const kit::Color ink = mine ? sc.onPrimaryContainer : c.onSurface;
        kit::Children label{kit::flexible(kit::text(mine ? translate("Ты") : m.name,
                                                    accountText(12, 800, mine ? ink : c.primary),
                                                    {.maxLines = 1}))};
        if (m.time) {
          label.push_back(gap(6, 0));
          label.push_back(
              kit::text(formatRelativeTime(*m.time),
                        accountText(11, 400, (mine ? ink : c.onSurfaceVariant).withOpacity(0.72))));
        }
        kit::BoxDecoration bubble;
        bubble.color = mine ? sc.primaryContainer : sc.high;
        // The last two radii trade places with the sender: 18, 18, 6, 18 for the user's own bubble
        // and 18, 18, 18, 6 for the others.
        bubble.borderRadius = kit::BorderRadius::only(18, 18, mine ? 6 : 18, mine ? 18 : 6);
        ViewPtr b = kit::constrained(
            {0, 380, 0, kit::kInfinity},
            kit::decorated(
                bubble,
                kit::padding(kit::EdgeInsets{14, 9, 14, 9},
                             kit::column({kit::row(std::move(label),
                                                   {.mainAxisSize = kit::MainAxisSize::min}),
                                          gap(0, 3), kit::text(m.text, accountText(14, 400, ink))},
                                         {.crossAxisAlignment = kit::CrossAxisAlignment::start,
                                          .mainAxisSize = kit::MainAxisSize::min}))));
        kit::Children line;
        // A spacer pushes the user's own bubble to the right. Other messages start with the
        // avatar, which the row's end alignment keeps level with the bottom of the bubble. The
        // bubble is flexible, so it can shrink below its limit of 380 when the sheet is narrow.
        if (mine) {
          line = {kit::spacer(), kit::flexible(b)};
        } else {
          line = {avatarCircle(sc, 30, m.avatarUrl ? Json(*m.avatarUrl) : Json(), m.name),
                  gap(8, 0), kit::flexible(b)};
        }
        col.push_back(kit::padding(
            kit::EdgeInsets{0, 0, 0, 10},
            kit::row(std::move(line), {.crossAxisAlignment = kit::CrossAxisAlignment::end})));
      }
      list = kit::scrollView(kit::padding(kit::EdgeInsets{16, 8, 16, 12}, vcolumn(std::move(col))),
                             {.controller = chatScroll_});
    }
    // One to three lines, at most 500 characters; Enter sends, Shift+Enter
    // breaks the line.
    kit::TextAreaOptions o;
    o.controller = chat_;
    o.focusNode = chatFocus_;
    o.style = accountText(15, 500, c.onSurface);
    o.hint = translate("Сообщение в комнату…");
    o.hintStyle = accountText(15, 400, c.onSurfaceVariant);
    o.caretColor = c.primary;
    o.selectionColor = c.primary.withOpacity(0.35);
    o.maxLength = 500;
    o.minLines = 1;
    o.maxLines = 3;
    o.onSubmitted = [this](const std::string&) { sendChat(); };
    kit::BoxDecoration box;
    box.color = c.surfaceContainerHigh;
    box.borderRadius = kit::BorderRadius::circular(22);
    ViewPtr field = kit::keyed(kit::Key("room_chat_input"),
                               kit::decorated(box, kit::padding(kit::EdgeInsets{16, 12, 16, 12},
                                                                kit::textArea(std::move(o)))));
    kit::BoxDecoration round;
    // While a message is on its way the button only looks disabled. A tap still reaches sendChat,
    // which returns because sending_ is set.
    round.color = sending_ ? c.primary.withOpacity(0.38) : c.primary;
    round.shape = kit::BoxShape::circle;
    ViewPtr send = kit::tooltip(
        translate("Отправить"),
        tappable(
            [this] { sendChat(); },
            kit::decorated(
                round, kit::sizedBox(44, 44,
                                     kit::center(sending_ ? ringSpinner(c.onPrimary, 18)
                                                          : shellIcon("send", 20, c.onPrimary))))));
    ViewPtr input = kit::padding(kit::EdgeInsets{16, 6, 16, 12},
                                 kit::row({kit::expanded(field), gap(8, 0), send},
                                          {.crossAxisAlignment = kit::CrossAxisAlignment::center}));
    return kit::column({kit::expanded(list), input},
                       {.crossAxisAlignment = kit::CrossAxisAlignment::stretch});
  }

  // After the frame, the chat list glides to its end (nothing while it is
  // not laid out).
  void scrollChatToEnd() {
    // The end of the list moves only when the new message has been laid out. Reading
    // maxScrollExtent directly from the build would aim at the old end, one message short.
    chatScrollTimer_ = kit::Timer::once(std::chrono::milliseconds(0), [this] {
      if (!mounted() || !chatScroll_->hasContentDimensions()) return;
      chatScroll_->animateTo(chatScroll_->maxScrollExtent(), std::chrono::milliseconds(220),
                             std::make_shared<kit::Cubic>(0.215, 0.61, 0.355, 1.0));
    });
  }

  // "Позвать" for a friend, "Позван" (in `invitedStyle`) once invited here.
  ViewPtr inviteAction(const AccountColors& c, const std::string& handle,
                       const kit::TextStyle& invitedStyle) {
    // invited_ belongs to this state, so a panel opened anew offers the same friend again. busy_
    // disables the buttons of all friends together, because invitations go through runBusy one at
    // a time.
    if (invited_.count(handle)) return kit::text(translate("Позван"), invitedStyle);
    return accountButton(c, {.kind = AccountButtonKind::tonal,
                             .label = translate("Позвать"),
                             .enabled = !busy_,
                             .height = 32,
                             .onTap = [this, handle] { invite(handle); }});
  }

  void invite(const std::string& handle) {
    RoomSession* room = &session();
    auto weak = weakThis<RoomPanelState>();
    // The handle is stored only after the awaited call returns. A failure throws past the insert
    // into runBusy, which shows the notice, and the button stays for another try. The panel may
    // close during the call, hence the check of its own before setState.
    runBusy([room, handle, weak]() -> kit::Task<void> {
      co_await room->invite(handle);
      if (auto s = weak.lock(); s && s->mounted()) s->setState([&] { s->invited_.insert(handle); });
    });
  }

  // Held by the state and not by the tab bodies, so a half-typed message or search text survives a
  // change of tab.
  std::shared_ptr<kit::TextEditingController> chat_, search_;
  std::shared_ptr<kit::FocusNode> chatFocus_, searchFocus_;
  kit::Subscription stateSub_, unreadSub_, searchSub_;
  kit::Timer searchTimer_, chatScrollTimer_;
  // Attached only to the sheet's chat list, and only while there are messages.
  std::shared_ptr<kit::ScrollController> chatScroll_ = std::make_shared<kit::ScrollController>();
  // Id of the newest message the sheet's chat has drawn; 0 until the first one.
  long long lastChatId_ = 0;
  // The trimmed text onSearchChanged last took over. It also identifies the search whose answer is
  // still wanted.
  std::string searchText_;
  // searching_ covers the delay as well as the request that follows it.
  bool searching_ = false, favouritesLoaded_ = false;
  std::optional<std::vector<core::Track>> results_;  // none: the favourites
  int tab_ = 0;
  bool busy_ = false, sending_ = false;
  // The requested flags are set before a load starts and are not reset, which rules out a second
  // one. The loaded flags are set when it ends, with or without success.
  bool friendsRequested_ = false, friendsLoaded_ = false, favouritesRequested_ = false;
  std::vector<UserSummary> friends_;
  std::vector<core::Track> favourites_;
  // invited_ holds handles, added_ holds a track's key joined with the place, such as "k:end".
  std::set<std::string> invited_, added_;
};

}  // namespace

std::unique_ptr<kit::StateBase> RoomPanel::createState() const {
  return std::make_unique<RoomPanelState>();
}

kit::ViewPtr roomPanel(RoomPanelDeps deps) {
  return std::make_shared<RoomPanel>(std::move(deps));
}

// deps is a copy, so the caller's own is not changed. The sheet flag selects sheetView, the limit
// of 30 favourites and the longer search delay; the tab is brought into range later, in initState.
void showTogetherSheet(kit::BuildContext& ctx, RoomPanelDeps deps, int tab) {
  deps.sheet = true;
  deps.initialTab = tab;
  // The sheet opens at 0.8 and has 0.5 and 0.94 as its bounds. The start for a low window repeats
  // 0.8, so the window's height makes no difference to it.
  SheetFractions f;
  f.initial = 0.8;
  f.lowWindowInitial = 0.8;
  f.min = 0.5;
  f.max = 0.94;
  f.maxWidth = 580;
  (void)showSocialSheet(ctx, f, [deps](kit::BuildContext&, const std::function<void()>&) {
    return std::make_shared<RoomPanel>(deps);
  });
}

// A room gets 680 by 620. The landing gets a width of 460 and no height limit of its own.
RoomDialogLimits roomDialogLimits(bool inRoom) {
  if (inRoom) return {680, 620};
  return {460, std::nullopt};
}

void showRoomPanelDialog(kit::BuildContext& ctx, RoomPanelDeps deps) {
  deps.inDialog = true;
  // The close action goes into the panel before the dialog exists, so it holds a shared cell that
  // is filled when showAccountDialog returns its handle.
  auto cell = std::make_shared<DialogHandle>();
  deps.close = [cell] { closeDialog(*cell); };
  // Taken before deps is moved into the panel, because the frame needs the session as well.
  RoomSession* session = deps.session;
  // Made once, outside the builders, so each rebuild of the frame puts the same view inside.
  ViewPtr panel = std::make_shared<RoomPanel>(std::move(deps));
  // The frame follows the room: the landing in the narrow one, a room in
  // the large one.
  auto frame = [panel, session](kit::BuildContext& inner) -> ViewPtr {
    const RoomDialogLimits limits = roomDialogLimits(session && session->inRoom());
    return kit::keyed(kit::Key("room_dialog"), buildAppDialog(dialogPalette(themeContextOf(inner)),
                                                              panel, limits.width, limits.height));
  };
  kit::DialogOptions options;
  // The outer limit is the large width from the start. A room can be joined while the dialog is
  // open, and with 460 here the frame of 680 would have no space to grow into.
  options.maxWidth = roomDialogLimits(true).width;
  *cell = showAccountDialog(
      ctx,
      [frame, session](kit::BuildContext& inner) -> ViewPtr {
        if (!session) return frame(inner);
        // Redraws the frame on each state change: joining takes the open dialog from the landing's
        // size to the room's, and leaving takes it back.
        return kit::listenableBuilder(session->state, frame);
      },
      options);
}

}  // namespace zevo::ui
