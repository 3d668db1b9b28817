#pragma once
// The main shell's page switch: a new page key fades the page in (from 0.28,
// 0.62 when rapid) and, in the smooth quality, slides it 6 px (3 px when
// rapid) from below when its index is higher than the previous page's, from
// above when lower. Smooth: the given duration (115 ms at the shell), 70 ms
// when rapid; reduced: a 65 ms fade; gate closed: at once. Every new key is
// recorded as a page switch (PageSwitchTiming), whatever the quality; an
// equal key touches nothing. Each page sits under its own key, in its own
// repaint boundary, so it keeps its state and is cached while it fades.
// When it animates, the page on screen stays for three frames: the
// switch's own, one that builds and lays out the new page and one that
// paints it into its layer; the fade starts on the frame after, from that
// layer.

#include <chrono>
#include <memory>
#include <string>

#include "toolkit/async/clock.h"
#include "toolkit/ui/widgets/view.h"
#include "ui/common/motion/motion_gate.h"

namespace zevo::ui {

struct PageSwitchOptions {
  std::string pageKey;
  int pageIndex = 0;  // orders the pages; decides the slide direction
  kit::Duration duration = std::chrono::milliseconds(115);
};

// How one switch plays.
struct PageSwitchPlan {
  bool animate = false;
  kit::Duration duration{0};
  double slide = 6;  // px, smooth quality only
  double opacityFrom = 0.28;
  bool operator==(const PageSwitchPlan&) const = default;
};
PageSwitchPlan pageSwitchPlan(const MotionGate& gate, bool rapid, kit::Duration configured);

// The page's opacity and vertical offset at controller value t (0..1);
// `direction` is +1 (higher index) or -1.
struct PageSwitchFrame {
  double opacity = 1;
  double dy = 0;
};
PageSwitchFrame pageSwitchFrame(const PageSwitchPlan& plan, kit::AnimationQuality quality,
                                int direction, double t);

class PageSwitchTransition : public kit::StatefulView {
 public:
  PageSwitchTransition(PageSwitchOptions o, kit::ViewPtr p)
      : options(std::move(o)), page(std::move(p)) {}
  PageSwitchOptions options;
  kit::ViewPtr page;
  std::unique_ptr<kit::StateBase> createState() const override;
};

kit::ViewPtr pageSwitchTransition(PageSwitchOptions options, kit::ViewPtr page);

}  // namespace zevo::ui
