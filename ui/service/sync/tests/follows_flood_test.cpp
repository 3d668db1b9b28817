// A socket that floods "follows_changed", each message about another
// artist, against the real core and the real reconciliation, wired as the
// program wires it: a burst costs one or two reads of the service's list,
// which the local list then equals; while that read fails, the newest
// change about each artist is applied instead, once.
#include <algorithm>
#include <thread>

#include "toolkit/async/clock.h"
#include "toolkit/async/lifecycle.h"
#include "ui/service/realtime/realtime_client.h"
#include "ui/service/sync/tests/sync_fixture.h"

namespace zevo::ui::testing {
namespace {

using namespace std::chrono_literals;
using zevo::test::FakeService;
using zevo::test::pump_until;

constexpr int kFlood = 10'000;

class FollowsFlood : public SyncTest {
 protected:
  FollowsFlood() {
    kit::Lifecycle::instance().reset_for_test();
    restoreAs("tok-7", 7);
    rt_ = std::make_unique<RealtimeClient>(*client_, "me");
    rt_->hooks.applyFollowsChanged = [this](std::vector<Json> messages) {
      return sync_->applyFollowsChanges(std::move(messages));
    };
    rt_->log = [](const std::string&) {};
    rt_->start();
    EXPECT_TRUE(pump_until([&] { return rt_->connected(); }, 10'000));
  }
  ~FollowsFlood() override {
    rt_.reset();
    settle();
  }

  // Sends the messages from a thread of their own, then lets every run the
  // burst marked end (quiet periods pass on the virtual clock).
  void flood(const std::function<Json(int)>& make) {
    fake_.clear_log();
    std::thread sender([&] {
      for (int i = 0; i < kFlood; ++i) data_.ws_send(7, make(i).dump());
      data_.ws_send(7, R"({"type":"playback_handoff","marker":1})");
    });
    const bool through =
        pump_until([&] { return rt_->playbackHandoff.value().has_value(); }, 60'000);
    sender.join();
    ASSERT_TRUE(through) << "the flood never got through";
    for (int i = 0; i < 3; ++i) {
      clock_.advance(2s);
      pump_until([&] { return !rt_->refreshing(); }, 10'000);
    }
    rt_->playbackHandoff.set(std::nullopt);
  }
  std::vector<std::string> localNames() {
    std::vector<std::string> out;
    for (const auto& a : decodeFollowedArtists(exportDoc("followed"))) out.push_back(a.name);
    return out;
  }
  std::size_t reads() { return fake_.requests_to("GET", "/api/follows").size(); }

  kit::VirtualClock clock_;
  kit::ClockOverride override_{clock_};
  std::unique_ptr<RealtimeClient> rt_;
};

TEST_F(FollowsFlood, ABurstReadsTheServicesListOnceOrTwice) {
  importDoc("followed", "");
  data_.set_follows(7, {{"youtube", "Kept", ""}, {"soundcloud", "Also", ""}});
  flood([](int i) {
    return Json{{"type", "follows_changed"},
                {"action", i % 2 ? "remove" : "add"},
                {"name", "Artist " + std::to_string(i)},
                {"origin", "other"}};
  });
  EXPECT_GE(reads(), 1u);
  EXPECT_LE(reads(), 2u);
  EXPECT_EQ(localNames(), (std::vector<std::string>{"Kept", "Also"}));
}

TEST_F(FollowsFlood, WhileTheServiceFailsTheNewestChangeAboutEachArtistIsApplied) {
  importDoc("followed", encodeFollowedArtists({{"soundcloud", "Gone", std::nullopt},
                                               {"soundcloud", "Stays", std::nullopt}}));
  data_.queue("GET", "/api/follows", std::vector(8, FakeService::status(503)));
  // Twenty artists added over and over, then "Gone" and "Artist 3" removed:
  // the list ends as the last word about each says.
  flood([](int i) {
    const int round = i / 20;
    if (i >= kFlood - 2)
      return Json{{"type", "follows_changed"},
                  {"action", "remove"},
                  {"name", i == kFlood - 1 ? "Gone" : "Artist 3"}};
    return Json{{"type", "follows_changed"},
                {"action", "add"},
                {"name", "Artist " + std::to_string(i % 20)},
                {"round", round}};
  });
  EXPECT_GE(reads(), 1u);
  EXPECT_LE(reads(), 2u);
  std::vector<std::string> want{"Stays"};
  for (int i = 0; i < 20; ++i)
    if (i != 3) want.push_back("Artist " + std::to_string(i));
  std::vector<std::string> got = localNames();
  std::sort(got.begin(), got.end());
  std::sort(want.begin(), want.end());
  EXPECT_EQ(got, want);
}

}  // namespace
}  // namespace zevo::ui::testing
