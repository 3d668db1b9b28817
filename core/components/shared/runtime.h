#pragma once
// The core runtime: the process-wide pool that runs the core's own async work
// (the stream proxy, tasks spawned by API bodies, background imports) and its
// blocking work. Exactly 4 worker threads; at most 8 blocking threads, jobs
// beyond that queue until one is free. Built on first use, never destroyed.
//
// Asio stays out of this header; code that needs the io_context (the stream
// proxy's listener) includes "core/components/shared/runtime_asio.h".

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <type_traits>
#include <utility>

#include "core/components/shared/error.h"

namespace zevo::core {

namespace detail {

template <class T>
struct IsResult : std::false_type {};
template <class U>
struct IsResult<std::expected<U, BoxedError>> : std::true_type {};

// What a task's join gives: a task that returns Result<U> or Status joins to
// that same type (a fault becomes its error); any other T joins to Result<T>.
template <class T>
using JoinType = std::conditional_t<IsResult<T>::value, T, Result<T>>;

// Shared between a running task and its handle. Guarded by `mutex`.
template <class T>
struct TaskState {
  std::mutex mutex;
  std::condition_variable done_cv;
  bool done = false;                 // guarded by mutex
  std::optional<JoinType<T>> value;  // guarded by mutex; set once with done
  uint64_t id = 0;
};

// "task 7 panicked with message \"...\"" for a caught exception.
BoxedError task_fault(uint64_t id, std::exception_ptr e);
// "task 7 was cancelled".
BoxedError task_cancelled(uint64_t id);
uint64_t next_task_id();

template <class T, class F>
void run_task(TaskState<T>& st, F& fn) {
  std::optional<JoinType<T>> out;
  try {
    if constexpr (std::is_void_v<T>) {
      fn();
      out.emplace();
    } else {
      out.emplace(fn());
    }
  } catch (...) {
    out.emplace(std::unexpected(task_fault(st.id, std::current_exception())));
  }
  std::lock_guard lock(st.mutex);
  st.value = std::move(out);
  st.done = true;
  st.done_cv.notify_all();
}

}  // namespace detail

// The handle of a spawned task. Dropping it detaches the task (it still runs).
// wait/wait_for may be called from any thread; join() takes the outcome once.
template <class T>
class TaskHandle {
 public:
  using Joined = detail::JoinType<T>;

  TaskHandle() = default;
  explicit TaskHandle(std::shared_ptr<detail::TaskState<T>> st) : st_(std::move(st)) {}

  bool valid() const { return st_ != nullptr; }
  uint64_t id() const { return st_ ? st_->id : 0; }

  bool is_finished() const {
    std::lock_guard lock(st_->mutex);
    return st_->done;
  }
  void wait() const {
    std::unique_lock lock(st_->mutex);
    st_->done_cv.wait(lock, [&] { return st_->done; });
  }
  // True when the task finished within `timeout`.
  template <class Rep, class Period>
  bool wait_for(std::chrono::duration<Rep, Period> timeout) const {
    std::unique_lock lock(st_->mutex);
    return st_->done_cv.wait_for(lock, timeout, [&] { return st_->done; });
  }

  // Waits, then gives the task's value, or its fault as an error
  // ("task N panicked with message ..."). A second join is a cancellation error.
  Joined join() {
    wait();
    std::lock_guard lock(st_->mutex);
    if (!st_->value) return std::unexpected(detail::task_cancelled(st_->id));
    Joined out = std::move(*st_->value);
    st_->value.reset();
    return out;
  }

  // join() with a limit: nullopt when the task has not finished in time (it
  // keeps running; join again later or drop the handle).
  template <class Rep, class Period>
  std::optional<Joined> join_for(std::chrono::duration<Rep, Period> timeout) {
    if (!wait_for(timeout)) return std::nullopt;
    return join();
  }

 private:
  std::shared_ptr<detail::TaskState<T>> st_;
};

// A one-shot timer. cancel() before it fires keeps the callback from running;
// it does not wait for a callback already running. Dropping the handle does
// not cancel. A handle must not outlive a private Runtime that made it (the
// core runtime lives for the whole process).
class Timer {
 public:
  Timer() = default;
  void cancel();
  bool valid() const { return impl_ != nullptr; }

  struct Impl;
  explicit Timer(std::shared_ptr<Impl> impl) : impl_(std::move(impl)) {}

 private:
  std::shared_ptr<Impl> impl_;
};

class Runtime {
 public:
  static constexpr int kWorkerThreads = 4;
  static constexpr int kMaxBlockingThreads = 8;

  // Builds a private runtime (tests); core code uses core_runtime().
  Runtime(int worker_threads, int max_blocking_threads);
  ~Runtime();
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;

  // Runs fn on a worker thread. Workers are few: long blocking work belongs
  // on spawn_blocking.
  template <class F>
  auto spawn(F fn) -> TaskHandle<std::invoke_result_t<F&>> {
    using T = std::invoke_result_t<F&>;
    auto st = make_state<T>();
    post([st, fn = std::move(fn)]() mutable { detail::run_task<T>(*st, fn); });
    return TaskHandle<T>(std::move(st));
  }

  // Runs fn on a blocking thread (at most 8 at once; the rest queue). If no
  // blocking thread can be started the task fails with "OS can't spawn worker
  // thread: " and the system error.
  template <class F>
  auto spawn_blocking(F fn) -> TaskHandle<std::invoke_result_t<F&>> {
    using T = std::invoke_result_t<F&>;
    auto st = make_state<T>();
    auto job = [st, fn = std::move(fn)]() mutable { detail::run_task<T>(*st, fn); };
    if (auto err = post_blocking(std::move(job))) {
      std::lock_guard lock(st->mutex);
      st->value.emplace(std::unexpected(std::move(*err)));
      st->done = true;
    }
    return TaskHandle<T>(std::move(st));
  }

  // Runs fn on a worker thread once `delay` has passed.
  Timer run_after(std::chrono::milliseconds delay, std::function<void()> fn);

  // Fire-and-forget forms; exceptions escaping fn are caught and dropped.
  void post(std::function<void()> fn);
  // Empty on success; the spawn error when no blocking thread could run the job.
  std::optional<BoxedError> post_blocking(std::function<void()> fn);

  int worker_threads() const;
  // Blocking threads alive now (idle ones included).
  int blocking_threads() const;

  struct Impl;
  Impl& impl() { return *impl_; }

 private:
  template <class T>
  static std::shared_ptr<detail::TaskState<T>> make_state() {
    auto st = std::make_shared<detail::TaskState<T>>();
    st->id = detail::next_task_id();
    return st;
  }
  std::unique_ptr<Impl> impl_;
};

// The core runtime: 4 workers, at most 8 blocking threads, built on first use
// and never destroyed. A failed build throws std::runtime_error naming the
// runtime, and every later call throws again (it is not retried).
Runtime& core_runtime();

}  // namespace zevo::core
