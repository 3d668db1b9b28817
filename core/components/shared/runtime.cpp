#include "core/components/shared/runtime.h"

#include <atomic>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <deque>
#include <stdexcept>
#include <system_error>
#include <thread>
#include <vector>

#include <fmt/format.h>

#include "core/components/shared/runtime_asio.h"

namespace zevo::core {

namespace asio = boost::asio;

namespace detail {

uint64_t next_task_id() {
  static std::atomic<uint64_t> next{1};
  return next.fetch_add(1, std::memory_order_relaxed);
}

BoxedError task_fault(uint64_t id, std::exception_ptr e) {
  try {
    std::rethrow_exception(e);
  } catch (const std::exception& ex) {
    return error_from_task(fmt::format("task {} panicked with message \"{}\"", id, ex.what()));
  } catch (...) {
    return error_from_task(fmt::format("task {} panicked", id));
  }
}

BoxedError task_cancelled(uint64_t id) { return error_from_task(fmt::format("task {} was cancelled", id)); }

}  // namespace detail

struct Timer::Impl {
  explicit Impl(asio::io_context& io) : timer(io) {}
  asio::steady_timer timer;
  std::atomic<bool> cancelled{false};
};

void Timer::cancel() {
  if (!impl_) return;
  impl_->cancelled.store(true);
  // The timer object is only touched on its executor: cancel there.
  asio::post(impl_->timer.get_executor(), [impl = impl_] { impl->timer.cancel(); });
}

// Blocking threads are started on demand up to the limit and then kept; jobs
// past the limit wait in the queue. Guarded by `mutex`: queue, idle, threads.
struct BlockingPool {
  explicit BlockingPool(int max) : max_threads(max) {}

  std::mutex mutex;
  std::condition_variable wake;
  std::deque<std::function<void()>> queue;
  std::vector<std::thread> threads;
  int idle = 0;
  bool stopping = false;
  const int max_threads;

  std::optional<BoxedError> push(std::function<void()> job) {
    std::unique_lock lock(mutex);
    queue.push_back(std::move(job));
    if (idle > 0 || static_cast<int>(threads.size()) >= max_threads) {
      wake.notify_one();
      return std::nullopt;
    }
    try {
      threads.emplace_back([this] { loop(); });
    } catch (const std::system_error& e) {
      if (threads.empty()) {
        queue.pop_back();
        return error_from_string(std::string("OS can't spawn worker thread: ") + e.what());
      }
      // Others are running: the job waits for one of them.
    }
    return std::nullopt;
  }

  void loop() {
    std::unique_lock lock(mutex);
    for (;;) {
      ++idle;
      wake.wait(lock, [&] { return stopping || !queue.empty(); });
      --idle;
      if (queue.empty()) return;  // stopping
      auto job = std::move(queue.front());
      queue.pop_front();
      lock.unlock();
      try {
        job();
      } catch (...) {
      }
      job = nullptr;
      lock.lock();
    }
  }

  void stop() {
    {
      std::lock_guard lock(mutex);
      stopping = true;
    }
    wake.notify_all();
    for (auto& t : threads) t.join();
  }
};

struct Runtime::Impl {
  Impl(int workers, int max_blocking) : work(asio::make_work_guard(io)), blocking(max_blocking) {
    threads.reserve(workers);
    for (int i = 0; i < workers; ++i) {
      threads.emplace_back([this] {
        for (;;) {
          try {
            io.run();
            return;
          } catch (...) {
            // A handler let an exception escape: keep the worker alive.
          }
        }
      });
    }
  }
  ~Impl() {
    work.reset();
    io.stop();
    for (auto& t : threads) t.join();
    blocking.stop();
  }

  asio::io_context io;
  asio::executor_work_guard<asio::io_context::executor_type> work;
  std::vector<std::thread> threads;
  BlockingPool blocking;
};

Runtime::Runtime(int worker_threads, int max_blocking_threads)
    : impl_(std::make_unique<Impl>(worker_threads, max_blocking_threads)) {}

Runtime::~Runtime() = default;

void Runtime::post(std::function<void()> fn) {
  asio::post(impl_->io, [fn = std::move(fn)] {
    try {
      fn();
    } catch (...) {
    }
  });
}

std::optional<BoxedError> Runtime::post_blocking(std::function<void()> fn) {
  return impl_->blocking.push(std::move(fn));
}

Timer Runtime::run_after(std::chrono::milliseconds delay, std::function<void()> fn) {
  auto t = std::make_shared<Timer::Impl>(impl_->io);
  // Arm on the executor too, so the timer is touched only there.
  asio::post(impl_->io, [t, delay, fn = std::move(fn)]() mutable {
    if (t->cancelled.load()) return;
    t->timer.expires_after(delay);
    t->timer.async_wait([t, fn = std::move(fn)](const boost::system::error_code& ec) {
      if (ec || t->cancelled.load()) return;
      try {
        fn();
      } catch (...) {
      }
    });
  });
  return Timer(t);
}

int Runtime::worker_threads() const { return static_cast<int>(impl_->threads.size()); }

int Runtime::blocking_threads() const {
  std::lock_guard lock(impl_->blocking.mutex);
  return static_cast<int>(impl_->blocking.threads.size());
}

asio::io_context& io_context(Runtime& rt) { return rt.impl().io; }

Runtime& core_runtime() {
  // Built once; never destroyed (threads live until the process exits). A
  // failed build is remembered so that later calls fail the same way.
  static std::once_flag once;
  static Runtime* rt = nullptr;
  static std::string failure;
  std::call_once(once, [] {
    try {
      rt = new Runtime(Runtime::kWorkerThreads, Runtime::kMaxBlockingThreads);
    } catch (const std::exception& e) {
      failure = std::string("core runtime: failed to build: ") + e.what();
    }
  });
  if (!rt) throw std::runtime_error(failure);
  return *rt;
}

}  // namespace zevo::core
