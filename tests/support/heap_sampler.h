#pragma once
// The heap of a test's process (every malloc arena, mapped blocks too) and
// the most it rose over its size at the start while some work ran, read
// every 100 µs by a thread of its own. For tests run in a process of their
// own (ctest runs one test per process), where the heap is theirs alone.

#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <thread>

namespace zevo::test {

inline std::size_t heap_in_use() {
  const struct mallinfo2 m = mallinfo2();
  return m.uordblks + m.hblkhd;
}

class HeapSampler {
 public:
  // Hands what is free back first, so the start is the heap in use.
  HeapSampler()
      : before_((malloc_trim(0), heap_in_use())), most_(before_), thread_([this] {
          while (sampling_) {
            most_ = std::max(most_.load(), heap_in_use());
            std::this_thread::sleep_for(std::chrono::microseconds(100));
          }
        }) {}
  ~HeapSampler() { stop(); }
  HeapSampler(const HeapSampler&) = delete;
  HeapSampler& operator=(const HeapSampler&) = delete;

  std::size_t before() const { return before_; }
  // Ends the sampling; the most the heap rose over the start.
  std::size_t stop() {
    if (thread_.joinable()) {
      sampling_ = false;
      thread_.join();
      most_ = std::max(most_.load(), heap_in_use());
    }
    return most_ - std::min(most_.load(), before_);
  }

 private:
  const std::size_t before_;
  std::atomic<bool> sampling_{true};
  std::atomic<std::size_t> most_;
  std::thread thread_;
};

}  // namespace zevo::test
