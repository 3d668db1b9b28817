// Status transitions and the polling periods under the virtual clock.
#include <gtest/gtest.h>

#include "toolkit/async/clock.h"
#include "ui/service/service_status.h"

namespace zevo::ui {
namespace {

using namespace std::chrono_literals;

// Feeds the monitor scripted answers: each check reads next_failure_ and next_body_ at the time it
// runs, so a test changes them between checks. The clock and its override are declared before the
// monitor, so they exist before it is built and are destroyed after it.
class StatusMonitorTest : public ::testing::Test {
 protected:
  StatusMonitorTest() {
    monitor_.setFetch([this]() -> kit::Task<Json> {
      // Counted before the throw, so failed checks are included.
      ++checks_;
      if (next_failure_) throw ApiException(*next_failure_);
      co_return next_body_;
    });
  }
  kit::VirtualClock clock_;
  kit::ClockOverride use_{clock_};
  ServiceStatusMonitor monitor_;
  int checks_ = 0;
  std::optional<std::string> next_failure_;
  Json next_body_ = Json::object();
};

TEST_F(StatusMonitorTest, SecondTransportFailureInARowGoesOffline) {
  int changes = 0;
  auto sub = monitor_.listen([&] { ++changes; });
  monitor_.markOffline();
  // A single lost request does not show the banner; the second in a row does.
  EXPECT_FALSE(monitor_.status().offline);
  monitor_.markOffline();
  EXPECT_TRUE(monitor_.status().offline);
  EXPECT_TRUE(monitor_.status().bannerVisible());
  monitor_.markOnline();
  EXPECT_FALSE(monitor_.status().offline);
  EXPECT_EQ(monitor_.failures(), 0);
  // markOnline() has set the count back to 0, so this failure is a first one again and changes
  // nothing visible.
  monitor_.markOffline();
  EXPECT_FALSE(monitor_.status().offline);
  // The two changes are going offline and coming back. The lone failures before and after notify
  // nobody.
  EXPECT_EQ(changes, 2);
}

TEST_F(StatusMonitorTest, MaintenanceComesFromAnyAnswer) {
  Json on = Json::parse(R"({"maintenance":{"active":true,"message":"  Обновляемся  "}})");
  monitor_.markOnline(&on);
  EXPECT_TRUE(monitor_.status().maintenance);
  EXPECT_EQ(monitor_.status().message, "Обновляемся");
  Json plain = Json::object();
  // An answer that does not mention maintenance says nothing about it, so the notice stays until
  // one says active is false.
  monitor_.markOnline(&plain);
  EXPECT_TRUE(monitor_.status().maintenance);
  Json off = Json::parse(R"({"maintenance":{"active":false}})");
  monitor_.markOnline(&off);
  EXPECT_FALSE(monitor_.status().maintenance);
  EXPECT_EQ(monitor_.status().message, "");
}

TEST_F(StatusMonitorTest, DismissLastsUntilTheNoticeEndsAndReturns) {
  Json on = Json::parse(R"({"maintenance":{"active":true}})");
  Json off = Json::parse(R"({"maintenance":{"active":false}})");
  monitor_.dismissBanner();
  EXPECT_FALSE(monitor_.status().dismissed);  // nothing to dismiss
  monitor_.markOnline(&on);
  monitor_.dismissBanner();
  EXPECT_FALSE(monitor_.status().bannerVisible());
  // The same notice arriving again does not undo the dismissal. Only its end, reported by the next
  // answer, clears it, and a later notice shows once more.
  monitor_.markOnline(&on);
  EXPECT_TRUE(monitor_.status().dismissed);
  monitor_.markOnline(&off);
  monitor_.markOnline(&on);
  EXPECT_TRUE(monitor_.status().bannerVisible());
}

TEST_F(StatusMonitorTest, GatewayStatusesOnly) {
  // The codes sit on both sides of each edge: 501 and 505 around 502 to 504, then 519 and 531
  // around 520 and 530.
  const std::pair<int, bool> cases[] = {{500, false}, {501, false}, {502, true},  {503, true},
                                        {504, true},  {505, false}, {519, false}, {520, true},
                                        {530, true},  {531, false}};
  for (auto [code, offline] : cases) {
    // A new monitor for each code keeps one result from leaking into the next. One report is
    // enough here, unlike markOffline().
    ServiceStatusMonitor m;
    m.reportServerError(code);
    EXPECT_EQ(m.status().offline, offline) << code;
  }
}

TEST_F(StatusMonitorTest, ChecksAnswerUsabilityAndMapFailures) {
  EXPECT_TRUE(kit::block_on(monitor_.check()));
  // A 404 makes the check fail but proves that the service answers, so it does not count as
  // offline. The 522 below does, at once.
  next_failure_ = "http_404";
  EXPECT_FALSE(kit::block_on(monitor_.check()));
  EXPECT_FALSE(monitor_.status().offline);
  next_failure_ = "http_522";
  EXPECT_FALSE(kit::block_on(monitor_.check()));
  EXPECT_TRUE(monitor_.status().offline);
  EXPECT_EQ(monitor_.failures(), 2);
  next_failure_.reset();
  next_body_ = Json::parse(R"({"maintenance":{"active":true,"message":"m"}})");
  // The request succeeds and ends the offline state, yet the result is false because a service
  // under maintenance is not usable.
  EXPECT_FALSE(kit::block_on(monitor_.check()));
  EXPECT_TRUE(monitor_.status().maintenance);
  EXPECT_FALSE(monitor_.status().offline);
}

TEST_F(StatusMonitorTest, PollsEveryFiveMinutesOrEveryMinuteWhileANoticeShows) {
  monitor_.start();
  // A second start() must not add a second set of timers, or the count at 3 s would be 2.
  monitor_.start();  // once
  EXPECT_EQ(monitor_.pollPeriod(), kit::Duration(300s));
  clock_.advance(2999ms);
  EXPECT_EQ(checks_, 0);
  clock_.advance(1ms);
  EXPECT_EQ(checks_, 1);  // the first check after 3 s
  // 3 s and 297 s make 300 s: the period runs from start(), not from the first check.
  clock_.advance(297s);
  EXPECT_EQ(checks_, 2);
  next_failure_ = "network";
  clock_.advance(300s);
  EXPECT_EQ(checks_, 3);
  EXPECT_TRUE(monitor_.status().offline);
  EXPECT_EQ(monitor_.pollPeriod(), kit::Duration(60s));
  // The failure shortened the period from 300 s to 60 s, and the new one counts from the failed
  // check.
  clock_.advance(60s);
  EXPECT_EQ(checks_, 4);
  next_failure_.reset();
  clock_.advance(60s);
  EXPECT_EQ(checks_, 5);
  EXPECT_FALSE(monitor_.status().offline);
  EXPECT_EQ(monitor_.pollPeriod(), kit::Duration(300s));
  // After recovery the long period starts anew at the successful check: nothing at 299 s, one
  // check at 300 s.
  clock_.advance(299s);
  EXPECT_EQ(checks_, 5);
  clock_.advance(1s);
  EXPECT_EQ(checks_, 6);
}

TEST_F(StatusMonitorTest, NothingStartsUnderTheHarnessOrWithoutAService) {
  // Without a status request (no service address) there is nothing to poll.
  struct Case {
    const char* name;
    bool harness;
    // Each case removes one condition only, so either of them alone has to keep the monitor from
    // starting.
    bool fetch;
  } cases[] = {{"harness", true, true}, {"no service", false, false}};
  for (const auto& c : cases) {
    ServiceStatusMonitor m(ServiceStatusMonitor::Options{.under_test_harness = c.harness});
    if (c.fetch) m.setFetch([]() -> kit::Task<Json> { co_return Json::object(); });
    m.start();
    EXPECT_FALSE(m.started()) << c.name;
    EXPECT_FALSE(m.pollPeriod()) << c.name;
    // No timer may be left on the virtual clock, even one that would do nothing when it fires.
    EXPECT_EQ(clock_.pending(), 0u) << c.name;
  }
}

}  // namespace
}  // namespace zevo::ui
