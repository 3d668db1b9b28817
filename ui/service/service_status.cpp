/*
 * Keeps one ServiceStatus up to date and tells listeners when it changes. Reports from outside and
 * the results of check alter a copy of the status and hand it to update, the one place that stores
 * it. start sets off a first check and a periodic one; from then on update restarts the period to
 * match the new state.
 */
#include "ui/service/service_status.h"

#include "ui/service/text_util.h"

namespace zevo::ui {

ServiceStatusMonitor::ServiceStatusMonitor() : ServiceStatusMonitor(Options{}) {}
ServiceStatusMonitor::ServiceStatusMonitor(Options options) : options_(options) {}

bool ServiceStatusMonitor::isGatewayStatus(int s) {
  return s == 502 || s == 503 || s == 504 || (s >= 520 && s <= 530);
}

std::optional<kit::Duration> ServiceStatusMonitor::pollPeriod() const {
  return period_;
}

void ServiceStatusMonitor::update(ServiceStatus next) {
  if (next == status_) return;
  const bool notice_now = status_.maintenance || status_.offline;
  // Going from no notice to one shows the banner; a change between offline and maintenance keeps
  // an earlier dismissal.
  if (!notice_now && (next.maintenance || next.offline)) next.dismissed = false;
  if (next == status_) return;
  status_ = std::move(next);
  notify_listeners();
  if (started_ && !options_.under_test_harness) reschedule();
}

void ServiceStatusMonitor::reschedule() {
  // The wait begins anew after each change, a dismissal included: 60 s while a notice holds, 300 s
  // otherwise.
  poll_.cancel();
  period_ = status_.maintenance || status_.offline ? kit::Duration(kNoticePeriod)
                                                   : kit::Duration(kCalmPeriod);
  poll_ = kit::Timer::periodic(*period_, [this](std::int64_t) { scope_.spawn(runCheck()); });
}

void ServiceStatusMonitor::start() {
  // Without a request started_ stays false, so a call after setFetch can still start the polling.
  if (started_ || options_.under_test_harness || !fetch_) return;
  started_ = true;
  first_check_.cancel();
  first_check_ = kit::Timer::once(kFirstCheck, [this] { scope_.spawn(runCheck()); });
  reschedule();
}

// Without a "maintenance" object in the body, maintenance and message stay as they were: an
// ordinary answer ends offline but not maintenance.
void ServiceStatusMonitor::markOnline(const Json* body) {
  failures_ = 0;
  ServiceStatus next = status_;
  if (body && body->is_object()) {
    auto it = body->find("maintenance");
    if (it != body->end() && it->is_object()) {
      auto active = it->find("active");
      next.maintenance = active != it->end() && active->is_boolean() && active->get<bool>();
      auto msg = it->find("message");
      next.message = msg != it->end() && msg->is_string()
                         ? std::string(text::trim(msg->get<std::string>()))
                         : "";
    }
  }
  if (!next.maintenance) next.dismissed = false;
  next.offline = false;
  update(std::move(next));
}

void ServiceStatusMonitor::markOffline() {
  ++failures_;
  // One failure is tolerated; a second with no markOnline in between means offline.
  if (failures_ > 1) {
    ServiceStatus next = status_;
    next.offline = true;
    update(std::move(next));
  }
}

void ServiceStatusMonitor::reportServerError(int s) {
  if (!isGatewayStatus(s)) return;
  ServiceStatus next = status_;
  next.offline = true;
  update(std::move(next));
}

void ServiceStatusMonitor::dismissBanner() {
  if (!status_.maintenance && !status_.offline) return;
  ServiceStatus next = status_;
  next.dismissed = true;
  update(std::move(next));
}

kit::Task<void> ServiceStatusMonitor::runCheck() {
  (void)co_await check();
}

kit::Task<bool> ServiceStatusMonitor::check() {
  // A call that overlaps a running check does not wait for it but answers from the status known
  // now.
  if (checking_ || !fetch_) co_return status_.usable();
  checking_ = true;
  // Resets checking_ on every way out, also when the coroutine is destroyed while suspended in the
  // fetch.
  struct Clear {
    bool& b;
    ~Clear() { b = false; }
  } clear{checking_};
  try {
    const Json body = co_await fetch_();
    markOnline(&body);
    co_return status_.usable();
  } catch (const ApiException& e) {
    const std::string& code = e.code();
    bool down = code == "network";
    if (code.starts_with("http_")) {
      try {
        // "http_503" gives 503 and counts as down; a code with no number after the prefix throws
        // and leaves down false.
        down = isGatewayStatus(std::stoi(code.substr(5)));
      } catch (...) {
      }
    }
    if (down) {
      failures_ = 2;
      ServiceStatus next = status_;
      next.offline = true;
      update(std::move(next));
    }
    co_return false;
  } catch (...) {
    co_return status_.usable();
  }
}

}  // namespace zevo::ui
