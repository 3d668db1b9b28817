#pragma once
// The start-up's and the window controller's view of the session
// (SessionPort), answered by an ApiClient. The app installs it in
// appPorts().session. Main thread only.

#include "ui/base/app_ports.h"
#include "ui/service/api_client.h"

namespace zevo::ui {

// How long the start-up waits for the keyring: a desktop whose Secret
// Service has to be started over D-Bus (or never answers) must not hold the
// "account" phase, and with it the first frame.
inline constexpr kit::Duration kSessionRestoreLimit = std::chrono::seconds(4);

// What the window's return to the foreground runs; empty until the
// realtime client is installed.
std::function<void()>& appResumedHook();

class ApiSessionPort final : public SessionPort {
 public:
  explicit ApiSessionPort(ApiClient& client, kit::Duration restoreLimit = kSessionRestoreLimit)
      : client_(client), restoreLimit_(restoreLimit) {}

  // Without a service address nothing is read (the run is signed out and
  // the keyring is not woken). A keyring that has not answered within the
  // limit leaves this run signed out; the stored keys stay. Never throws.
  kit::Task<bool> restore() override;
  bool hasBearerToken() const override { return client_.token().has_value(); }
  long long currentUserId() const override { return client_.currentUserId(); }
  std::optional<std::string> currentUsername() const override;
  std::optional<UserCard> currentUserCard() const override;
  bool isConfigured() const override { return client_.isConfigured(); }
  bool hasCurrentUser() const override { return client_.currentUser().value().has_value(); }
  int generation() const override { return client_.generation(); }
  [[nodiscard]] kit::Subscription onCurrentUserChanged(std::function<void()> fn) override {
    return client_.currentUser().listen(std::move(fn));
  }
  // Runs appResumedHook() (the realtime client's, once installed).
  void onAppResumed() override {
    if (auto& hook = appResumedHook()) hook();
  }
  kit::Task<Share> getShare(std::string code) override;

 private:
  ApiClient& client_;
  kit::Duration restoreLimit_;
};

}  // namespace zevo::ui
