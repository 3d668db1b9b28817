#pragma once
// Jobs and waiting shared by the thread pool tests.

#include <atomic>
#include <chrono>
#include <latch>
#include <thread>

#include "toolkit/bridge/thread_pool.h"

namespace zevo::kit::bridge::testing {

// Polls until `done` holds; the deadline only ends a run that has failed, so
// a loaded machine that schedules the workers late still passes.
template <class F>
void waitFor(F done) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!done() && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
}

struct CountJob : Job {
  std::atomic<int>* counter;
  explicit CountJob(std::atomic<int>* c) : counter(c) {}
  void run() noexcept override { counter->fetch_add(1); }
};

struct BlockJob : Job {
  std::latch* release;
  std::atomic<int>* started;
  BlockJob(std::latch* l, std::atomic<int>* s) : release(l), started(s) {}
  void run() noexcept override {
    started->fetch_add(1);
    release->wait();
  }
};

}  // namespace zevo::kit::bridge::testing
