#pragma once
// The bridge's worker threads: a shared unbounded job queue served by a set
// of threads. The pool starts `threads` workers; when every worker is busy
// and fewer than `max_threads` exist, a new one is started, so bodies that
// block (files, the network) cannot starve the queue.

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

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

  std::size_t queued() const { return queued_.load(std::memory_order_relaxed); }
  std::size_t threads() const;

 private:
  void work();
  void start_worker_locked();
  // Takes one queued job for the caller, or false when none is unclaimed.
  bool try_claim();

  mutable std::mutex mutex_;
  std::condition_variable wake_;
  // Guarded by mutex_.
  std::deque<std::unique_ptr<Job>> jobs_;
  std::vector<std::thread> workers_;
  std::size_t idle_ = 0;
  bool closed_ = false;
  const std::size_t max_threads_;
  std::atomic<int> spinning_{0};         // workers looking for a job before they sleep
  std::atomic<std::size_t> queued_{0};  // jobs queued and not yet claimed by a worker
};

}  // namespace zevo::kit::bridge
