/*
 * Animates a child's scale and lift from pointer state, and separately offers a builder that is
 * told whether the mouse is over it. In the scaling view, pointer handlers call retarget, which
 * asks hoverScaleTarget for the new goal and restarts one controller; its ticks trigger rebuilds,
 * and build applies the value interpolated between from_ and target_. Both views ignore a pointer
 * enter while a wheel scroll is running.
 */
#include "ui/common/controls/hover_scale.h"

#include <chrono>
#include <cmath>
#include <optional>

#include "toolkit/ui/animation/animation_controller.h"
#include "toolkit/ui/animation/curves.h"
#include "toolkit/ui/scrolling/smooth_wheel.h"
#include "toolkit/ui/widgets/element.h"
#include "toolkit/ui/widgets/gestures.h"
#include "toolkit/ui/widgets/media.h"
#include "toolkit/ui/widgets/render_listener.h"
#include "toolkit/ui/widgets/views.h"
#include "ui/common/motion/motion_gate.h"

namespace zevo::ui {

// Press is tested before hover, so a control that is both goes to the pressed scale with no lift:
// the default options give {0.96, 0}. Hover counts at smooth quality alone. A scale that is not
// finite becomes 1 and such a lift becomes 0, which keeps NaN out of the transform.
HoverScaleTarget hoverScaleTarget(const HoverScaleOptions& o, bool pressed, bool hovered,
                                  bool animationsDisabled) {
  const kit::AnimationQuality quality = o.quality.value_or(kit::AnimationQuality::smooth);
  if (!o.enabled || animationsDisabled || quality == kit::AnimationQuality::off) return {};
  auto finite = [](double v, double fallback) { return std::isfinite(v) ? v : fallback; };
  if (pressed) return {finite(o.pressedScale, 1), 0};
  if (hovered && quality == kit::AnimationQuality::smooth)
    return {finite(o.hoverScale, 1), finite(o.hoverLift, 0)};
  return {};
}

namespace {

class HoverScaleView : public kit::StatefulView {
 public:
  HoverScaleView(HoverScaleOptions o, kit::ViewPtr c) : options(o), child(std::move(c)) {}
  HoverScaleOptions options;
  kit::ViewPtr child;

  // One controller drives scale and lift from where the control is shown to
  // the target of the pointer state; each retarget starts from the shown
  // value, so a release mid-press never jumps.
  class S : public kit::State<HoverScaleView> {
   public:
    void initState() override {
      controller_ = std::make_unique<kit::AnimationController>(kit::schedulerOf(context()),
                                                               kHoverScaleRelease);
      // At value 1 current() returns target_, which starts as scale 1 and lift 0, so the child
      // first appears at rest. Setting it before listening keeps this call from reaching setState.
      controller_->setValue(1);
      sub_ = controller_->listen([this] { setState(); });
    }
    void dispose() override {
      // The listener captures `this`, so it is cancelled before the controller goes away.
      sub_.cancel();
      controller_.reset();
    }
    kit::ViewPtr build(kit::BuildContext& ctx) override {
      const HoverScaleOptions& o = view().options;
      // These two fields are refreshed on every build because isStatic, retarget and the pointer
      // handlers read them between builds.
      disabled_ = kit::mediaOf(ctx).disableAnimations;
      quality_ = o.quality ? *o.quality : animationQualityOf(ctx);
      // Forgets any press, hover or half-finished move, so a control that becomes active again
      // starts from rest and not from an old target.
      if (isStatic()) {
        pressed_ = hovered_ = false;
        downAt_.reset();
        from_ = target_ = {};
        controller_->setValue(1);
      }
      const HoverScaleTarget shown = current();
      kit::Transform2D t;
      // Differences too small to see keep the default transform; 0.0005 of scale is 0.05 px on a
      // child 100 px wide.
      if (std::abs(shown.scale - 1) >= 0.0005 || std::abs(shown.lift) >= 0.05)
        t = kit::Transform2D::translation(0, shown.lift) *
            kit::Transform2D::scaling(shown.scale, shown.scale);
      // One structure in every mode, so the child keeps its own state when
      // the quality changes; a static control ignores the pointer.
      kit::ViewPtr moved = kit::transform(t, view().child);
      kit::PointerHandlers h;
      h.onDown = [this](const kit::PointerEvent& e) {
        if (isStatic()) return;
        // A second pointer going down during a press does not restart the animation, but it does
        // move the point the slop is measured from.
        downAt_ = e.position;
        if (!pressed_) retarget(true, hovered_);
      };
      h.onMove = [this](const kit::PointerEvent& e) {
        // A move of (6, 5) is about 7.8 px and keeps the press; (6, 6) is about 8.5 px and ends
        // it. Moving back does not resume it, since pressed_ is then false until the next down.
        if (pressed_ && downAt_ && (e.position - *downAt_).distance() > kHoverScalePressSlop) {
          downAt_.reset();
          retarget(false, hovered_);
        }
      };
      auto release = [this](const kit::PointerEvent&) {
        downAt_.reset();
        // hovered_ is passed on unchanged, so a release over the control heads for the hover
        // target and not straight to rest.
        if (pressed_) retarget(false, hovered_);
      };
      h.onUp = release;
      h.onCancel = release;
      kit::HoverOptions hover;
      // With hover scale 1 and lift 0 there is nothing to animate, so hovered_ is never set on
      // enter.
      const bool hoverApplies =
          quality_ == kit::AnimationQuality::smooth && (o.hoverScale != 1 || o.hoverLift != 0);
      hover.onEnter = [this, hoverApplies](const kit::PointerEvent&) {
        if (isStatic() || !hoverApplies || hovered_ || kit::wheelScrollActive().value()) return;
        retarget(pressed_, true);
      };
      // Leaving ends the press as well as the hover, even if the pointer is still down.
      hover.onExit = [this](const kit::PointerEvent&) {
        if (!hovered_ && !pressed_) return;
        downAt_.reset();
        retarget(false, false);
      };
      // The pointer regions wrap the transform from outside, so the scale given to the child is
      // not applied to them.
      return kit::mouseRegion(std::move(hover),
                              kit::listener(std::move(h), moved, kit::HitBehavior::translucent));
    }

   private:
    bool isStatic() const {
      const HoverScaleOptions& o = view().options;
      return !o.enabled || disabled_ || quality_ == kit::AnimationQuality::off;
    }
    double eased() const { return kit::curves::easeOutCubic()->transform(controller_->value()); }
    // Linear mix by the eased progress: from 0.96 to 1 at an eased 0.5 the shown scale is 0.98.
    HoverScaleTarget current() const {
      const double t = eased();
      return {from_.scale + (target_.scale - from_.scale) * t,
              from_.lift + (target_.lift - from_.lift) * t};
    }
    // Compares the new goal with the old goal, not with the shown value, so an unchanged goal lets
    // a running animation finish undisturbed. The flags are stored before that early return and
    // stay correct either way.
    void retarget(bool pressed, bool hovered) {
      pressed_ = pressed;
      hovered_ = hovered;
      HoverScaleOptions resolved = view().options;
      // Fills in the quality found by build; left empty, hoverScaleTarget would assume smooth and
      // allow hover under reduced animations.
      resolved.quality = quality_;
      const HoverScaleTarget next = hoverScaleTarget(resolved, pressed_, hovered_, disabled_);
      if (std::abs(next.scale - target_.scale) < 0.0005 &&
          std::abs(next.lift - target_.lift) < 0.05)
        return;
      // Must come before target_ and the controller change, as current() reads both. A press
      // released when the scale shows 0.98 then runs from 0.98 to 1.
      from_ = current();
      target_ = next;
      controller_->setDuration(hoverScaleDuration(quality_, pressed_));
      controller_->forward(0.0);
    }

    std::unique_ptr<kit::AnimationController> controller_;
    kit::Subscription sub_;
    HoverScaleTarget from_, target_;
    kit::AnimationQuality quality_ = kit::AnimationQuality::smooth;
    bool pressed_ = false, hovered_ = false, disabled_ = false;
    std::optional<kit::Offset> downAt_;
  };
  std::unique_ptr<kit::StateBase> createState() const override { return std::make_unique<S>(); }
};

}  // namespace

// Reduced quality takes one duration for both directions; otherwise `pressed` is the state being
// entered, so going down uses the press time.
kit::Duration hoverScaleDuration(kit::AnimationQuality quality, bool pressed) {
  if (quality == kit::AnimationQuality::reduced) return kHoverScaleReduced;
  return pressed ? kHoverScalePress : kHoverScaleRelease;
}

namespace {

// Rebuilds its child with whether the mouse is over it.
class HoverBuilder : public kit::StatefulView {
 public:
  HoverBuilder(std::function<kit::ViewPtr(bool)> b, std::string cursor)
      : build(std::move(b)), cursor(std::move(cursor)) {}
  std::function<kit::ViewPtr(bool)> build;
  std::string cursor;

  class S : public kit::State<HoverBuilder> {
   public:
    kit::ViewPtr build(kit::BuildContext&) override {
      kit::HoverOptions o;
      // What a wheel glide brings under a resting pointer is not hovered;
      // the pointer's next move over it is.
      o.onEnter = [this](const kit::PointerEvent& e) {
        if (kit::wheelScrollActive().value()) {
          // Remembers where the pointer was when content slid under it, for onHover to compare
          // against.
          enteredDuringWheel_ = e.position;
          return;
        }
        setState([this] { hovered_ = true; });
      };
      // Acts just for an enter that was held back by a wheel scroll. An event at the remembered
      // position means the pointer itself has not moved, so it still does not count as hover.
      o.onHover = [this](const kit::PointerEvent& e) {
        if (hovered_ || !enteredDuringWheel_ || kit::wheelScrollActive().value() ||
            e.position == *enteredDuringWheel_)
          return;
        enteredDuringWheel_.reset();
        setState([this] { hovered_ = true; });
      };
      o.onExit = [this](const kit::PointerEvent&) {
        // Cleared even when hover was never shown, so a later visit is not compared with an old
        // point.
        enteredDuringWheel_.reset();
        if (hovered_) setState([this] { hovered_ = false; });
      };
      o.cursor = view().cursor;
      return kit::mouseRegion(std::move(o), view().build(hovered_));
    }

   private:
    bool hovered_ = false;
    std::optional<kit::Offset> enteredDuringWheel_;
  };
  std::unique_ptr<kit::StateBase> createState() const override { return std::make_unique<S>(); }
};

}  // namespace

kit::ViewPtr hoverScale(HoverScaleOptions options, kit::ViewPtr child) {
  return std::make_shared<HoverScaleView>(options, std::move(child));
}

kit::ViewPtr hoverBuilder(std::function<kit::ViewPtr(bool)> build, std::string cursor) {
  return std::make_shared<HoverBuilder>(std::move(build), std::move(cursor));
}

}  // namespace zevo::ui
