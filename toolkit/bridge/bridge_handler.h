#pragma once
// The process-wide bridge handler: the thread pool that runs pool calls, the
// executor that runs async calls, and the table of native tasks waiting for
// the output of a UI callback. Created on first use, never destroyed: the
// program's end stops its pools (bridge_end.h).

#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <unordered_map>

#include "toolkit/bridge/thread_pool.h"

namespace zevo::kit::bridge {

class BridgeHandler {
 public:
  // Thread-safe one-time creation; a failure to create it ends the process.
  static BridgeHandler& get();
  // The handler when one was made, else null (for the end, which makes none).
  static BridgeHandler* existing();

  // One worker per usable CPU.
  ThreadPool& pool() { return pool_; }
  // Starts with one thread per usable CPU and grows while every thread is
  // busy (async bodies may wait on the network), up to a fixed ceiling.
  ThreadPool& executor() { return executor_; }
  // Pool calls whose bodies may wait long on a device, a file system or a
  // server run here: a thread is started whenever every one is busy, so a
  // body that is stuck never takes a pool worker from settings, lists and
  // polls.
  ThreadPool& waiting() { return waiting_; }

  // The three pools take no more work and run what was queued; true when
  // every worker left by `deadline` (bridge_end.h).
  bool stop(std::chrono::steady_clock::time_point deadline);

  using CallbackSink = std::function<void(uint8_t* data, int32_t len)>;
  // Registers the receiver of a UI callback's output; it gets the buffer
  // (malloc'd, owned) once.
  void await_callback(int32_t call_id, CallbackSink sink);
  // Hands the output to its waiter, or frees it when nobody waits.
  void deliver_callback(int32_t call_id, uint8_t* buffer, int32_t capacity, int32_t length);

 private:
  BridgeHandler();

  ThreadPool pool_;
  ThreadPool executor_;
  ThreadPool waiting_;
  std::mutex callbacks_mutex_;
  std::unordered_map<int32_t, CallbackSink> callbacks_;  // guarded by callbacks_mutex_
};

inline constexpr std::size_t kExecutorMaxThreads = 64;
inline constexpr std::size_t kWaitingMaxThreads = 256;

}  // namespace zevo::kit::bridge
