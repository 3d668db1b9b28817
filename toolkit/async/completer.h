#pragma once
// Completer<T> / Future<T>: a one-shot result handed from any thread to a
// coroutine on the main context.
//
//   Completer<Reply> done;
//   Future<Reply> reply = done.future();
//   worker([done]() mutable { done.complete(compute()); });
//   Reply r = co_await std::move(reply);   // resumes on the main context
//
// complete()/fail() may run on any thread; the waiting coroutine is resumed by
// a callback posted to the main context, never inline. The first settlement
// wins; later ones are ignored (a late answer after a timeout is dropped). If
// every copy of a Completer is destroyed unsettled, the future fails with
// BrokenPromise. A waiter whose frame is destroyed (its chain was cancelled)
// unregisters, so a late completion resumes nothing.

#include <coroutine>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <type_traits>
#include <utility>
#include <variant>  // std::monostate

#include "toolkit/async/main_context.h"
#include "toolkit/async/task_root.h"

namespace zevo::kit {

// The producer side went away without answering.
struct BrokenPromise : std::runtime_error {
  BrokenPromise() : std::runtime_error("the answer was abandoned") {}
};

template <class T>
using Stored = std::conditional_t<std::is_void_v<T>, std::monostate, T>;

namespace detail {

template <class P>
TaskRoot* root_of(std::coroutine_handle<P> h) {
  if constexpr (requires { h.promise().root; }) {
    return h.promise().root;
  } else {
    return nullptr;
  }
}

// A suspended coroutine waiting for a value. `root` is empty when the waiter
// is not part of a spawned chain (then it is resumed unconditionally).
struct Waiter {
  std::coroutine_handle<> handle;
  std::weak_ptr<TaskRoot> root;
  bool rooted = false;

  template <class P>
  static Waiter of(std::coroutine_handle<P> h) {
    Waiter w{h, {}, false};
    if (TaskRoot* r = root_of(h)) {
      w.root = r->weak_from_this();
      w.rooted = true;
    }
    return w;
  }

  void resume() const {
    if (!rooted) {
      handle.resume();
      return;
    }
    if (auto r = root.lock()) r->resume(handle);
  }

  // Gives up on resuming: a spawned chain is destroyed (as a cancelled one
  // is). An unrooted frame belongs to whoever holds its Task, so it stays.
  void release() const {
    if (!rooted) return;
    if (auto r = root.lock()) r->cancel();
  }
};

template <class T>
struct FutureState : std::enable_shared_from_this<FutureState<T>> {
  std::mutex mutex;
  // Guarded by mutex.
  std::optional<Stored<T>> value;
  std::exception_ptr error;
  bool settled = false;
  std::optional<Waiter> waiter;

  // Each returns false when already settled (the answer is dropped).
  bool settle_value(Stored<T> v) {
    std::unique_lock lock(mutex);
    if (settled) return false;
    value.emplace(std::move(v));
    return mark_settled(lock);
  }
  bool settle_error(std::exception_ptr e) {
    std::unique_lock lock(mutex);
    if (settled) return false;
    error = std::move(e);
    return mark_settled(lock);
  }

  bool mark_settled(std::unique_lock<std::mutex>& lock) {
    settled = true;
    if (waiter) {
      lock.unlock();
      post([self = this->shared_from_this()] { self->resume_waiter(); });
    }
    return true;
  }

  // Main thread: resume whoever still waits.
  void resume_waiter() {
    std::optional<Waiter> w;
    {
      std::lock_guard lock(mutex);
      w.swap(waiter);
    }
    if (w) w->resume();
  }

  bool is_settled() {
    std::lock_guard lock(mutex);
    return settled;
  }

  Stored<T> take() {
    std::lock_guard lock(mutex);
    if (error) std::rethrow_exception(error);
    return std::move(*value);
  }
};

template <class T>
struct Producer {
  std::shared_ptr<FutureState<T>> state;
  Producer() = default;
  Producer(const Producer&) = delete;
  Producer& operator=(const Producer&) = delete;
  ~Producer() {
    if (state) state->settle_error(std::make_exception_ptr(BrokenPromise{}));
  }
};

}  // namespace detail

template <class T>
class Future {
 public:
  Future() = default;
  explicit Future(std::shared_ptr<detail::FutureState<T>> s) : state_(std::move(s)) {}

  bool valid() const { return state_ != nullptr; }
  // True once an answer (or failure) has arrived; thread-safe.
  bool ready() const { return state_ && state_->is_settled(); }

  struct Awaiter {
    std::shared_ptr<detail::FutureState<T>> state;
    bool registered = false;

    bool await_ready() { return state->is_settled(); }

    template <class P>
    bool await_suspend(std::coroutine_handle<P> h) {
      std::lock_guard lock(state->mutex);
      if (state->settled) return false;  // raced with the producer: go on now
      state->waiter = detail::Waiter::of(h);
      registered = true;
      return true;
    }

    T await_resume() {
      registered = false;
      if constexpr (std::is_void_v<T>) {
        state->take();
      } else {
        return state->take();
      }
    }

    Awaiter(std::shared_ptr<detail::FutureState<T>> s) : state(std::move(s)) {}
    Awaiter(const Awaiter&) = delete;
    Awaiter& operator=(const Awaiter&) = delete;
    ~Awaiter() {
      // The frame holding us is being destroyed while suspended: forget it.
      if (registered) {
        std::lock_guard lock(state->mutex);
        state->waiter.reset();
      }
    }
  };

  // Awaits the answer once; rethrows a failure.
  Awaiter operator co_await() && {
    if (!state_) throw std::logic_error("awaiting an empty future");
    return Awaiter(std::move(state_));
  }

 private:
  std::shared_ptr<detail::FutureState<T>> state_;
};

// Copyable; every copy settles the same future. Thread-safe.
template <class T>
class Completer {
 public:
  Completer() : producer_(std::make_shared<detail::Producer<T>>()) {
    producer_->state = std::make_shared<detail::FutureState<T>>();
  }

  // The consuming side; call once.
  Future<T> future() const { return Future<T>(producer_->state); }

  // Each returns false when the future was already settled.
  template <class U = T>
    requires(!std::is_void_v<U>)
  bool complete(U value) const {
    return producer_->state->settle_value(Stored<T>(std::move(value)));
  }
  bool complete() const
    requires std::is_void_v<T>
  {
    return producer_->state->settle_value(std::monostate{});
  }
  bool fail(std::exception_ptr e) const { return producer_->state->settle_error(std::move(e)); }
  template <class E>
  bool fail(E error) const {
    return fail(std::make_exception_ptr(std::move(error)));
  }

  bool settled() const { return producer_->state->is_settled(); }

 private:
  std::shared_ptr<detail::Producer<T>> producer_;
};

}  // namespace zevo::kit
