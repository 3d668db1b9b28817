/*
 * Keeps one-shot frame callbacks in a map ordered by increasing id, and builds Ticker on top as a
 * callback that schedules itself again on each frame.
 */
#include "toolkit/ui/scheduler/frame_scheduler.h"

#include <vector>

namespace zevo::kit {

FrameScheduler::CallbackId FrameScheduler::scheduleFrameCallback(Callback fn) {
  const bool first = callbacks_.empty();
  const CallbackId id = next_++;
  callbacks_.emplace(id, std::move(fn));
  if (first && onNeedsFrame_) onNeedsFrame_();
  return id;
}

// An id that has already run or was never issued is ignored. A callback cancelled by an earlier
// one in the same pass does not run, as it is still in the map.
void FrameScheduler::cancelFrameCallback(CallbackId id) { callbacks_.erase(id); }

void FrameScheduler::beginFrame(FrameTime timestamp) {
  last_ = timestamp;
  // With ids 1 and 2 waiting the limit is 3; a callback scheduled by either gets id 3 or more and
  // stays for the next frame.
  const CallbackId limit = next_;
  while (!callbacks_.empty() && callbacks_.begin()->first < limit) {
    auto node = callbacks_.extract(callbacks_.begin());
    node.mapped()(timestamp);
  }
}

void Ticker::start() {
  if (active_) return;
  active_ = true;
  haveStart_ = false;
  schedule();
}

void Ticker::stop() {
  active_ = false;
  if (pending_) scheduler_->cancelFrameCallback(pending_);
  pending_ = 0;
}

// The start time is kept, so elapsed time includes the muted stretch: started at 0 ms and unmuted
// for a frame at 400 ms, the tick receives 400 ms.
void Ticker::setMuted(bool muted) {
  if (muted == muted_) return;
  muted_ = muted;
  if (muted_) {
    if (pending_) scheduler_->cancelFrameCallback(pending_);
    pending_ = 0;
  } else {
    schedule();
  }
}

void Ticker::schedule() {
  if (!active_ || muted_ || pending_) return;
  pending_ = scheduler_->scheduleFrameCallback([this](FrameTime t) { onFrame(t); });
}

void Ticker::onFrame(FrameTime t) {
  pending_ = 0;
  if (!active_ || muted_) return;
  if (!haveStart_) {
    haveStart_ = true;
    start_ = t;
  }
  // Schedule first: the tick may stop (or destroy) the ticker.
  schedule();
  // The copy keeps the function alive if the tick destroys the ticker; no member is touched after
  // the call.
  auto tick = tick_;
  tick(t - start_);
}

}  // namespace zevo::kit
