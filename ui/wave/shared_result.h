#pragma once
// SharedResult<T>: the answer of one running task that any number of
// callers wait for, also after it arrived (each gets a copy). The task runs
// as its own chain; dropping every SharedResult does not stop it. Main
// thread only.

#include <exception>
#include <memory>
#include <optional>
#include <vector>

#include "toolkit/async/completer.h"
#include "toolkit/async/task.h"

namespace zevo::ui {

template <class T>
class SharedResult : public std::enable_shared_from_this<SharedResult<T>> {
 public:
  static std::shared_ptr<SharedResult> start(kit::Task<T> task) {
    auto s = std::make_shared<SharedResult>();
    kit::spawn(run(s, std::move(task)));
    return s;
  }

  bool done() const { return done_; }
  kit::Future<T> future() {
    kit::Completer<T> c;
    kit::Future<T> f = c.future();
    if (!done_) {
      waiting_.push_back(std::move(c));
    } else if (error_) {
      c.fail(error_);
    } else {
      c.complete(*value_);
    }
    return f;
  }

 private:
  static kit::Task<void> run(std::shared_ptr<SharedResult> self, kit::Task<T> task) {
    try {
      self->value_.emplace(co_await std::move(task));
    } catch (...) {
      self->error_ = std::current_exception();
    }
    self->done_ = true;
    auto waiting = std::move(self->waiting_);
    for (auto& c : waiting) {
      if (self->error_)
        c.fail(self->error_);
      else
        c.complete(*self->value_);
    }
  }

  bool done_ = false;
  std::optional<T> value_;
  std::exception_ptr error_;
  std::vector<kit::Completer<T>> waiting_;
};

}  // namespace zevo::ui
