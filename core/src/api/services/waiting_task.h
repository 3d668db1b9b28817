#pragma once
// A task that spends its life waiting on other tasks (a lookup that joins
// provider calls, a download that waits on the stream proxy). It runs on a
// thread of its own rather than on the core runtime: parked on one of the
// runtime's 8 blocking threads it could starve the very provider calls and
// proxy pieces it waits for. The handle is the runtime's own TaskHandle.

#include <memory>
#include <system_error>
#include <thread>
#include <type_traits>

#include "core/components/shared/runtime.h"

namespace zevo::core {

template <class F>
auto spawn_waiting(F fn) -> TaskHandle<std::invoke_result_t<F&>> {
  using T = std::invoke_result_t<F&>;
  auto st = std::make_shared<detail::TaskState<T>>();
  st->id = detail::next_task_id();
  try {
    std::thread([st, fn = std::move(fn)]() mutable { detail::run_task<T>(*st, fn); }).detach();
  } catch (const std::system_error& e) {
    std::lock_guard lock(st->mutex);
    st->value.emplace(std::unexpected(error_from_string(std::string("failed to spawn thread: ") + e.what())));
    st->done = true;
  }
  return TaskHandle<T>(std::move(st));
}

}  // namespace zevo::core
