// The notification settings: their reading rules, the round trip of their
// JSON form, and the calls against the fake service, where only a 200
// answer counts as the user's settings.
#include "ui/social/notification_prefs.h"

#include <gtest/gtest.h>

#include "tests/support/fake_social.h"
#include "ui/service/tests/service_fixture.h"

namespace zevo::ui {
namespace {

TEST(NotificationPrefsJson, MissingAndMistypedFieldsFallBackToTheirDefaults) {
  struct Case {
    const char* json;
    NotificationPrefs want;
  };
  NotificationPrefs offComments;
  offComments.comments = false;
  NotificationPrefs nobody;
  nobody.lobbyInvitePrivacy = "nobody";
  const Case cases[] = {
      {R"({})", NotificationPrefs::defaults()},
      {R"([1,2])", NotificationPrefs::defaults()},
      {R"({"friends":null,"comments":0,"updates":"false"})", NotificationPrefs::defaults()},
      {R"({"comments":false})", offComments},
      {R"({"lobby_invite_privacy":"everyone"})", NotificationPrefs::defaults()},
      {R"({"lobby_invite_privacy":"nobody"})", nobody},
      {R"({"lobby_invite_exceptions":[1,2]})", NotificationPrefs::defaults()},
  };
  for (const Case& c : cases)
    EXPECT_EQ(NotificationPrefs::fromJson(Json::parse(c.json)), c.want) << c.json;
}

TEST(NotificationPrefsJson, ExceptionsKeepPositiveIdsOnceInTheirOrder) {
  const auto e = InviteExceptions::fromJson(
      Json::parse(R"({"mode":"ALLOW","user_ids":[5,5,0,-3,7.9,"8",2]})"));
  EXPECT_EQ(e.mode, "disallow");
  EXPECT_EQ(e.userIds, (std::vector<long long>{5, 7, 2}));
  EXPECT_EQ(InviteExceptions::fromJson(Json::parse(R"({"mode":"allow"})")).mode, "allow");
}

TEST(NotificationPrefsJson, TheJsonFormReadsBackAsTheSameRecord) {
  NotificationPrefs p;
  p.playlistLikes = false;
  p.lobbyInvitePrivacy = "exceptions";
  p.lobbyInviteExceptions = {"allow", {3, 9}};
  EXPECT_EQ(NotificationPrefs::fromJson(p.toJson()), p);
  EXPECT_EQ(NotificationPrefs::fromJson(NotificationPrefs::defaults().toJson()),
            NotificationPrefs::defaults());
  EXPECT_EQ(p.toJson().size(), 8u);
}

class NotificationPrefsCalls : public testing::ServiceTest {
 protected:
  NotificationPrefsCalls() {
    social_.add_user("tok-a", 7, "anna", "Anna");
    run(client_->setSession("tok-a", Json{{"id", 7}, {"username", "anna"}}));
  }
  zevo::test::FakeSocial social_{fake_};
};

TEST_F(NotificationPrefsCalls, TheReadCarriesTheTokenAndOnlyA200Counts) {
  social_.set_prefs(7, Json{{"comments", false}});
  EXPECT_FALSE(run(fetchNotificationPrefs(*client_)).comments);
  auto sent = fake_.requests_to("GET", kNotificationPrefsPath);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].header("Authorization"), "Bearer tok-a");

  // A refusal is no set of defaults that the privacy dialog could save over
  // the real settings.
  social_.queue("GET", kNotificationPrefsPath, {zevo::test::FakeService::status(404)});
  EXPECT_EQ(failureCode(fetchNotificationPrefs(*client_)), "http_404");
  social_.queue("GET", kNotificationPrefsPath,
                {zevo::test::Reply::redirect(302, fake_.url("/elsewhere"))});
  EXPECT_EQ(failureCode(fetchNotificationPrefs(*client_)), "http_302");
  EXPECT_TRUE(fake_.requests_to("GET", "/elsewhere").empty());
  social_.queue("GET", kNotificationPrefsPath, {zevo::test::FakeService::non_object()});
  EXPECT_EQ(failureCode(fetchNotificationPrefs(*client_)), "bad_answer");
}

TEST_F(NotificationPrefsCalls, AnUnreachableServiceFailsTheRead) {
  makeClient(zevo::test::FakeService::refusing_base_url());
  EXPECT_EQ(failureCode(fetchNotificationPrefs(*client_)), "network");
}

TEST_F(NotificationPrefsCalls, APatchSendsOneKeyAndTheSaveTheWholeRecord) {
  const NotificationPrefs after = run(putNotificationPrefsPatch(*client_, "comment_likes", false));
  EXPECT_EQ(social_.last_body(kNotificationPrefsPath), (Json{{"comment_likes", false}}));
  EXPECT_FALSE(after.commentLikes);

  NotificationPrefs all = after;
  all.lobbyInvitePrivacy = "exceptions";
  all.lobbyInviteExceptions = {"allow", {4}};
  EXPECT_EQ(run(saveNotificationPrefs(*client_, all)), all);
  EXPECT_EQ(social_.last_body(kNotificationPrefsPath), all.toJson());

  social_.queue("PUT", kNotificationPrefsPath, {zevo::test::FakeService::error(500, "boom")});
  EXPECT_EQ(failureCode(putNotificationPrefsPatch(*client_, "friends", false)), "boom");
}

}  // namespace
}  // namespace zevo::ui
