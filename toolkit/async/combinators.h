#pragma once
// Waiting on several things: when_all, first_of and timeouts. Children run
// as chains of their own, owned by the awaiting frame: when that frame ends
// or is destroyed, children still running are cancelled, so an answer that
// arrives after a timeout (or after the owner left) is dropped.

#include <exception>
#include <memory>
#include <stdexcept>
#include <vector>

#include "toolkit/async/task.h"
#include "toolkit/async/timer.h"

namespace zevo::kit {

struct TimeoutError : std::runtime_error {
  TimeoutError() : std::runtime_error("timed out") {}
};

namespace detail {
// Cancels, on destruction, the child chains it started.
class ChildGroup {
 public:
  ChildGroup() = default;
  ChildGroup(const ChildGroup&) = delete;
  ChildGroup& operator=(const ChildGroup&) = delete;
  ~ChildGroup() {
    for (auto& w : roots_)
      if (auto r = w.lock()) r->cancel();
  }
  template <class T>
  Future<T> start(Task<T> task) {
    Completer<T> done;
    Future<T> f = done.future();
    start_with(std::move(task), std::move(done));
    return f;
  }
  template <class T>
  void start_with(Task<T> task, Completer<T> done) {
    auto root = make_root(settle_from(std::move(task), std::move(done)));
    roots_.push_back(root);
    root->start();
  }

 private:
  std::vector<std::weak_ptr<TaskRoot>> roots_;
};
}  // namespace detail

// Runs all tasks at once and gives their values in order. Waits for all of
// them; when any failed, rethrows the first failure (in task order).
template <class T>
Task<std::vector<T>> when_all(std::vector<Task<T>> tasks) {
  detail::ChildGroup group;
  std::vector<Future<T>> futures;
  futures.reserve(tasks.size());
  for (auto& t : tasks) futures.push_back(group.start(std::move(t)));
  std::vector<T> values;
  values.reserve(futures.size());
  std::exception_ptr first;
  for (auto& f : futures) {
    try {
      values.push_back(co_await std::move(f));
    } catch (...) {
      if (!first) first = std::current_exception();
    }
  }
  if (first) std::rethrow_exception(first);
  co_return values;
}

inline Task<void> when_all(std::vector<Task<void>> tasks) {
  detail::ChildGroup group;
  std::vector<Future<void>> futures;
  for (auto& t : tasks) futures.push_back(group.start(std::move(t)));
  std::exception_ptr first;
  for (auto& f : futures) {
    try {
      co_await std::move(f);
    } catch (...) {
      if (!first) first = std::current_exception();
    }
  }
  if (first) std::rethrow_exception(first);
}

// The first task to finish (value or failure) decides; the others are
// cancelled.
template <class T>
Task<T> first_of(std::vector<Task<T>> tasks) {
  if (tasks.empty()) throw std::invalid_argument("first_of needs at least one task");
  detail::ChildGroup group;
  Completer<T> winner;
  Future<T> f = winner.future();
  for (auto& t : tasks) group.start_with(std::move(t), winner);
  co_return co_await std::move(f);
}

// The task's answer, or TimeoutError once `limit` passed; a later answer is
// dropped and the task cancelled.
template <class T>
Task<T> timeout(Task<T> task, Duration limit) {
  detail::ChildGroup group;
  Completer<T> outcome;
  Future<T> f = outcome.future();
  Timer timer = Timer::once(limit, [outcome] { outcome.fail(TimeoutError{}); });
  group.start_with(std::move(task), outcome);
  co_return co_await std::move(f);
}

// A future's answer, or TimeoutError once `limit` passed (a late answer is
// dropped).
template <class T>
Task<T> timeout(Future<T> future, Duration limit) {
  auto wait = [](Future<T> f) -> Task<T> { co_return co_await std::move(f); };
  return timeout(wait(std::move(future)), limit);
}

}  // namespace zevo::kit
