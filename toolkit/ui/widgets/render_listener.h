#pragma once
// Nodes that take part in input: pointer listeners (raw handlers, gesture
// recognizers, hover and cursor) and nodes that let pointers pass.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "toolkit/ui/gestures/gesture_recognizer.h"
#include "toolkit/ui/rendering/render_box.h"

namespace zevo::kit {

class PointerSignalResolver;

// deferToChild: hit only where a child is hit. opaque: hit anywhere in the
// box and hides what lies behind. translucent: hit in the box but lets the
// nodes behind be hit too (a listener that does not consume).
enum class HitBehavior { deferToChild, opaque, translucent };

struct PointerHandlers {
  std::function<void(const PointerEvent&)> onDown, onMove, onUp, onCancel;
  std::function<void(const PointerEvent&)> onHover, onEnter, onExit;
  // Wheel: claim through ctx.signals to take the event.
  std::function<void(const PointerEvent&, PointerSignalResolver&)> onSignal;
};

class RenderPointerListener : public RenderProxy {
 public:
  explicit RenderPointerListener(HitBehavior b = HitBehavior::deferToChild) : behavior_(b) {}
  void setHandlers(PointerHandlers h) { handlers_ = std::move(h); }
  void setBehavior(HitBehavior b) { behavior_ = b; }
  void setRecognizers(std::vector<std::shared_ptr<GestureRecognizer>> r) { recognizers_ = std::move(r); }
  void setCursor(std::string c) { cursor_ = std::move(c); }
  const std::string& cursor() const { return cursor_; }
  const PointerHandlers& handlers() const { return handlers_; }
  bool tracksHover() const {
    return handlers_.onEnter || handlers_.onExit || handlers_.onHover || !cursor_.empty();
  }

  bool hitTest(HitTestResult& result, Offset position) override;
  void handleEvent(const PointerEvent& e, PointerContext& ctx) override;

 private:
  HitBehavior behavior_;
  PointerHandlers handlers_;
  std::vector<std::shared_ptr<GestureRecognizer>> recognizers_;
  std::string cursor_;
};

// Part of a group of boxes (a field and its dropdown) that together count as
// "inside": a press outside all of them calls onTapOutside. It never takes
// events itself.
class RenderTapRegion : public RenderProxy {
 public:
  RenderTapRegion(std::string group, std::function<void(const PointerEvent&)> onTapOutside)
      : group_(std::move(group)), onTapOutside_(std::move(onTapOutside)) {}
  void set(std::string group, std::function<void(const PointerEvent&)> onTapOutside) {
    group_ = std::move(group);
    onTapOutside_ = std::move(onTapOutside);
  }
  const std::string& group() const { return group_; }
  const std::function<void(const PointerEvent&)>& onTapOutside() const { return onTapOutside_; }
  bool hitTest(HitTestResult& result, Offset position) override {
    if (!size().contains(position)) return false;
    const bool hit = hitTestChildren(result, position);
    result.add(*this);
    return hit;
  }

 private:
  std::string group_;
  std::function<void(const PointerEvent&)> onTapOutside_;
};

// Takes no pointer events itself or below while `ignoring`.
class RenderIgnorePointer : public RenderProxy {
 public:
  explicit RenderIgnorePointer(bool ignoring = true) : ignoring_(ignoring) {}
  void setIgnoring(bool on) { ignoring_ = on; }
  bool hitTest(HitTestResult& result, Offset position) override {
    return ignoring_ ? false : RenderProxy::hitTest(result, position);
  }

 private:
  bool ignoring_;
};

}  // namespace zevo::kit
