#pragma once
// Driving binding calls to their answer in tests: the binding resumes its
// tasks on the default main context, which the calling thread pumps.

#include <stdexcept>
#include <string>

#include "tests/support/main_loop.h"
#include "toolkit/async/task.h"
#include "ui/base/native/native_errors.h"

namespace zevo::ui::native::testing {

// The call's value, or its failure rethrown; "no answer in time" after 60 s.
template <class T>
T wait(kit::Task<T> task) {
  kit::Future<T> f = kit::start(std::move(task));
  if (!zevo::test::pump_until([&] { return f.ready(); }, 60000))
    throw std::runtime_error("no answer in time");
  auto answer = std::move(f).operator co_await();
  return answer.await_resume();
}

// The core's error text of a call that must fail; "<no error>" when it did not.
template <class T>
std::string error_of(kit::Task<T> call) {
  try {
    wait(std::move(call));
  } catch (const BridgeError& e) {
    return e.message();
  }
  return "<no error>";
}

}  // namespace zevo::ui::native::testing
