#include "toolkit/bridge/thread_pool.h"

#include <algorithm>
#include <chrono>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace zevo::kit::bridge {
namespace {

constexpr auto kSpinBeforeSleep = std::chrono::microseconds(100);
constexpr int kMaxSpinners = 4;

inline void spin_pause() {
#if defined(__x86_64__)
  _mm_pause();
#endif
}

}  // namespace

ThreadPool::ThreadPool(std::size_t threads, std::size_t max_threads)
    : max_threads_(std::max<std::size_t>({threads, max_threads, 1})) {
  std::lock_guard lock(mutex_);
  for (std::size_t i = 0; i < std::max<std::size_t>(threads, 1); ++i) start_worker_locked();
}

ThreadPool::~ThreadPool() {
  close();
  std::vector<std::thread> workers;
  {
    std::lock_guard lock(mutex_);
    workers.swap(workers_);
  }
  for (auto& t : workers) t.join();
}

void ThreadPool::start_worker_locked() { workers_.emplace_back([this] { work(); }); }

bool ThreadPool::execute(std::unique_ptr<Job> job) {
  std::unique_lock lock(mutex_);
  if (closed_) return false;
  jobs_.push_back(std::move(job));
  queued_.fetch_add(1, std::memory_order_release);  // after the push: a claim finds its job
  const std::size_t unclaimed = queued_.load(std::memory_order_relaxed);
  const auto spinning =
      static_cast<std::size_t>(std::max(0, spinning_.load(std::memory_order_acquire)));
  // Grow only when the unclaimed jobs outnumber the workers free to take
  // them (asleep or spinning).
  if (unclaimed > idle_ + spinning && workers_.size() < max_threads_) start_worker_locked();
  // Spinning workers claim jobs themselves (and re-check under the lock
  // before they sleep), so a sleeper is woken only for the jobs beyond them.
  const bool wake = idle_ > 0 && unclaimed > spinning;
  lock.unlock();
  if (wake) wake_.notify_one();
  return true;
}

void ThreadPool::close() {
  {
    std::lock_guard lock(mutex_);
    closed_ = true;
  }
  wake_.notify_all();
}

std::size_t ThreadPool::threads() const {
  std::lock_guard lock(mutex_);
  return workers_.size();
}

bool ThreadPool::try_claim() {
  std::size_t n = queued_.load(std::memory_order_acquire);
  while (n > 0)
    if (queued_.compare_exchange_weak(n, n - 1, std::memory_order_acq_rel)) return true;
  return false;
}

void ThreadPool::work() {
  for (;;) {
    bool claimed = try_claim();
    if (!claimed && spinning_.fetch_add(1, std::memory_order_acq_rel) < kMaxSpinners) {
      // Calls come in bursts: a few workers look for the next job for a
      // short while before sleeping, so a call right after this one needs
      // no futex wake-up. Only the atomic count is read while spinning.
      const auto until = std::chrono::steady_clock::now() + kSpinBeforeSleep;
      while (!(claimed = try_claim()) && std::chrono::steady_clock::now() < until) spin_pause();
      spinning_.fetch_sub(1, std::memory_order_acq_rel);
    } else if (!claimed) {
      spinning_.fetch_sub(1, std::memory_order_acq_rel);
    }
    std::unique_lock lock(mutex_);
    if (!claimed) claimed = try_claim();  // under the lock: no push can slip by
    while (!claimed) {
      if (closed_ && queued_.load(std::memory_order_acquire) == 0) return;  // nothing unclaimed
      ++idle_;
      wake_.wait(lock);
      --idle_;
      claimed = try_claim();
    }
    // A claim stands for one job already in the queue.
    auto job = std::move(jobs_.front());
    jobs_.pop_front();
    lock.unlock();
    job->run();
  }
}

}  // namespace zevo::kit::bridge
