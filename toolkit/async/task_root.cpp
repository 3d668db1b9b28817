#include "toolkit/async/task_root.h"

#include <glib.h>

#include <exception>
#include <stdexcept>

namespace zevo::kit {

std::shared_ptr<TaskRoot> TaskRoot::adopt(std::coroutine_handle<> top) {
  std::shared_ptr<TaskRoot> root(new TaskRoot());
  root->top_ = top;
  root->self_ = root;
  return root;
}

void TaskRoot::resume(std::coroutine_handle<> h) {
  if (done_) return;
  if (cancelled_) {
    destroy_frames();
    return;
  }
  std::shared_ptr<TaskRoot> keep = shared_from_this();
  running_ = true;
  h.resume();
  running_ = false;
  if (cancelled_ && !done_) destroy_frames();
}

void TaskRoot::cancel() {
  if (done_) return;
  cancelled_ = true;
  if (!running_) destroy_frames();
}

void TaskRoot::finished() {
  // The top frame is suspended at its final point: destroying it here is the
  // last thing that touches it.
  done_ = true;
  auto top = top_;
  top_ = {};
  if (top) top.destroy();
  auto keep = std::move(self_);
}

void TaskRoot::destroy_frames() {
  done_ = true;
  auto top = top_;
  top_ = {};
  // Destroying the top frame destroys the Tasks it holds, and with them every
  // awaited frame; awaiters unregister from their futures on the way.
  if (top) top.destroy();
  auto keep = std::move(self_);
}

namespace detail {
void log_detached_failure(std::exception_ptr e) {
  try {
    std::rethrow_exception(e);
  } catch (const std::exception& ex) {
    g_warning("kit: detached task failed: %s", ex.what());
  } catch (...) {
    g_warning("kit: detached task failed with a non-standard exception");
  }
}
}  // namespace detail

}  // namespace zevo::kit
