#pragma once
// Gesture recognizers: tap, secondary tap, double tap, long press and drags
// (horizontal, vertical, free pan) with fling velocity. A listener node hands
// them each down event that hit it and every later event of that pointer;
// the arena decides between competing recognizers. Timers use kit::clock(),
// so tests drive them with a VirtualClock. Main thread only.

#include <functional>
#include <memory>
#include <set>

#include "toolkit/async/timer.h"
#include "toolkit/ui/foundation/pointer_event.h"
#include "toolkit/ui/gestures/gesture_arena.h"
#include "toolkit/ui/gestures/velocity_tracker.h"

namespace zevo::kit {

// Movement a tap may make and still count as one (logical pixels).
inline constexpr double kTouchSlop = 18;
// Movement that starts a one-axis drag / a free pan, per device kind.
double dragSlop(PointerDeviceKind kind);
double panSlop(PointerDeviceKind kind);
inline constexpr double kMinFlingVelocity = 50;
inline constexpr double kMaxFlingVelocity = 8000;
inline constexpr Duration kLongPressTimeout = std::chrono::milliseconds(500);
inline constexpr Duration kDoubleTapTimeout = std::chrono::milliseconds(300);
inline constexpr double kDoubleTapSlop = 100;

class GestureRecognizer : public GestureArenaMember, public std::enable_shared_from_this<GestureRecognizer> {
 public:
  // A down event that hit the recognizer's listener.
  void addPointer(const PointerEvent& down, GestureArena& arena);
  // Any later event; ignored unless the pointer is tracked.
  void handleEvent(const PointerEvent& e);
  // Drops every pointer and timer (the owning view went away).
  virtual void dispose();
  bool tracking(int pointer) const { return pointers_.count(pointer) != 0; }

 protected:
  virtual bool accepts(const PointerEvent& down) const { return down.buttons & kButtonPrimary; }
  virtual void onDown(const PointerEvent& down) = 0;
  virtual void onEvent(const PointerEvent& e) = 0;
  void resolve(GestureDisposition d);
  void stopTracking(int pointer);
  GestureArena* arena_ = nullptr;
  std::set<int> pointers_;
};

struct TapDetails {
  Offset localPosition;
  Offset globalPosition;
};

class TapRecognizer : public GestureRecognizer {
 public:
  explicit TapRecognizer(std::uint32_t button = kButtonPrimary) : button_(button) {}
  std::function<void(const TapDetails&)> onTapDown;
  std::function<void()> onTap;
  std::function<void()> onTapCancel;

  void acceptGesture(int pointer) override;
  void rejectGesture(int pointer) override;

 protected:
  bool accepts(const PointerEvent& down) const override { return down.buttons & button_; }
  void onDown(const PointerEvent& down) override;
  void onEvent(const PointerEvent& e) override;

 private:
  void reset();
  std::uint32_t button_;
  int pointer_ = -1;
  TapDetails down_;
  bool won_ = false;
  bool up_ = false;
};

class DoubleTapRecognizer : public GestureRecognizer {
 public:
  std::function<void()> onDoubleTap;
  void acceptGesture(int pointer) override;
  void rejectGesture(int pointer) override;
  void dispose() override;

 protected:
  void onDown(const PointerEvent& down) override;
  void onEvent(const PointerEvent& e) override;

 private:
  void reset();
  int first_ = -1;  // pointer of the first tap, arena held
  int second_ = -1;
  bool firstUp_ = false;
  bool resetting_ = false;
  Offset firstAt_, secondAt_;
  Timer timer_;
};

class LongPressRecognizer : public GestureRecognizer {
 public:
  std::function<void(const TapDetails&)> onLongPress;
  std::function<void()> onLongPressEnd;
  void acceptGesture(int pointer) override;
  void rejectGesture(int pointer) override;
  void dispose() override;

 protected:
  void onDown(const PointerEvent& down) override;
  void onEvent(const PointerEvent& e) override;

 private:
  void reset();
  int pointer_ = -1;
  TapDetails down_;
  bool won_ = false;
  bool elapsed_ = false;
  bool fired_ = false;
  Timer timer_;
};

enum class DragAxis { horizontal, vertical, free };

struct DragStartDetails {
  Offset localPosition;
  Offset globalPosition;
};
struct DragUpdateDetails {
  Offset delta;  // along the axis only for one-axis drags
  Offset localPosition;
  Offset globalPosition;
};
struct DragEndDetails {
  Offset velocity;  // px/s; zero when below the fling threshold
};

class DragRecognizer : public GestureRecognizer {
 public:
  explicit DragRecognizer(DragAxis axis) : axis_(axis) {}
  // Scrollables on the desktop leave mouse drags to selection and panels.
  bool allowMouse = true;
  std::function<void(const DragStartDetails&)> onStart;
  std::function<void(const DragUpdateDetails&)> onUpdate;
  std::function<void(const DragEndDetails&)> onEnd;
  std::function<void()> onCancel;

  void acceptGesture(int pointer) override;
  void rejectGesture(int pointer) override;

 protected:
  bool accepts(const PointerEvent& down) const override {
    return (down.buttons & kButtonPrimary) && (allowMouse || down.kind != PointerDeviceKind::mouse);
  }
  void onDown(const PointerEvent& down) override;
  void onEvent(const PointerEvent& e) override;

 private:
  Offset project(Offset d) const;
  bool pastSlop(Offset total, PointerDeviceKind kind) const;
  enum class Phase { ready, possible, accepted } phase_ = Phase::ready;
  DragAxis axis_;
  int pointer_ = -1;
  PointerDeviceKind kind_ = PointerDeviceKind::mouse;
  Offset downLocal_, downGlobal_, lastGlobal_, pending_;
  VelocityTracker tracker_;
};

}  // namespace zevo::kit
