#include "toolkit/bridge/thread_pool.h"

#include <algorithm>

namespace zevo::kit::bridge {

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
  queued_.fetch_add(1, std::memory_order_relaxed);
  if (jobs_.size() > idle_ && workers_.size() < max_threads_) start_worker_locked();
  const bool wake = idle_ > 0;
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

void ThreadPool::work() {
  std::unique_lock lock(mutex_);
  for (;;) {
    if (!jobs_.empty()) {
      auto job = std::move(jobs_.front());
      jobs_.pop_front();
      queued_.fetch_sub(1, std::memory_order_relaxed);
      lock.unlock();
      job->run();
      job.reset();
      lock.lock();
      continue;
    }
    if (closed_) return;
    ++idle_;
    wake_.wait(lock);
    --idle_;
  }
}

}  // namespace zevo::kit::bridge
