#pragma once
// Input views: raw pointer listeners, hover regions with cursors, pointer
// blocking and the gesture detector.

#include <functional>
#include <string>

#include "toolkit/ui/widgets/pointer_router.h"
#include "toolkit/ui/widgets/render_listener.h"
#include "toolkit/ui/widgets/view.h"

namespace zevo::kit {

ViewPtr listener(PointerHandlers handlers, ViewPtr child, HitBehavior behavior = HitBehavior::deferToChild);

struct HoverOptions {
  std::function<void(const PointerEvent&)> onEnter, onExit, onHover;
  std::string cursor;  // a named cursor ("pointer", "text", ...); empty keeps the outer one
};
ViewPtr mouseRegion(HoverOptions options, ViewPtr child);

ViewPtr ignorePointer(bool ignoring, ViewPtr child);

// Boxes with the same group count as one region: a press outside all of them
// calls `onTapOutside` (once per group), e.g. to close a dropdown.
ViewPtr tapRegion(std::string group, std::function<void(const PointerEvent&)> onTapOutside, ViewPtr child);

struct Gestures {
  std::function<void(const TapDetails&)> onTapDown;
  std::function<void()> onTap, onTapCancel, onSecondaryTap, onDoubleTap;
  std::function<void(const TapDetails&)> onLongPress;
  std::function<void()> onLongPressEnd;
  std::function<void(const DragStartDetails&)> onHorizontalDragStart, onVerticalDragStart, onPanStart;
  std::function<void(const DragUpdateDetails&)> onHorizontalDragUpdate, onVerticalDragUpdate, onPanUpdate;
  std::function<void(const DragEndDetails&)> onHorizontalDragEnd, onVerticalDragEnd, onPanEnd;
  std::function<void()> onDragCancel;
  HitBehavior behavior = HitBehavior::deferToChild;
  bool dragWithMouse = true;
};

// Keeps its recognizers across rebuilds (a gesture in progress survives a
// rebuild) and calls the callbacks of the latest view.
ViewPtr gestureDetector(Gestures gestures, ViewPtr child);

}  // namespace zevo::kit
