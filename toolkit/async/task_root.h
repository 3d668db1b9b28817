#pragma once
// The owner of one running coroutine chain on the main context.
//
// A chain is the top Task started by spawn() plus every Task it awaits. All
// resumptions of a chain go through TaskRoot::resume, which is where a
// cancelled chain is destroyed instead of resumed: the frames die with their
// locals, so nothing ever resumes into an owner that has gone away.

#include <coroutine>
#include <memory>
#include <string>

namespace zevo::kit {

class TaskRoot : public std::enable_shared_from_this<TaskRoot> {
 public:
  // Takes ownership of the suspended top frame. Main thread only.
  static std::shared_ptr<TaskRoot> adopt(std::coroutine_handle<> top);

  // Runs the top frame up to its first suspension. Main thread only.
  void start() { resume(top_); }

  // Resumes `h` (a frame of this chain) unless the chain was cancelled, in
  // which case the whole chain is destroyed. Main thread only.
  void resume(std::coroutine_handle<> h);

  // Stops the chain: destroyed now when suspended, at the end of the current
  // step when it is running (cancel from inside the task itself).
  void cancel();

  bool cancelled() const { return cancelled_; }
  bool done() const { return done_; }

  // Called by the top frame at its final suspension point.
  void finished();

 private:
  TaskRoot() = default;
  void destroy_frames();

  std::coroutine_handle<> top_;
  std::shared_ptr<TaskRoot> self_;  // keeps the root alive while the chain lives
  bool running_ = false;
  bool cancelled_ = false;
  bool done_ = false;
};

namespace detail {
// Logs an exception that escaped a detached task.
void log_detached_failure(std::exception_ptr e);
}  // namespace detail

}  // namespace zevo::kit
