// The room session: its state rules (versions, indexes, the retry delays,
// the published window, chat messages, unread counts, the host check), the
// protocol against the fake service's rooms (create, join, the long poll,
// "not_found", leaving offline), and the player following a room on the
// virtual clock (in step at 2000 ms but not 2001, tracks that do not
// resolve, at most 8 resolving at once).
#include "ui/social/room_session.h"

#include <gtest/gtest.h>

#include "tests/support/fake_social.h"
#include "tests/support/main_loop.h"
#include "toolkit/async/completer.h"
#include "ui/player/player_controller.h"
#include "ui/player/tests/player_test_support.h"
#include "ui/service/tests/service_fixture.h"

namespace zevo::ui {
namespace {

using namespace std::chrono_literals;
using zevo::test::FakeService;
using zevo::test::Reply;

Json roomTrack(const std::string& id) {
  return Json{{"source", "youtube"}, {"id", id},           {"title", "Title " + id},
              {"artist", "Artist"},  {"artwork", nullptr}, {"duration", 200.0}};
}

Json queueOf(const std::vector<std::string>& ids) {
  Json q = Json::array();
  for (const auto& id : ids) q.push_back(roomTrack(id));
  return q;
}

TEST(RoomRules, StateFieldsAndRetryDelays) {
  const Json s = Json::parse(R"({"version":4.7,"index":2,"playing":1,
      "queue":[{"source":"youtube","id":"a"},7,{"source":"sc","id":"b"}]})");
  EXPECT_EQ(roomVersionOf(s), 4);
  EXPECT_EQ(roomStateIndex(s), 2);
  EXPECT_FALSE(roomPlayingOf(s));
  EXPECT_EQ(roomQueueKeysOf(s), (std::vector<std::string>{"youtube:a", "sc:b"}));
  std::vector<long long> delays;
  for (int f = 0; f < 6; ++f) delays.push_back(roomRetryDelay(f).count());
  EXPECT_EQ(delays, (std::vector<long long>{2, 4, 6, 8, 10, 10}));
}

TEST(RoomRules, APublishedQueueIsAWindowAroundTheCurrentTrack) {
  using test::track;
  using test::tracks;
  const RoomQueueWindow big = roomQueueWindow(tracks(700), 600);
  ASSERT_EQ(big.tracks.size(), 150u);
  EXPECT_EQ(big.tracks.front().id, "t550");
  EXPECT_EQ(big.tracks.back().id, "t699");
  EXPECT_EQ(big.index, 50);

  std::vector<core::Track> mixed = tracks(3);
  mixed.insert(mixed.begin() + 1, track("mine", 100, "local"));
  const RoomQueueWindow fromLocal = roomQueueWindow(mixed, 1);
  EXPECT_EQ(fromLocal.tracks.size(), 3u);
  EXPECT_EQ(fromLocal.index, 0);
  EXPECT_EQ(roomQueueWindow(mixed, 3).index, 2);
  EXPECT_TRUE(roomQueueWindow({track("a", 1, "local")}, 0).tracks.empty());
}

TEST(RoomRules, ChatMessagesNamesAndTimes) {
  const auto now = std::chrono::system_clock::now();
  const long long future =
      std::chrono::duration_cast<std::chrono::seconds>((now + 1h).time_since_epoch()).count();
  const Json s = Json{
      {"messages", Json::array({Json{{"id", 1},
                                     {"user_id", 7},
                                     {"username", "anna"},
                                     {"text", "hi"},
                                     {"created_at", 1700000000}},
                                Json{{"id", 2}, {"created_at", 1700000000000LL}},
                                Json{{"id", 3}, {"name", "Vera"}, {"created_at", future}}, 5})}};
  const auto m = roomChatMessages(s);
  ASSERT_EQ(m.size(), 3u);
  EXPECT_EQ(m[0].name, "anna");
  EXPECT_EQ(m[0].time->time_since_epoch(), std::chrono::seconds(1700000000));
  EXPECT_EQ(m[1].name, "Zevo Music");
  EXPECT_EQ(m[1].time, m[0].time);                          // seconds and milliseconds alike
  EXPECT_LE(*m[2].time, std::chrono::system_clock::now());  // never ahead of now
  EXPECT_EQ(maxRoomMessageId(s), 3);
}

class RoomProtocol : public testing::ServiceTest {
 protected:
  RoomProtocol() {
    social_.add_user("tok-a", 7, "anna", "Anna");
    social_.add_user("tok-b", 8, "boris", "Boris");
    social_.set_poll_hold(50ms);
    signIn("tok-a", 7, "anna");
  }
  void signIn(const std::string& token, long long id, const std::string& name) {
    run(client_->setSession(token, Json{{"id", id}, {"username", name}}));
  }
  std::unique_ptr<RoomSession> session() {
    RoomSession::Deps d;
    d.api = client_.get();
    return std::make_unique<RoomSession>(std::move(d));
  }
  zevo::test::FakeSocial social_{fake_};
};

TEST_F(RoomProtocol, CreatingWithoutAQueueSendsAnEmptyRoomAndMakesTheUserHost) {
  auto s = session();
  run(s->create());
  EXPECT_EQ(social_.last_body("/api/rooms"),
            (Json{{"queue", Json::array()}, {"index", 0}, {"position_ms", 0}, {"playing", false}}));
  EXPECT_TRUE(s->inRoom());
  EXPECT_TRUE(s->isHost());
  const std::string code = *s->roomCode();
  // A member joins through the service; the held poll brings the new state.
  social_.room_action(code, 7, Json{{"action", "chat"}, {"text", "mine"}});
  ASSERT_TRUE(zevo::test::pump_until([&] { return s->version() >= 2; }));
  EXPECT_EQ(s->unreadCount.value(), 0);  // the user's own message
  run(s->leave());
  EXPECT_FALSE(s->inRoom());
  EXPECT_FALSE(social_.room(code));  // the host's leave ends the room
}

TEST_F(RoomProtocol, UnreadCountsOtherUsersMessagesUntilTheChatIsOpen) {
  const std::string code = social_.create_room(8, queueOf({"a"}), 0, false);
  social_.room_action(code, 8, Json{{"action", "chat"}, {"text", "before"}});
  auto s = session();
  run(s->join(code));
  EXPECT_EQ(s->unreadCount.value(), 0);  // older than the join
  EXPECT_FALSE(s->isHost());
  social_.room_action(code, 8, Json{{"action", "chat"}, {"text", "one"}});
  ASSERT_TRUE(zevo::test::pump_until([&] { return s->unreadCount.value() == 1; }));
  s->setChatOpen(true);
  EXPECT_EQ(s->unreadCount.value(), 0);
  social_.room_action(code, 8, Json{{"action", "chat"}, {"text", "two"}});
  const long long v = social_.room(code)->version;
  ASSERT_TRUE(zevo::test::pump_until([&] { return s->version() == v; }));
  EXPECT_EQ(s->unreadCount.value(), 0);
}

TEST_F(RoomProtocol, AnOlderVersionChangesNothingAndAClosedRoomIsReportedOnce) {
  const std::string code = social_.create_room(8, queueOf({"a"}), 0, false);
  auto s = session();
  int closed = 0;
  s->onClosed = [&] { ++closed; };
  run(s->join(code));
  int notified = 0;
  auto sub = s->state.listen([&] { ++notified; });
  Json old = *s->state.value();
  old["version"] = 0;
  s->applyState(old);
  EXPECT_EQ(notified, 0);
  social_.close_room(code);
  ASSERT_TRUE(zevo::test::pump_until([&] { return !s->inRoom(); }));
  EXPECT_EQ(closed, 1);
}

TEST_F(RoomProtocol, LeavingOfflineClearsTheRoomAtOnce) {
  const std::string code = social_.create_room(8, queueOf({"a"}), 0, false);
  auto s = session();
  run(s->join(code));
  social_.queue("POST", "/api/rooms/" + code + "/leave",
                {FakeService::reset(), FakeService::reset()});
  auto done = kit::start(s->leave());
  EXPECT_FALSE(s->inRoom());
  ASSERT_TRUE(zevo::test::pump_until([&] { return done.ready(); }));
}

TEST_F(RoomProtocol, APollHeldAtTheLeaveIsDroppedAndNoneFollows) {
  const std::string code = social_.create_room(8, queueOf({"a"}), 0, false);
  auto polls = [&] {
    std::size_t n = 0;
    for (const auto& r : fake_.requests())
      if (r.method == "GET" && r.path == "/api/rooms/" + code) ++n;
    return n;
  };
  social_.set_poll_hold(400ms);
  auto s = session();
  run(s->join(code));
  ASSERT_TRUE(zevo::test::pump_until([&] { return polls() >= 1; })) << "no long poll";
  const std::size_t held = polls();
  run(s->leave());
  EXPECT_FALSE(s->inRoom());
  // The host moves on while the poll is still held: its newer answer
  // arrives after the leave and changes nothing.
  social_.room_action(code, 8, Json{{"action", "chat"}, {"text", "after"}});
  zevo::test::pump_until([] { return false; }, 1200);
  EXPECT_FALSE(s->inRoom());
  EXPECT_FALSE(s->state.value());
  EXPECT_EQ(s->unreadCount.value(), 0);
  EXPECT_EQ(polls(), held) << "a poll was sent after the leave";
}

TEST_F(RoomProtocol, ASessionGoneWhileItsPollIsHeldLeavesTheNextClientAlone) {
  // The held poll of a session that is gone (with its service client) must
  // not come back to life: it once resumed into the freed client and cut
  // the next client's requests off.
  const std::string code = social_.create_room(8, queueOf({"a"}), 0, false);
  auto polls = [&] {
    std::size_t n = 0;
    for (const auto& r : fake_.requests())
      if (r.method == "GET" && r.path == "/api/rooms/" + code) ++n;
    return n;
  };
  for (int round = 0; round < 4; ++round) {
    // The held poll ends in a dropped connection, after its session is gone.
    social_.queue("GET", "/api/rooms/" + code,
                  {FakeService::slow(FakeService::reset(), 100ms),
                   FakeService::slow(FakeService::reset(), 100ms)});
    auto s = session();
    const std::size_t before = polls();
    run(s->join(code));
    ASSERT_TRUE(zevo::test::pump_until([&] { return polls() > before; })) << "no long poll";
    s.reset();
    makeClient(fake_.base_url());
    signIn("tok-a", 7, "anna");
    // The next client's join is under way when the old poll fails.
    const Json answer{{"code", code}, {"version", 1}, {"queue", queueOf({"a"})}};
    social_.queue("POST", "/api/rooms/" + code + "/join",
                  {FakeService::slow(Reply::json(answer.dump()), 300ms)});
    auto next = session();
    EXPECT_EQ(failureCode(next->join(code)), "") << "round " << round;
    zevo::test::pump_until([] { return false; }, 300);  // the held polls fail
    EXPECT_EQ(failureCode(next->sendChat("still here")), "") << "round " << round;
    next.reset();
    makeClient(fake_.base_url());
    signIn("tok-a", 7, "anna");
  }
}

TEST_F(RoomProtocol, APositionQueuedBehindASlowActionIsSentAsItIsWhenItLeaves) {
  const std::string code = social_.create_room(7, queueOf({"a", "b"}), 0, true);
  auto s = session();
  run(s->join(code));
  // The first action's answer takes 400 ms; the ones after it wait.
  social_.queue("POST", "/api/rooms/" + code + "/action",
                {FakeService::slow(Reply::json("{}"), 400ms)});
  s->sendControl("seek", std::nullopt, 10'000);
  s->sendControl("seek", std::nullopt, 20'000);
  s->sendControl("pause", std::nullopt, 21'000);
  ASSERT_TRUE(zevo::test::pump_until([&] { return social_.room_actions(code).size() >= 2; }));
  const std::vector<Json> sent = social_.room_actions(code);
  ASSERT_EQ(sent.size(), 2u);
  // The room played on while the seek waited its turn; a pause stands still.
  const long long seek = sent[0]["position_ms"];
  EXPECT_GE(seek, 20'350);
  EXPECT_LT(seek, 22'000);
  EXPECT_EQ(sent[1]["position_ms"], 21'000);
}

TEST_F(RoomProtocol, TheHostIsFoundByIdElseByUsername) {
  auto s = session();
  struct Case {
    Json host;
    bool mine;
  };
  const Case cases[] = {{Json{{"id", 7}}, true},
                        {Json{{"id", 7}, {"username", "vera"}}, true},
                        {Json{{"id", 9}, {"username", "anna"}}, true},
                        {Json{{"id", 9}, {"username", "vera"}}, false},
                        {Json{{"id", 9}}, false},
                        {Json{{"username", "anna"}}, true},
                        {Json{{"username", "vera"}}, false},
                        {Json::object(), false}};
  for (const Case& c : cases) {
    s->applyState(Json{{"version", 1}, {"host", c.host}});
    EXPECT_EQ(s->isHost(), c.mine) << c.host.dump();
  }
  s->applyState(Json{{"version", 1}, {"queue", Json::array()}});
  EXPECT_FALSE(s->isHost());  // a state without a host object
  // A user without a username is the host only by id.
  signIn("tok-a", 7, "");
  s->applyState(Json{{"version", 1}, {"host", Json{{"id", 9}, {"username", ""}}}});
  EXPECT_FALSE(s->isHost());
  s->applyState(Json{{"version", 1}, {"host", Json{{"id", 7}}}});
  EXPECT_TRUE(s->isHost());
}

class RoomFollowing : public test::PlayerTest {
 protected:
  RoomFollowing() {
    run(controller_.init());
    RoomSession::Deps d;
    d.player = [this] { return &controller_; };
    d.trackFromLink = [this](core::Track r) -> kit::Task<core::Track> {
      ++inFlight_;
      peak_ = std::max(peak_, inFlight_);
      co_await kit::delay(50ms);
      --inFlight_;
      ++resolved_;
      co_return co_await services_.trackFromLink(r);
    };
    session_ = std::make_unique<RoomSession>(std::move(d));
  }
  // A room state without a code: nothing is sent, the player follows.
  Json state(std::vector<std::string> ids, int index, bool playing, long long positionMs,
             long long version) {
    return Json{{"version", version},
                {"index", index},
                {"playing", playing},
                {"position_ms", positionMs},
                {"queue", queueOf(ids)}};
  }
  void settleSync() {
    auto f = kit::start(session_->idle());
    for (int i = 0; i < 5000 && !f.ready(); ++i) advance(1ms);
  }

  test::FakeAudioEngine engine_;
  test::FakeServices services_;
  PlayerController controller_{engine_, services_};
  std::unique_ptr<RoomSession> session_;
  int inFlight_ = 0, peak_ = 0, resolved_ = 0;
};

TEST_F(RoomFollowing, TheCurrentTrackPlaysAtTheRoomPositionAndTheStepTestHasItsEdge) {
  session_->applyJoin(state({"a", "b", "c"}, 1, true, 30000, 1));
  settleSync();
  EXPECT_EQ(controller_.room, session_.get());
  ASSERT_TRUE(controller_.currentTrack());
  EXPECT_EQ(controller_.currentTrack()->id, "b");
  EXPECT_TRUE(controller_.activePlayerView().playing());
  EXPECT_NEAR(controller_.position().count() / 1000.0, 30000, 500);

  // Paused room, then the local player exactly 2000 ms and 2001 ms ahead.
  const Json paused = state({"a", "b", "c"}, 1, false, 30000, 2);
  session_->applyState(paused);
  settleSync();
  EXPECT_FALSE(controller_.activePlayerView().playing());
  const long long local = controller_.position().count() / 1000;
  Json ahead = paused;
  ahead["position_ms"] = local - 2000;
  EXPECT_TRUE(session_->isInStep(paused, ahead));
  ahead["position_ms"] = local - 2001;
  EXPECT_FALSE(session_->isInStep(paused, ahead));
  ahead["messages"] = Json::array({Json{{"id", 1}}});
  ahead["position_ms"] = local;
  EXPECT_TRUE(session_->isInStep(paused, ahead));
  session_->clear();
  EXPECT_EQ(controller_.room, nullptr);
}

TEST_F(RoomFollowing, UnresolvedTracksKeepTheRoomsIndexesApart) {
  session_->applyJoin(state({"a", "gone1", "c", "d"}, 2, true, 0, 1));
  settleSync();
  ASSERT_TRUE(controller_.currentTrack());
  EXPECT_EQ(controller_.currentTrack()->id, "c");
  EXPECT_EQ(controller_.absoluteIndex(), 1);
  EXPECT_EQ(session_->roomIndexOf(1), 2);  // local 1 is the room's 2
  EXPECT_EQ(session_->roomIndexOf(2), 3);
  EXPECT_EQ(session_->localIndexOfRoom(1), 1);  // the missing one: the next resolved
  // Jumping to the room's last item lands on the local last one.
  session_->applyState(state({"a", "gone1", "c", "d"}, 3, true, 0, 2));
  settleSync();
  EXPECT_EQ(controller_.currentTrack()->id, "d");
}

TEST_F(RoomFollowing, AtMostEightTracksResolveAtOnceTheCurrentFirst) {
  std::vector<std::string> ids;
  for (int i = 0; i < 40; ++i) ids.push_back("x" + std::to_string(i));
  session_->applyJoin(state(ids, 30, true, 0, 1));
  settleSync();
  EXPECT_LE(peak_, kRoomResolveLimit);
  EXPECT_GE(peak_, 2);
  EXPECT_EQ(controller_.currentTrack()->id, "x30");
}

TEST_F(RoomFollowing, ALongQueuePlaysItsCurrentTrackFirstAndFollowsTheRestOnceResolved) {
  std::vector<std::string> ids;
  for (int i = 0; i < 40; ++i) ids.push_back("x" + std::to_string(i));
  const int& resolved = resolved_;
  session_->applyJoin(state(ids, 30, true, 60'000, 1));
  // The current track plays after one round of resolving, not five.
  for (int i = 0;
       i < 2000 && !(controller_.currentTrack() && controller_.activePlayerView().playing()); ++i)
    advance(1ms);
  ASSERT_TRUE(controller_.currentTrack());
  EXPECT_EQ(controller_.currentTrack()->id, "x30");
  EXPECT_LE(resolved, kRoomResolveLimit) << "played before the rest resolved";
  EXPECT_LT(controller_.windowOffset() + int(controller_.queue().size()), 40);
  EXPECT_NEAR(controller_.position().count() / 1000.0, 60'000, 1000);
  settleSync();
  EXPECT_EQ(resolved, 40);
  EXPECT_LE(peak_, kRoomResolveLimit);
  // The whole room queue once resolved (the queue from the loading window's
  // start on).
  EXPECT_EQ(controller_.windowOffset() + int(controller_.queue().size()), 40);
  EXPECT_EQ(controller_.currentTrack()->id, "x30") << "the playing track went on";
  EXPECT_EQ(controller_.absoluteIndex(), 30);
  EXPECT_EQ(session_->roomIndexOf(31), 31);
  EXPECT_TRUE(controller_.activePlayerView().playing());
}

TEST_F(RoomFollowing, InARoomTheControlsDoNotShuffleAndLocalTracksStayHome) {
  session_->applyJoin(state({"a", "b"}, 0, true, 0, 1));
  settleSync();
  run(controller_.toggleShuffle());
  run(controller_.addToQueue({test::track("mine", 100, "local")}));
  EXPECT_EQ(services_.toasts,
            (std::vector<std::string>{"В общей комнате порядок общий",
                                      "Файлы с телефона недоступны в общей комнате"}));
}

// Two members of one room, each a real session client with its own player,
// against the fake service: the host's play, pause, seek and next reach the
// other member's player through the long poll within 1.5 s, track and
// position; the host's close ends the room for the member.
class RoomBetweenClients : public testing::ServiceTest {
 protected:
  struct Member {
    std::unique_ptr<ApiClient> api;
    test::FakeAudioEngine engine;
    test::FakeServices services;
    std::unique_ptr<PlayerController> player;
    std::unique_ptr<RoomSession> room;
    int closed = 0;
    // Tracks resolved from the room, and a hold on all but "t0" while set.
    int resolves = 0;
    std::optional<kit::Completer<void>> hold;
  };
  RoomBetweenClients() {
    social_.add_user("tok-a", 7, "anna", "Anna");
    social_.add_user("tok-b", 8, "boris", "Boris");
    social_.set_poll_hold(200ms);
    join(host_, "tok-a", 7, "anna");
    join(guest_, "tok-b", 8, "boris");
  }
  ~RoomBetweenClients() override {
    for (Member* m : {&guest_, &host_}) m->room->clear();
  }
  void join(Member& m, const std::string& token, long long id, const std::string& name) {
    ApiClient::Options o;
    o.config = ServiceConfig::parse(fake_.base_url());
    o.etagDirectory = dir_.path() / name / "zevo_json_cache";
    o.sessionFallbackFile = dir_.path() / name / "support" / kSessionFallbackName;
    o.secrets = std::make_shared<testing::MemorySecrets>();
    o.status = &monitor_;
    o.proxy = &proxy_;
    m.api = std::make_unique<ApiClient>(std::move(o));
    auto signIn = kit::start(m.api->setSession(token, Json{{"id", id}, {"username", name}}));
    ASSERT_TRUE(until([&] { return signIn.ready(); }));
    m.player = std::make_unique<PlayerController>(m.engine, m.services);
    await(m.player->init());
    RoomSession::Deps d;
    d.api = m.api.get();
    PlayerController* player = m.player.get();
    d.player = [player] { return player; };
    test::FakeServices* services = &m.services;
    Member* member = &m;
    d.trackFromLink = [services, member](core::Track r) -> kit::Task<core::Track> {
      ++member->resolves;
      if (member->hold && r.id != "t0") {
        kit::Future<void> held = member->hold->future();
        co_await std::move(held);
      }
      co_return co_await services->trackFromLink(std::move(r));
    };
    m.room = std::make_unique<RoomSession>(std::move(d));
    int* closed = &m.closed;
    m.room->onClosed = [closed] { ++*closed; };
  }
  // Real time: the sockets, the long poll and the players all run on it.
  bool until(const std::function<bool()>& done, kit::Duration limit = 10s) {
    return zevo::test::pump_until(
        done, int(std::chrono::duration_cast<std::chrono::milliseconds>(limit).count()));
  }
  // Waits for the task, both clocks running.
  void await(kit::Task<void> task) {
    auto f = kit::start(std::move(task));
    ASSERT_TRUE(until([&] { return f.ready(); })) << [&] {
      std::string log;
      for (auto& r : fake_.requests()) log += r.method + " " + r.target + "\n";
      return log;
    }();
  }
  long long positionMs(Member& m) { return m.player->position().count() / 1000; }
  std::string currentId(Member& m) {
    auto t = m.player->currentTrack();
    return t ? t->id : "";
  }
  bool follows(kit::Duration within, const std::string& id, long long positionMs,
               std::optional<bool> playing = std::nullopt) {
    return until(
        [&] {
          if (currentId(guest_) != id) return false;
          if (playing && guest_.player->activePlayerView().playing() != *playing) return false;
          return std::llabs(this->positionMs(guest_) - positionMs) <= 1500;
        },
        within);
  }

  zevo::test::FakeSocial social_{fake_};
  Member host_, guest_;
};

TEST_F(RoomBetweenClients, TheHostsPlaybackReachesTheOtherMemberAndTheCloseEndsIt) {
  await(host_.player->playQueue(test::tracks(3), 0));
  // Some way into the first track.
  await(host_.player->seek(std::chrono::seconds(20)));
  await(host_.room->create());
  ASSERT_TRUE(host_.room->isHost());
  const std::string code = host_.room->roomCode().value_or("");
  ASSERT_FALSE(code.empty());

  await(guest_.room->join(code));
  ASSERT_TRUE(follows(1500ms, "t0", positionMs(host_), true))
      << currentId(guest_) << " at " << positionMs(guest_) << " ms, the host at "
      << positionMs(host_);

  await(host_.player->pause());
  ASSERT_TRUE(follows(1500ms, "t0", positionMs(host_), false)) << positionMs(guest_);

  await(host_.player->seek(std::chrono::seconds(90)));
  ASSERT_TRUE(follows(1500ms, "t0", 90'000, false)) << positionMs(guest_);

  await(host_.player->play());
  await(host_.player->skipNext());
  ASSERT_TRUE(follows(1500ms, "t1", positionMs(host_), true))
      << currentId(guest_) << " at " << positionMs(guest_) << ", the host " << currentId(host_)
      << " at " << positionMs(host_) << ", the room " << social_.room(code)->position_ms << " @"
      << social_.room(code)->index;
  EXPECT_EQ(social_.room(code)->index, 1);

  await(host_.room->leave());
  ASSERT_TRUE(until([&] { return guest_.closed == 1; })) << "the member never heard the close";
  EXPECT_FALSE(guest_.room->inRoom());
  EXPECT_EQ(guest_.player->room, nullptr);
}

// The creator's room is made from the creator's own queue: those tracks
// play already, so none is resolved again and the queue stays whole while
// the room lasts and after it is closed (it was cut to the current track
// while the rest resolved, and a close in between left it so).
TEST_F(RoomBetweenClients, TheCreatorsQueueStaysWholeInTheRoomAndAfterItsClose) {
  await(host_.player->playQueue(test::tracks(12), 0));
  ASSERT_EQ(host_.player->queueLength(), 12u);
  host_.hold.emplace();
  await(host_.room->create());
  await(host_.room->idle());
  EXPECT_EQ(host_.resolves, 0) << "the creator's own tracks were resolved again";
  EXPECT_EQ(host_.player->queueLength(), 12u);
  await(host_.room->leave());
  host_.hold->complete();
  (void)until([] { return false; }, 300ms);  // what was held resolves now
  EXPECT_FALSE(host_.room->inRoom());
  ASSERT_EQ(host_.player->queueLength(), 12u) << "the local queue lost tracks";
  for (std::size_t i = 0; i < 12; ++i)
    EXPECT_EQ(host_.player->queueAt(i).id, "t" + std::to_string(i));
  ASSERT_TRUE(host_.player->currentTrack());
  EXPECT_EQ(host_.player->currentTrack()->id, "t0");
}

}  // namespace
}  // namespace zevo::ui
