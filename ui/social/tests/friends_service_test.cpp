// The friends resource against the fake service: the three lists and their
// reading rules, the saved copy, the two changing calls with their handles
// as one path segment, the user search and its query rule.
#include "ui/social/friends_service.h"

#include <gtest/gtest.h>

#include "tests/support/fake_social.h"
#include "ui/service/tests/service_fixture.h"

namespace zevo::ui {
namespace {

using zevo::test::FakeService;

// Checks the friends calls at two levels: readers and rules on plain values, then whole calls run
// against a fake social service. FriendsCalls seeds three users and signs the client in as user 7,
// and its tests compare what a call returns with the fake's own state or its request log. The
// session decides whose side of a friendship is seen, so changing sides takes a new client and
// another session. Scripted replies are queued before the call that should meet them.
TEST(FriendListsJson, MalformedPartsGiveEmptyListsOrSkippedElements) {
  imageServiceBase() = "https://svc.example";
  // The number 5 is skipped while its neighbour is kept, and the absent incoming key reads as an
  // empty list. An avatar on another host is dropped without losing its user.
  const FriendLists l = FriendLists::fromJson(Json::parse(R"({
    "friends": [5, {"id": 2, "name": "Vera", "username": "vera"}],
    "outgoing": [{"id": 3, "name": "Ivan", "avatar_url": "https://evil.example/a.png"}]
  })"));
  ASSERT_EQ(l.friends.size(), 1u);
  EXPECT_EQ(l.friends[0].id, 2);
  EXPECT_TRUE(l.incoming.empty());
  ASSERT_EQ(l.outgoing.size(), 1u);
  EXPECT_FALSE(l.outgoing[0].avatarUrl);
  EXPECT_TRUE(FriendLists::fromJson(Json::parse(R"({"friends":{"a":1}})")).friends.empty());
}

TEST(UserQueries, TwoCharactersAfterTheFirstAtSign) {
  struct Case {
    const char* text;
    bool searches;
  };
  // The leading at sign is not counted: "@a" leaves one character and fails, while "@ab" leaves
  // two and passes just as "ab" does.
  const Case cases[] = {{"@", false}, {"@a", false}, {"@ab", true},
                        {"ab", true}, {"a", false},  {"ёж", true}};
  for (const Case& c : cases) EXPECT_EQ(isSearchableUserQuery(c.text), c.searches) << c.text;
}

TEST(FriendConfirmations, TheNameGoesIntoTheMessage) {
  EXPECT_EQ(friendConfirmText(FriendRemoval::decline, "Vera").message,
            "Заявка в друзья от «Vera» будет отклонена.");
  EXPECT_EQ(friendConfirmText(FriendRemoval::remove, "Vera").title, "Удалить из друзей?");
  EXPECT_EQ(friendConfirmText(FriendRemoval::cancel, "Vera").message,
            "Отправленная заявка в друзья будет отменена.");
}

class FriendsCalls : public testing::ServiceTest {
 protected:
  FriendsCalls() {
    social_.add_user("tok-a", 7, "anna", "Anna");
    social_.add_user("tok-b", 8, "boris", "Boris");
    // A username with a space and a slash, for the path test below.
    social_.add_user("tok-c", 9, "a b/c", "Odd");
    run(client_->setSession("tok-a", Json{{"id", 7}, {"username", "anna"}}));
  }
  zevo::test::FakeSocial social_{fake_};
};

TEST_F(FriendsCalls, ARequestThenItsAcceptanceMakeFriendsAndNotifyEachSide) {
  EXPECT_EQ(run(respondFriendRequest(*client_, "boris"))["state"], "outgoing");
  EXPECT_TRUE(social_.requested(7, 8));
  ASSERT_EQ(social_.notifications(8).size(), 1u);
  EXPECT_EQ(social_.notifications(8)[0].kind, "friend_request");

  const FriendLists mine = run(loadFriendLists(*client_));
  ASSERT_EQ(mine.outgoing.size(), 1u);
  EXPECT_EQ(mine.outgoing[0].username, "boris");

  // From here on client_ speaks for the other user, so the same request shows up as incoming.
  makeClient(fake_.base_url());
  run(client_->setSession("tok-b", Json{{"id", 8}, {"username", "boris"}}));
  EXPECT_EQ(run(loadFriendLists(*client_)).incoming.size(), 1u);
  // The call that sent the request also accepts it: user 7 has already asked, so the state is
  // "friends" and not "outgoing".
  EXPECT_EQ(run(respondFriendRequest(*client_, "id:7"))["state"], "friends");
  EXPECT_TRUE(social_.friends(7, 8));
  EXPECT_EQ(social_.notifications(7).back().kind, "friend_accept");
  run(removeFriend(*client_, "anna"));
  EXPECT_FALSE(social_.friends(7, 8));
}

TEST_F(FriendsCalls, HandlesTravelAsOnePathSegment) {
  run(respondFriendRequest(*client_, "id:9"));
  // This is the same user 9 as above, now by username. Its slash has to become %2F, or it would
  // split the path into two segments.
  run(respondFriendRequest(*client_, "a b/c"));
  auto log = fake_.requests();
  std::vector<std::string> targets;
  for (auto& r : log)
    if (r.method == "POST") targets.push_back(r.target);
  EXPECT_EQ(targets, (std::vector<std::string>{"/api/friends/id%3A9", "/api/friends/a%20b%2Fc"}));
}

TEST_F(FriendsCalls, TheSavedCopyAnswersOfflineAndACachedOnlyLoadAsksNothing) {
  EXPECT_EQ(failureCode(loadFriendLists(*client_, {.cachedOnly = true})), "no saved copy");
  social_.befriend(7, 8);
  EXPECT_EQ(run(loadFriendLists(*client_)).friends.size(), 1u);
  // Settling before the log is cleared keeps leftover work of the first load from being counted
  // against the next one.
  settle();
  fake_.clear_log();
  EXPECT_EQ(run(loadFriendLists(*client_, {.cachedOnly = true})).friends.size(), 1u);
  EXPECT_TRUE(fake_.requests().empty());

  // A dead network: the saved lists, unless a stale answer is refused.
  social_.queue("GET", kFriendsPath, {FakeService::reset(), FakeService::reset()});
  EXPECT_EQ(run(loadFriendLists(*client_)).friends.size(), 1u);
  // Two resets are queued for one load, so a second attempt would fail too. With allowStale off
  // the error reaches the caller although saved lists exist.
  social_.queue("GET", kFriendsPath, {FakeService::reset(), FakeService::reset()});
  EXPECT_EQ(failureCode(loadFriendLists(*client_, {.allowStale = false})), "network");
}

TEST_F(FriendsCalls, TheSearchReadsUsersAndPassesTheQueryAsTyped) {
  const auto found = run(searchUsers(*client_, "@bor"));
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].id, 8);
  EXPECT_EQ(fake_.requests().back().target, "/api/users/search?q=%40bor");
  // A users value that is not an array reads as no results and not as a failure, unlike the server
  // error below.
  social_.queue("GET", "/api/users/search", {zevo::test::Reply::json(R"({"users":{"x":1}})")});
  EXPECT_TRUE(run(searchUsers(*client_, "zz")).empty());
  social_.queue("GET", "/api/users/search", {FakeService::error(500, "boom")});
  EXPECT_EQ(failureCode(searchUsers(*client_, "zz")), "boom");
}

}  // namespace
}  // namespace zevo::ui
