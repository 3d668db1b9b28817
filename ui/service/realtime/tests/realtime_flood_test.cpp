// A socket that floods: ten thousand messages of one kind in well under a
// second, through the fake service's WebSocket, cost a couple of refreshes
// of that kind, no main-loop dispatch longer than a frame, no lasting
// memory and a few log lines; the newest content of each message still
// arrives. That holds too when every message of the flood is about another
// thing (another artist, wall, playlist or user).
#include <glib.h>
#include <gtest/gtest.h>
#include <malloc.h>
#include <time.h>

#include <algorithm>
#include <fstream>
#include <thread>

#include "tests/support/fake_user_data.h"
#include "tests/support/main_loop.h"
#include "tests/support/sanitizer_build.h"
#include "toolkit/async/clock.h"
#include "toolkit/async/main_context.h"
#include "ui/service/realtime/realtime_client.h"
#include "ui/service/service_log.h"
#include "ui/service/tests/service_fixture.h"

namespace zevo::ui::testing {
namespace {

using nlohmann::json;
using zevo::test::pump_until;
using namespace std::chrono_literals;

constexpr int kFlood = 10'000;

// The memory held: the resident set, the live heap under ASan
// (tests/support/sanitizer_build.h).
long rssKb() {
  if (auto live = zevo::test::sanitizer_live_heap_bytes()) return long(*live / 1024);
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  return -1;
}

double threadCpuMs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// The longest stretch of main-thread CPU time between two ticks of a 1 ms
// timer: what the main loop spent in one go on everything else. CPU time,
// not wall time, so a loaded machine that descheduls the test does not
// count as a stall of ours.
class StallMeter {
 public:
  StallMeter() {
    last_ = threadCpuMs();
    id_ = g_timeout_add_full(G_PRIORITY_DEFAULT, 1, &StallMeter::tick, this, nullptr);
  }
  ~StallMeter() { g_source_remove(id_); }
  double longestMs() const { return longest_; }

 private:
  static gboolean tick(gpointer self) {
    auto* m = static_cast<StallMeter*>(self);
    const double now = threadCpuMs();
    m->longest_ = std::max(m->longest_, now - m->last_);
    m->last_ = now;
    return G_SOURCE_CONTINUE;
  }
  guint id_ = 0;
  double last_ = 0, longest_ = 0;
};

struct Counts {
  int sync = 0, poll = 0, wave = 0, applyWave = 0, profile = 0, notifications = 0, comments = 0,
      likes = 0, follows = 0, handoff = 0;
};

// Public: the table of kinds below checks through a reference to it.
class RealtimeFlood : public ServiceTest {
 public:
  RealtimeFlood() {
    kit::Lifecycle::instance().reset_for_test();
    data_.add_user("tok", 7);
    rt_ = std::make_unique<RealtimeClient>(*client_, "me");
    auto& h = rt_->hooks;
    // Each refresh asks the fake service, as the real ones do.
    h.syncNow = [this] { ++n_.sync; };
    h.pollNotifications = [this]() -> kit::Task<void> {
      ++n_.poll;
      (void)co_await client_->get("/api/notifications");
    };
    h.fetchWaveState = [this]() -> kit::Task<void> {
      ++n_.wave;
      (void)co_await client_->get("/api/wave/state");
    };
    h.applyWaveState = [this](const json& m) {
      ++n_.applyWave;
      lastWave_ = m;
    };
    h.clearProfileCache = [] {};
    h.bumpProfileRevision = [this] { ++n_.profile; };
    h.applyFollowsChanged = [this](std::vector<json> messages) -> kit::Task<bool> {
      ++n_.follows;
      followsMessages_ += int(messages.size());
      if (!messages.empty()) lastFollows_ = messages.back();
      (void)co_await client_->get("/api/follows");
      co_return false;
    };
    subs_.push_back(rt_->notificationsRevision.listen([this] { ++n_.notifications; }));
    subs_.push_back(rt_->commentsRevision.listen([this] { ++n_.comments; }));
    subs_.push_back(rt_->playlistLikesEvent.listen([this] { ++n_.likes; }));
    subs_.push_back(rt_->playbackHandoff.listen([this] { ++n_.handoff; }));
    rt_->log = [this](const std::string&) { ++logLines_; };
    previousSink_ = setServiceLogSink([this](const std::string&) { ++logLines_; });
    run(client_->setSession("tok", json{{"id", 7}}));
    settle();
    rt_->start();
    EXPECT_TRUE(pump_until([&] { return rt_->connected(); }, 10'000));
  }
  ~RealtimeFlood() override {
    setServiceLogSink(previousSink_);
    subs_.clear();
    rt_.reset();
    settle();
  }

  // Sends `make(i)` for i in [0, count), then a marker the client handles
  // after all of them (messages keep their order), and lets every refresh
  // the flood marked run.
  // The frames are sent from a thread of their own, so the main loop's
  // time is all the client's.
  void flood(const std::function<std::string(int)>& make, int count = kFlood) {
    const int marker = ++markers_;
    std::thread sender([&] {
      for (int i = 0; i < count; ++i) data_.ws_send(7, make(i));
      data_.ws_send(7, json{{"type", "playback_handoff"}, {"marker", marker}}.dump());
    });
    const bool through = pump_until(
        [&] {
          const auto& h = rt_->playbackHandoff.value();
          return h && h->value("marker", 0) == marker;
        },
        60'000);
    sender.join();
    ASSERT_TRUE(through) << "the flood never got through";
    settleRefreshes();
  }
  // Quiet periods pass and the requests they let go end.
  void settleRefreshes() {
    for (int i = 0; i < 3; ++i) {
      clock_.advance(2s);
      pump_until([] { return false; }, 100);
    }
  }
  int requests(const std::string& path) {
    return static_cast<int>(fake_.requests_to("GET", path).size());
  }
  std::size_t allRequests() const { return fake_.requests().size(); }

  kit::VirtualClock clock_;
  kit::ClockOverride override_{clock_};
  zevo::test::FakeUserData data_{fake_};
  std::unique_ptr<RealtimeClient> rt_;
  std::vector<kit::Subscription> subs_;
  Counts n_;
  int logLines_ = 0;
  int markers_ = 0;
  json lastWave_, lastFollows_;
  int followsMessages_ = 0;
  ServiceLogSink previousSink_;
};

TEST_F(RealtimeFlood, EachKindCostsAFewRefreshesNoStallAndNoLastingMemory) {
  struct Kind {
    const char* name;
    std::function<std::string(int)> message;
    std::function<void(RealtimeFlood&)> check;
  };
  const Kind kinds[] = {
      {"account", [](int) { return R"({"type":"profile_changed","what":"account"})"; },
       [](RealtimeFlood& t) {
         EXPECT_GE(t.requests("/api/me"), 1);
         EXPECT_LE(t.requests("/api/me"), 2);
         EXPECT_GE(t.n_.profile, 1);
         EXPECT_LE(t.n_.profile, 2);
       }},
      {"notifications", [](int) { return R"({"type":"notify","kind":"friend_request"})"; },
       [](RealtimeFlood& t) {
         EXPECT_GE(t.requests("/api/notifications"), 1);
         EXPECT_LE(t.requests("/api/notifications"), 2);
         EXPECT_LE(t.n_.notifications, 2);
         EXPECT_LE(t.n_.profile, 2);
       }},
      {"resync", [](int) { return R"({"type":"resync"})"; },
       [](RealtimeFlood& t) {
         EXPECT_GE(t.n_.sync, 1);
         EXPECT_LE(t.n_.sync, 2);
         EXPECT_LE(t.requests("/api/notifications"), 2);
         EXPECT_GE(t.requests("/api/wave/state"), 1);
         EXPECT_LE(t.requests("/api/wave/state"), 2);
       }},
      {"sync",
       [](int i) {
         return json{{"type", "sync_doc"}, {"key", "favorites"}, {"rev", i}, {"origin", "other"}}
             .dump();
       },
       [](RealtimeFlood& t) {
         EXPECT_GE(t.n_.sync, 1);
         EXPECT_LE(t.n_.sync, 2);
       }},
      {"wave state",
       [](int i) {
         return json{{"type", "wave_state"}, {"n", i}}.dump();
       },
       [](RealtimeFlood& t) {
         EXPECT_GE(t.n_.applyWave, 1);
         EXPECT_LE(t.n_.applyWave, 2);
         EXPECT_EQ(t.lastWave_.value("n", -1), kFlood - 1) << "the newest state is applied";
       }},
      {"presence",
       [](int i) {
         return json{{"type", "friend_presence"}, {"user_id", 9}, {"online", i % 2 == 0}}.dump();
       },
       [](RealtimeFlood& t) { EXPECT_LE(t.n_.profile, 2); }},
      {"playlist likes",
       [](int i) {
         return json{{"type", "playlist_likes_changed"}, {"code", "abc"}, {"likes", i}}.dump();
       },
       [](RealtimeFlood& t) {
         EXPECT_LE(t.n_.likes, 2);
         // The newest count is the one shown.
         EXPECT_EQ(t.rt_->playlistLikesEvent.value()->at("likes"), kFlood - 1);
       }},
      {"comments",
       [](int i) {
         return json{{"type", "comments_changed"}, {"profile_id", 7}, {"n", i}}.dump();
       },
       [](RealtimeFlood& t) {
         EXPECT_GE(t.n_.comments, 1);
         EXPECT_LE(t.n_.comments, 2);
         EXPECT_EQ(t.rt_->commentsEvent.value()->at("n"), kFlood - 1);
       }},
      // A hostile service may make every message of a flood different.
      {"follows",
       [](int i) {
         return json{{"type", "follows_changed"},
                     {"action", "add"},
                     {"name", "Artist " + std::to_string(i)},
                     {"origin", "other"}}
             .dump();
       },
       [](RealtimeFlood& t) {
         EXPECT_GE(t.requests("/api/follows"), 1);
         EXPECT_LE(t.requests("/api/follows"), 2);
         EXPECT_LE(t.followsMessages_, 1 + int(kFollowsChangesKept));
         EXPECT_EQ(t.lastFollows_.value("name", ""), "Artist " + std::to_string(kFlood - 1));
         EXPECT_LE(t.n_.profile, 2);
       }},
      {"comments on many walls",
       [](int i) {
         return json{{"type", "comments_changed"}, {"profile_id", 100 + i}}.dump();
       },
       [](RealtimeFlood& t) {
         EXPECT_GE(t.n_.comments, 1);
         EXPECT_LE(t.n_.comments, int(KeyedRefresh::kKeysFollowed) + 2);
         // The last word names no wall: every page showing comments looks again.
         EXPECT_FALSE(t.rt_->commentsEvent.value()->contains("profile_id"));
         EXPECT_LE(t.n_.profile, 2);
       }},
      {"likes of many playlists",
       [](int i) {
         return json{
             {"type", "playlist_likes_changed"}, {"code", "c" + std::to_string(i)}, {"likes", i}}
             .dump();
       },
       [](RealtimeFlood& t) {
         EXPECT_GE(t.n_.likes, 1);
         EXPECT_LE(t.n_.likes, int(KeyedRefresh::kKeysFollowed) + 2);
         EXPECT_FALSE(t.rt_->playlistLikesEvent.value()->contains("code"));
       }},
      {"accounts of many users",
       [](int i) {
         return json{{"type", "profile_changed"}, {"user", {{"id", i}}}}.dump();
       },
       [](RealtimeFlood& t) {
         EXPECT_GE(t.requests("/api/me"), 1);
         EXPECT_LE(t.requests("/api/me"), 2);
       }},
      {"unknown types",
       [](int i) {
         return json{{"type", "x" + std::to_string(i)}}.dump();
       },
       [](RealtimeFlood& t) { EXPECT_EQ(t.allRequests(), 0u); }},
  };

  // One message of each kind first, so the memory and the refreshes a
  // single message costs are paid before the measure.
  for (const auto& kind : kinds) flood(kind.message, 1);
  settleRefreshes();
  malloc_trim(0);
  const long rssBefore = rssKb();

  for (const auto& kind : kinds) {
    SCOPED_TRACE(kind.name);
    settleRefreshes();
    fake_.clear_log();
    n_ = {};
    followsMessages_ = 0;
    logLines_ = 0;
    double longest = 0;
    {
      StallMeter meter;
      flood(kind.message);
      longest = meter.longestMs();
    }
    kind.check(*this);
    EXPECT_LE(n_.handoff, 2);
    EXPECT_LE(logLines_, 4);
    EXPECT_LT(longest, zevo::test::time_bound_ms(16)) << "the longest main-loop stretch, ms of CPU";
  }
  malloc_trim(0);
  EXPECT_LT(rssKb() - rssBefore, 8 * 1024) << "kB of RSS kept after the floods";
}

TEST_F(RealtimeFlood, ALoneMessageAfterAFloodStillActsAtOnce) {
  flood([](int) { return R"({"type":"profile_changed","what":"account"})"; });
  settleRefreshes();
  fake_.clear_log();
  data_.ws_send(7, R"({"type":"profile_changed","what":"account"})");
  // No time passes on the virtual clock: it must not wait for a window.
  EXPECT_TRUE(pump_until([&] { return requests("/api/me") == 1; }, 10'000));
}

}  // namespace
}  // namespace zevo::ui::testing
