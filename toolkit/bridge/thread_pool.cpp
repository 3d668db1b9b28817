#include "toolkit/bridge/thread_pool.h"

#include <algorithm>
#include <chrono>

#include "toolkit/bridge/prompt_wake.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace zevo::kit::bridge {
namespace {

constexpr auto kSpinBeforeSleep = std::chrono::microseconds(100);
constexpr int kMaxSpinners = 4;
// A clock read costs more than a pause: spinners look at it now and then.
constexpr int kPausesPerClockRead = 32;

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

void ThreadPool::start_worker_locked() {
  // A new worker counts as free from here: until a loaded machine first runs
  // it, a call would otherwise see no free worker and start another.
  spinning_.fetch_add(1);
  workers_.emplace_back([this] { work(); });
  started_.store(workers_.size(), std::memory_order_relaxed);
}

bool ThreadPool::execute(std::unique_ptr<Job> job) {
  // close() waits for the calls past this check, so no job slips in after
  // the workers have left.
  executing_.fetch_add(1);
  if (closed_.load()) {
    executing_.fetch_sub(1);
    return false;
  }
  Job* raw = job.get();
  if (ring_.push(raw)) {
    job.release();
  } else {
    std::lock_guard lock(mutex_);
    overflow_.push_back(std::move(job));
    overflowed_.fetch_add(1);
  }
  const std::size_t unclaimed = queued_.fetch_add(1) + 1;  // after the push: a claim finds its job
  executing_.fetch_sub(1);
  const auto spinning = static_cast<std::size_t>(std::max(0, spinning_.load()));
  const std::size_t sleeping = sleeping_.load();
  // Grow only when the unclaimed jobs outnumber the workers free to take
  // them (asleep or spinning).
  if (unclaimed > sleeping + spinning && started_.load(std::memory_order_relaxed) < max_threads_) {
    std::lock_guard lock(mutex_);
    if (workers_.size() < max_threads_ && !closed_.load()) start_worker_locked();
  }
  // A spinning worker claims the job itself, and the worker that claims one
  // wakes a sleeper for the jobs beyond the spinners: the futex call is
  // made here only when nobody is looking for work.
  if (spinning == 0 && sleeping > 0) wake_one();
  return true;
}

void ThreadPool::wake_one() {
  // Taking the lock orders the wake-up after a sleeper's last look at the
  // count: it is waiting by the time the lock is ours.
  { std::lock_guard lock(mutex_); }
  wake_.notify_one();
}

void ThreadPool::close() {
  closed_.store(true);
  while (executing_.load() != 0) std::this_thread::yield();
  { std::lock_guard lock(mutex_); }
  wake_.notify_all();
}

bool ThreadPool::stop(std::chrono::steady_clock::time_point deadline) {
  close();
  std::vector<std::thread> workers;
  {
    std::unique_lock lock(mutex_);
    if (!left_.wait_until(lock, deadline, [&] { return leavers_ == workers_.size(); }))
      return false;
    workers.swap(workers_);
    leavers_ = 0;
  }
  for (auto& t : workers) t.join();
  return true;
}

std::size_t ThreadPool::threads() const {
  std::lock_guard lock(mutex_);
  return workers_.size();
}

bool ThreadPool::try_claim() {
  std::size_t n = queued_.load();
  while (n > 0)
    if (queued_.compare_exchange_weak(n, n - 1)) return true;
  return false;
}

Job* ThreadPool::take_claimed() {
  for (int tries = 1;; ++tries) {
    if (overflowed_.load() > 0) {
      std::lock_guard lock(mutex_);
      if (!overflow_.empty()) {
        Job* job = overflow_.front().release();
        overflow_.pop_front();
        overflowed_.fetch_sub(1);
        return job;
      }
    }
    if (auto job = ring_.pop()) return *job;
    // An earlier push has taken its slot and not filled it yet.
    if (tries % 64 == 0)
      std::this_thread::yield();
    else
      spin_pause();
  }
}

void ThreadPool::work() {
  // The caller of every job waits for this thread to wake up for it.
  const PromptWake prompt;
  // While counted as spinning, this worker is free in every execute's eyes;
  // it stays counted until it has claimed a job or sleeps, so that no moment
  // between the two makes an execute start a thread it does not need.
  bool counted = true;  // by start_worker_locked
  for (;;) {
    bool claimed = try_claim();
    if (!claimed) {
      const int spinners = counted ? spinning_.load() - 1 : spinning_.fetch_add(1);
      counted = true;
      if (spinners < kMaxSpinners) {
        // Calls come in bursts: a few workers look for the next job for a
        // short while before sleeping, so a call right after this one needs
        // no futex wake-up. Only the atomic count is read while spinning.
        const auto until = std::chrono::steady_clock::now() + kSpinBeforeSleep;
        for (int i = 1; !(claimed = try_claim()); ++i) {
          spin_pause();
          if (i % kPausesPerClockRead == 0 && std::chrono::steady_clock::now() >= until) break;
        }
      }
    }
    if (claimed && counted) {
      spinning_.fetch_sub(1);
      counted = false;
    }
    if (!claimed) {
      std::unique_lock lock(mutex_);
      sleeping_.fetch_add(1);
      spinning_.fetch_sub(1);  // a sleeper now, and it claims under the lock
      counted = false;
      while (!(claimed = try_claim())) {  // under the lock: no wake-up can slip by
        if (closed_.load() && executing_.load() == 0 && queued_.load() == 0) {
          sleeping_.fetch_sub(1);
          ++leavers_;
          left_.notify_all();
          return;  // nothing unclaimed, and nothing more can come
        }
        wake_.wait(lock);
      }
      sleeping_.fetch_sub(1);
    }
    Job* job = take_claimed();
    if (queued_.load() > static_cast<std::size_t>(std::max(0, spinning_.load())) &&
        sleeping_.load() > 0)
      wake_one();
    job->run();
    delete job;
  }
}

}  // namespace zevo::kit::bridge
