#pragma once
// Task<T>: a lazy coroutine that runs on the GLib main context.
//
//   Task<int> load(Api& api) {
//     Reply r = co_await api.call(...);   // Future<Reply> from a Completer
//     co_return r.count;
//   }
//   scope_.spawn(show(co_await load(api)));  // TaskScope owned by the widget
//
// A Task starts when awaited or spawned. `co_await task` runs it on the
// awaiter's chain and yields its value or rethrows its exception. Everything
// runs on the main thread: other threads answer through Completer<T>, whose
// resumption is posted to the main context. A chain spawned on a TaskScope is
// destroyed (never resumed) once the scope is cancelled or destroyed, so a
// task whose owner is gone cannot touch freed state.

#include <coroutine>
#include <exception>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "toolkit/async/completer.h"
#include "toolkit/async/main_context.h"
#include "toolkit/async/task_root.h"

namespace zevo::kit {

template <class T = void>
class Task;

namespace detail {

struct PromiseBase {
  TaskRoot* root = nullptr;  // the chain this frame belongs to; null when unrooted
  std::coroutine_handle<> continuation;
  std::exception_ptr error;

  std::suspend_always initial_suspend() noexcept { return {}; }

  struct FinalAwaiter {
    bool await_ready() noexcept { return false; }
    template <class P>
    std::coroutine_handle<> await_suspend(std::coroutine_handle<P> h) noexcept {
      PromiseBase& p = h.promise();
      if (p.continuation) return p.continuation;
      if (p.root) p.root->finished();  // destroys this frame
      return std::noop_coroutine();
    }
    void await_resume() noexcept {}
  };
  FinalAwaiter final_suspend() noexcept { return {}; }
  void unhandled_exception() noexcept { error = std::current_exception(); }
};

template <class T>
struct Promise : PromiseBase {
  std::optional<T> value;
  Task<T> get_return_object() noexcept;
  template <class U = T>
  void return_value(U&& v) {
    value.emplace(std::forward<U>(v));
  }
  T take() {
    if (error) std::rethrow_exception(error);
    return std::move(*value);
  }
};

template <>
struct Promise<void> : PromiseBase {
  Task<void> get_return_object() noexcept;
  void return_void() noexcept {}
  void take() {
    if (error) std::rethrow_exception(error);
  }
};

}  // namespace detail

template <class T>
class [[nodiscard]] Task {
 public:
  using promise_type = detail::Promise<T>;
  using value_type = T;
  using Handle = std::coroutine_handle<promise_type>;

  Task() = default;
  explicit Task(Handle h) : handle_(h) {}
  Task(Task&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
  Task& operator=(Task&& o) noexcept {
    if (this != &o) {
      reset();
      handle_ = std::exchange(o.handle_, {});
    }
    return *this;
  }
  Task(const Task&) = delete;
  Task& operator=(const Task&) = delete;
  ~Task() { reset(); }

  bool valid() const { return static_cast<bool>(handle_); }

  struct Awaiter {
    Handle child;
    bool await_ready() const noexcept { return !child || child.done(); }
    template <class P>
    std::coroutine_handle<> await_suspend(std::coroutine_handle<P> parent) noexcept {
      child.promise().root = detail::root_of(parent);
      child.promise().continuation = parent;
      return child;  // symmetric transfer: start the child now
    }
    T await_resume() {
      if (!child) throw std::logic_error("awaiting an empty task");
      return child.promise().take();
    }
  };
  // The Task object must outlive the await (it owns the child frame), which
  // a temporary in `co_await make_task()` does.
  Awaiter operator co_await() && noexcept { return Awaiter{handle_}; }
  Awaiter operator co_await() & noexcept { return Awaiter{handle_}; }

  // Hands the frame over (spawn uses this).
  Handle release() noexcept { return std::exchange(handle_, {}); }

 private:
  void reset() {
    if (handle_) std::exchange(handle_, {}).destroy();
  }
  Handle handle_;
};

namespace detail {
template <class T>
Task<T> Promise<T>::get_return_object() noexcept {
  return Task<T>(std::coroutine_handle<Promise<T>>::from_promise(*this));
}
inline Task<void> Promise<void>::get_return_object() noexcept {
  return Task<void>(std::coroutine_handle<Promise<void>>::from_promise(*this));
}

inline Task<void> guard_detached(Task<void> t) {
  try {
    co_await std::move(t);
  } catch (...) {
    log_detached_failure(std::current_exception());
  }
}

// A chain for `task`, not started yet.
inline std::shared_ptr<TaskRoot> make_root(Task<void> task) {
  auto h = guard_detached(std::move(task)).release();
  auto root = TaskRoot::adopt(h);
  h.promise().root = root.get();
  return root;
}
}  // namespace detail

// Starts `task` now, on the calling (main) thread, as its own chain. It runs
// until its first suspension before spawn returns. A failure is logged.
inline std::shared_ptr<TaskRoot> spawn(Task<void> task) {
  auto root = detail::make_root(std::move(task));
  root->start();
  return root;
}

// Runs `task` and hands its value (or failure) to a Completer: lets a task be
// awaited as a Future, or shared by several waiters.
template <class T>
Task<void> settle_from(Task<T> task, Completer<T> done) {
  try {
    if constexpr (std::is_void_v<T>) {
      co_await std::move(task);
      done.complete();
    } else {
      done.complete(co_await std::move(task));
    }
  } catch (...) {
    done.fail(std::current_exception());
  }
}

// Starts `task` as its own chain and returns its answer as a Future.
template <class T>
Future<T> start(Task<T> task) {
  Completer<T> done;
  Future<T> f = done.future();
  spawn(settle_from(std::move(task), std::move(done)));
  return f;
}

// Owns the chains spawned through it. Cancelling (or destroying) the scope
// destroys every chain still suspended; one running at that moment stops at
// its next suspension. Main thread only. Keep it as the last member of its
// owner so chains die before the state they use.
class TaskScope {
 public:
  TaskScope() = default;
  TaskScope(const TaskScope&) = delete;
  TaskScope& operator=(const TaskScope&) = delete;
  ~TaskScope() { cancel(); }

  void spawn(Task<void> task) {
    prune();
    auto root = detail::make_root(std::move(task));
    roots_.push_back(root);  // registered first: the task may cancel its own scope
    root->start();
  }

  void cancel() {
    auto roots = std::move(roots_);
    roots_.clear();
    for (auto& weak : roots)
      if (auto r = weak.lock()) r->cancel();
  }

  // Chains spawned here and not yet finished.
  std::size_t active() {
    prune();
    return roots_.size();
  }

 private:
  void prune() {
    std::erase_if(roots_, [](const std::weak_ptr<TaskRoot>& w) {
      auto r = w.lock();
      return !r || r->done();
    });
  }
  std::vector<std::weak_ptr<TaskRoot>> roots_;
};

// Runs `task` to completion by iterating the main context (tests, and a
// program's start-up before its loop runs). Main thread only.
template <class T>
T block_on(Task<T> task) {
  Future<T> f = start(std::move(task));
  while (!f.ready()) iterate_main_context();
  // Settled already: the awaiter hands the value over without suspending.
  typename Future<T>::Awaiter a = std::move(f).operator co_await();
  return a.await_resume();
}

}  // namespace zevo::kit
