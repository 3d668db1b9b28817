/*
 * Shows a one-line title at rest and swaps in a scrolling doubled row while the pointer is over a
 * title too wide for its box. Layout reports the width to MarqueeState, which compares it with the
 * measured text and rebuilds when the answer changes. A hover then starts a loop of pause, pass
 * and pass end, driven by an animation controller or by the shared clock. Both drivers write one
 * offset notifier, and RenderMarquee repaints from it without a new layout. Losing the hover, the
 * fit or the permission to animate leads through reset(), which ends the loop.
 */
#include "ui/player_screens/marquee_title.h"

#include <cmath>
#include <functional>
#include <memory>

#include "toolkit/async/listenable.h"
#include "toolkit/async/timer.h"
#include "toolkit/ui/animation/animation_controller.h"
#include "toolkit/ui/rendering/render_node.h"
#include "toolkit/ui/text/text_layout.h"
#include "toolkit/ui/widgets/gestures.h"
#include "toolkit/ui/widgets/views.h"
#include "ui/common/motion/motion_gate.h"

namespace zevo::ui {
namespace {

using kit::ViewPtr;

// Reports the width it may take during layout. At rest it is as wide as its
// child (the ellipsised text); scrolling it takes the whole width, lays the
// doubled row out unbounded and paints it shifted by the offset, clipped to
// its box, in a repaint boundary of its own.
class RenderMarquee : public kit::RenderNode {
 public:
  std::function<void(double)> onWidth;

  // A change of mode needs a new layout because the child is measured differently, while a change
  // of notifier needs only a repaint. The old subscription is cancelled before the new one is
  // made, so a dropped notifier can't mark this node dirty.
  void setScrolling(bool on, std::shared_ptr<kit::ValueNotifier<double>> offset) {
    if (on != scrolling_) {
      scrolling_ = on;
      setRepaintBoundary(on);
      markNeedsLayout();
    }
    if (offset != offset_) {
      sub_.cancel();
      offset_ = std::move(offset);
      if (offset_) sub_ = offset_->listen([this] { markNeedsPaint(); });
      markNeedsPaint();
    }
  }
  ~RenderMarquee() override { sub_.cancel(); }

 protected:
  void performLayout() override {
    const kit::BoxConstraints c = constraints();
    // Reported ahead of the child check and in both modes, so the state learns of a resize while
    // the row scrolls too.
    if (onWidth) onWidth(c.maxWidth);
    kit::RenderNode* child = this->child();
    if (!child) {
      setSize({0, 0});
      return;
    }
    if (!scrolling_) {
      layoutChild(*child, c.loosen());
      child->parentData().offset = {};
      setSize(child->size());
      return;
    }
    // Only the width is freed. With the box's own limit the second copy would be squeezed instead
    // of running past the edge, where the paint clip hides it.
    kit::BoxConstraints free = c.loosen();
    free.maxWidth = INFINITY;
    layoutChild(*child, free);
    setSize({c.hasBoundedWidth() ? c.maxWidth : child->size().width, child->size().height});
  }

  void performPaint(kit::PaintContext& ctx, kit::Offset offset) override {
    kit::RenderNode* child = this->child();
    if (!child) return;
    if (!scrolling_) {
      kit::RenderNode::performPaint(ctx, offset);
      return;
    }
    cairo_t* cr = ctx.cr();
    cairo_save(cr);
    cairo_rectangle(cr, offset.x, offset.y, size().width, size().height);
    cairo_clip(cr);
    // The shift is written to the parent data at paint time, since no layout runs between two
    // steps of the row. It is 0 or negative, which moves the row left.
    child->parentData().offset = {offset_ ? offset_->value() : 0.0, 0};
    ctx.paintChild(*child, {offset.x + child->parentData().offset.x, offset.y});
    cairo_restore(cr);
  }

 private:
  bool scrolling_ = false;
  std::shared_ptr<kit::ValueNotifier<double>> offset_;
  kit::Subscription sub_;
};

class MarqueeView : public kit::SingleChildRenderView {
 public:
  MarqueeView(std::function<void(double)> onWidth, bool scrolling,
              std::shared_ptr<kit::ValueNotifier<double>> offset, ViewPtr child)
      : SingleChildRenderView(std::move(child)),
        onWidth_(std::move(onWidth)),
        scrolling_(scrolling),
        offset_(std::move(offset)) {}
  kit::RenderNodePtr createRenderNode(kit::BuildContext& ctx) const override {
    auto n = std::make_shared<RenderMarquee>();
    updateRenderNode(ctx, *n);
    return n;
  }
  void updateRenderNode(kit::BuildContext&, kit::RenderNode& node) const override {
    auto& n = static_cast<RenderMarquee&>(node);
    n.onWidth = onWidth_;
    // At rest the node gets no notifier, which makes setScrolling drop its subscription.
    n.setScrolling(scrolling_, scrolling_ ? offset_ : nullptr);
  }

 private:
  std::function<void(double)> onWidth_;
  bool scrolling_;
  std::shared_ptr<kit::ValueNotifier<double>> offset_;
};

class MarqueeTitleView : public kit::StatefulView {
 public:
  explicit MarqueeTitleView(MarqueeTitleOptions o) : options(std::move(o)) {}
  MarqueeTitleOptions options;
  std::unique_ptr<kit::StateBase> createState() const override;
};

class MarqueeState : public kit::State<MarqueeTitleView> {
 public:
  void initState() override {
    offset_ = view().options.offset ? view().options.offset
                                    : std::make_shared<kit::ValueNotifier<double>>(0.0);
  }

  void didUpdateView(const MarqueeTitleView& old) override {
    if (old.options.text != view().options.text) reset();
  }

  // reset() comes first because it still uses the controller and may have to leave the clock,
  // which holds a callback into this object.
  void dispose() override {
    reset();
    controllerSub_.cancel();
    statusSub_.cancel();
    controller_.reset();
  }

  ViewPtr build(kit::BuildContext& ctx) override {
    const MarqueeTitleOptions& o = view().options;
    const MotionGate gate = motionGateOf(ctx);
    allowed_ = gate.allowed();
    smooth_ = gate.smooth();
    textWidth_ = kit::measureTextWidth(o.text, o.style);
    // Until the first layout has reported a width the title counts as fitting. A text 300 px wide
    // overflows a 200 px box, but not one of exactly 300.
    overflowing_ = width_ && textWidth_ > *width_ && allowed_;
    auto weak = weakThis<MarqueeState>();
    auto onWidth = [weak](double w) {
      if (auto s = weak.lock()) s->widthChanged(w);
    };
    // One region at one place in the tree whatever the state, so the
    // pointer tracker keeps it (and tells its exit) across the switch to
    // the scrolling row. It tracks nothing while the title fits.
    kit::HoverOptions hover;
    if (overflowing_) {
      hover.onEnter = [weak](const kit::PointerEvent&) {
        if (auto s = weak.lock()) s->setHovered(true);
      };
      hover.onExit = [weak](const kit::PointerEvent&) {
        if (auto s = weak.lock()) s->setHovered(false);
      };
    } else {
      hovered_ = false;
    }
    if (!overflowing_ || !hovered_) {
      // Also covers a title that stops overflowing in mid-pass, through a wider box or a closed
      // motion gate, when no pointer exit is involved.
      reset();
      return kit::mouseRegion(std::move(hover),
                              std::make_shared<MarqueeView>(
                                  onWidth, false, nullptr,
                                  kit::text(o.text, o.style, {.maxLines = 1, .softWrap = false})));
    }
    // One pass covers the text and the gap: a 300 px text with a 48 px gap moves 348 px, where the
    // second copy stands exactly on the first one's start.
    distance_ = textWidth_ + o.gap;
    const auto pass = marqueePassDuration(textWidth_, o.gap, o.speed);
    if (pass != passDuration_) {
      passDuration_ = pass;
      if (controller_) controller_->setDuration(pass);
    }
    // The loop is started from a timer, outside this build. A rebuild during a running loop skips
    // this, so the pause or pass under way goes on.
    if (!running_) {
      startTimer_ = kit::Timer::once(kit::Duration(0), [weak] {
        if (auto s = weak.lock()) s->run();
      });
    }
    ViewPtr doubled = kit::row(
        {kit::text(o.text, o.style, {.maxLines = 1, .ellipsis = false, .softWrap = false}),
         kit::sizedBox(o.gap, std::nullopt),
         kit::text(o.text, o.style, {.maxLines = 1, .ellipsis = false, .softWrap = false})},
        {.mainAxisSize = kit::MainAxisSize::min});
    return kit::mouseRegion(std::move(hover),
                            std::make_shared<MarqueeView>(onWidth, true, offset_, doubled));
  }

  double offset() const { return offset_->value(); }

 private:
  bool qualifies() const { return mounted() && overflowing_ && hovered_; }

  // Rebuilds only when the overflow answer flips. For a 300 px text, a change from 250 to 200 px
  // is just stored, while one from 250 to 320 rebuilds.
  void widthChanged(double w) {
    if (width_ && *width_ == w) return;
    width_ = w;
    const bool now = textWidth_ > w && allowed_;
    if (now != overflowing_ && mounted()) setState();
  }

  void setHovered(bool on) {
    if (on == hovered_ || !mounted()) return;
    setState([&] { hovered_ = on; });
    if (!on) reset();
  }

  // Stops whatever runs and puts the row back at its start.
  void reset() {
    startTimer_.cancel();
    pause_.cancel();
    unsubscribeClock();
    if (controller_) {
      controller_->stop();
      // The comparisons with 0 here and below keep listeners quiet when the title is already at
      // rest, which matters because build() calls this on each rebuild at rest.
      if (controller_->value() != 0) controller_->setValue(0);
    }
    running_ = false;
    if (offset_ && offset_->value() != 0) offset_->set(0.0);
  }

  void run() {
    if (running_ || !qualifies()) return;
    running_ = true;
    pause();
  }

  void pause() {
    auto weak = weakThis<MarqueeState>();
    pause_ = kit::Timer::once(kMarqueePause, [weak] {
      if (auto s = weak.lock()) s->pass();
    });
  }

  // The pause may have outlived the hover or the overflow, so the conditions are checked again.
  // The driver is chosen anew for each pass, so a changed quality takes effect at the next one.
  void pass() {
    if (!qualifies()) {
      running_ = false;
      return;
    }
    if (smooth_) {
      ensureController();
      controller_->forward(0.0);
      return;
    }
    unsubscribeClock();
    offset_->set(0.0);
    clock().subscribe(
        this, [this] { clockTick(); }, true);
    subscribed_ = true;
  }

  void ensureController() {
    if (controller_) return;
    controller_ =
        std::make_unique<kit::AnimationController>(kit::schedulerOf(context()), passDuration_);
    controllerSub_ = controller_->listen([this] {
      if (!qualifies() || distance_ <= 0) return;
      // Maps the controller's 0 to 1 onto 0 to −distance_: with 348 px, a value of 0.5 gives −174.
      const double next = -controller_->value() * distance_;
      if (next != offset_->value()) offset_->set(next);
    });
    statusSub_ = controller_->statusChanges().listen([this] {
      if (controller_->status() != kit::AnimationStatus::completed) return;
      passEnded();
    });
  }

  // Moves by speed times the time since the last tick: at 32 px per second an 85 ms tick gives
  // 2.72 px. The step that would reach −distance_ is not drawn, as passEnded() puts the row at 0,
  // which looks the same.
  void clockTick() {
    if (qualifies() && distance_ > 0) {
      const double next = offset_->value() - view().options.speed * clock().dt();
      if (next > -distance_) {
        offset_->set(next);
        return;
      }
    }
    unsubscribeClock();
    passEnded();
  }

  void passEnded() {
    if (!mounted()) return;
    offset_->set(0.0);
    if (controller_ && controller_->value() != 0) controller_->setValue(0);
    // Going back to pause() is what makes the loop endless. Otherwise running_ is cleared so that
    // a later hover can start it again.
    if (qualifies() && running_) {
      pause();
    } else {
      running_ = false;
    }
  }

  kit::AnimationClock& clock() const {
    return view().options.clock ? *view().options.clock : kit::AnimationClock::instance();
  }
  void unsubscribeClock() {
    if (subscribed_) clock().unsubscribe(this);
    subscribed_ = false;
  }

  std::shared_ptr<kit::ValueNotifier<double>> offset_;
  std::unique_ptr<kit::AnimationController> controller_;
  kit::Subscription controllerSub_, statusSub_;
  kit::Timer startTimer_, pause_;
  std::optional<double> width_;
  double textWidth_ = 0, distance_ = 0;
  std::chrono::milliseconds passDuration_{1};
  bool allowed_ = true, smooth_ = true;
  bool overflowing_ = false, hovered_ = false, running_ = false, subscribed_ = false;
};

std::unique_ptr<kit::StateBase> MarqueeTitleView::createState() const {
  return std::make_unique<MarqueeState>();
}

}  // namespace

// The negated test also catches a NaN speed. Bad input and very short passes give 1 ms, so the
// duration is never zero; 300 + 48 px at 32 px per second gives 10875 ms.
std::chrono::milliseconds marqueePassDuration(double textWidth, double gap, double speed) {
  if (!(speed > 0) || !std::isfinite(textWidth + gap)) return std::chrono::milliseconds(1);
  return std::chrono::milliseconds(
      std::max<long long>(1, std::llround((textWidth + gap) / speed * 1000)));
}

kit::ViewPtr marqueeTitle(MarqueeTitleOptions options) {
  return std::make_shared<MarqueeTitleView>(std::move(options));
}

}  // namespace zevo::ui
