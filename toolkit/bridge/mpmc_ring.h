#pragma once
// A bounded lock-free queue for many producers and many consumers (Dmitry
// Vyukov's sequence-numbered ring). push and pop never block and never take
// a lock, so a thread preempted inside one holds nobody else up for longer
// than its own slot. Any thread.

#include <array>
#include <atomic>
#include <cstddef>
#include <optional>
#include <utility>

namespace zevo::kit::bridge {

template <class T, std::size_t N>
class MpmcRing {
  static_assert(N >= 2 && (N & (N - 1)) == 0, "a power of two");

 public:
  MpmcRing() {
    for (std::size_t i = 0; i < N; ++i) cells_[i].seq.store(i, std::memory_order_relaxed);
  }
  MpmcRing(const MpmcRing&) = delete;
  MpmcRing& operator=(const MpmcRing&) = delete;

  // False when full; `v` is left as it was.
  bool push(T& v) {
    std::size_t pos = tail_.load(std::memory_order_relaxed);
    for (;;) {
      Cell& c = cells_[pos & (N - 1)];
      const std::size_t seq = c.seq.load(std::memory_order_acquire);
      if (seq == pos) {
        if (tail_.compare_exchange_weak(pos, pos + 1, std::memory_order_relaxed)) {
          c.value = std::move(v);
          c.seq.store(pos + 1, std::memory_order_release);
          return true;
        }
      } else if (seq < pos) {
        return false;
      } else {
        pos = tail_.load(std::memory_order_relaxed);
      }
    }
  }
  bool push(T&& v) { return push(v); }

  // Empty also while the oldest push has taken its slot and not yet filled it.
  std::optional<T> pop() {
    std::size_t pos = head_.load(std::memory_order_relaxed);
    for (;;) {
      Cell& c = cells_[pos & (N - 1)];
      const std::size_t seq = c.seq.load(std::memory_order_acquire);
      if (seq == pos + 1) {
        if (head_.compare_exchange_weak(pos, pos + 1, std::memory_order_relaxed)) {
          std::optional<T> v(std::move(c.value));
          c.value = T();
          c.seq.store(pos + N, std::memory_order_release);
          return v;
        }
      } else if (seq < pos + 1) {
        return std::nullopt;
      } else {
        pos = head_.load(std::memory_order_relaxed);
      }
    }
  }

 private:
  struct Cell {
    std::atomic<std::size_t> seq;
    T value{};
  };
  std::array<Cell, N> cells_;
  alignas(64) std::atomic<std::size_t> tail_{0};
  alignas(64) std::atomic<std::size_t> head_{0};
};

}  // namespace zevo::kit::bridge
