#pragma once
// CoalescedRefresh: one kind of refresh that the service's messages start
// (the account, the notifications, the wave state, the profile pages). A
// trigger while nothing of that kind ran for a second runs it at once;
// triggers while it runs, or within the second after it started, only mark
// one more run, made when the running one has ended and the second is over.
// So a flood of messages costs two runs, and a lone message acts at once.
// Main thread only; timers run on kit::clock().

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "toolkit/async/task.h"
#include "toolkit/async/timer.h"

namespace zevo::ui {

inline constexpr kit::Duration kRefreshQuietPeriod = std::chrono::seconds(1);

class CoalescedRefresh {
 public:
  using Run = std::function<kit::Task<void>()>;

  // Runs are spawned in `scope`, which outlives this object or is cancelled
  // with it; failures of a run are swallowed.
  explicit CoalescedRefresh(kit::TaskScope& scope, kit::Duration quiet = kRefreshQuietPeriod);
  CoalescedRefresh(const CoalescedRefresh&) = delete;
  CoalescedRefresh& operator=(const CoalescedRefresh&) = delete;

  // `run` is what the next run does (the latest trigger's wins).
  void trigger(Run run);
  // The same for work that finishes at once.
  void triggerNow(std::function<void()> now);
  // Forgets a marked run and the quiet second (sign-out, reset).
  void reset();

  bool running() const { return running_; }
  bool pending() const { return pending_; }
  // Nothing runs, nothing is marked and the quiet period is over.
  bool idle() const;

 private:
  void start();
  void finished(int generation);
  void armTrailing();

  kit::TaskScope& scope_;
  const kit::Duration quiet_;
  Run run_;
  bool running_ = false;
  bool pending_ = false;
  int generation_ = 0;
  std::optional<kit::Duration> lastStart_;
  kit::Timer trailing_;
  // A run that ends after this object is gone touches nothing of it.
  std::shared_ptr<int> life_ = std::make_shared<int>(0);
};

// One CoalescedRefresh per key (what a message is about, e.g. a profile's
// id), so a flood about one thing never holds back news of another. At most
// kKeysFollowed keys are followed one by one; a key past them while all are
// busy goes to one shared refresh that runs `overflow` (news about "any of
// them"), so a flood about thousands of things costs a few runs too.
class KeyedRefresh {
 public:
  static constexpr std::size_t kKeysFollowed = 8;

  KeyedRefresh(kit::TaskScope& scope, CoalescedRefresh::Run overflow)
      : scope_(scope), overflow_(std::move(overflow)), shared_(scope) {}
  void trigger(const std::string& key, CoalescedRefresh::Run run);
  void reset();
  bool busy() const;

 private:
  kit::TaskScope& scope_;
  const CoalescedRefresh::Run overflow_;
  std::map<std::string, std::unique_ptr<CoalescedRefresh>> byKey_;
  CoalescedRefresh shared_;
};

}  // namespace zevo::ui
