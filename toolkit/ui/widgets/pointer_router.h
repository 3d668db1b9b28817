#pragma once
// Delivers pointer events to render nodes. A down event is hit-tested and the
// path kept until that pointer goes up, so a drag keeps reaching the nodes
// that took the press; hover and wheel events are hit-tested each time.
// Hover enter/exit and the cursor follow the listeners under the mouse.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "toolkit/ui/gestures/gesture_arena.h"
#include "toolkit/ui/rendering/render_node.h"

namespace zevo::kit {

class UiRoot;
class RenderPointerListener;
class RenderTapRegion;

// Wheel and other signals: several handlers may want one signal; the first
// claim made while the event travels the hit path (innermost first) is the
// one that runs, unless an outer handler claims with a higher priority (a
// wrapper that must see every wheel signal before the scrollables inside).
class PointerSignalResolver {
 public:
  void claim(std::function<void()> fn, int priority = 0) {
    if (fn_ && priority <= priority_) return;
    fn_ = std::move(fn);
    priority_ = priority;
  }
  bool claimed() const { return static_cast<bool>(fn_); }
  bool resolve() {
    if (!fn_) return false;
    auto fn = std::move(fn_);
    fn_ = nullptr;
    priority_ = 0;
    fn();
    return true;
  }

 private:
  std::function<void()> fn_;
  int priority_ = 0;
};

struct PointerContext {
  GestureArena& arena;
  PointerSignalResolver& signals;
};

class PointerRouter {
 public:
  explicit PointerRouter(UiRoot& root) : root_(root) {}
  // Returns whether a wheel signal was claimed (for scroll events); true for
  // the other phases.
  bool dispatch(const PointerEvent& e);
  // The named cursor of the innermost hovered listener that sets one.
  const std::string& cursor() const { return cursor_; }
  GestureArena& arena() { return arena_; }
  // Tap regions hear of presses outside every region of their group.
  void addTapRegion(const std::shared_ptr<RenderTapRegion>& region);
  void reset();
  void beginFrame() {}
  bool needsFrame() const { return false; }

 private:
  std::vector<HitTestEntry> hitTest(Offset position) const;
  void deliver(const std::vector<HitTestEntry>& path, const PointerEvent& e);
  void updateHover(const PointerEvent& e, const std::vector<HitTestEntry>& path);
  void notifyTapRegions(const PointerEvent& e, const std::vector<HitTestEntry>& path);

  UiRoot& root_;
  GestureArena arena_;
  PointerSignalResolver signals_;
  std::map<int, std::vector<HitTestEntry>> downPaths_;
  std::vector<std::shared_ptr<RenderPointerListener>> hovered_;
  std::vector<std::weak_ptr<RenderTapRegion>> tapRegions_;
  std::string cursor_ = "default";
};

}  // namespace zevo::kit
