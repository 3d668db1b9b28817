// The room panel and the together sheet, headless, with the room state put
// in directly (no code: nothing is polled): the friends offered for an
// invitation, the queue rows from the current one with the next one
// marked, the add-track search that waits for the typing to stop and drops
// an answer for an older text, and the landing, the room tabs, the dialog
// and the sheet drawn in both languages.
#include "ui/social/room_panel.h"

#include <gtest/gtest.h>

#include "toolkit/ui/widgets/text_area.h"
#include "toolkit/ui/widgets/text_field.h"
#include "ui/app/main_shell.h"
#include "ui/app/root_app.h"
#include "ui/base/app_ports.h"
#include "ui/base/settings_store.h"
#include "ui/base/ui_preferences.h"
#include "ui/player_screens/tests/screen_harness.h"
#include "ui/shell/frame/shell_playback.h"
#include "ui/shell/frame/shell_playlists.h"
#include "ui/shell/frame/shell_slots.h"
#include "ui/shell/frame/tests/shell_fixture.h"
#include "ui/social/tests/social_view_fixture.h"

namespace zevo::ui {
namespace {

using namespace std::chrono_literals;

// A null username makes a friend without a handle, who can then be told apart only by id.
UserSummary card(long long id, std::string name, std::optional<std::string> username) {
  UserSummary u;
  u.id = id;
  u.name = std::move(name);
  u.username = std::move(username);
  return u;
}

// Ids and titles carry the index, so a title seen on screen tells which row of the queue was
// drawn: "Трек 10" is queue[10].
Json roomQueue(int n) {
  Json q = Json::array();
  for (int i = 0; i < n; ++i)
    q.push_back({{"source", "youtube"},
                 {"id", "t" + std::to_string(i)},
                 {"title", "Трек " + std::to_string(i)},
                 {"artist", "Исполнитель"}});
  return q;
}

TEST(RoomInvitations, MembersByIdOrUsernameAndFriendsWithoutAHandleAreLeftOut) {
  // The members come in three shapes: one known by id alone, one by username alone, and a bare
  // number, which has to be passed over without an error.
  const Json state = Json::parse(R"({"members": [{"id": 7, "name": "Анна"},
                                                 {"username": "vera", "name": "Вера"}, 3]})");
  // Анна falls out by her id and Вера by her username, although the state has no id for her.
  // Neither of the other two has a handle: id 0 leaves nothing to invite by, while 12 can still be
  // invited by id.
  std::vector<UserSummary> friends{card(7, "Анна", "anna"), card(9, "Вера", "vera"),
                                   card(0, "Без ника", std::nullopt),
                                   card(12, "Без ника", std::nullopt)};
  // With these ten, eleven friends could be offered: 12 and 20 to 29. The list stops at eight, so
  // it holds 12 and then 20 to 26, in the order given.
  for (int i = 0; i < 10; ++i) friends.push_back(card(20 + i, "Друг", "f" + std::to_string(i)));
  const std::vector<UserSummary> offered = invitableFriends(friends, state);
  ASSERT_EQ(offered.size(), 8u);
  EXPECT_EQ(offered[0].id, 12);  // "id:12"
  EXPECT_EQ(offered[1].id, 20);
}

TEST(RoomRows, FromTheCurrentOneAtMostForty) {
  struct Case {
    int size, index, first, last;
  };
  // In turn: a full window of forty rows (10 to 49), a window cut by the end of the queue, an
  // index past the end taken as the last row (9 of 5 gives 4), and a negative index taken as 0.
  const Case cases[] = {{100, 10, 10, 49}, {100, 99, 99, 99}, {5, 9, 4, 4}, {3, -2, 0, 2}};
  for (const Case& c : cases) {
    const std::vector<int> rows =
        roomQueueRows(Json{{"queue", roomQueue(c.size)}, {"index", c.index}});
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows.front(), c.first) << c.size << "@" << c.index;
    EXPECT_EQ(rows.back(), c.last) << c.size << "@" << c.index;
  }
  // An empty queue gives no rows, here with the index absent as well; there is no last row to
  // clamp to.
  EXPECT_TRUE(roomQueueRows(Json{{"queue", Json::array()}}).empty());
}

class RoomPanelTest : public testing::SocialViewTest {
 protected:
  // Анна is the signed-in user and has two friends, Борис and Вера. enterRoom() puts only Борис in
  // the room, which leaves Вера as the one friend to invite.
  RoomPanelTest() : SocialViewTest({1280, 820}) {
    social_.add_user("tok-a", 7, "anna", "Анна");
    social_.add_user("tok-b", 8, "boris", "Борис");
    social_.add_user("tok-c", 9, "vera", "Вера");
    social_.befriend(7, 8);
    social_.befriend(7, 9);
    kit::block_on(client_->setSession("tok-a", Json{{"id", 7}, {"username", "anna"}}));
    RoomSession::Deps d;
    d.api = client_.get();
    session_ = std::make_unique<RoomSession>(std::move(d));
  }
  // The panels hold a plain pointer to session_, and root, a member of the base, outlives it. The
  // view is therefore emptied and a frame run first, so that the widgets are gone before the
  // session is cleared and destroyed.
  ~RoomPanelTest() override {
    root.setView(kit::sizedBox(0, 0));
    frames(1);
    session_->clear();
  }
  // Puts the user into a room she hosts, as if a join had just been answered. The index is passed
  // on unchecked, so a caller can give one outside the queue.
  void enterRoom(int tracks, int index) {
    Json s{{"version", 1},
           {"host", {{"id", 7}, {"username", "anna"}}},
           {"index", index},
           {"playing", true},
           {"position_ms", 0},
           {"members", Json::array({{{"id", 7}, {"name", "Анна"}, {"username", "anna"}},
                                    {{"id", 8}, {"name", "Борис"}, {"username", "boris"}}})},
           {"queue", roomQueue(tracks)},
           {"messages", Json::array({{{"id", 1},
                                      {"user_id", 8},
                                      {"name", "Борис"},
                                      {"text", "Привет всем"},
                                      {"created_at", 1'759'999'900}},
                                     {{"id", 2},
                                      {"user_id", 7},
                                      {"name", "Анна"},
                                      {"text", "Включаю"},
                                      {"created_at", 1'759'999'960}}})}};
    session_->applyJoin(std::move(s));
  }
  // Everything here is borrowed from the fixture: two plain pointers and two callbacks holding
  // `this`. A view built from it must be taken down before the fixture goes.
  RoomPanelDeps deps() {
    RoomPanelDeps d;
    d.session = session_.get();
    d.api = client_.get();
    d.favourites = [this]() -> kit::Task<std::vector<core::Track>> {
      std::vector<core::Track> out;
      for (int i = 0; i < 40; ++i) {
        core::Track t;
        // The local track comes first so that the order of filtering and cutting shows: dropping
        // it and then taking 30 ends at "Любимый 30", while taking 30 first would end at "Любимый
        // 29".
        t.source = i == 0 ? "local" : "youtube";
        t.id = "f" + std::to_string(i);
        t.title = "Любимый " + std::to_string(i);
        t.artist = "Артист";
        out.push_back(t);
      }
      co_return out;
    };
    // The query is noted when it is asked, and the answer follows 200 ms later, which leaves time
    // to type in between. After the delay only q is used: it lives in the coroutine's own frame,
    // whereas `this` is reached through the lambda, which may be gone by then.
    d.search = [this](std::string q) -> kit::Task<std::vector<core::Track>> {
      queries_.push_back(q);
      co_await kit::delay(200ms);
      core::Track t;
      t.source = "youtube";
      t.id = "s-" + q;
      t.title = "Найдено: " + q;
      co_return std::vector<core::Track>{t};
    };
    return d;
  }
  // The text goes to whichever field has the focus, so one must be focused beforehand. A failed
  // ASSERT leaves only this helper; the calling test runs on.
  void type(const std::string& text) {
    auto* input = root.focusManager().textInput();
    ASSERT_NE(input, nullptr);
    input->commitText(text);
    frames(1);
  }

  // Declared in the derived class, so it is destroyed before the base's client_ and root.
  std::unique_ptr<RoomSession> session_;
  std::vector<std::string> queries_;
};

TEST_F(RoomPanelTest, TheQueueTabStartsAtTheCurrentTrackAndMarksTheNext) {
  enterRoom(100, 10);
  showHome([this](kit::BuildContext&) { return roomPanel(deps()); });
  // Вера is no member of the room, so her name can only come from the friends offered. Once it
  // shows, that list has loaded and the rest can be checked.
  ASSERT_TRUE(waitFor([&] { return shows("Вера"); })) << dumpTexts();
  EXPECT_FALSE(shows("Трек 9"));
  EXPECT_TRUE(shows("Трек 10"));
  EXPECT_TRUE(shows("След."));
  const auto next = rectOf("След.");
  const auto eleven = rectOf("Трек 11");
  ASSERT_TRUE(next && eleven);
  // The mark must sit in the row of track 11, the one after the current: their vertical centres
  // may differ by less than a row.
  EXPECT_NEAR(next->top + next->height() / 2, eleven->top + eleven->height() / 2, 24);
  EXPECT_EQ(count("Позвать"), 1);  // Борис is in the room already
  EXPECT_TRUE(shows("Закрыть комнату"));
}

TEST_F(RoomPanelTest, TheSheetSearchesOnceTheTypingStopsAndKeepsOnlyTheNewestAnswer) {
  enterRoom(3, 0);
  showOpener();
  // Tab 2 is the add-track search. Its field takes the focus by itself, as type() is called below
  // without a tap.
  showTogetherSheet(*homeContext(), deps(), 2);
  frames(6);
  ASSERT_TRUE(waitFor([&] { return shows("Любимый 30"); })) << dumpTexts();
  EXPECT_FALSE(shows("Любимый 31"));  // 30 favourites, the local one left out
  EXPECT_FALSE(shows("Любимый 0"));
  // Each letter restarts the wait. 750 ms pass in all, but never more than 250 ms since the last
  // letter, so nothing is asked; the next 100 ms make it 350 ms after "c", and one query goes out
  // with the whole text.
  for (const char* ch : {"a", "b", "c"}) {
    type(ch);
    clock_.advance(250ms);
    clock_.settle();
  }
  EXPECT_TRUE(queries_.empty());
  clock_.advance(100ms);
  clock_.settle();
  ASSERT_EQ(queries_, (std::vector<std::string>{"abc"}));
  // The answer for "abc" falls due at most 200 ms from here, before "abcd" has waited long enough
  // to be asked. It must be dropped because the text has changed, not because a newer search is
  // running.
  type("d");  // while "abc" is asked: its answer is dropped
  ASSERT_TRUE(waitFor([&] { return shows("Найдено: abcd"); })) << dumpTexts();
  // This needs shows() to compare whole texts, since "abcd" contains "abc".
  EXPECT_FALSE(shows("Найдено: abc"));
  EXPECT_EQ(queries_.size(), 2u);
}

TEST_F(RoomPanelTest, OpeningThePanelLeavesAChatOpenElsewhereOpen) {
  enterRoom(3, 0);
  session_->setChatOpen(true);  // the together sheet's chat shows
  showHome([this](kit::BuildContext&) { return roomPanel(deps()); });
  frames(4);
  // The new message is from Борис and arrives in a higher version of the state. Had the panel,
  // opening on its queue, marked the chat as closed, the message would count as unread.
  Json next = *session_->state.value();
  next["version"] = 2;
  next["messages"].push_back(
      Json{{"id", 3}, {"user_id", 8}, {"name", "Борис"}, {"text", "Ещё"}, {"created_at", 1}});
  session_->applyState(next);
  EXPECT_EQ(session_->unreadCount.value(), 0);
}

TEST_F(RoomPanelTest, TheSheetsChatBoxTakesLinesAndEnterSendsThem) {
  // Unlike enterRoom(), this makes a room on the fake service and joins it by its code, so a sent
  // line can be read back from the room's actions.
  const std::string code = social_.create_room(8, roomQueue(3), 0, false);
  kit::block_on(session_->join(code));
  showOpener();
  showTogetherSheet(*homeContext(), deps(), 1);
  frames(10);
  // Searches the render tree depth first for the first editable area. It is a std::function
  // because a lambda held in `auto` could not name itself.
  std::function<kit::RenderNode*(kit::RenderNode*)> box =
      [&](kit::RenderNode* n) -> kit::RenderNode* {
    if (dynamic_cast<kit::RenderEditableArea*>(n)) return n;
    for (auto& c : n->children())
      if (auto* hit = box(c.get())) return hit;
    return nullptr;
  };
  kit::RenderNode* area = box(root.renderRoot());
  ASSERT_NE(area, nullptr) << "the sheet's chat box is a multi-line field: " << dumpTexts();
  // A tap in the middle of the box gives it the focus that type() and the key presses rely on.
  const kit::Rect r = area->rectIn(nullptr);
  tapAt({r.left + r.width() / 2, r.top + r.height() / 2});
  type("Привет");
  auto press = [&](std::uint32_t key, std::uint32_t mods) {
    root.dispatchKey({kit::KeyPhase::down, key, {}, mods});
    root.dispatchKey({kit::KeyPhase::up, key, {}, mods});
    frames(1);
  };
  press(kit::keys::kReturn, kit::kModShift);  // a second line, nothing sent
  type("всем");
  EXPECT_TRUE(social_.room_actions(code).empty());
  press(kit::keys::kReturn, 0);
  ASSERT_TRUE(waitFor([&] { return !social_.room_actions(code).empty(); }));
  const Json sent = social_.room_actions(code).back();
  EXPECT_EQ(sent["action"], "chat");
  // Shift+Enter has become a line break inside the one message, and the plain Enter that sent it
  // added none.
  EXPECT_EQ(sent["text"], "Привет\nвсем");
  EXPECT_TRUE(waitFor([&] { return shows("Привет\nвсем"); })) << dumpTexts();
  session_->clear();
}

// Signed in as Анна, so the shell shows its pages.
class SignedInSession : public SessionPort {
 public:
  kit::Task<bool> restore() override { co_return true; }
  bool hasBearerToken() const override { return true; }
  // The same id as the user signed in on client_ and the host in enterRoom().
  long long currentUserId() const override { return 7; }
  std::optional<std::string> currentUsername() const override { return "anna"; }
  void onAppResumed() override {}
  // No coroutine, so it throws at the call itself and not when the task is awaited.
  kit::Task<Share> getShare(std::string) override { throw std::runtime_error("none"); }
};

TEST_F(RoomPanelTest, TheShellsTogetherTabInBothLanguages) {
  // The backend, slots, playback and session are shared by the whole process, and below they are
  // pointed at this test's locals. They are put back at the end, or later tests would reach
  // objects that no longer exist.
  const PlaylistBackend savedBackend = playlistBackend();
  playlistBackend().myPlaylists = shell_fixture::twoPlaylists;
  shell_fixture::StillPlayback playback;
  installShellPlayback(&playback);
  const ShellSlots savedSlots = shellSlots();
  shellSlots().pageFor(DesktopNavTab::together) = [this](const ShellPageArgs&) {
    return roomPanel(deps());
  };
  SignedInSession signedIn;
  SessionPort* savedSession = appPorts().session;
  appPorts().session = &signedIn;
  UiPreferences prefs;
  // Without animations a golden image does not depend on the moment it is taken.
  prefs.animationQuality.set(kit::AnimationQuality::off);
  MemorySettings settings;
  for (const char* language : {"ru", "en"}) {
    i18n::uiLanguage().set(language);
    const std::string lang = language;
    root.setView(std::make_shared<RootApp>(prefs, settings));
    ASSERT_TRUE(waitFor([] { return mountedShellNav() != nullptr; })) << "no shell";
    mountedShellNav()->select(DesktopNavTab::together);
    // The Russian text is the key for translate(), so the same wait serves both languages.
    ASSERT_TRUE(waitFor([&] { return shows(i18n::translate("Создать комнату")); })) << dumpTexts();
    frames(20);
    EXPECT_TRUE(matchesGolden("room_shell_landing_" + lang)) << language;

    // The shell stays mounted: the page has to turn from the landing into the room on the
    // session's change alone.
    enterRoom(12, 2);
    ASSERT_TRUE(waitFor([&] { return shows("Вера"); })) << dumpTexts();
    frames(20);
    EXPECT_TRUE(matchesGolden("room_shell_queue_" + lang)) << language;
    // Leaving the room lets the second language begin at the landing again. The empty view then
    // drops the app, which refers to prefs and settings, while both are still alive.
    session_->clear();
    root.setView(kit::sizedBox(0, 0));
    frames(1);
  }
  appPorts().session = savedSession;
  shellSlots() = savedSlots;
  installShellPlayback(nullptr);
  playlistBackend() = savedBackend;
}

// The shell's room dialog is at most 460 wide with no room and 680 × 620
// in one, and follows the room while it is open.
TEST_F(RoomPanelTest, TheDialogWidensWhileTheUserIsInARoom) {
  EXPECT_EQ(roomDialogLimits(false).width, 460);
  // With no room there is no height limit, and the landing's content decides.
  EXPECT_FALSE(roomDialogLimits(false).height);
  EXPECT_EQ(roomDialogLimits(true).width, 680);
  EXPECT_EQ(roomDialogLimits(true).height, std::optional<double>(620));
  // Measured afresh on each call, as the dialog changes size while it is open.
  auto dialog = [this] { return test::boundsOfKey(root, kit::Key("room_dialog")); };
  showOpener();
  showRoomPanelDialog(*homeContext(), deps());
  ASSERT_TRUE(waitFor([&] { return shows(i18n::translate("Создать комнату")); })) << dumpTexts();
  frames(20);
  std::optional<kit::Rect> landing = dialog();
  ASSERT_TRUE(landing);
  EXPECT_LE(landing->width(), 460);
  // The lower bound keeps a collapsed dialog from passing the check above.
  EXPECT_GT(landing->width(), 400) << "the landing fills the narrow frame";
  EXPECT_TRUE(matchesGolden("room_dialog_landing_ru"));
  // Joined while the dialog is open: the same dialog grows.
  enterRoom(12, 2);
  ASSERT_TRUE(waitFor([&] { return shows("Вера"); })) << dumpTexts();
  frames(20);
  std::optional<kit::Rect> room = dialog();
  ASSERT_TRUE(room);
  EXPECT_NEAR(room->width(), 680, 0.5);
  EXPECT_LE(room->height(), 620.5);
  EXPECT_GT(room->height(), landing->height());
  session_->clear();
  frames(20);
  std::optional<kit::Rect> left = dialog();
  ASSERT_TRUE(left);
  EXPECT_LE(left->width(), 460) << "the landing again after leaving";
}

TEST_F(RoomPanelTest, DrawnInBothLanguages) {
  for (const char* language : {"ru", "en"}) {
    i18n::uiLanguage().set(language);
    const std::string lang = language;
    showHome([this](kit::BuildContext&) { return roomPanel(deps()); });
    frames(20);
    EXPECT_TRUE(matchesGolden("room_landing_" + lang)) << language;

    enterRoom(12, 2);
    showHome([this](kit::BuildContext&) { return roomPanel(deps()); });
    ASSERT_TRUE(waitFor([&] { return shows("Вера"); }));
    frames(20);
    EXPECT_TRUE(matchesGolden("room_queue_" + lang)) << language;
    // The tab's label depends on the unread count, so it is built from the current one to find the
    // text to tap.
    tapText(roomChatTabLabel(session_->unreadCount.value()));
    frames(20);
    EXPECT_TRUE(matchesGolden("room_chat_" + lang)) << language;

    showOpener();
    showRoomPanelDialog(*homeContext(), deps());
    frames(20);
    EXPECT_TRUE(matchesGolden("room_dialog_" + lang)) << language;

    showOpener();
    showTogetherSheet(*homeContext(), deps(), 0);
    frames(20);
    EXPECT_TRUE(matchesGolden("room_sheet_" + lang)) << language;
    // Without this the next language's first picture would show the room and not the landing.
    session_->clear();
  }
}

}  // namespace
}  // namespace zevo::ui
