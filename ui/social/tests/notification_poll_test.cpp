// The notification poll: what each kind of item shows, the walk over a real
// answer of the fake service (first run, marks, preferences, quiet runs),
// one poll at a time with a mark that never goes back, and the update
// notice that is shown once per version.
#include "ui/social/notification_poll.h"

#include <gtest/gtest.h>

#include "tests/support/main_loop.h"
#include "toolkit/async/combinators.h"
#include "ui/social/tests/poll_fixture.h"

namespace zevo::ui {
namespace {

// Checks the way from a raw notification to what the user sees, first through the pure mapping
// functions, then through whole polls against the fake service. A poll asks for what came after
// the mark stored in secrets_, shows the items it can map, and moves the mark on. A run with no
// stored mark shows nothing and just stores one, so several tests poll once before adding the
// items they expect to see. Results are read from shown_, snacks_ and unread_. The update notice
// belongs to the same poll but keeps a seen mark of its own.
TEST(NotificationItems, EachKindHasItsTitleBodyAndPayload) {
  const Json actor = {{"id", 8}, {"username", "boris"}, {"name", "Boris"}};
  struct Case {
    const char* kind;
    const char* ref;
    const char* text;
    const char* title;
    const char* body;
    const char* payload;
  };
  // A reply's ref decides its title and payload: "t:12" puts #12 in the title and leads to
  // "feedback", while "ticket:abc" has no number to show and is passed on whole. An empty text
  // falls back to a fixed body, and markup in the text becomes plain characters.
  const Case cases[] = {
      {"friend_request", "", "", "Boris хочет добавить тебя в друзья",
       "Открой профиль, чтобы принять", "u:boris"},
      {"friend_accept", "", "", "Boris теперь в друзьях", "", "u:boris"},
      {"comment", "", "Hi", "Boris оставил(а) комментарий в профиле", "Hi", "u:boris"},
      {"comment_like", "", "Hi", "Boris нравится твой комментарий", "Hi", "u:boris"},
      {"listen_invite", "R00M", "", "Boris зовёт слушать вместе", "Нажми, чтобы присоединиться",
       "r:R00M"},
      {"playlist_like", "pl1", "Night", "Boris нравится твой плейлист", "Night", "p:pl1"},
      {"system_reply", "t:12", "Done<br/>&amp; closed", "Ответ команды Zevo Music · #12",
       "Done\n& closed", "feedback"},
      {"system_reply", "ticket:abc", "", "Ответ команды Zevo Music",
       "Обновлён статус вашего обращения", "ticket:abc"},
  };
  for (const Case& c : cases) {
    Json item = {{"id", 3}, {"kind", c.kind}, {"actor", actor}, {"text", c.text}};
    // An empty string in the table means the item has no ref key at all, not a blank one.
    if (*c.ref) item["ref"] = c.ref;
    auto n = notificationForItem(item, false);
    ASSERT_TRUE(n) << c.kind;
    EXPECT_EQ(n->title, c.title) << c.kind;
    EXPECT_EQ(n->body, c.body) << c.kind;
    EXPECT_EQ(n->payload, c.payload) << c.kind;
  }
  EXPECT_FALSE(notificationForItem(Json{{"id", 3}, {"kind", "mystery"}}, false));
  auto en =
      notificationForItem(Json{{"id", 3}, {"kind", "system_reply"}, {"ref", "ticket:5"}}, true);
  EXPECT_EQ(en->title, "Reply from Zevo Music · #5");
  EXPECT_EQ(en->body, "Your ticket status was updated");
}

TEST(NotificationItems, TheActorHandleFallsBackToTheHandleAndTheId) {
  struct Case {
    Json actor;
    const char* payload;
  };
  // An empty username is passed over for the handle, then for the id. An id of 0 does not count,
  // which leaves the bare "u:" prefix.
  const Case cases[] = {
      {{{"username", ""}, {"handle", "h1"}, {"id", 4}}, "u:h1"},
      {{{"id", 4}}, "u:id:4"},
      {{{"id", 0}, {"name", "X"}}, "u:"},
  };
  for (const Case& c : cases) {
    auto n =
        notificationForItem(Json{{"id", 1}, {"kind", "friend_accept"}, {"actor", c.actor}}, false);
    EXPECT_EQ(n->payload, c.payload) << c.actor.dump();
  }
}

TEST(NotificationItems, IdsAreTheRemainderBy100000) {
  EXPECT_EQ(notificationIdOf(1234567), 34567);
  // C++'s own % would give -7 here; the id has to be brought into range, so -7 + 100000 = 99993.
  EXPECT_EQ(notificationIdOf(-7), 99993);
  EXPECT_EQ(notificationIdOf(100000), 0);
  // A body of spaces counts as none, so the text is the title without a colon.
  EXPECT_EQ(notificationSnackText({1, "T", "  ", ""}), "T");
  EXPECT_EQ(notificationSnackText({1, "T", "b", ""}), "T: b");
}

TEST_F(PollTest, WithoutATokenTheCounterIsClearedAndNothingIsAsked) {
  const char* const tokens[] = {"", nullptr};
  for (const char* token : tokens) {
    if (token)
      secrets_[kSessionTokenKey] = token;
    else
      secrets_.erase(kSessionTokenKey);
    // Set again in each round, so that the empty token and the missing one each have to clear it.
    unread_ = 5;
    poll({.inApp = true});
    EXPECT_EQ(unread_, 0);
  }
  EXPECT_EQ(pollRequests(), 0u);
}

TEST_F(PollTest, TheFirstRunOnlyStoresTheMarkAndTheNextShowsWhatCameAfter) {
  // Ten items take the ids 1 to 10, which is why the mark becomes 10 and the next two items are 11
  // and 12.
  for (int i = 0; i < 10; ++i) social_.notify(7, "comment", 8, "", "old " + std::to_string(i));
  poll({.inApp = true});
  EXPECT_EQ(secrets_[kNotifLastIdKey], "10");
  EXPECT_TRUE(shown_.empty());
  EXPECT_EQ(unread_, 10);

  social_.notify(7, "friend_request", 8);
  social_.notify(7, "mystery", 8);
  poll({.inApp = true});
  EXPECT_EQ(lastPoll(fake_).target, "/api/notifications?after=10");
  EXPECT_EQ(titles(), (std::vector<std::string>{"Boris хочет добавить тебя в друзья"}));
  EXPECT_EQ(shown_[0].id, 11);
  EXPECT_EQ(secrets_[kNotifLastIdKey], "12");  // past the unknown kind too
  EXPECT_EQ(snacks_, (std::vector<std::string>{
                         "Boris хочет добавить тебя в друзья: Открой профиль, чтобы принять"}));
  EXPECT_EQ(lastPoll(fake_).header("Authorization"), "Bearer tok-a");
}

TEST_F(PollTest, MarksThatAreAbsentOrNotNumbers) {
  // This answer carries no latest_id. Storing "0" still ends the first run, so later items can be
  // shown.
  fake_.server().route("GET", "/api/notifications", zevo::test::Reply::json(R"({"items":[]})"));
  poll();
  EXPECT_EQ(secrets_[kNotifLastIdKey], "0");

  // A mark that is not a number is read as 0 and not as a missing one: the item below is shown,
  // which a first run would not do.
  secrets_[kNotifLastIdKey] = "abc";
  social_.notify(7, "friend_accept", 8);
  // The route set above keeps giving its fixed empty answer, so a second service supplies the real
  // one. The new poller takes the rest of its deps from the fixture, so its results land in the
  // same shown_ and secrets_.
  FakeService other;
  FakeSocial otherSocial(other);
  otherSocial.add_user("tok-a", 7, "anna", "Anna");
  otherSocial.add_user("tok-b", 8, "boris", "Boris");
  otherSocial.notify(7, "friend_accept", 8);
  NotificationPoller::Deps d = deps();
  d.baseUrl = other.base_url();
  NotificationPoller p(std::move(d));
  kit::block_on(p.poll({}));
  EXPECT_EQ(lastPoll(other).target, "/api/notifications?after=0");
  EXPECT_EQ(titles(), (std::vector<std::string>{"Boris теперь в друзьях"}));
}

TEST_F(PollTest, PreferencesQuietRunsAndPushedItems) {
  poll();  // first run
  // This preference goes by a different name from the kind it silences, "listen_invite".
  social_.set_prefs(7, Json{{"lobby_invite_notify", false}});
  social_.notify(7, "listen_invite", 8, "R1");
  social_.notify(7, "comment", 8, "", "pushed already", Json{{"pushed", true}});
  poll();
  // No push channel here: a pushed item is shown by the poll.
  EXPECT_EQ(titles(), (std::vector<std::string>{"Boris оставил(а) комментарий в профиле"}));
  EXPECT_TRUE(snacks_.empty());  // not in the app

  social_.notify(7, "friend_accept", 8);
  poll({.quiet = true});
  EXPECT_EQ(shown_.size(), 1u);
  // A quiet run moves the mark as usual, so what it held back is not shown later.
  EXPECT_EQ(secrets_[kNotifLastIdKey], "3");

  // A notification that cannot be shown does not stop the walk.
  failShow_ = true;
  social_.notify(7, "friend_accept", 8);
  poll();
  // The mark passes the item whose showing failed, so the next poll does not ask for it again.
  EXPECT_EQ(secrets_[kNotifLastIdKey], "4");
}

TEST_F(PollTest, AFailedOrMalformedAnswerKeepsTheMark) {
  poll();
  social_.notify(7, "friend_accept", 8);
  const std::string before = secrets_[kNotifLastIdKey];
  // A server error, a body that is not JSON, and a valid object whose item id is a string. In the
  // last case the mark must not jump to the offered 9.
  for (auto reply : {FakeService::status(500), FakeService::non_object("not json"),
                     zevo::test::Reply::json(R"({"latest_id":9,"items":[{"id":"x"}]})")}) {
    fake_.server().route("GET", "/api/notifications", reply);
    poll();
    EXPECT_EQ(secrets_[kNotifLastIdKey], before);
    EXPECT_TRUE(shown_.empty());
  }
}

TEST_F(PollTest, OverlappingTriggersRunOneMorePollAndTheMarkNeverGoesBack) {
  poll();
  social_.notify(7, "friend_accept", 8);
  // The first answer is slow and comes from before a newer item.
  fake_.server().route(
      "GET", "/api/notifications",
      FakeService::slow(
          zevo::test::Reply::json(
              R"({"latest_id":1,"items":[{"id":1,"kind":"friend_accept","actor":{"name":"Boris","username":"boris"}}]})"),
          std::chrono::milliseconds(150)));
  // The stored mark is now ahead of the answer's latest_id of 1, so a poll that simply copied that
  // value would take it back from 5 to 1.
  secrets_[kNotifLastIdKey] = "5";
  std::vector<kit::Task<void>> polls;
  polls.push_back(poller_.poll({}));
  polls.push_back(poller_.poll({}));
  polls.push_back(poller_.poll({}));
  kit::block_on(kit::when_all(std::move(polls)));
  // The further poll may still be running when the three tasks are done, so the count waits for
  // the poller to be idle.
  ASSERT_TRUE(zevo::test::pump_until([&] { return !poller_.running(); }));
  EXPECT_EQ(pollRequests(), 3u);  // the first run, then one for the two triggers
  EXPECT_EQ(secrets_[kNotifLastIdKey], "5");
}

TEST_F(PollTest, AnUpdateIsAnnouncedOncePerVersionAndOnlyWhenWanted) {
  poll();
  data_.set_version(
      R"({"linux":{"version_code":2105,"version_name":"1.2.5","deb_url":"/packages/p.deb"}})");
  autoUpdate_ = true;
  poll({.inApp = true});
  ASSERT_EQ(shown_.size(), 1u);
  EXPECT_EQ(shown_[0].id, kUpdateNoticeId);
  EXPECT_EQ(shown_[0].title, "Вышла Zevo Music 1.2.5");
  EXPECT_EQ(shown_[0].body, "Открой настройки, чтобы обновить");
  EXPECT_EQ(shown_[0].payload, "update");
  // The version code is stored, not the name, and the next poll compares against it to stay
  // silent.
  EXPECT_EQ(secrets_[kNotifUpdateSeenKey], "2105");
  EXPECT_EQ(autoStarts_, 1);
  poll();
  EXPECT_EQ(shown_.size(), 1u);

  data_.set_version(
      R"({"linux":{"version_code":2106,"version_name":"1.2.6","notes":"Fixes","deb_url":"/packages/p.deb"}})");
  social_.set_prefs(7, Json{{"updates", false}});
  // The earlier polls asked for the version too, so their requests are cleared before checking
  // that this one does not.
  fake_.clear_log();
  poll({.inApp = true});
  EXPECT_TRUE(fake_.requests_to("GET", "/api/app/version").empty());
  // With no preferences stored, update notices count as wanted.
  social_.set_prefs(7, Json::object());
  poll();
  ASSERT_EQ(shown_.size(), 2u);
  EXPECT_EQ(shown_[1].body, "Fixes");
  EXPECT_EQ(autoStarts_, 1);  // outside the app nothing is downloaded
}

}  // namespace
}  // namespace zevo::ui
