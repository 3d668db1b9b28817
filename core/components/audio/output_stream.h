#pragma once
// One open playback device shared by every sink made on it: a thread mixes
// the active sinks into one S16 stream and writes it to the device. Both
// decks of a device therefore play on one clock, and nothing relies on an
// ALSA mixing plugin being configured.
//
// The thread sleeps on a condition variable while no sink is active. When the
// device is lost it stops pulling (positions stop moving, so the stall watch
// notices) and waits to be dropped.

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "core/components/audio/output_device.h"
#include "core/components/audio/sink.h"

namespace zevo::core::audio {

enum class Pacing {
  RealTime,  // never run ahead of the device's clock (a device that accepts
             // data faster than real time, like ALSA's null and file PCMs,
             // is paced by the monotonic clock)
  Free,      // as fast as the device takes data (benchmarks)
};

class OutputStream : public std::enable_shared_from_this<OutputStream> {
 public:
  static std::shared_ptr<OutputStream> start(std::unique_ptr<PcmDevice> device, Pacing pacing);
  ~OutputStream();
  OutputStream(const OutputStream&) = delete;
  OutputStream& operator=(const OutputStream&) = delete;

  // A new sink for `source`, playing at once or paused; "NoDevice" when the
  // device has gone away.
  enum class Start { Playing, Paused };
  Result<std::unique_ptr<Sink>> create_sink(std::unique_ptr<FloatSource> source,
                                            Start start = Start::Playing);

  bool lost() const { return lost_.load(); }
  const std::string& device_name() const { return name_; }
  DeviceConfig config() const { return cfg_; }
  // Times the output thread went round its loop (tests check idleness).
  uint64_t loop_count() const { return loops_.load(); }
  // Wakes the thread after a sink's state changed.
  void wake();

 private:
  OutputStream(std::unique_ptr<PcmDevice> device, Pacing pacing);
  void run();
  bool any_active_locked() const;

  std::unique_ptr<PcmDevice> device_;
  const std::string name_;
  const DeviceConfig cfg_;
  const Pacing pacing_;
  mutable std::mutex mu_;
  std::condition_variable cv_;
  std::vector<std::shared_ptr<SinkCore>> sinks_;  // guarded by mu_
  bool stop_ = false;                             // guarded by mu_
  std::atomic<bool> lost_{false};
  std::atomic<uint64_t> loops_{0};
  std::thread thread_;
};

}  // namespace zevo::core::audio
