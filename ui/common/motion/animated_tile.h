#pragma once
// Content keyed by an integer (a tab or section index) that swaps with a
// fade from 4 % and, in the smooth quality, a sideways slide of up to 12 px:
// content reached by a higher index enters from the right, by a lower one
// from the left. Smooth: the given duration (135 ms); reduced: a 75 ms fade;
// gate closed: at once. Each index's content has its own key and repaint
// boundary; at rest it is drawn without clip or shift.

#include <chrono>
#include <memory>

#include "toolkit/async/clock.h"
#include "toolkit/ui/foundation/key.h"
#include "toolkit/ui/widgets/view.h"
#include "ui/common/motion/motion_gate.h"

namespace zevo::ui {

struct AnimatedTileOptions {
  int index = 0;
  kit::Duration duration = std::chrono::milliseconds(135);
  double slideDistance = 14;  // the hosts give 14 or 24; at most 12 is used
};

// The run's duration for the gate, none when it jumps.
kit::Duration animatedTileDuration(const MotionGate& gate, kit::Duration configured);

struct AnimatedTileFrame {
  double opacity = 1;
  double dx = 0;  // 0: neither clip nor shift
};
AnimatedTileFrame animatedTileFrame(const AnimatedTileOptions& o, kit::AnimationQuality quality,
                                    int direction, double t);

class AnimatedTile : public kit::StatefulView {
 public:
  AnimatedTile(AnimatedTileOptions o, kit::ViewPtr c) : options(o), child(std::move(c)) {}
  AnimatedTileOptions options;
  kit::ViewPtr child;
  std::unique_ptr<kit::StateBase> createState() const override;
};

kit::ViewPtr animatedTile(AnimatedTileOptions options, kit::ViewPtr child);

}  // namespace zevo::ui
