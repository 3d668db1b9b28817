/*
 * Holds the one handler with its three pools and the map from call id to the function waiting for
 * that output. get() creates the handler, existing() only looks, and stop() winds the pools down
 * against one shared deadline.
 */
#include "toolkit/bridge/bridge_handler.h"

#include <atomic>
#include <cstdlib>

#include "toolkit/bridge/cpu_count.h"

namespace zevo::kit::bridge {

namespace {
std::atomic<BridgeHandler*> g_handler{nullptr};
}  // namespace

BridgeHandler& BridgeHandler::get() {
  // Leaked on purpose: a body may still run when the process ends.
  static BridgeHandler* handler = [] {
    auto* made = new BridgeHandler();
    // Pairs with the acquire load in existing(): a thread that sees the pointer also sees the
    // finished object.
    g_handler.store(made, std::memory_order_release);
    return made;
  }();
  return *handler;
}

BridgeHandler* BridgeHandler::existing() {
  return g_handler.load(std::memory_order_acquire);
}

bool BridgeHandler::stop(std::chrono::steady_clock::time_point deadline) {
  // All three closed first: a body that runs on may not queue into another.
  pool_.close();
  executor_.close();
  waiting_.close();
  // Each result is kept first, because && on the calls themselves would skip the remaining pools
  // after one failure.
  const bool pool = pool_.stop(deadline);
  const bool executor = executor_.stop(deadline);
  const bool waiting = waiting_.stop(deadline);
  return pool && executor && waiting;
}

BridgeHandler::BridgeHandler()
    : pool_(usable_cpu_count(), usable_cpu_count()),
      executor_(usable_cpu_count(), std::max(usable_cpu_count(), kExecutorMaxThreads)),
      waiting_(1, kWaitingMaxThreads) {}

void BridgeHandler::await_callback(int32_t call_id, CallbackSink sink) {
  std::lock_guard lock(callbacks_mutex_);
  callbacks_[call_id] = std::move(sink);
}

void BridgeHandler::deliver_callback(int32_t call_id, uint8_t* buffer, int32_t capacity,
                                     int32_t length) {
  // Moved out under the lock and called after it, so a sink may register another callback without
  // deadlock.
  CallbackSink sink;
  {
    std::lock_guard lock(callbacks_mutex_);
    auto it = callbacks_.find(call_id);
    if (it != callbacks_.end()) {
      sink = std::move(it->second);
      callbacks_.erase(it);
    }
  }
  if (sink && length >= 0 && length <= capacity) {
    sink(buffer, length);
    return;
  }
  if (capacity != 0) std::free(buffer);
}

}  // namespace zevo::kit::bridge
