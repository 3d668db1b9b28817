#pragma once
// The answer of a dialog whose route holds the completer, for the task that
// showed it. The task must hold neither the route nor a copy of the
// completer while it waits: its frame would own the route that owns the
// completer the frame waits on, and a dialog torn down unanswered (its
// navigator gone) would keep the whole chain for ever. Without them the
// route's going drops the completer; that end reads as `closed`.
//
//   kit::Future<bool> answer = result.future();   // `result` lives in the route only
//   co_return co_await dialogAnswer(std::move(answer), false);

#include <type_traits>
#include <utility>

#include "toolkit/async/completer.h"
#include "toolkit/async/task.h"

namespace zevo::ui {

template <class T>
kit::Task<T> dialogAnswer(kit::Future<T> answer, std::type_identity_t<T> closed) {
  try {
    co_return co_await std::move(answer);
  } catch (const kit::BrokenPromise&) {
    co_return closed;
  }
}

}  // namespace zevo::ui
