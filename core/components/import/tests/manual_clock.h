#pragma once
// A hand-stepped import clock: sleeps advance it at once (with a real pause
// of a millisecond so that other threads make progress).

#include <atomic>
#include <thread>

#include "core/components/import/import_resolution.h"

namespace zevo::core::import::testing {

class ManualClock final : public ImportClock {
 public:
  ManualClock() { set_import_clock(this); }
  ~ManualClock() override { set_import_clock(nullptr); }
  time_point now() override { return base_ + std::chrono::milliseconds(offset_ms_.load()); }
  void sleep_for(std::chrono::milliseconds d) override {
    slept_ms_ += d.count();
    offset_ms_ += d.count();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  void advance(std::chrono::milliseconds d) { offset_ms_ += d.count(); }
  int64_t slept_ms() const { return slept_ms_.load(); }

 private:
  time_point base_ = std::chrono::steady_clock::now();
  std::atomic<int64_t> offset_ms_{0};
  std::atomic<int64_t> slept_ms_{0};
};

}  // namespace zevo::core::import::testing
