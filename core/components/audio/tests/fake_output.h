/*
 * Stands in for the sound hardware and records what the stream does with it. Each successful open
 * creates a state record shared by the returned device and the backend's own list, so a test can
 * read samples or flag a loss even after the stream has destroyed the device. Losing devices only
 * sets a flag, which the next write reports. Counters and switches are atomics and the sample
 * store has a mutex, since writing and inspecting may happen on different threads.
 */
#pragma once
// A fault-injecting output backend for tests: devices that take data like
// ALSA's null PCM (faster than real time, so the stream paces itself), keep
// what was written, and can be made to vanish.

#include <atomic>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/components/audio/output_device.h"

namespace zevo::test::audio {

using core::Result;
using core::audio::DeviceConfig;
using core::audio::OutputBackend;
using core::audio::PcmDevice;
using core::audio::PcmWrite;

struct FakeDeviceState {
  std::string name;
  std::atomic<bool> lost{false};
  std::atomic<uint64_t> writes{0};
  std::atomic<uint64_t> idles{0};
  std::mutex mu;
  std::vector<int16_t> samples;  // guarded by mu
  // A plain bool, so set it before another thread starts writing. When false, writes are still
  // counted but no samples pile up.
  bool keep = true;
};

class FakeDevice final : public PcmDevice {
 public:
  explicit FakeDevice(std::shared_ptr<FakeDeviceState> s) : s_(std::move(s)) {}
  const std::string& name() const override { return s_->name; }
  DeviceConfig config() const override { return {44100, 2, 4410}; }
  PcmWrite write(const int16_t* data, size_t frames) override {
    // Checked before counting, so `writes` and `samples` cover accepted data only.
    if (s_->lost.load()) return {PcmWrite::Outcome::Lost, "No such device"};
    s_->writes.fetch_add(1);
    if (s_->keep) {
      std::lock_guard lock(s_->mu);
      // Two samples per frame, matching the stereo layout that config() reports.
      s_->samples.insert(s_->samples.end(), data, data + frames * 2);
    }
    return {};
  }
  void idle() override { s_->idles.fetch_add(1); }

 private:
  std::shared_ptr<FakeDeviceState> s_;
};

class FakeBackend final : public OutputBackend {
 public:
  std::vector<std::string> names{"fake_a", "fake_b"};
  std::atomic<bool> default_fails{false};
  std::atomic<bool> list_throws{false};
  std::atomic<int> default_opens{0};

  Result<std::vector<std::string>> list_devices() override {
    if (list_throws.load()) throw std::runtime_error("enumeration exploded");
    return names;
  }
  Result<std::unique_ptr<PcmDevice>> open_default() override {
    // A refused open leaves `default_opens` unchanged and adds no state.
    if (default_fails.load()) return core::fail("No such device");
    default_opens.fetch_add(1);
    return open_state("default");
  }
  Result<std::unique_ptr<PcmDevice>> open_device(const std::string& name) override {
    return open_state(name);
  }
  // Every device opened so far vanishes.
  void lose_all() {
    // Devices opened later start with `lost` false, so a reopen after this call gets a working
    // device.
    std::lock_guard lock(mu_);
    for (auto& d : opened_) d->lost.store(true);
  }
  std::vector<std::shared_ptr<FakeDeviceState>> opened() {
    std::lock_guard lock(mu_);
    // Returns a copy made under the lock; the caller can walk it while further opens append to the
    // list.
    return opened_;
  }
  uint64_t total_writes() {
    uint64_t n = 0;
    // opened() takes `mu_` itself, so this method must not hold it: the mutex is not recursive.
    for (auto& d : opened()) n += d->writes.load();
    return n;
  }

 private:
  Result<std::unique_ptr<PcmDevice>> open_state(const std::string& name) {
    auto s = std::make_shared<FakeDeviceState>();
    s->name = name;
    std::lock_guard lock(mu_);
    opened_.push_back(s);
    return std::unique_ptr<PcmDevice>(new FakeDevice(s));
  }
  std::mutex mu_;
  std::vector<std::shared_ptr<FakeDeviceState>> opened_;  // guarded by mu_
};

}  // namespace zevo::test::audio
