#pragma once
// The start-up's and the window controller's view of the session
// (SessionPort), answered by an ApiClient. The app installs it in
// appPorts().session. Main thread only.

#include "ui/app/app_ports.h"
#include "ui/service/api_client.h"

namespace zevo::ui {

class ApiSessionPort final : public SessionPort {
 public:
  explicit ApiSessionPort(ApiClient& client) : client_(client) {}

  kit::Task<bool> restore() override { return client_.restore(); }
  bool hasBearerToken() const override { return client_.token().has_value(); }
  long long currentUserId() const override { return client_.currentUserId(); }
  std::optional<std::string> currentUsername() const override;
  [[nodiscard]] kit::Subscription onCurrentUserChanged(std::function<void()> fn) override {
    return client_.currentUser().listen(std::move(fn));
  }
  // The realtime connection is not part of this client yet.
  void onAppResumed() override {}
  kit::Task<Share> getShare(std::string code) override;

 private:
  ApiClient& client_;
};

}  // namespace zevo::ui
