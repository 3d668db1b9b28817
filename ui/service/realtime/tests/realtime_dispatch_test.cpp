// The service's messages and what each does, own echoes and origins that
// are not text included; the client's notifiers and the hooks of later
// owners are the observable effects.
#include <gtest/gtest.h>

#include "tests/support/fake_user_data.h"
#include "tests/support/main_loop.h"
#include "toolkit/async/clock.h"
#include "ui/service/client_id.h"
#include "ui/service/realtime/realtime_client.h"
#include "ui/service/tests/service_fixture.h"

namespace zevo::ui::testing {
namespace {

using nlohmann::json;
using namespace std::chrono_literals;
using zevo::test::pump_until;

// One counter for each observable effect. The defaulted comparison covers them all, so a case
// fails on an effect it did not expect as well as on a missing one.
struct Effects {
  int sync = 0, poll = 0, wave = 0, applyWave = 0, clearProfile = 0, profile = 0, follows = 0;
  int notifications = 0, comments = 0, commentsEvent = 0, likes = 0, remote = 0, handoff = 0;
  int fetchMe = 0;
  bool operator==(const Effects&) const = default;
};

// GoogleTest prints both sides of a failed comparison with this, which shows the differing counter
// by name.
std::ostream& operator<<(std::ostream& os, const Effects& e) {
  return os << "sync " << e.sync << " poll " << e.poll << " wave " << e.wave << " applyWave "
            << e.applyWave << " clear " << e.clearProfile << " profile " << e.profile << " follows "
            << e.follows << " notif " << e.notifications << " comments " << e.comments
            << " commentsEvent " << e.commentsEvent << " likes " << e.likes << " remote "
            << e.remote << " handoff " << e.handoff << " me " << e.fetchMe;
}

// Feeds messages straight to handleMessage() without ever starting the connection, so each effect
// comes from the message alone. The client's own id is "me-client", the origin that marks an echo
// in the cases below, and the signed-in user is 7.
class RealtimeDispatch : public ServiceTest {
 protected:
  RealtimeDispatch() {
    data_.add_user("tok", 7);
    run(client_->setSession("tok", json{{"id", 7}}));
    settle();
    rt_ = std::make_unique<RealtimeClient>(*client_, "me-client");
    auto& h = rt_->hooks;
    h.syncNow = [this] { ++got_.sync; };
    h.pollNotifications = [this]() -> kit::Task<void> {
      ++got_.poll;
      co_return;
    };
    h.fetchWaveState = [this]() -> kit::Task<void> {
      ++got_.wave;
      co_return;
    };
    h.applyWaveState = [this](const json&) { ++got_.applyWave; };
    h.clearProfileCache = [this] { ++got_.clearProfile; };
    h.bumpProfileRevision = [this] { ++got_.profile; };
    // Returning true reports that the follows changed; the failing variant further down shows what
    // happens without that answer.
    h.applyFollowsChanged = [this](std::vector<json>) -> kit::Task<bool> {
      ++got_.follows;
      co_return true;
    };
    // The subscriptions are declared after rt_ and got_, so they are destroyed before the
    // notifiers they listen to and the counters they write.
    subs_.push_back(rt_->notificationsRevision.listen([this] { ++got_.notifications; }));
    subs_.push_back(rt_->commentsRevision.listen([this] { ++got_.comments; }));
    subs_.push_back(rt_->commentsEvent.listen([this] { ++got_.commentsEvent; }));
    subs_.push_back(rt_->playlistLikesEvent.listen([this] { ++got_.likes; }));
    subs_.push_back(rt_->remotePlayback.listen([this] { ++got_.remote; }));
    subs_.push_back(rt_->playbackHandoff.listen([this] { ++got_.handoff; }));
  }

  // Each message on its own: the quiet period of the one before is over.
  Effects dispatch(const std::string& text) {
    // Work delayed by the previous message comes due here, before the counters and the request log
    // are cleared, so it is not charged to the next message.
    clock_.advance(2s);
    settle();
    got_ = {};
    fake_.clear_log();
    run(rt_->handleMessage(json::parse(text)));
    settle();
    // A refresh of the user can outlast the message that started it; its request must be in the
    // log before it is counted on the next line.
    pump_until([&] { return !rt_->refreshing(); }, 10'000);
    got_.fetchMe = static_cast<int>(fake_.requests_to("GET", "/api/me").size());
    return got_;
  }

  kit::VirtualClock clock_;
  kit::ClockOverride override_{clock_};
  zevo::test::FakeUserData data_{fake_};
  std::unique_ptr<RealtimeClient> rt_;
  Effects got_;
  std::vector<kit::Subscription> subs_;
};

// An own origin does not silence every type. It drops sync_doc, wave_state, comments_changed and
// follows_changed, but resync, notify and remote_playback still take effect.
TEST_F(RealtimeDispatch, EachTypeDoesItsPart) {
  struct Case {
    const char* message;
    // Counters left out of a case are zero, so {} states that the message must have no effect at
    // all.
    Effects want;
  };
  // For comments_changed, profile 7 is the signed-in user and bumps the profile revision, 99 is
  // someone else and does not, and a missing id is treated like the user's own. All three clear
  // the profile cache.
  const Case cases[] = {
      {R"({"type":"hello"})", {}},  // no interruption before it
      {R"({"type":"pong"})", {}},
      {R"({"type":"sync_doc","key":"favorites","rev":3,"origin":"other"})", {.sync = 1}},
      {R"({"type":"sync_doc","key":"favorites","rev":3,"origin":"me-client"})", {}},
      {R"({"type":"resync","origin":"me-client"})",
       {.sync = 1, .poll = 1, .wave = 1, .notifications = 1}},
      {R"({"type":"wave_state","tracks":[]})", {.applyWave = 1}},
      {R"({"type":"wave_state","origin":"me-client"})", {}},
      {R"({"type":"notify","kind":"playlist_like"})", {.poll = 1, .notifications = 1}},
      {R"({"type":"notify","kind":"comment"})",
       {.poll = 1,
        .clearProfile = 1,
        .profile = 1,
        .notifications = 1,
        .comments = 1,
        .commentsEvent = 1}},
      {R"({"type":"notify","kind":"friend_accept","origin":"me-client"})",
       {.poll = 1, .clearProfile = 1, .profile = 1, .notifications = 1}},
      {R"({"type":"comments_changed","profile_id":7})",
       {.clearProfile = 1, .profile = 1, .comments = 1, .commentsEvent = 1}},
      {R"({"type":"comments_changed","profile_id":99})",
       {.clearProfile = 1, .comments = 1, .commentsEvent = 1}},
      {R"({"type":"comments_changed"})",
       {.clearProfile = 1, .profile = 1, .comments = 1, .commentsEvent = 1}},
      {R"({"type":"comments_changed","origin":"me-client"})", {}},
      {R"({"type":"playlist_likes_changed","code":"x","likes":2})", {.likes = 1}},
      {R"({"type":"profile_changed","what":"bio"})", {.clearProfile = 1, .profile = 1}},
      {R"({"type":"profile_changed","what":"avatar"})",
       {.clearProfile = 1, .profile = 1, .fetchMe = 1}},
      {R"({"type":"profile_changed","user":{"id":7}})",
       {.clearProfile = 1, .profile = 1, .fetchMe = 1}},
      {R"({"type":"follows_changed","action":"add","name":"A"})",
       {.clearProfile = 1, .profile = 1, .follows = 1}},
      {R"({"type":"follows_changed","origin":"me-client"})", {}},
      {R"({"type":"friends_changed"})", {.clearProfile = 1, .profile = 1}},
      {R"({"type":"friend_presence","origin":"x"})", {.clearProfile = 1, .profile = 1}},
      {R"({"type":"remote_playback","origin":"me-client"})", {.remote = 1}},
      {R"({"type":"playback_handoff"})", {.handoff = 1}},
      // Dropped: an origin or a type that is not text; unknown and missing types.
      {R"({"type":"friends_changed","origin":12})", {}},
      {R"({"type":5})", {}},
      {R"({"type":"something_new"})", {}},
      {R"({"kind":"comment"})", {}},
  };
  // The cases share one client and run in order, so state can carry over: the hello comes first,
  // while there is no interruption to catch up on.
  for (const auto& c : cases) EXPECT_EQ(dispatch(c.message), c.want) << c.message;
}

// Two equal messages must notify twice. A notifier that skipped equal values would leave the
// second likes count at 0.
TEST_F(RealtimeDispatch, EventsArePublishedAsReceivedEvenWhenRepeated) {
  dispatch(R"({"type":"playlist_likes_changed","code":"abc","likes":4})");
  EXPECT_EQ(rt_->playlistLikesEvent.value()->at("likes"), 4);
  EXPECT_EQ(dispatch(R"({"type":"playlist_likes_changed","code":"abc","likes":4})").likes, 1);
  dispatch(R"({"type":"comments_changed","profile_id":3,"text":"hi"})");
  EXPECT_EQ(rt_->commentsEvent.value()->at("text"), "hi");
}

TEST_F(RealtimeDispatch, AFailingHookEndsOnlyThatMessage) {
  // The co_return after the throw is never reached, but it makes the lambda a coroutine, so the
  // exception surfaces when the task is awaited and not at the call.
  rt_->hooks.applyFollowsChanged = [](std::vector<json>) -> kit::Task<bool> {
    throw std::runtime_error("core down");
    co_return false;
  };
  // The reconciliation's failure counts as no change; the bump still follows.
  EXPECT_EQ(dispatch(R"({"type":"follows_changed","action":"add","name":"A"})"),
            (Effects{.clearProfile = 1, .profile = 1}));
  // This hook is a plain function and throws at the call. The profile bump that friends_changed
  // otherwise makes is then missing, so the rest of that message was skipped.
  rt_->hooks.clearProfileCache = [] { throw std::runtime_error("boom"); };
  EXPECT_EQ(dispatch(R"({"type":"friends_changed"})"), Effects{});
  // A further message is still handled without an error, so the failure did not outlive its own
  // message.
  EXPECT_EQ(dispatch(R"({"type":"pong"})"), Effects{});
}

}  // namespace
}  // namespace zevo::ui::testing
