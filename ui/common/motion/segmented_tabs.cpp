/*
 * Keeps the pill's position as a controller value measured in segment indices, which the thumb
 * painter takes straight from the controller. A changed index in the options starts a run from
 * wherever the value is, and the end of a run writes the exact index. The tab row is only stacked
 * over the pill: its taps go to the host, which passes the new index back in. segmentedLabelTabs
 * builds such a row and hands it to the same view.
 */
#include "ui/common/motion/segmented_tabs.h"

#include <algorithm>

#include "toolkit/ui/animation/animation_controller.h"
#include "toolkit/ui/animation/curves.h"
#include "toolkit/ui/animation/simulation.h"
#include "toolkit/ui/widgets/element.h"
#include "toolkit/ui/widgets/gestures.h"
#include "toolkit/ui/widgets/views.h"
#include "ui/common/motion/motion_gate.h"
#include "ui/common/painters/selection_painters.h"

namespace zevo::ui {
namespace {

class SegmentedTabsState : public kit::State<SegmentedTabs> {
 public:
  // Unbounded because the spring passes its goal: a move to the last segment briefly needs a value
  // above the last index.
  void initState() override {
    controller_ =
        kit::AnimationController::unbounded(kit::schedulerOf(context()), view().options.selected);
    // A simulation ends within its tolerance, not on the goal, so the end of a run writes the
    // whole index.
    statusSub_ = controller_->statusChanges().listen([this] {
      const kit::AnimationStatus s = controller_->status();
      if (s == kit::AnimationStatus::completed || s == kit::AnimationStatus::dismissed) {
        controller_->stop();
        controller_->setValue(view().options.selected);
      }
    });
  }
  void didChangeDependencies() override { gate_ = motionGateOf(context()); }
  void didUpdateView(const SegmentedTabs& old) override {
    const int index = view().options.selected;
    // A rebuild with the same index leaves a run in progress alone.
    if (index == old.options.selected) return;
    if (!gate_.allowed()) {
      controller_->stop();
      controller_->setValue(index);
      return;
    }
    const double from = controller_->value();
    if (gate_.reduced()) {
      controller_->animateWith(std::make_unique<kit::InterpolationSimulation>(
          from, index, 0.120, kit::curves::easeOutCubic()));
    } else {
      // With mass 1, critical damping would be 2·√480 ≈ 43.8, so 36 overshoots a little. Passing
      // the present velocity keeps a second tap during a run from stopping the pill first.
      const kit::SpringDescription spring{1, 480, 36};
      controller_->animateWith(std::make_unique<kit::SpringSimulation>(
          spring, from, index, controller_->velocity(), kit::Tolerance{0.002, 0.01}));
    }
  }
  // The subscription goes first, since its listener uses the controller.
  void dispose() override {
    statusSub_.cancel();
    controller_.reset();
  }
  kit::ViewPtr build(kit::BuildContext&) override {
    const SegmentedTabsOptions& o = view().options;
    auto painter =
        std::make_shared<SegmentThumbPainter>(controller_.get(), std::max(1, o.count), o.pill);
    kit::ViewPtr thumb =
        kit::fill(kit::ignorePointer(true, kit::repaintBoundary(kit::customPaint(painter, {}))));
    kit::BoxDecoration box;
    box.color = o.background;
    box.borderRadius = kit::BorderRadius::circular(999);
    return kit::sizedBox(
        std::nullopt, o.height,
        kit::decorated(box,
                       kit::padding(o.inset, kit::clipRect(kit::stack({thumb, view().tabRow},
                                                                      kit::Alignment::topLeft(),
                                                                      kit::StackFit::expand)))));
  }

 private:
  std::unique_ptr<kit::AnimationController> controller_;
  kit::Subscription statusSub_;
  MotionGate gate_;
};

}  // namespace

std::unique_ptr<kit::StateBase> SegmentedTabs::createState() const {
  return std::make_unique<SegmentedTabsState>();
}

kit::ViewPtr segmentedTabs(SegmentedTabsOptions options, kit::ViewPtr tabRow) {
  return std::make_shared<SegmentedTabs>(options, std::move(tabRow));
}

kit::ViewPtr segmentedLabelTabs(SegmentedTabsOptions options, SegmentLabels segments) {
  // The caller's count is overwritten; with no labels it is 0, the row is empty and the painter
  // still gets 1.
  options.count = int(segments.labels.size());
  kit::Children row;
  for (int i = 0; i < options.count; ++i) {
    const bool selected = i == options.selected;
    kit::Gestures g;
    g.behavior = kit::HitBehavior::opaque;
    // The selected segment gets no tap handler, but its opaque hit behaviour stays the same as the
    // others'.
    if (!selected && segments.onSelect) g.onTap = [select = segments.onSelect, i] { select(i); };
    row.push_back(kit::expanded(kit::mouseRegion(
        {.cursor = "pointer"},
        kit::gestureDetector(
            std::move(g),
            kit::center(kit::text(
                segments.labels[std::size_t(i)],
                segments.style.withColor(selected ? segments.selectedColor : segments.color),
                {.maxLines = 1, .softWrap = false, .shrinkToFit = true}))))));
  }
  return segmentedTabs(
      options, kit::row(std::move(row), {.crossAxisAlignment = kit::CrossAxisAlignment::stretch}));
}

}  // namespace zevo::ui
