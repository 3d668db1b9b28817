#pragma once
// A section of a page that slides up (14 px) and fades in (from 18 %) when
// it first appears, later for a higher index: 210 ms + 18 ms per index step
// (up to 7), of which the first 18 ms per step are a wait. Plays only in the
// smooth quality with the gate open and not during a burst of rapid page
// switches; otherwise, and when the quality leaves smooth mid-way, the
// section shows in place at once.

#include <chrono>
#include <memory>
#include <optional>

#include "toolkit/async/clock.h"
#include "toolkit/ui/widgets/view.h"
#include "ui/common/motion/motion_gate.h"

namespace zevo::ui {

struct StaggeredEntranceOptions {
  int index = 0;                                            // the section's position on its page
  double distance = 14;                                     // slide, logical px
  double factor = 1;                                        // scales the per-index delay
  kit::Duration duration = std::chrono::milliseconds(260);  // base; at most 210 ms of it is used
  // On kit::clock(): a section that first appears after this shows at once
  // (a lazy list's row built again when scrolled back into view). None:
  // it plays whenever it first appears.
  std::optional<kit::Duration> playUntil;
};

struct StaggeredTiming {
  kit::Duration duration{0};
  double delayFraction = 0;  // of the duration, before the section moves
};
StaggeredTiming staggeredTiming(const StaggeredEntranceOptions& o);

// Whether an entrance shows at once instead of playing.
bool staggeredEntranceSkips(const MotionGate& gate, bool rapidBurst);

// Opacity, vertical offset and scale at controller value t.
struct StaggeredFrame {
  double opacity = 1, dy = 0, scale = 1;
};
StaggeredFrame staggeredFrame(const StaggeredEntranceOptions& o, double t);

class StaggeredEntrance : public kit::StatefulView {
 public:
  StaggeredEntrance(StaggeredEntranceOptions o, kit::ViewPtr c) : options(o), child(std::move(c)) {}
  StaggeredEntranceOptions options;
  kit::ViewPtr child;
  std::unique_ptr<kit::StateBase> createState() const override;
};

kit::ViewPtr staggeredEntrance(StaggeredEntranceOptions options, kit::ViewPtr child);

}  // namespace zevo::ui
