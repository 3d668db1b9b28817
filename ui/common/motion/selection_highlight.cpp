/*
 * Keeps a start and a target rectangle, and a controller whose value from 0 to 1 places the pill
 * between them. Mounting, a new target and a changed group size each ask for a measurement, which
 * runs in a frame callback once the group has a layout. The measurement then jumps, starts a glide
 * or clears both rectangles, and the end of a glide makes the start equal to the target. The
 * painter gets the rectangles through functions and repaints when the controller or the repaint
 * counter notifies.
 */
#include "ui/common/motion/selection_highlight.h"

#include <algorithm>
#include <cmath>

#include "toolkit/async/listenable.h"
#include "toolkit/ui/animation/animation_controller.h"
#include "toolkit/ui/animation/curves.h"
#include "toolkit/ui/animation/simulation.h"
#include "toolkit/ui/widgets/element.h"
#include "toolkit/ui/widgets/gestures.h"
#include "toolkit/ui/widgets/views.h"
#include "ui/common/motion/motion_gate.h"
#include "ui/common/motion/size_report.h"
#include "ui/common/painters/selection_painters.h"

namespace zevo::ui {

// A difference of exactly 0.5 counts as moved: left 10 to 10.4 is ignored, 10 to 10.5 is not. The
// negated form also makes a NaN edge count as moved.
bool highlightMoved(const kit::Rect& a, const kit::Rect& b) {
  return !(std::abs(a.left - b.left) < 0.5 && std::abs(a.top - b.top) < 0.5 &&
           std::abs(a.width() - b.width()) < 0.5 && std::abs(a.height() - b.height()) < 0.5);
}

namespace {

// A node counts as its own ancestor, and a null node has none.
bool isAncestor(const kit::RenderNode* ancestor, const kit::RenderNode* n) {
  for (; n; n = n->parent())
    if (n == ancestor) return true;
  return false;
}

// A laid-out render node of a global key, or null.
const kit::RenderNode* laidOut(const kit::GlobalKey& key) {
  // Size and position mean something only for a node that is attached to an owner and has no
  // layout pending.
  kit::Element* e = key.currentElement();
  const kit::RenderNode* n = e ? e->renderNode() : nullptr;
  return n && n->owner() && !n->needsLayout() ? n : nullptr;
}

class SelectionHighlightState : public kit::State<SelectionHighlight> {
 public:
  // The controller starts at 1, the resting value, so the first rectangle is shown without a
  // glide.
  void initState() override {
    controller_ = kit::AnimationController::unbounded(kit::schedulerOf(context()), 1);
    statusSub_ = controller_->statusChanges().listen([this] {
      const kit::AnimationStatus s = controller_->status();
      if (s == kit::AnimationStatus::completed || s == kit::AnimationStatus::dismissed) settle();
    });
    repaint_ = std::make_unique<kit::MergedListenable>(
        std::vector<const kit::Listenable*>{controller_.get(), &repaintCounter_});
    requestMeasure(true);
  }
  void didChangeDependencies() override { gate_ = motionGateOf(context()); }
  void didUpdateView(const SelectionHighlight& old) override {
    const bool newTarget = keyOf(old.options.target) != keyOf(view().options.target);
    // Other option changes need no measurement, unless the last one found no rectangle; then it is
    // tried again.
    if (!newTarget && initialised_ && target_) return;
    // Measuring on the last layout starts the glide without waiting a frame. The callback measures
    // again after the new layout, and a result within 0.5 px of the stored target changes nothing.
    if (mounted() && initialised_ && target_) measure(false);
    requestMeasure(false);
  }
  // The merged listenable holds plain pointers to the controller and the counter, so it is
  // released before the controller.
  void dispose() override {
    if (pendingId_) kit::schedulerOf(context()).cancelFrameCallback(pendingId_);
    statusSub_.cancel();
    repaint_.reset();
    controller_.reset();
  }
  kit::ViewPtr build(kit::BuildContext&) override {
    SlidingHighlightPainter::Inputs in;
    in.controller = controller_.get();
    // Functions instead of copied rectangles let the painter see a new start or target without
    // another build.
    in.previousRect = [this] { return start_; };
    in.fallbackRect = [this] { return target_; };
    in.targetRect = [this] { return targetRect(); };
    in.colour = view().options.colour;
    in.radius = view().options.radius;
    in.repaint = repaint_.get();
    // The items sit in a layer of their own, so a glide frame paints the
    // pill and copies the items instead of drawing every label again; the
    // pill itself is a small fill and needs none.
    kit::ViewPtr pill = kit::fill(kit::ignorePointer(
        true, kit::customPaint(std::make_shared<SlidingHighlightPainter>(std::move(in)), {})));
    // The key makes this stack the origin for measurements; the item has to be inside it.
    kit::ViewPtr group = kit::keyed(
        stack_, kit::stack({pill, kit::repaintBoundary(view().child)}, kit::Alignment::topLeft()));
    auto weak = weakThis<SelectionHighlightState>();
    return sizeReport(
        [weak] {
          if (auto s = weak.lock(); s && s->mounted()) s->requestMeasure(true);
        },
        kit::clipRect(group));
  }

 private:
  static kit::Key keyOf(const std::optional<kit::GlobalKey>& k) {
    return k ? kit::Key(*k) : kit::Key();
  }

  // The selected item's box in the stack's coordinates, when both are laid out.
  std::optional<kit::Rect> targetRect() const {
    if (!view().options.target) return std::nullopt;
    const kit::RenderNode* item = laidOut(*view().options.target);
    const kit::RenderNode* group = laidOut(stack_);
    // An item outside the group has no position in its coordinates, so it counts as not found.
    if (!item || !group || !isAncestor(group, item)) return std::nullopt;
    const kit::Offset at = item->transformTo(group).apply({0, 0});
    return kit::Rect::fromLTWH(at.x, at.y, item->size().width, item->size().height);
  }
  // Where the pill is now, between the start and the target.
  std::optional<kit::Rect> currentRect() const {
    if (!start_ || !target_) return target_;
    // The clamp lets a value run past either end by at most 35% of the distance. With left going
    // from 0 to 100, a value of 0.4 gives 40 and the furthest possible is 135.
    const double t = std::clamp(controller_->value(), -0.35, 1.35);
    auto mix = [t](double a, double b) { return a + (b - a) * t; };
    return kit::Rect{mix(start_->left, target_->left), mix(start_->top, target_->top),
                     mix(start_->right, target_->right), mix(start_->bottom, target_->bottom)};
  }
  void requestMeasure(bool immediate) {
    // One callback serves all requests made before it runs, and the first request's `immediate`
    // stands.
    if (pendingId_) return;
    auto weak = weakThis<SelectionHighlightState>();
    pendingId_ =
        kit::schedulerOf(context()).scheduleFrameCallback([weak, immediate](kit::FrameTime) {
          auto s = weak.lock();
          if (!s) return;
          // Cleared before anything else, or the retry below would be dropped as already pending.
          s->pendingId_ = 0;
          if (!s->mounted()) return;
          // Mounted outside a frame (before any layout): wait for a layout, a
          // few frames at most, so a subtree that is never laid out costs none.
          if (!laidOut(s->stack_) && s->layoutWaits_ < 3) {
            // Three retries are allowed; a fourth callback measures regardless and finds no
            // rectangle if there is still no layout.
            ++s->layoutWaits_;
            s->requestMeasure(immediate);
            return;
          }
          s->layoutWaits_ = 0;
          s->measure(immediate);
        });
  }
  void measure(bool immediate) {
    const std::optional<kit::Rect> next = targetRect();
    if (!next) {
      // Clearing the target also makes the next successful measurement jump, as there is nowhere
      // to glide from.
      if (target_) {
        start_.reset();
        target_.reset();
        repaintCounter_.notify_listeners();
      }
      return;
    }
    // This holds for immediate requests too, so a size change that leaves the item in place does
    // not cut a glide short.
    if (target_ && !highlightMoved(*target_, *next)) return;
    if (!immediate && initialised_ && gate_.allowed() && target_) {
      // Taken before the target is replaced, as it depends on the old one. A glide from 0 to 100
      // caught at 0.4 restarts from 40 towards its new target, with the value back at 0.
      const std::optional<kit::Rect> from = currentRect();
      start_ = from ? from : target_;
      target_ = next;
      repaintCounter_.notify_listeners();
      if (gate_.reduced()) {
        controller_->animateWith(std::make_unique<kit::InterpolationSimulation>(
            0, 1, 0.110, kit::curves::easeOutCubic()));
      } else {
        // 2·√680 ≈ 52.2 is critical damping for mass 1, so the pill arrives without overshoot.
        const kit::SpringDescription spring{1, 680, 2 * std::sqrt(680.0)};
        controller_->animateWith(
            std::make_unique<kit::SpringSimulation>(spring, 0, 1, 0, kit::Tolerance{0.002, 0.01}));
      }
      return;
    }
    initialised_ = true;
    controller_->stop();
    start_ = target_ = next;
    controller_->setValue(1);
    repaintCounter_.notify_listeners();
  }
  // A run ended (or the value was set): rest at the target.
  void settle() {
    // The run may end slightly off 1. With both rectangles equal, any value then gives the target.
    controller_->stop();
    controller_->setValue(1);
    if (target_) start_ = target_;
    repaintCounter_.notify_listeners();
  }

  std::unique_ptr<kit::AnimationController> controller_;
  kit::Subscription statusSub_;
  kit::ChangeNotifier repaintCounter_;
  std::unique_ptr<kit::MergedListenable> repaint_;
  kit::GlobalKey stack_;
  // Both are in the stack's coordinates, and they are set together or empty together.
  std::optional<kit::Rect> start_, target_;
  bool initialised_ = false;
  kit::FrameScheduler::CallbackId pendingId_ = 0;
  int layoutWaits_ = 0;
  MotionGate gate_;
};

}  // namespace

std::unique_ptr<kit::StateBase> SelectionHighlight::createState() const {
  return std::make_unique<SelectionHighlightState>();
}

kit::ViewPtr selectionHighlight(SelectionHighlightOptions options, kit::ViewPtr child) {
  return std::make_shared<SelectionHighlight>(std::move(options), std::move(child));
}

}  // namespace zevo::ui
