#pragma once
// A segmented control whose pill slides between equal segments: a pill-
// shaped box of the given height and background, the pill drawn under the
// host's row of segment buttons. A new selected index moves the pill on a
// slightly under-damped spring (stiffness 480, damping 36) that keeps the
// pill's current velocity in the smooth quality, over 120 ms in the reduced
// one, at once with the gate closed; it always comes to rest exactly on the
// index. The pill repaints from its controller, never through a rebuild.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "toolkit/ui/foundation/color.h"
#include "toolkit/ui/text/text_style.h"
#include "toolkit/ui/widgets/view.h"

namespace zevo::ui {

struct SegmentedTabsOptions {
  int selected = 0;
  int count = 1;  // fewer than 1 counts as 1 for the pill
  kit::Color pill, background;
  double height = 40;
  double inset = 3;  // between the box's edge and the pill and row
};

class SegmentedTabs : public kit::StatefulView {
 public:
  SegmentedTabs(SegmentedTabsOptions o, kit::ViewPtr row) : options(o), tabRow(std::move(row)) {}
  SegmentedTabsOptions options;
  kit::ViewPtr tabRow;
  std::unique_ptr<kit::StateBase> createState() const override;
};

kit::ViewPtr segmentedTabs(SegmentedTabsOptions options, kit::ViewPtr tabRow);

// A row of equal segments with one-line labels (shrunk to fit) for the
// pill: the selected label in `selectedColor`, the others in `color`. A tap
// on a segment that is not selected calls onSelect with its index. The
// count is the number of labels.
struct SegmentLabels {
  std::vector<std::string> labels;  // already translated
  kit::TextStyle style;             // its colour is replaced
  kit::Color selectedColor, color;
  std::function<void(int)> onSelect;
};
kit::ViewPtr segmentedLabelTabs(SegmentedTabsOptions options, SegmentLabels segments);

}  // namespace zevo::ui
