#pragma once
// An icon that pops once when it becomes active: it grows to 1.15 over the
// first 45 % of 300 ms and settles back to 1 over the rest. The pop plays
// in every animation quality; only the platform's request that animations
// stop (MediaData::disableAnimations) keeps it still. An icon that is
// already active when shown, or stays active, does not pop.

#include <memory>

#include "toolkit/ui/widgets/view.h"

namespace zevo::ui {

// The scale at controller value t (0..1).
double iconPopScale(double t);

class IconPop : public kit::StatefulView {
 public:
  IconPop(bool a, kit::ViewPtr i, kit::ViewPtr ai)
      : active(a), icon(std::move(i)), activeIcon(std::move(ai)) {}
  bool active;
  kit::ViewPtr icon;        // shown while not active (the icon in its colour, at its size)
  kit::ViewPtr activeIcon;  // shown while active (the active icon in the active colour)
  std::unique_ptr<kit::StateBase> createState() const override;
};

kit::ViewPtr iconPop(bool active, kit::ViewPtr icon, kit::ViewPtr activeIcon);

}  // namespace zevo::ui
