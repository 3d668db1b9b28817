#include "toolkit/bridge/bridge_handler.h"

#include <cstdlib>

#include "toolkit/bridge/cpu_count.h"

namespace zevo::kit::bridge {

BridgeHandler& BridgeHandler::get() {
  // Leaked on purpose: workers may still run while static destructors do.
  static BridgeHandler* handler = new BridgeHandler();
  return *handler;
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
