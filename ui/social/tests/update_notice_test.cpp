// The new-version notice is offered once per version even where it cannot
// be shown (no notification service): later polls neither show it nor try
// again, and a newer version is offered anew.
#include <gtest/gtest.h>

#include "ui/social/tests/poll_fixture.h"

namespace zevo::ui {
namespace {

TEST_F(PollTest, AnUpdateNoticeThatCannotBeShownIsNotOfferedAgain) {
  poll();  // first run
  data_.set_version(
      R"({"linux":{"version_code":2105,"version_name":"1.2.5","deb_url":"/packages/p.deb"}})");
  int tries = 0;
  NotificationPoller::Deps d = deps();
  d.show = [&](const kit::DesktopNotification& n) {
    ++tries;
    if (failShow_) throw std::runtime_error("no notification service");
    shown_.push_back(n);
  };
  NotificationPoller poller(std::move(d));
  failShow_ = true;
  kit::block_on(poller.poll({.inApp = true}));
  EXPECT_EQ(tries, 1);
  EXPECT_EQ(secrets_[kNotifUpdateSeenKey], "2105");
  // The next polls, shown or not, leave 2105 alone.
  kit::block_on(poller.poll({.inApp = true}));
  failShow_ = false;
  kit::block_on(poller.poll({.inApp = true}));
  EXPECT_EQ(tries, 1);
  EXPECT_TRUE(shown_.empty());

  data_.set_version(
      R"({"linux":{"version_code":2106,"version_name":"1.2.6","deb_url":"/packages/p.deb"}})");
  kit::block_on(poller.poll({.inApp = true}));
  ASSERT_EQ(shown_.size(), 1u);
  EXPECT_EQ(shown_[0].title, "Вышла Zevo Music 1.2.6");
  EXPECT_EQ(secrets_[kNotifUpdateSeenKey], "2106");
}

}  // namespace
}  // namespace zevo::ui
