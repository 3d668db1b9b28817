#include "ui/common/motion/page_switch_transition.h"

#include <cmath>
#include <memory>

#include "toolkit/ui/animation/animation_controller.h"
#include "toolkit/ui/animation/curves.h"
#include "toolkit/ui/scheduler/frame_scheduler.h"
#include "toolkit/ui/widgets/element.h"
#include "toolkit/ui/widgets/views.h"
#include "ui/common/motion/content_switch.h"
#include "ui/common/motion/page_switch_timing.h"

namespace zevo::ui {

using std::chrono::milliseconds;

PageSwitchPlan pageSwitchPlan(const MotionGate& gate, bool rapid, kit::Duration configured) {
  PageSwitchPlan p;
  p.slide = rapid ? 3 : 6;
  p.opacityFrom = rapid ? 0.62 : 0.28;
  if (!gate.allowed()) return p;
  p.animate = true;
  if (gate.reduced()) {
    p.duration = milliseconds(65);
  } else {
    p.duration = rapid ? kit::Duration(milliseconds(70)) : configured;
  }
  return p;
}

PageSwitchFrame pageSwitchFrame(const PageSwitchPlan& plan, kit::AnimationQuality quality,
                                int direction, double t) {
  if (t >= 1) return {};
  static const kit::CurvePtr fade = kit::curves::easeOutCubic();
  static const kit::CurvePtr slide = std::make_shared<kit::Cubic>(0.16, 1.0, 0.3, 1.0);
  PageSwitchFrame f;
  f.opacity = plan.opacityFrom + (1 - plan.opacityFrom) * fade->transform(t);
  if (quality == kit::AnimationQuality::smooth) {
    const double s = slide->transform(t);
    if (std::abs(1 - s) >= 0.0005) f.dy = plan.slide * direction * (1 - s);
  }
  return f;
}

namespace {

class PageSwitchState : public kit::State<PageSwitchTransition> {
 public:
  void initState() override {
    scheduler_ = &kit::schedulerOf(context());
    switch_.init(*this, view().options.duration);
  }
  void didChangeDependencies() override {
    switch_.dependenciesChanged(context());
    // A gate closed while a page is held back shows it at once.
    if (!switch_.gate().allowed()) held_ = Held::no;
  }
  void didUpdateView(const PageSwitchTransition& old) override {
    const PageSwitchOptions& o = view().options;
    if (o.pageKey == old.options.pageKey) return;
    const bool rapid = PageSwitchTiming::recordSwitch();
    direction_ = o.pageIndex < old.options.pageIndex ? -1 : 1;
    plan_ = pageSwitchPlan(switch_.gate(), rapid, o.duration);
    // Back to the page still on screen before the new one showed: that page
    // stays, at rest, and the one held back goes unseen.
    if (!plan_.animate || (leaving_ && o.pageKey == leavingKey_)) {
      switch_.play(kit::Duration{0});
      dropLeaving();
      return;
    }
    // The page on screen stays while the switch's own frame rebuilds the
    // shell around it, the next builds and lays out the new page and the
    // one after paints it into its layer; the fade's clock starts after
    // that. Each frame so costs about a repaint of the resting window, and
    // none builds a page, paints it and composites it at once.
    if (!leaving_) {
      leaving_ = old.page;
      leavingKey_ = old.options.pageKey;
    }
    held_ = Held::wait;
    if (!aheadCallback_) scheduleAhead();
  }
  void dispose() override {
    if (aheadCallback_) scheduler_->cancelFrameCallback(aheadCallback_);
    aheadCallback_ = 0;
    switch_.dispose();
  }
  kit::ViewPtr build(kit::BuildContext&) override {
    const PageSwitchOptions& o = view().options;
    kit::Children pages;
    // Let go here, not in the frame callback: a switch that comes in the
    // same frame still finds the page on screen, and the page it replaces,
    // never shown, goes with no frame of it at full opacity.
    if (leaving_ && held_ == Held::no) dropLeaving();
    if (leaving_) {
      pages.push_back(slot(leavingKey_, leaving_, shown_, kit::Ahead::no));
      if (held_ != Held::wait) {
        pages.push_back(slot(o.pageKey, view().page, {},
                             held_ == Held::layOut ? kit::Ahead::layOut : kit::Ahead::paint));
      }
    } else {
      shown_ = pageSwitchFrame(plan_, switch_.gate().quality, direction_, switch_.value());
      pages.push_back(slot(o.pageKey, view().page, shown_, kit::Ahead::no));
    }
    return kit::stack(std::move(pages), kit::Alignment::topLeft(), kit::StackFit::passthrough);
  }

 private:
  // One structure for every page, at rest, in motion and ahead, so a page
  // never loses its state (nor its painted layer) between them.
  static kit::ViewPtr slot(const std::string& key, kit::ViewPtr page, PageSwitchFrame f,
                           kit::Ahead ahead) {
    return kit::keyed(
        kit::Key(key),
        kit::paintAhead(
            ahead, kit::opacity(f.opacity, kit::transform(kit::Transform2D::translation(0, f.dy),
                                                          kit::repaintBoundary(std::move(page))))));
  }
  // Each frame moves the page held back one stage: built and laid out,
  // painted, shown.
  void scheduleAhead() {
    aheadCallback_ = scheduler_->scheduleFrameCallback([this](kit::FrameTime) {
      aheadCallback_ = 0;
      if (!mounted() || !leaving_ || held_ == Held::no) return;
      if (held_ == Held::wait) {
        held_ = Held::layOut;
        scheduleAhead();
      } else if (held_ == Held::layOut) {
        held_ = Held::paint;
        switch_.play(plan_.duration);
        scheduleAhead();
      } else {
        held_ = Held::no;  // shown from this frame's build on
      }
      setState();
    });
  }
  void dropLeaving() {
    leaving_.reset();
    leavingKey_.clear();
    held_ = Held::no;
  }

  ContentSwitch switch_;
  PageSwitchPlan plan_;
  int direction_ = 1;
  PageSwitchFrame shown_;  // how the page on screen was last shown
  kit::ViewPtr leaving_;   // the page kept on screen while the new one is held back
  // How far the new page has come: the frame it waits on, then the frames
  // that lay it out and paint it.
  enum class Held { no, wait, layOut, paint };
  Held held_ = Held::no;
  std::string leavingKey_;
  kit::FrameScheduler* scheduler_ = nullptr;
  kit::FrameScheduler::CallbackId aheadCallback_ = 0;
};

}  // namespace

std::unique_ptr<kit::StateBase> PageSwitchTransition::createState() const {
  return std::make_unique<PageSwitchState>();
}

kit::ViewPtr pageSwitchTransition(PageSwitchOptions options, kit::ViewPtr page) {
  return std::make_shared<PageSwitchTransition>(std::move(options), std::move(page));
}

}  // namespace zevo::ui
