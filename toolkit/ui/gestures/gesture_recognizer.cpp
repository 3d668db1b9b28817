/*
 * Turns the events of tracked pointers into tap, double tap, long press and drag callbacks.
 * addPointer() joins the arena and then calls onDown(); later events reach onEvent(), which claims
 * or gives up the pointer through resolve(). The arena answers with acceptGesture() or
 * rejectGesture(), often inside that same call, so state may have changed when resolve() returns.
 * Once an arena is decided it is gone and resolve() for that pointer brings no further callback,
 * which is why winners finish and reset on their own.
 */
#include "toolkit/ui/gestures/gesture_recognizer.h"

#include <cmath>
#include <vector>

namespace zevo::kit {

// For touch, a one-axis drag needs more than 18 pixels and a free pan more than 36, so a one-axis
// drag along its own axis claims first.
double dragSlop(PointerDeviceKind kind) { return kind == PointerDeviceKind::mouse ? 1.0 : kTouchSlop; }
double panSlop(PointerDeviceKind kind) { return kind == PointerDeviceKind::mouse ? 2.0 : 2 * kTouchSlop; }

// ---- base ----

void GestureRecognizer::addPointer(const PointerEvent& down, GestureArena& arena) {
  if (!accepts(down)) return;
  // Only a raw pointer is kept, so the arena must outlive its use here. Tracking and joining come
  // before onDown(), which may already hold or reject the arena entry.
  arena_ = &arena;
  pointers_.insert(down.pointer);
  arena.add(down.pointer, shared_from_this());
  onDown(down);
}

void GestureRecognizer::handleEvent(const PointerEvent& e) {
  if (tracking(e.pointer)) onEvent(e);
}

void GestureRecognizer::resolve(GestureDisposition d) {
  auto keep = shared_from_this();  // a callback may drop the last owner
  // Rejection callbacks erase from pointers_, so the loop runs over a copy.
  const std::vector<int> ps(pointers_.begin(), pointers_.end());
  for (int p : ps)
    if (arena_) arena_->resolve(p, this, d);
}

// Only stops event delivery. The arena entry stays until it is resolved, so callers that refuse a
// pointer also reject it there.
void GestureRecognizer::stopTracking(int pointer) { pointers_.erase(pointer); }

void GestureRecognizer::dispose() {
  resolve(GestureDisposition::rejected);
  pointers_.clear();
}

// ---- tap ----

void TapRecognizer::onDown(const PointerEvent& down) {
  // One tap follows one pointer; a second finger is turned away without disturbing the first.
  if (pointer_ != -1) {
    stopTracking(down.pointer);
    arena_->resolve(down.pointer, this, GestureDisposition::rejected);
    return;
  }
  pointer_ = down.pointer;
  down_ = {down.localPosition, down.position};
  won_ = up_ = false;
}

void TapRecognizer::onEvent(const PointerEvent& e) {
  if (e.pointer != pointer_) return;
  switch (e.phase) {
    case PointerPhase::move:
      if ((e.position - down_.globalPosition).distance() <= kTouchSlop) break;
      if (won_) {
        // Already the winner (no competitor): cancel on our own.
        rejectGesture(pointer_);
      } else {
        resolve(GestureDisposition::rejected);
      }
      break;
    case PointerPhase::up:
      // If the arena is still undecided, the tap waits here with up_ set, and acceptGesture()
      // fires it once the arena is swept.
      up_ = true;
      if (won_) {
        // The callback is copied and the state reset before the call, so onTap may safely start
        // over or change the recognizer's handlers.
        auto fire = onTap;
        reset();
        if (fire) fire();
      }
      break;
    case PointerPhase::cancel: resolve(GestureDisposition::rejected); break;
    default: break;
  }
}

void TapRecognizer::acceptGesture(int pointer) {
  if (pointer != pointer_) return;
  won_ = true;
  if (onTapDown) onTapDown(down_);
  // The win came after the finger lifted, so onTapDown and onTap run back to back.
  if (up_) {
    auto fire = onTap;
    reset();
    if (fire) fire();
  }
}

void TapRecognizer::rejectGesture(int pointer) {
  if (pointer != pointer_) {
    stopTracking(pointer);
    return;
  }
  // onTapCancel runs even if the tap never won and onTapDown was not called.
  auto cancel = onTapCancel;
  reset();
  if (cancel) cancel();
}

void TapRecognizer::reset() {
  stopTracking(pointer_);
  pointer_ = -1;
  won_ = up_ = false;
}

// ---- double tap ----

void DoubleTapRecognizer::onDown(const PointerEvent& down) {
  if (first_ == -1) {
    first_ = down.pointer;
    firstAt_ = down.position;
    firstUp_ = false;
    // The hold postpones the sweep on pointer up, so a competing single tap does not win by sweep
    // while the second tap may still come.
    arena_->hold(first_);
    return;
  }
  // The second tap must start after the first has lifted and at most 100 pixels from where it went
  // down. Other pointers are refused.
  if (firstUp_ && second_ == -1 && (down.position - firstAt_).distance() <= kDoubleTapSlop) {
    second_ = down.pointer;
    secondAt_ = down.position;
    timer_.cancel();
    return;
  }
  stopTracking(down.pointer);
  arena_->resolve(down.pointer, this, GestureDisposition::rejected);
}

void DoubleTapRecognizer::onEvent(const PointerEvent& e) {
  const Offset at = e.pointer == first_ ? firstAt_ : secondAt_;
  switch (e.phase) {
    case PointerPhase::move:
      if ((e.position - at).distance() > kTouchSlop) resolve(GestureDisposition::rejected);
      break;
    case PointerPhase::up:
      // firstUp_ also tells the two taps apart when they share a pointer id: the second lift then
      // falls through to the next branch.
      if (e.pointer == first_ && !firstUp_) {
        firstUp_ = true;
        timer_ = Timer::once(kDoubleTapTimeout, [this] { resolve(GestureDisposition::rejected); });
      } else if (e.pointer == second_) {
        auto keep = shared_from_this();
        auto fire = onDoubleTap;
        // Claims both taps' arenas, so the competitors in each are rejected before onDoubleTap
        // runs.
        resolve(GestureDisposition::accepted);
        reset();
        if (fire) fire();
      }
      break;
    case PointerPhase::cancel: resolve(GestureDisposition::rejected); break;
    default: break;
  }
}

// Winning one arena does not complete the gesture; onEvent() fires it when the second tap lifts.
void DoubleTapRecognizer::acceptGesture(int) {}

void DoubleTapRecognizer::rejectGesture(int pointer) {
  stopTracking(pointer);
  if (pointer != first_ && pointer != second_) return;
  // Rejecting the other tap's arena calls back into this method; the flag lets that nested call
  // only drop its pointer, leaving a single reset() to the outer one.
  if (!resetting_) {
    resetting_ = true;
    resolve(GestureDisposition::rejected);  // the other tap's arena too
    reset();
    resetting_ = false;
  }
}

void DoubleTapRecognizer::reset() {
  timer_.cancel();
  const int held = first_;
  // State is cleared before release(), which may run the postponed sweep and call members at once.
  first_ = second_ = -1;
  firstUp_ = false;
  pointers_.clear();
  // Let the first tap's arena decide now (a single tap may win late).
  if (held != -1 && arena_) arena_->release(held);
}

void DoubleTapRecognizer::dispose() {
  // The base class rejects open arenas, but one already decided sends no callback, so reset() is
  // still needed to stop the timer.
  GestureRecognizer::dispose();
  reset();
}

// ---- long press ----

void LongPressRecognizer::onDown(const PointerEvent& down) {
  if (pointer_ != -1) {
    stopTracking(down.pointer);
    arena_->resolve(down.pointer, this, GestureDisposition::rejected);
    return;
  }
  pointer_ = down.pointer;
  down_ = {down.localPosition, down.position};
  won_ = elapsed_ = fired_ = false;
  // The press needs both the 500 ms and the arena. If the arena is already won, the timer fires
  // onLongPress; otherwise it claims the arena and acceptGesture() fires it. fired_ keeps it to
  // one call.
  timer_ = Timer::once(kLongPressTimeout, [this] {
    elapsed_ = true;
    if (won_) {
      fired_ = true;
      if (onLongPress) onLongPress(down_);
    } else {
      resolve(GestureDisposition::accepted);
    }
  });
}

void LongPressRecognizer::onEvent(const PointerEvent& e) {
  if (e.pointer != pointer_) return;
  switch (e.phase) {
    case PointerPhase::move:
      if (!fired_ && (e.position - down_.globalPosition).distance() > kTouchSlop) resolve(GestureDisposition::rejected);
      break;
    case PointerPhase::up:
      if (fired_) {
        auto end = onLongPressEnd;
        reset();
        if (end) end();
      } else {
        resolve(GestureDisposition::rejected);
        // If the arena was won before the timeout, the rejection above brings no callback, so the
        // timer is stopped here. After a rejection that did call back, a second reset changes
        // nothing.
        reset();
      }
      break;
    case PointerPhase::cancel:
      resolve(GestureDisposition::rejected);
      reset();
      break;
    default: break;
  }
}

void LongPressRecognizer::acceptGesture(int pointer) {
  if (pointer != pointer_) return;
  won_ = true;
  if (elapsed_ && !fired_) {
    fired_ = true;
    if (onLongPress) onLongPress(down_);
  }
}

void LongPressRecognizer::rejectGesture(int pointer) {
  if (pointer != pointer_) {
    stopTracking(pointer);
    return;
  }
  reset();
}

void LongPressRecognizer::reset() {
  timer_.cancel();
  stopTracking(pointer_);
  pointer_ = -1;
  won_ = elapsed_ = fired_ = false;
}

void LongPressRecognizer::dispose() {
  GestureRecognizer::dispose();
  reset();
}

// ---- drags ----

Offset DragRecognizer::project(Offset d) const {
  switch (axis_) {
    case DragAxis::horizontal: return {d.x, 0};
    case DragAxis::vertical: return {0, d.y};
    case DragAxis::free: return d;
  }
  return d;
}

// The limit itself is not enough: a touch total of (18, 40) does not start a horizontal drag, but
// does start a vertical one.
bool DragRecognizer::pastSlop(Offset total, PointerDeviceKind kind) const {
  switch (axis_) {
    case DragAxis::horizontal: return std::abs(total.x) > dragSlop(kind);
    case DragAxis::vertical: return std::abs(total.y) > dragSlop(kind);
    case DragAxis::free: return total.distance() > panSlop(kind);
  }
  return false;
}

void DragRecognizer::onDown(const PointerEvent& down) {
  if (phase_ != Phase::ready) {
    stopTracking(down.pointer);
    arena_->resolve(down.pointer, this, GestureDisposition::rejected);
    return;
  }
  pointer_ = down.pointer;
  kind_ = down.kind;
  downLocal_ = down.localPosition;
  downGlobal_ = lastGlobal_ = down.position;
  pending_ = {};
  tracker_.reset();
  tracker_.add(down.timeMs, down.position);
  phase_ = Phase::possible;
}

void DragRecognizer::onEvent(const PointerEvent& e) {
  if (e.pointer != pointer_) return;
  switch (e.phase) {
    case PointerPhase::move: {
      tracker_.add(e.timeMs, e.position);
      const Offset delta = e.position - lastGlobal_;
      lastGlobal_ = e.position;
      if (phase_ == Phase::possible) {
        // Movement before acceptance is saved up, both to measure the slop and to be delivered
        // later by acceptGesture().
        pending_ = pending_ + delta;
        if (pastSlop(pending_, kind_)) arena_->resolve(pointer_, this, GestureDisposition::accepted);
      } else if (phase_ == Phase::accepted && onUpdate) {
        // The local position is the down point plus the global movement, so it stays in the frame
        // the listener had at the start.
        onUpdate({project(delta), downLocal_ + (e.position - downGlobal_), e.position});
      }
      break;
    }
    case PointerPhase::up:
      tracker_.add(e.timeMs, e.position);
      if (phase_ == Phase::accepted) {
        // The velocity is projected before the limits apply, so sideways speed cannot turn a slow
        // one-axis drag into a fling. Below 50 it becomes zero; 16000 is scaled by 0.5 to 8000
        // with its direction kept.
        Offset v = project(tracker_.velocity());
        const double speed = v.distance();
        if (speed < kMinFlingVelocity) v = {};
        else if (speed > kMaxFlingVelocity) v = v * (kMaxFlingVelocity / speed);
        auto end = onEnd;
        phase_ = Phase::ready;
        stopTracking(pointer_);
        pointer_ = -1;
        if (end) end({v});
      } else {
        resolve(GestureDisposition::rejected);
      }
      break;
    case PointerPhase::cancel:
      if (phase_ == Phase::accepted) {
        auto cancel = onCancel;
        phase_ = Phase::ready;
        stopTracking(pointer_);
        pointer_ = -1;
        if (cancel) cancel();
      } else {
        resolve(GestureDisposition::rejected);
      }
      break;
    default: break;
  }
}

// A drag alone in its arena is accepted when the arena closes, before any movement, and so starts
// without passing the slop.
void DragRecognizer::acceptGesture(int pointer) {
  if (pointer != pointer_ || phase_ != Phase::possible) return;
  phase_ = Phase::accepted;
  if (onStart) onStart({downLocal_, downGlobal_});
  // Hands over the movement made while undecided, so the content does not lag behind the finger.
  // Horizontal touch moves of 10 and 9 pixels pass the slop at 19 and arrive as one delta of 19.
  if (!(pending_ == Offset{}) && onUpdate)
    onUpdate({project(pending_), downLocal_ + (lastGlobal_ - downGlobal_), lastGlobal_});
  pending_ = {};
}

void DragRecognizer::rejectGesture(int pointer) {
  stopTracking(pointer);
  if (pointer != pointer_) return;
  // onCancel pairs with onStart, so a drag that was never accepted ends silently.
  if (phase_ == Phase::accepted && onCancel) onCancel();
  phase_ = Phase::ready;
  pointer_ = -1;
}

}  // namespace zevo::kit
