#pragma once
// The bridge's worker threads: a shared unbounded job queue served by a set
// of threads. The pool starts `threads` workers; when every worker is busy
// and fewer than `max_threads` exist, a new one is started, so bodies that
// block (files, the network) cannot starve the queue. Queueing a job takes no
// lock and, while a worker is looking for work, makes no system call: the
// UI thread that dispatches a call is never held up by a worker. Workers run
// with the shortest slice (prompt_wake.h), so a job handed to a sleeping one
// starts at once on a busy machine.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "toolkit/bridge/mpmc_ring.h"

namespace zevo::kit::bridge {

// One unit of work. run() must not throw: jobs catch their own faults.
struct Job {
  virtual ~Job() = default;
  virtual void run() noexcept = 0;
};

class ThreadPool {
 public:
  ThreadPool(std::size_t threads, std::size_t max_threads);
  ThreadPool(const ThreadPool&) = delete;
  ThreadPool& operator=(const ThreadPool&) = delete;
  // Closes the queue, lets the workers finish what is queued, joins them.
  ~ThreadPool();

  // Queues a job; false (the job is destroyed) once the queue is closed.
  // Any thread.
  bool execute(std::unique_ptr<Job> job);
  void close();
  // Closes the queue and waits until `deadline` for the workers to run what
  // is queued and leave, then joins them. False when a job still runs at the
  // deadline: its worker is left running (the process is ending).
  bool stop(std::chrono::steady_clock::time_point deadline);

  std::size_t queued() const { return queued_.load(std::memory_order_relaxed); }
  std::size_t threads() const;

 private:
  void work();
  void start_worker_locked();
  // Takes one queued job for the caller, or false when none is unclaimed.
  bool try_claim();
  // The job a claim stands for.
  Job* take_claimed();
  void wake_one();

  // Jobs go through the ring; only when it is full do they wait in
  // overflow_, which is served first.
  MpmcRing<Job*, 1024> ring_;
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable left_;  // a worker has left work()
  std::size_t leavers_ = 0;       // guarded by mutex_: workers that left work()
  // Guarded by mutex_.
  std::deque<std::unique_ptr<Job>> overflow_;
  std::vector<std::thread> workers_;
  const std::size_t max_threads_;
  std::atomic<std::size_t> overflowed_{0};  // jobs in overflow_
  std::atomic<std::size_t> started_{0};     // workers_.size()
  std::atomic<std::size_t> sleeping_{0};    // workers waiting on wake_ (changed under mutex_)
  std::atomic<int> spinning_{0};            // workers looking for a job before they sleep
  std::atomic<std::size_t> queued_{0};      // jobs queued and not yet claimed by a worker
  std::atomic<bool> closed_{false};
  std::atomic<int> executing_{0};  // execute calls between their closed check and their count
};

}  // namespace zevo::kit::bridge
