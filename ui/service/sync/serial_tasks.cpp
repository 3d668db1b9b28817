#include "ui/service/sync/serial_tasks.h"

namespace zevo::ui {

kit::SerialChain& serialTasks() {
  static auto* chain = new kit::SerialChain();
  return *chain;
}

kit::Task<void> serialTasksDrained() {
  co_await serialTasks().run([]() -> kit::Task<void> { co_return; });
}

}  // namespace zevo::ui
