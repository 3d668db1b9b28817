// The connection against the loopback WebSocket of the fake service, its
// timers on the virtual clock: handshake, topics, back-off, keep-alive,
// catch-up, resume, session changes.
#include "ui/service/realtime/realtime_client.h"

#include <gtest/gtest.h>

#include <atomic>

#include "tests/support/fake_user_data.h"
#include "tests/support/main_loop.h"
#include "toolkit/async/clock.h"
#include "ui/service/realtime/realtime_socket.h"
#include "ui/service/tests/service_fixture.h"

namespace zevo::ui::testing {
namespace {

using nlohmann::json;
using zevo::test::pump_until;
using namespace std::chrono_literals;

// The ftp row shows that a scheme other than https maps to ws and is not rejected. An empty
// optional compares unequal to the expected text, so an address that fails to parse fails its row.
TEST(RealtimeSocketUrl, FollowsTheServiceBase) {
  const std::pair<const char*, const char*> cases[] = {
      {"https://svc.example:8443/base/", "wss://svc.example:8443/base/api/ws"},
      {"https://svc.example", "wss://svc.example/api/ws"},
      {"http://127.0.0.1:5000", "ws://127.0.0.1:5000/api/ws"},
      {"http://127.0.0.1:5000/a/b", "ws://127.0.0.1:5000/a/b/api/ws"},
      {"ftp://host/x/", "ws://host/x/api/ws"},
  };
  for (const auto& [base, want] : cases) EXPECT_EQ(realtimeSocketUrl(base), want) << base;
  EXPECT_FALSE(realtimeSocketUrl("not a url"));
}

// The argument counts from 0, so the first retry waits 1 s; from index 5 on the delay stays at 30
// s.
TEST(RealtimeBackoff, GrowsToThirtySeconds) {
  std::vector<int> got;
  for (int i = 0; i < 8; ++i) got.push_back(realtimeBackoffSeconds(i));
  EXPECT_EQ(got, (std::vector<int>{1, 2, 4, 8, 15, 30, 30, 30}));
}

// Timers run on the virtual clock and fire only when a test advances it, while socket traffic
// takes real time and needs the main loop pumped. The three hooks only count their calls, so a
// test can tell which catch-up work ran and how often.
class RealtimeTest : public ServiceTest {
 protected:
  RealtimeTest() {
    // The lifecycle is one instance for the whole process, so state left by an earlier test would
    // otherwise carry over.
    kit::Lifecycle::instance().reset_for_test();
    data_.add_user("tok-1", 7);
    data_.add_user("tok-2", 8);
    rt_ = std::make_unique<RealtimeClient>(*client_, "me");
    rt_->hooks.syncNow = [this] { ++syncs_; };
    rt_->hooks.pollNotifications = [this]() -> kit::Task<void> {
      ++polls_;
      co_return;
    };
    rt_->hooks.fetchWaveState = [this]() -> kit::Task<void> {
      ++waves_;
      co_return;
    };
  }
  // Destroyed by hand so that settle() runs after the realtime client is gone but while the clock,
  // the fake data and the base fixture still exist.
  ~RealtimeTest() override {
    rt_.reset();
    settle();
  }

  // The token and id should be one of the pairs added in the constructor: tok-1 with 7, or tok-2
  // with 8.
  void signIn(const std::string& token, long long id) {
    run(client_->setSession(token, json{{"id", id}}));
    settle();
  }
  // The virtual clock stands still here, so a test waiting for a reconnect must first advance it
  // past the back-off.
  bool waitConnected() {
    return pump_until([&] { return rt_->connected(); }, 5000);
  }
  // Messages the client sent on the socket, oldest first.
  std::vector<std::string> sent() {
    std::vector<std::string> out;
    for (auto& m : fake_.server().ws_received()) out.push_back(m.message.data);
    return out;
  }
  // Counts handshake requests, refused ones included, which lets the back-off test count attempts
  // that never become a connection.
  size_t upgrades() {
    size_t n = 0;
    for (auto& r : fake_.requests())
      if (r.websocket) ++n;
    return n;
  }
  // Lets socket traffic land without moving the virtual clock.
  void pumpFor(int ms) {
    // The condition is never true, so the loop runs for the full time. Tests use this before
    // asserting that something did not happen.
    pump_until([] { return false; }, ms);
  }

  // override_ refers to clock_, and rt_ is declared after both, so members are destroyed in an
  // order that keeps the clock alive longest.
  kit::VirtualClock clock_;
  kit::ClockOverride override_{clock_};
  zevo::test::FakeUserData data_{fake_};
  std::unique_ptr<RealtimeClient> rt_;
  int syncs_ = 0, polls_ = 0, waves_ = 0;
};

// Topics taken before the connection exists are held and sent once it opens. Four calls give two
// messages: the repeated topic is sent once and the empty one is dropped.
TEST_F(RealtimeTest, ConnectsWithTheBearerTokenAndReplaysTopics) {
  rt_->subscribe("playlist:abc");
  rt_->subscribe("playlist:abc");
  rt_->subscribe("profile:7");
  rt_->subscribe("");
  signIn("tok-1", 7);
  rt_->start();
  ASSERT_TRUE(waitConnected());
  ASSERT_TRUE(fake_.server().wait_for_ws_messages(2, 3000ms));
  auto log = fake_.requests();
  auto up = std::find_if(log.begin(), log.end(), [](auto& r) { return r.websocket; });
  ASSERT_NE(up, log.end());
  EXPECT_EQ(up->path, "/api/ws");
  EXPECT_EQ(up->header("Authorization"), "Bearer tok-1");
  EXPECT_EQ(sent(), (std::vector<std::string>{R"({"topic":"playlist:abc","type":"sub"})",
                                              R"({"topic":"profile:7","type":"sub"})"}));
  // Counted: the first unsubscribe keeps the topic, the second sends "unsub".
  rt_->unsubscribe("playlist:abc");
  // Dropping a topic that was never held must neither send anything nor disturb the count of the
  // others.
  rt_->unsubscribe("not-held");
  rt_->unsubscribe("playlist:abc");
  rt_->subscribe("profile:9");
  ASSERT_TRUE(fake_.server().wait_for_ws_messages(4, 3000ms));
  // Gives an unwanted fifth message time to arrive; without it the size check below could pass too
  // early.
  pumpFor(50);
  EXPECT_EQ(sent().at(2), R"({"topic":"playlist:abc","type":"unsub"})");
  EXPECT_EQ(sent().at(3), R"({"topic":"profile:9","type":"sub"})");
  EXPECT_EQ(sent().size(), 4u);
}

// The refused handshake makes the client ask for the user. That request is still answered normally
// for tok-1, so the session survives and only the socket keeps retrying.
TEST_F(RealtimeTest, RefusedHandshakeRefreshesTheUserAndBacksOff) {
  zevo::test::WsScript refusing;
  // Returning a response refuses the upgrade, so every attempt ends in a 401 and the delays can
  // grow.
  refusing.admit = [](const zevo::test::RecordedRequest&) {
    return std::optional(zevo::test::FakeService::error(401, "bad_token"));
  };
  fake_.server().websocket("/api/ws", refusing);
  signIn("tok-1", 7);
  rt_->start();
  ASSERT_TRUE(pump_until([&] { return rt_->reconnectScheduled(); }, 5000));
  EXPECT_TRUE(pump_until([&] { return !fake_.requests_to("GET", "/api/me").empty(); }, 5000));
  EXPECT_TRUE(rt_->catchUpPending());
  // 1, 2, 4, 8, 15, then 30 s between attempts.
  for (int seconds : {1, 2, 4, 8, 15, 30, 30}) {
    const size_t before = upgrades();
    // Stops 1 ms short of the delay to prove the attempt is not early, then adds the last one. For
    // 4 s that is 3999 ms with no new handshake, then 1 ms and exactly one.
    clock_.advance(std::chrono::seconds(seconds) - 1ms);
    pumpFor(20);
    EXPECT_EQ(upgrades(), before) << seconds;
    clock_.advance(1ms);
    ASSERT_TRUE(pump_until([&] { return upgrades() == before + 1; }, 5000)) << seconds;
    // The next timer must be armed before the loop advances the clock again, or that advance would
    // pass before the timer exists and the attempt would come late.
    ASSERT_TRUE(pump_until([&] { return rt_->reconnectScheduled(); }, 5000)) << seconds;
  }
  EXPECT_TRUE(client_->token());  // the service still knows the user
}

// Follows one interruption through: the drop marks a catch-up as pending, the first back-off step
// of 1 s reconnects, and the hello on the new link runs each hook once and clears the mark.
TEST_F(RealtimeTest, DroppedLinkCatchesUpOnTheNextHello) {
  signIn("tok-1", 7);
  rt_->start();
  ASSERT_TRUE(waitConnected());
  pumpFor(50);  // the first hello: nothing to catch up
  EXPECT_EQ(syncs_, 0);
  fake_.server().ws_drop("/api/ws");
  ASSERT_TRUE(pump_until([&] { return !rt_->connected(); }, 5000));
  EXPECT_TRUE(rt_->catchUpPending());
  clock_.advance(1s);
  ASSERT_TRUE(waitConnected());
  ASSERT_TRUE(pump_until([&] { return syncs_ == 1; }, 5000));
  EXPECT_EQ(polls_, 1);
  EXPECT_EQ(waves_, 1);
  EXPECT_EQ(rt_->notificationsRevision.value(), 1);
  EXPECT_FALSE(rt_->catchUpPending());
  EXPECT_EQ(rt_->attempt(), 0);  // the hello reset the back-off
}

// The two resumes bracket the idle limit. The second comes only 6 s after the first but 21 s after
// the connection, so the first resume did not restart the count.
TEST_F(RealtimeTest, ResumeAfterFifteenSecondsDoesNothingAfterTwentyOneItPings) {
  signIn("tok-1", 7);
  rt_->start();
  ASSERT_TRUE(waitConnected());
  pumpFor(50);
  clock_.advance(15s);
  rt_->onAppResumed();
  pumpFor(50);
  EXPECT_TRUE(sent().empty());
  EXPECT_EQ(syncs_, 0);
  clock_.advance(6s);
  rt_->onAppResumed();
  // At 21 s the 25 s keep-alive is not yet due, so this ping can only come from the resume.
  ASSERT_TRUE(fake_.server().wait_for_ws_messages(1, 3000ms));
  EXPECT_EQ(sent().at(0), R"({"type":"ping"})");
  EXPECT_EQ(syncs_, 1);
  EXPECT_TRUE(pump_until([&] { return polls_ == 1 && waves_ == 1; }, 3000));
  // The pong answered it: no forced reconnect after the pong limit.
  pumpFor(50);
  // The next test sees a link declared dead 6 s after an unanswered ping, so 7 s is enough to
  // expose a pong that was not counted.
  clock_.advance(7s);
  EXPECT_TRUE(rt_->connected());
}

// Each round connects, gets a hello, sends a ping and loses the link for want of a pong. After
// such a forced reconnect a hello is no proof of a working link, so the attempt count must keep
// growing until a pong arrives.
TEST_F(RealtimeTest, PongTimeoutForcesReconnectAndOnlyPongResetsTheBackoff) {
  // Atomic so that the script's handler may read it on another thread while the test changes it.
  std::atomic<bool> answer{false};
  zevo::test::WsScript script;
  script.on_connect.send.push_back({R"({"type":"hello"})"});
  script.on_message = [&](const zevo::test::WsMessage&) {
    zevo::test::WsStep step;
    if (answer) step.send.push_back({R"({"type":"pong"})"});
    // An empty step sends nothing, which leaves the ping unanswered and the socket open.
    return step;
  };
  fake_.server().websocket("/api/ws", script);
  signIn("tok-1", 7);
  rt_->start();
  ASSERT_TRUE(waitConnected());
  pumpFor(50);
  for (int round = 0; round < 3; ++round) {
    clock_.advance(25s);  // the keep-alive ping
    // The fake keeps messages across connections, so the total grows by one ping a round: 1, 2, 3.
    ASSERT_TRUE(fake_.server().wait_for_ws_messages(round + 1, 3000ms));
    clock_.advance(6s);  // no pong: the link is declared dead
    EXPECT_FALSE(rt_->connected());
    EXPECT_TRUE(rt_->forcedReconnect());
    EXPECT_EQ(rt_->attempt(), round + 1);  // hellos did not reset it
    // Waits just the delay for this round, 1, 2 and then 4 s, which also shows that the back-off
    // continues across the hellos.
    clock_.advance(std::chrono::seconds(realtimeBackoffSeconds(round)));
    ASSERT_TRUE(waitConnected());
    // The hello must have been handled before the next round, or the check that it left the
    // attempt count alone would prove nothing.
    pumpFor(50);  // its hello
  }
  answer = true;
  clock_.advance(25s);
  ASSERT_TRUE(pump_until([&] { return rt_->attempt() == 0; }, 3000));
  EXPECT_FALSE(rt_->forcedReconnect());
}

// Changing the user while connected replaces the link without counting as a failure: the old
// socket is closed normally, the new one carries the new token, and the attempt count stays at 0.
TEST_F(RealtimeTest, ANewSessionReconnectsWithItsToken) {
  signIn("tok-1", 7);
  rt_->start();
  ASSERT_TRUE(waitConnected());
  signIn("tok-2", 8);
  ASSERT_TRUE(pump_until([&] { return upgrades() == 2 && rt_->connected(); }, 5000));
  auto log = fake_.requests();
  std::vector<std::string> tokens;
  for (auto& r : log)
    if (r.websocket) tokens.push_back(r.header("Authorization").value_or(""));
  EXPECT_EQ(tokens, (std::vector<std::string>{"Bearer tok-1", "Bearer tok-2"}));
  EXPECT_TRUE(pump_until([&] { return fake_.server().ws_client_close_codes().size() == 1; }, 5000));
  EXPECT_EQ(fake_.server().ws_client_close_codes().at(0), 1000);
  EXPECT_EQ(rt_->attempt(), 0);
  // Sign-out stops it for good.
  run(client_->logout());
  settle();
  EXPECT_FALSE(rt_->wanted());
  EXPECT_FALSE(rt_->connected());
  // Longer than the longest back-off of 30 s, so a reconnect timer that survived the sign-out
  // would have fired.
  clock_.advance(60s);
  pumpFor(50);
  EXPECT_EQ(upgrades(), 2u);
}

// No loop runs between start() and reset(), so the connection completes for a client that no
// longer wants it. The close code 1000 shows that the late socket was closed properly and not
// merely dropped.
TEST_F(RealtimeTest, ASocketThatOpensAfterResetIsClosedAtOnce) {
  signIn("tok-1", 7);
  rt_->start();  // the connect is in flight
  rt_->reset();
  ASSERT_TRUE(pump_until([&] { return !fake_.server().ws_client_close_codes().empty(); }, 5000));
  EXPECT_EQ(fake_.server().ws_client_close_codes().at(0), 1000);
  EXPECT_FALSE(rt_->connected());
  EXPECT_FALSE(rt_->reconnectScheduled());
}

// A server that greets and closes at once, maybe before the socket is
// handed over: the client never counts that link as live and reconnects.
TEST_F(RealtimeTest, ALinkClosedRightAfterItsGreetingIsNotKeptAsConnected) {
  zevo::test::WsScript closing;
  closing.on_connect.send.push_back({R"({"type":"hello"})"});
  closing.on_connect.close_code = 1000;
  fake_.server().websocket("/api/ws", closing);
  signIn("tok-1", 7);
  rt_->start();
  // Even an orderly end with code 1000 leads to a retry as long as the client still wants a
  // connection.
  ASSERT_TRUE(pump_until([&] { return upgrades() == 1 && rt_->reconnectScheduled(); }, 5000));
  // Leaves time for a hello handled late, which must not turn the dead link into a connected one.
  pumpFor(50);
  EXPECT_FALSE(rt_->connected());
  EXPECT_TRUE(rt_->catchUpPending());
  clock_.advance(1s);
  ASSERT_TRUE(pump_until([&] { return upgrades() == 2; }, 5000));
}

// Without a session, neither starting nor resuming may mark a connection as wanted, so no
// handshake reaches the service.
TEST_F(RealtimeTest, SignedOutStartDoesNotConnect) {
  rt_->start();
  rt_->onAppResumed();
  pumpFor(50);
  EXPECT_EQ(upgrades(), 0u);
  EXPECT_FALSE(rt_->wanted());
}

// The same client against a service on https: the socket is wss, its
// certificate checked against the trusted CA.
class RealtimeOverTls : public ServiceTest {
 protected:
  RealtimeOverTls() {
    kit::Lifecycle::instance().reset_for_test();
    // Points client_ at the TLS service. This must come before the realtime client is built, since
    // that takes a reference to *client_.
    makeClient(tls_.base_url());
    tlsData_.add_user("tok-1", 7);
    rt_ = std::make_unique<RealtimeClient>(*client_, "me");
    rt_->hooks.syncNow = [this] { ++syncs_; };
  }
  ~RealtimeOverTls() override {
    rt_.reset();
    settle();
  }
  void signIn() {
    run(client_->setSession("tok-1", json{{"id", 7}}));
    settle();
  }
  // Returns copies of the upgrade requests so that tests can read their headers as well as count
  // them.
  std::vector<zevo::test::RecordedRequest> upgrades() {
    std::vector<zevo::test::RecordedRequest> out;
    for (auto& r : tls_.requests())
      if (r.websocket) out.push_back(r);
    return out;
  }

  kit::VirtualClock clock_;
  kit::ClockOverride override_{clock_};
  zevo::test::FakeService tls_{zevo::test::TestServer::Options{.tls = true}};
  zevo::test::FakeUserData tlsData_{tls_};
  std::unique_ptr<RealtimeClient> rt_;
  int syncs_ = 0;
};

TEST_F(RealtimeOverTls, ConnectsOverWssWithTheBearerTokenAndTakesRelayedDocuments) {
  // Names the fake service's own CA for this test, and must be set before start() begins the TLS
  // handshake.
  zevo::test::EnvGuard ca("ZEVO_TEST_CA_FILE", tls_.ca_file().string());
  // Only the prefix is compared, because the rest depends on the port of the running fake service;
  // rfind from position 0 returns 0 only for a match at the very start.
  ASSERT_EQ(realtimeSocketUrl(tls_.base_url()).value_or("").rfind("wss://127.0.0.1:", 0), 0u);
  signIn();
  rt_->start();
  ASSERT_TRUE(pump_until([&] { return rt_->connected(); }, 5000));
  ASSERT_EQ(upgrades().size(), 1u);
  EXPECT_EQ(upgrades()[0].header("Authorization"), "Bearer tok-1");
  // The origin differs from this client's "me", so the document counts as another device's change
  // and asks for one sync.
  tlsData_.ws_send(7, R"({"type":"sync_doc","key":"favorites","rev":4,"origin":"elsewhere"})");
  EXPECT_TRUE(pump_until([&] { return syncs_ == 1; }, 5000));
}

// The token travels in a header of the upgrade request, which is sent only after TLS is
// established. No recorded upgrade therefore means that the service never received it; the
// scheduled reconnect shows that the attempt did take place and failed.
TEST_F(RealtimeOverTls, AnUntrustedCertificateNeverHearsTheToken) {
  zevo::test::EnvGuard ca("ZEVO_TEST_CA_FILE", std::nullopt);
  signIn();
  rt_->start();
  ASSERT_TRUE(pump_until([&] { return rt_->reconnectScheduled(); }, 5000));
  EXPECT_FALSE(rt_->connected());
  EXPECT_TRUE(upgrades().empty()) << "the handshake reached the service";
  EXPECT_EQ(tls_.server().ws_connections("/api/ws"), 0u);
}

}  // namespace
}  // namespace zevo::ui::testing
