/*
 * Holds the single chain behind runSerially; draining queues an empty task and waits for its turn.
 */
#include "ui/service/sync/serial_tasks.h"

namespace zevo::ui {

kit::SerialChain& serialTasks() {
  // Allocated once and not deleted, so static destruction at exit does not take the chain away.
  static auto* chain = new kit::SerialChain();
  return *chain;
}

kit::Task<void> serialTasksDrained() {
  auto nothing = []() -> kit::Task<void> { co_return; };
  co_await serialTasks().run(std::move(nothing));
}

}  // namespace zevo::ui
