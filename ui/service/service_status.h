#pragma once
// Whether the service is in maintenance or unreachable, learnt from every
// answer and failure of the API client and from its own polling of
// "/api/app/status". Listeners hear every change. Main thread only.

#include <functional>
#include <optional>
#include <string>

#include "toolkit/async/listenable.h"
#include "toolkit/async/task.h"
#include "toolkit/async/timer.h"
#include "ui/service/api_exception.h"

namespace zevo::ui {

struct ServiceStatus {
  bool maintenance = false;
  bool offline = false;
  std::string message;  // trimmed maintenance message, "" when none
  bool dismissed = false;

  bool bannerVisible() const { return (maintenance || offline) && !dismissed; }
  bool usable() const { return !maintenance && !offline; }
  bool operator==(const ServiceStatus&) const = default;
};

class ServiceStatusMonitor : public kit::ChangeNotifier {
 public:
  static constexpr auto kFirstCheck = std::chrono::seconds(3);
  static constexpr auto kCalmPeriod = std::chrono::seconds(300);
  static constexpr auto kNoticePeriod = std::chrono::seconds(60);

  // The status request (ApiClient::fetchAppStatus); it throws ApiException.
  using Fetch = std::function<kit::Task<Json>()>;

  struct Options {
    // Under the UI's test harness start() does nothing and no timer runs.
    bool under_test_harness = false;
  };
  ServiceStatusMonitor();
  explicit ServiceStatusMonitor(Options options);

  void setFetch(Fetch fetch) { fetch_ = std::move(fetch); }

  const ServiceStatus& status() const { return status_; }
  int failures() const { return failures_; }
  bool started() const { return started_; }
  // The polling period in force; none before start().
  std::optional<kit::Duration> pollPeriod() const;

  // Starts the polling once. Does nothing under the test harness and
  // without a status request (no service configured: nothing to poll).
  void start();
  // True when the service is usable afterwards. Never throws.
  kit::Task<bool> check();
  void markOnline(const Json* body = nullptr);
  void markOffline();
  void reportServerError(int status);
  void dismissBanner();

  // 502, 503, 504 and 520..530: gateway-type answers.
  static bool isGatewayStatus(int status);

 private:
  void update(ServiceStatus next);
  void reschedule();
  kit::Task<void> runCheck();

  Options options_;
  Fetch fetch_;
  ServiceStatus status_;
  int failures_ = 0;
  bool started_ = false;
  bool checking_ = false;
  std::optional<kit::Duration> period_;
  kit::Timer first_check_;
  kit::Timer poll_;
  kit::TaskScope scope_;  // last: checks die before the state they use
};

}  // namespace zevo::ui
