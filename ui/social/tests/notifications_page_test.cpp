// The notifications page against the fake service, headless: the rows of
// each kind with their descriptions and actions, accepting a request, a
// setting that fails to save, the signed-out page, and the page as drawn
// in both languages.
#include "ui/social/notifications_page.h"

#include <gtest/gtest.h>

#include "toolkit/ui/widgets/text_field.h"
#include "ui/social/friend_requests_dialog.h"
#include "ui/social/tests/social_view_fixture.h"

namespace zevo::ui {
namespace {

using zevo::test::FakeService;

TEST(NotificationRows, DescriptionsTitlesTicketsAndTimes) {
  struct Case {
    Json item;
    const char* description;
    const char* title;
  };
  const Json actor = {{"id", 8}, {"name", "Boris"}, {"username", "boris"}};
  const Case cases[] = {
      {{{"kind", "friend_request"}, {"actor", actor}}, "хочет добавить вас в друзья", "Boris"},
      {{{"kind", "friend_accept"}, {"actor", {{"username", "b"}}}},
       "принял(а) заявку в друзья",
       "b"},
      {{{"kind", "comment"}, {"text", "Класс"}}, "прокомментировал(а): «Класс»", "Zevo Music"},
      {{{"kind", "comment"}}, "оставил(а) комментарий", "Zevo Music"},
      {{{"kind", "comment_like"}}, "оценил(а) ваш комментарий", "Zevo Music"},
      {{{"kind", "listen_invite"}}, "зовёт слушать вместе", "Zevo Music"},
      {{{"kind", "playlist_like"}}, "оценил(а) ваш плейлист", "Zevo Music"},
      {{{"kind", "system_reply"}, {"actor", actor}},
       "Ответ по вашему обращению",
       "Команда Zevo Music"},
      {{{"kind", "system_reply"}, {"text", "<b>Готово</b>"}},
       "<b>Готово</b>",
       "Команда Zevo Music"},
      {{{"kind", "other"}, {"text", "as is"}}, "as is", "Zevo Music"},
  };
  for (const Case& c : cases) {
    const NotificationItem n = NotificationItem::fromJson(c.item);
    EXPECT_EQ(notificationDescription(n), c.description) << c.item.dump();
    EXPECT_EQ(notificationTitle(n), c.title) << c.item.dump();
  }
  EXPECT_EQ(notificationTicket(NotificationItem::fromJson({{"ref", "ticket:42"}})), 42);
  EXPECT_FALSE(notificationTicket(NotificationItem::fromJson({{"ref", "ticket:ab"}})));
  EXPECT_EQ(NotificationItem::fromJson({{"created_at", 1700000000}}).at,
            NotificationItem::fromJson({{"created_at", 1700000000000LL}}).at);
  EXPECT_FALSE(NotificationItem::fromJson({{"created_at", 0}}).at);
  EXPECT_EQ(notificationItemsOf(Json::parse(R"({"items":[1,{"kind":"x"}]})")).size(), 1u);
}

class NotificationsPageTest : public testing::SocialViewTest {
 protected:
  NotificationsPageTest() {
    social_.add_user("tok-a", 7, "anna", "Anna");
    social_.add_user("tok-b", 8, "boris", "Борис");
    social_.add_user("tok-c", 9, "vera", "Вера");
  }
  void signIn() {
    kit::block_on(client_->setSession("tok-a", Json{{"id", 7}, {"username", "anna"}}));
  }
  void showRequests() {
    FriendRequestsDialogDeps d;
    d.api = client_.get();
    d.openProfile = [this](const std::string& h) { opened_.push_back(h); };
    root.setView(provideAppTheme(violetTheme(), kit::navigator([d](kit::BuildContext&) {
                                   return std::make_shared<FriendRequestsDialog>(d);
                                 })));
    frames(2);
  }
  void show() {
    NotificationsPageDeps d;
    d.api = client_.get();
    d.unreadCount = &unread_;
    d.joinRoom = [this](const std::string& code) { joined_.push_back(code); };
    d.openProfile = [this](const std::string& h) { opened_.push_back(h); };
    showHome([d](kit::BuildContext&) { return notificationsPage(d); });
  }
  // Taps the switch at the right end of the row holding this title.
  void tapSwitchOf(const std::string& title) {
    std::vector<kit::RenderNode*> all;
    testing::findTexts(root.renderRoot(), title, all);
    ASSERT_FALSE(all.empty());
    kit::RenderNode* row = all.back();
    // Up to the card's width: the switch sits at the row's right end.
    while (row->parent() && row->parent()->rectIn(nullptr).width() <= 770) row = row->parent();
    const kit::Rect r = row->rectIn(nullptr);
    const kit::Rect t = all.back()->rectIn(nullptr);
    tapAt({r.right - 40, t.top + t.height() / 2});
  }
  void seed() {
    social_.befriend(7, 9);
    social_.request(8, 7);
    social_.notify(7, "friend_request", 8);
    social_.notify(7, "friend_request", 9);
    social_.notify(7, "listen_invite", 9, "ROOM1");
    social_.notify(7, "comment", 8, "", "Отличный вкус");
    social_.notify(7, "system_reply", 0, "ticket:12", "Готово");
  }

  kit::ValueNotifier<int> unread_{5};
  std::vector<std::string> joined_, opened_;
};

TEST_F(NotificationsPageTest, SignedOutItAsksForTheSignInAndSendsNothing) {
  show();
  ASSERT_TRUE(waitFor([&] { return shows("Войди в аккаунт, чтобы получать уведомления"); }));
  EXPECT_EQ(unread_.value(), 0);
  EXPECT_FALSE(shows("Настройки уведомлений"));
  EXPECT_TRUE(fake_.requests().empty());
}

TEST_F(NotificationsPageTest, RowsActAndTheReadMarkFollowsTheLoad) {
  signIn();
  seed();
  show();
  ASSERT_TRUE(waitFor([&] { return shows("Команда Zevo Music"); }));
  EXPECT_EQ(count("Принять"), 1);  // Вера is a friend already
  EXPECT_EQ(count("✓ В друзьях"), 1);
  EXPECT_EQ(count("Войти"), 1);
  EXPECT_FALSE(shows("Мои обращения"));  // no feedback sheet to open
  ASSERT_TRUE(waitFor([&] { return social_.seen_id(7) == 5; }));
  EXPECT_EQ(unread_.value(), 0);

  tapText("Войти");
  EXPECT_EQ(joined_, (std::vector<std::string>{"ROOM1"}));
  std::vector<kit::RenderNode*> accept;
  testing::findTexts(root.renderRoot(), "Принять", accept);
  ASSERT_EQ(accept.size(), 1u);
  const kit::Rect at = accept[0]->rectIn(nullptr);
  for (int i = 0; i < 2; ++i) {  // the second tap finds the request busy
    mouse_.wait(500);
    mouse_.down({at.left + at.width() / 2, at.top + at.height() / 2});
    mouse_.wait(40);
    mouse_.up();
    frames(1);
  }
  ASSERT_TRUE(waitFor([&] { return count("✓ В друзьях") == 2; }));
  EXPECT_TRUE(social_.friends(7, 8));
  EXPECT_EQ(fake_.requests_to("POST", "/api/friends/boris").size(), 1u);
  tapText("Борис");
  EXPECT_FALSE(opened_.empty());
}

TEST_F(NotificationsPageTest, ASettingThatCannotBeSavedComesBack) {
  signIn();
  show();
  ASSERT_TRUE(waitFor([&] { return shows("Комментарии в профиле"); }));
  EXPECT_TRUE(shows("Пока новых уведомлений нет"));
  social_.queue("PUT", "/api/notifications/prefs", {FakeService::error(500, "boom")});
  tapSwitchOf("Комментарии в профиле");
  ASSERT_TRUE(waitFor([&] {
    return !fake_.requests_to("PUT", "/api/notifications/prefs").empty();
  })) << "the switch was not reached";
  ASSERT_TRUE(waitFor([&] { return shows("Не получилось сохранить"); })) << dumpTexts();
  EXPECT_EQ(social_.prefs(7), Json::object());
  // Back on: a second change saves.
  tapSwitchOf("Комментарии в профиле");
  ASSERT_TRUE(waitFor([&] { return social_.prefs(7) == Json{{"comments", false}}; }));
}

TEST_F(NotificationsPageTest, AFailedFriendListFailsTheLoad) {
  signIn();
  seed();
  social_.queue("GET", "/api/friends", {FakeService::status(500), FakeService::status(500)});
  show();
  ASSERT_TRUE(waitFor([&] { return shows("Не получилось — проверь интернет"); }));
}

TEST_F(NotificationsPageTest, FriendRequestsListsSearchesAndSendsARequest) {
  signIn();
  social_.request(8, 7);
  social_.befriend(7, 9);
  showRequests();
  ASSERT_TRUE(waitFor([&] { return shows("Входящие заявки"); }));
  EXPECT_TRUE(shows("Борис"));
  EXPECT_TRUE(shows("Вера"));
  EXPECT_EQ(count("Удалить"), 1);
  tapText("Принять");
  ASSERT_TRUE(waitFor([&] { return !shows("Входящие заявки"); }));
  EXPECT_TRUE(social_.friends(7, 8));
  EXPECT_EQ(count("Удалить"), 2);

  social_.add_user("tok-d", 10, "dasha", "Даша");
  auto* input = root.focusManager().textInput();
  ASSERT_NE(input, nullptr);
  input->commitText("@das");
  frames(1);
  EXPECT_TRUE(shows("Никого не найдено"));  // before the debounce
  ASSERT_TRUE(waitFor([&] { return shows("Даша"); }));
  tapText("Добавить");
  ASSERT_TRUE(waitFor([&] { return social_.requested(7, 10); }));
}

TEST_F(NotificationsPageTest, AFailedFirstLoadOfFriendRequestsSaysSo) {
  signIn();
  social_.queue("GET", "/api/friends", {FakeService::error(500, "boom")});
  showRequests();
  ASSERT_TRUE(waitFor([&] { return shows("Не получилось — проверь интернет"); }));
  EXPECT_FALSE(shows("У вас пока нет друзей"));
}

TEST_F(NotificationsPageTest, FriendRequestsDrawnInBothLanguages) {
  signIn();
  social_.request(8, 7);
  social_.befriend(7, 9);
  for (const char* language : {"ru", "en"}) {
    i18n::uiLanguage().set(language);
    FriendRequestsDialogDeps d;
    d.api = client_.get();
    showOpener();
    showFriendRequestsDialog(*homeContext(), d);
    ASSERT_TRUE(waitFor([&] { return shows("Борис") && shows("Вера"); })) << dumpTexts();
    frames(20);
    EXPECT_TRUE(matchesGolden(std::string("friend_requests_") + language)) << language;
  }
}

TEST_F(NotificationsPageTest, DrawnInBothLanguages) {
  signIn();
  seed();
  for (const char* language : {"ru", "en"}) {
    i18n::uiLanguage().set(language);
    show();
    ASSERT_TRUE(waitFor([&] { return count("Anna") == 0 && (shows("Борис")); }));
    frames(20);
    EXPECT_TRUE(matchesGolden(std::string("notifications_") + language)) << language;
  }
}

}  // namespace
}  // namespace zevo::ui
