#pragma once
// A notification poller over a real HTTP client and the fake service, with
// secure storage, the shown notifications and the snack bars in memory.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/support/fake_social.h"
#include "tests/support/fake_user_data.h"
#include "toolkit/async/task.h"
#include "ui/service/session_store.h"
#include "ui/social/notification_poll.h"

namespace zevo::ui {

using zevo::test::FakeService;
using zevo::test::FakeSocial;

inline zevo::test::RecordedRequest lastPoll(const FakeService& service) {
  zevo::test::RecordedRequest last;
  for (auto& r : service.requests())
    if (r.path == "/api/notifications") last = r;
  return last;
}

class PollTest : public ::testing::Test {
 protected:
  PollTest() {
    social_.add_user("tok-a", 7, "anna", "Anna");
    social_.add_user("tok-b", 8, "boris", "Boris");
    secrets_[kSessionTokenKey] = "tok-a";
  }

  NotificationPoller::Deps deps() {
    NotificationPoller::Deps d;
    d.baseUrl = fake_.base_url();
    d.http = http_;
    d.readSecure = [this](std::string key) -> kit::Task<std::optional<std::string>> {
      auto it = secrets_.find(key);
      co_return it == secrets_.end() ? std::nullopt : std::optional(it->second);
    };
    d.writeSecure = [this](std::string key, std::string value) -> kit::Task<void> {
      secrets_[key] = value;
      co_return;
    };
    d.setUnreadCount = [this](int n) { unread_ = n; };
    d.show = [this](const kit::DesktopNotification& n) {
      if (failShow_) throw std::runtime_error("no service");
      shown_.push_back(n);
    };
    d.snack = [this](const std::string& t) {
      snacks_.push_back(t);
      return true;
    };
    d.installedVersionCode = [] { return 100LL; };
    d.autoUpdateEnabled = [this] { return autoUpdate_; };
    d.startAutoUpdate = [this] { ++autoStarts_; };
    return d;
  }
  void poll(PollFlags f = {}) { kit::block_on(poller_.poll(f)); }
  std::vector<std::string> titles() const {
    std::vector<std::string> t;
    for (auto& n : shown_) t.push_back(n.title);
    return t;
  }
  size_t pollRequests() const {
    size_t n = 0;
    for (auto& r : fake_.requests())
      if (r.path == "/api/notifications") ++n;
    return n;
  }

  FakeService fake_;
  FakeSocial social_{fake_};
  zevo::test::FakeUserData data_{fake_};
  std::shared_ptr<kit::net::HttpClient> http_ = std::make_shared<kit::net::HttpClient>();
  std::map<std::string, std::string> secrets_;
  std::vector<kit::DesktopNotification> shown_;
  std::vector<std::string> snacks_;
  int unread_ = -1;
  bool failShow_ = false, autoUpdate_ = false;
  int autoStarts_ = 0;
  NotificationPoller poller_{deps()};
};

}  // namespace zevo::ui
