#pragma once
// The app's one-of-several switch (a rounded track whose selected option is
// a filled pill) and the text-scale clamp it and the root view live under.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "toolkit/ui/widgets/view.h"
#include "ui/common/controls/control_icons.h"
#include "ui/common/controls/control_palette.h"
#include "ui/common/dialogs/layout_metrics.h"

namespace zevo::ui {

struct SegmentOption {
  std::optional<ControlIcon> icon;
  std::string label;
};

// Sizes of the control for n options in `available` px of width (none:
// unbounded, which counts as 120 px per option).
struct SegmentLayout {
  double height = 44;
  double trackPadding = 4;
  double perOption = 120;
  bool tight = false, veryTight = false;
  double sidePadding = 8;
  bool showIcons = true;
  double iconSize = 18, iconGap = 6, labelSize = 14;
  bool operator==(const SegmentLayout&) const = default;
};
SegmentLayout segmentLayout(int options, std::optional<double> available, bool compact,
                            const LayoutMetrics& metrics);

// A tap anywhere on option i calls onChanged(i), also when i is already
// selected; the control never changes its selection by itself. `available`
// is the width the caller gives it (none when unbounded). Lies under a
// text-scale clamp of 0.85..1.08.
kit::ViewPtr segmentedChoice(const ControlPalette& p, std::vector<SegmentOption> options, int selected,
                             std::function<void(int)> onChanged, bool compact,
                             const LayoutMetrics& metrics, std::optional<double> available);

// The same with the metrics of the view it is built in.
kit::ViewPtr segmentedChoice(const ControlPalette& p, std::vector<SegmentOption> options, int selected,
                             std::function<void(int)> onChanged, bool compact, std::optional<double> available);

// The text scale a subtree sees: the ambient scale within [minimum, cap],
// the cap being min(maximum, 1.04 below 310 px of view width, 1.12 below
// 345 px). None when the ambient scale is already within it.
std::optional<double> clampedTextScale(double ambient, double viewWidth, double minimum,
                                       double maximum);
// Without view metrics above it the child is shown unchanged; otherwise the
// child sees the metrics with the clamped scale.
kit::ViewPtr clampedTextScaleView(kit::ViewPtr child, double minimum = 0.85, double maximum = 1.08);

}  // namespace zevo::ui
