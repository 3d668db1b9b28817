// The friends dialog and the people sheets against the fake service,
// headless: what a query finds, the own profile's actions (accepting a
// follower who already is a friend, a declined confirmation, an artist
// unfollowed and put back when the call fails), another profile's
// read-only rows, the search rules with their delays and stale answers,
// and the views drawn in both languages.
#include <gtest/gtest.h>

#include "toolkit/ui/widgets/text_field.h"
#include "ui/common/matching/text_match.h"
#include "ui/common/motion/tests/segment_pill.h"
#include "ui/social/friends_dialog.h"
#include "ui/social/people_sheets.h"
#include "ui/social/tests/social_view_fixture.h"

namespace zevo::ui {
namespace {

using zevo::test::FakeService;

UserSummary user(long long id, std::string name, std::optional<std::string> username = {}) {
  UserSummary u;
  u.id = id;
  u.name = std::move(name);
  u.username = std::move(username);
  return u;
}

FollowedArtistRef artist(std::string name, std::string source) {
  FollowedArtistRef a;
  a.name = std::move(name);
  a.source = std::move(source);
  return a;
}

std::vector<long long> ids(const std::vector<UserSummary>& users) {
  std::vector<long long> out;
  for (const auto& u : users) out.push_back(u.id);
  return out;
}

TEST(PeopleRules, QueriesMatchNamesAndUsernamesInAnyCase) {
  const std::vector<UserSummary> people{user(1, "Вера", "vera"), user(2, "Boris"),
                                        user(3, "Анна", "ANNA_k")};
  struct Case {
    const char* query;
    std::vector<long long> found;
  };
  const Case cases[] = {{"", {1, 2, 3}}, {"вер", {1}}, {"anna", {3}}, {"bor", {2}}, {"zz", {}}};
  for (const Case& c : cases)
    EXPECT_EQ(ids(filterPeople(people, lowerText(c.query))), c.found) << c.query;
  EXPECT_EQ(filterArtists({artist("Земфира", "youtube"), artist("Muse", "")}, "зем").size(), 1u);
  EXPECT_EQ(ids(newPeople({user(4, "a"), user(1, "b"), user(5, "c")}, people)),
            (std::vector<long long>{4, 5}));
}

TEST(PeopleRules, TheDialogFindsArtistsThenEachPersonOnceThenTheSearch) {
  const std::vector<UserSummary> friends{user(1, "Вера", "vera"), user(2, "Вероника")};
  const std::vector<UserSummary> followers{user(2, "Вероника"), user(3, "Иван", "ver_i")};
  const std::vector<UserSummary> following;
  const std::vector<UserSummary> remote{user(1, "Вера", "vera"), user(9, "Веранда")};
  const FriendsDialogMatches m =
      friendsDialogMatches("вер", {artist("Верка", "youtube"), artist("Muse", "soundcloud")},
                           {&friends, &followers, &following}, remote);
  ASSERT_EQ(m.artists.size(), 1u);
  EXPECT_EQ(m.artists[0].name, "Верка");
  EXPECT_EQ(ids(m.people), (std::vector<long long>{1, 2, 9}));
  EXPECT_TRUE(isSignedInUser(user(7, "x"), "id:7", 7, std::nullopt));
  EXPECT_TRUE(isSignedInUser(user(0, "x", "Anna"), "Anna", 0, "anna"));
  EXPECT_FALSE(isSignedInUser(user(0, "x"), "id:0", 0, std::nullopt));
}

class PeopleTest : public testing::SocialViewTest {
 protected:
  PeopleTest() : SocialViewTest({800, 720}) {
    social_.add_user("tok-a", 7, "anna", "Anna");
    social_.add_user("tok-b", 8, "boris", "Борис");
    social_.add_user("tok-c", 9, "vera", "Вера");
    social_.add_user("tok-d", 10, "dasha", "Даша");
    social_.add_user("tok-e", 11, "dasher", "Дашер");
    kit::block_on(client_->setSession("tok-a", Json{{"id", 7}, {"username", "anna"}}));
  }
  ProfilePageData ownData() {
    ProfilePageData d;
    d.isOwn = true;
    d.profile.name = "Anna";
    d.profile.friends = std::vector<UserSummary>{user(9, "Вера", "vera")};
    d.incoming = {user(9, "Вера", "vera"), user(8, "Борис", "boris")};
    d.outgoing = {user(10, "Даша", "dasha")};
    d.profile.followedArtists =
        std::vector<FollowedArtistRef>{artist("Земфира", "youtube"), artist("Muse", "")};
    return d;
  }
  void showDialog(ProfilePageData data, int tab) {
    FriendsDialogDeps d;
    d.api = client_.get();
    d.data = std::move(data);
    d.initialTab = tab;
    d.openUser = [this](const std::string& h) { opened_.push_back(h); };
    d.openOwnProfile = [this] { opened_.push_back("own"); };
    d.openArtist = [this](const FollowedArtistRef& a) { opened_.push_back("artist:" + a.name); };
    d.onChanged = [this] { ++changes_; };
    d.setArtistFollowed = [this](std::optional<std::string>, bool follow, std::string name,
                                 std::string source) -> kit::Task<void> {
      follows_.push_back((follow ? "+" : "-") + name + "@" + source);
      if (failFollow_) throw std::runtime_error("core");
      co_return;
    };
    showOpener();
    showFriendsDialog(*homeContext(), d);
    frames(8);
  }
  void type(const std::string& text) {
    auto* input = root.focusManager().textInput();
    ASSERT_NE(input, nullptr);
    input->commitText(text);
    frames(1);
  }
  std::size_t searches() {
    std::size_t n = 0;
    for (auto& r : fake_.requests()) n += r.path == "/api/users/search" ? 1 : 0;
    return n;
  }

  std::vector<std::string> opened_, follows_;
  int changes_ = 0;
  bool failFollow_ = false;
};

TEST_F(PeopleTest, AcceptingAFollowerWhoIsAFriendOnlyRemovesTheRow) {
  showDialog(ownData(), 1);
  ASSERT_TRUE(waitFor([&] { return shows("Борис"); })) << dumpTexts();
  EXPECT_EQ(count("Принять"), 2);
  std::vector<kit::RenderNode*> accept;
  testing::findTexts(root.renderRoot(), "Принять", accept);
  const kit::Rect first = accept.front()->rectIn(nullptr);  // Вера's row
  tapAt({first.left + first.width() / 2, first.top + first.height() / 2});
  ASSERT_TRUE(waitFor([&] { return changes_ == 1; }));
  frames(2);
  EXPECT_EQ(count("Принять"), 1);
  EXPECT_TRUE(shows("Друзья 1")) << dumpTexts();  // Вера is listed once
  EXPECT_TRUE(shows("Подписчики 1")) << dumpTexts();
  EXPECT_EQ(fake_.requests_to("POST", "/api/friends/vera").size(), 1u);
}

TEST_F(PeopleTest, ANoToTheConfirmationSendsNothing) {
  showDialog(ownData(), 0);
  ASSERT_TRUE(waitFor([&] { return shows("Вера"); }));
  const kit::Rect row = *rectOf("Вера");
  tapAt({window_.width / 2 + 540 / 2 - 60, row.top + 4});  // the remove button at the row's end
  ASSERT_TRUE(waitFor([&] { return shows("Удалить из друзей?"); })) << dumpTexts();
  EXPECT_TRUE(shows("Пользователь «Вера» будет удалён из списка друзей."));
  tapText("Нет");
  frames(6);
  EXPECT_TRUE(fake_.requests_to("DELETE", "/api/friends/vera").empty());
  EXPECT_EQ(changes_, 0);
  EXPECT_TRUE(shows("Вера"));
}

TEST_F(PeopleTest, AnUnfollowedArtistLowersTheCountAndComesBackWhenTheCallFails) {
  ProfilePageData d = ownData();
  d.outgoing.clear();  // only artists followed: the following tab opens on them
  showDialog(d, 5);
  ASSERT_TRUE(waitFor([&] { return shows("Земфира"); })) << dumpTexts();
  EXPECT_TRUE(shows("Подписки 2"));
  EXPECT_TRUE(shows("YouTube Music"));
  EXPECT_TRUE(shows("SoundCloud"));
  failFollow_ = true;
  std::vector<kit::RenderNode*> buttons;
  testing::findTexts(root.renderRoot(), "В подписках", buttons);
  ASSERT_EQ(buttons.size(), 2u);
  const kit::Rect b = buttons.front()->rectIn(nullptr);
  mouse_.wait(500);
  mouse_.down({b.left + b.width() / 2, b.top + b.height() / 2});
  mouse_.wait(40);
  mouse_.up();
  // The call fails at once here; the count and the button come back.
  ASSERT_TRUE(waitFor([&] { return shows("Подписки 2") && count("В подписках") == 2; }));
  EXPECT_EQ(follows_, (std::vector<std::string>{"-Земфира@youtube"}));
  failFollow_ = false;
  tapAt({b.left + b.width() / 2, b.top + b.height() / 2});
  ASSERT_TRUE(waitFor([&] { return shows("Подписаться"); }));
  EXPECT_TRUE(shows("Подписки 1"));
  EXPECT_EQ(follows_.back(), "-Земфира@youtube");
  EXPECT_EQ(changes_, 1);
}

TEST_F(PeopleTest, AnotherProfileOnlyOpens) {
  ProfilePageData d;
  d.profile.name = "Вера";
  d.profile.friends = std::vector<UserSummary>{user(8, "Борис", "boris"), user(7, "Anna", "anna")};
  d.followers = {user(10, "Даша", "dasha")};
  showDialog(d, 0);
  ASSERT_TRUE(waitFor([&] { return shows("Борис"); }));
  EXPECT_FALSE(shows("Принять"));
  EXPECT_FALSE(shows("Друзья и подписки"));
  EXPECT_TRUE(shows("Вера"));  // the title is the profile's name
  tapText("Anna");
  EXPECT_EQ(opened_, (std::vector<std::string>{"own"}));  // the signed-in user's own row
}

TEST_F(PeopleTest, TheDialogSearchesFromTwoLettersAfterItsDelayAndDropsStaleAnswers) {
  showDialog(ownData(), 0);
  ASSERT_TRUE(waitFor([&] { return shows("Вера"); }));
  type("@d");
  clock_.advance(std::chrono::milliseconds(400));
  frames(4);
  EXPECT_EQ(searches(), 0u);
  EXPECT_TRUE(shows("Никого не нашли"));  // the "@" is part of the local query
  // The first answer is slow; the text changes meanwhile, so it is dropped.
  social_.queue("GET", "/api/users/search",
                {zevo::test::Reply::json(R"({"users":[{"id":99,"name":"Старый ответ"}]})")
                     .with_delay(std::chrono::milliseconds(400))});
  type("as");
  frames(2);  // 100 ms: still waiting
  EXPECT_EQ(searches(), 0u);
  ASSERT_TRUE(waitFor([&] { return searches() == 1; }));
  EXPECT_EQ(fake_.requests()[fake_.requests().size() - 1].query_param("q"), "@das");
  type("h");
  ASSERT_TRUE(waitFor([&] { return searches() == 2 && shows("Даша"); })) << dumpTexts();
  zevo::test::pump_until([] { return false; }, 500);
  frames(4);
  EXPECT_FALSE(shows("Старый ответ"));
  EXPECT_EQ(count("Даша"), 1);
  EXPECT_TRUE(shows("ЛЮДИ") || shows("Люди")) << dumpTexts();
}

TEST_F(PeopleTest, ThePeopleSheetSearchesAllUsersAndListsOnlyNewOnes) {
  showOpener();
  PeopleSheetDeps d;
  d.api = client_.get();
  d.title = "Друзья";
  d.people = {user(10, "Даша", "dasha")};
  d.openUser = [this](const UserSummary& u) { opened_.push_back(u.name); };
  showProfilePeopleSheet(*homeContext(), d);
  frames(8);
  ASSERT_TRUE(shows("Даша"));
  type("@");
  clock_.advance(std::chrono::seconds(1));
  frames(2);
  EXPECT_EQ(searches(), 0u);
  type("d");
  clock_.advance(std::chrono::seconds(1));
  frames(2);
  EXPECT_EQ(searches(), 0u);  // "@d" is one character without the "@"
  EXPECT_TRUE(shows("Никого не нашли"));
  type("as");
  ASSERT_TRUE(waitFor([&] { return searches() == 1; }));
  ASSERT_TRUE(waitFor([&] { return shows("Все пользователи"); }));
  EXPECT_EQ(count("Даша"), 0);  // listed already: not a hit; "@das" is not in her name
  EXPECT_TRUE(shows("Дашер"));
  tapText("Дашер");
  EXPECT_EQ(opened_, (std::vector<std::string>{"Дашер"}));
  EXPECT_TRUE(shows("Все пользователи"));  // the sheet stays open
  type("zz");
  clock_.advance(std::chrono::seconds(1));
  ASSERT_TRUE(waitFor([&] { return searches() == 2; }));
  ASSERT_TRUE(waitFor([&] { return shows("Никого не нашли"); }));
}

TEST_F(PeopleTest, TheFollowingSheetOpensOnArtistsWhenItFollowsOnlyThem) {
  showOpener();
  FollowingSheetDeps d;
  d.artists = {artist("Земфира", "youtube"), artist("Bandcamp Band", "bandcamp")};
  d.openArtist = [this](const FollowedArtistRef& a) { opened_.push_back(a.name); };
  showFollowingSheet(*homeContext(), d);
  frames(8);
  EXPECT_TRUE(shows("Земфира"));
  EXPECT_EQ(count("SoundCloud"), 1);  // any source but "youtube"
  tapText("Земфира");
  frames(8);
  EXPECT_EQ(opened_, (std::vector<std::string>{"Земфира"}));
  EXPECT_FALSE(shows("Bandcamp Band"));  // the tap closed the sheet

  showFollowingSheet(*homeContext(), FollowingSheetDeps{});
  frames(8);
  EXPECT_TRUE(shows("Нет подписок на друзей"));
}

// The three tabs slide one pill: between two tabs just after a tap, then
// at rest on the tapped one.
TEST_F(PeopleTest, TheDialogsTabsSlideTheirPill) {
  showDialog(ownData(), 0);
  EXPECT_TRUE(testing::pillSlidesToTheSecondTab(
      root.renderRoot(), [&] { tapText(i18n::translate("Подписчики") + " 2"); },
      [&](int n) { frames(n); }));
  EXPECT_TRUE(shows("Борис"));
}

TEST_F(PeopleTest, DrawnInBothLanguages) {
  for (const char* language : {"ru", "en"}) {
    i18n::uiLanguage().set(language);
    showDialog(ownData(), 1);
    ASSERT_TRUE(waitFor([&] { return shows("Борис"); }));
    frames(20);
    EXPECT_TRUE(matchesGolden(std::string("friends_dialog_") + language)) << language;

    showOpener();
    PeopleSheetDeps d;
    d.title = i18n::translate("Подписчики");
    d.people = {user(10, "Даша", "dasha"), user(8, "Борис", "boris")};
    d.people[0].online = true;
    showProfilePeopleSheet(*homeContext(), d);
    frames(20);
    EXPECT_TRUE(matchesGolden(std::string("people_sheet_") + language)) << language;
  }
}

}  // namespace
}  // namespace zevo::ui
