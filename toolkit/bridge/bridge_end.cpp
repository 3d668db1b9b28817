/*
 * Ends the bridge in a fixed order: replies are dropped, the pools stop, then the registered steps
 * run. The exchange on g_ended lets one caller do the work.
 */
#include "toolkit/bridge/bridge_end.h"

#include <atomic>
#include <mutex>
#include <vector>

#include "toolkit/bridge/bridge_handler.h"
#include "toolkit/bridge/post.h"

namespace zevo::kit::bridge {
namespace {

struct EndSteps {
  std::mutex mutex;
  std::vector<void (*)()> steps;  // guarded by mutex
};

EndSteps& end_steps() {
  // Built on first use, so it exists in whatever order the static initialisers run.
  static auto* steps = new EndSteps();  // registered from static initialisers
  return *steps;
}

std::atomic<bool> g_ended{false};

}  // namespace

void at_bridge_end(void (*step)()) {
  auto& s = end_steps();
  std::lock_guard lock(s.mutex);
  s.steps.push_back(step);
}

bool end_bridge(std::chrono::milliseconds limit) {
  if (g_ended.exchange(true)) return true;
  drop_replies();
  bool stopped = true;
  if (BridgeHandler* handler = BridgeHandler::existing())
    stopped = handler->stop(std::chrono::steady_clock::now() + limit);
  std::vector<void (*)()> steps;
  {
    auto& s = end_steps();
    std::lock_guard lock(s.mutex);
    // Copied so that the steps run without the lock; a step that registers another would otherwise
    // deadlock.
    steps = s.steps;
  }
  for (auto step : steps) step();
  return stopped;
}

}  // namespace zevo::kit::bridge

extern "C" {

void zevo_bridge_end(void) {
  zevo::kit::bridge::end_bridge(zevo::kit::bridge::kBridgeEndLimit);
}
}
