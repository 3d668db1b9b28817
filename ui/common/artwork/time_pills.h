#pragma once
// The time pills of the desktop player's progress bar: the position on the
// left, the duration on the right and, while the pointer hovers the bar,
// a label with the time under it. Drawn on a layer that ignores the pointer.

#include <chrono>
#include <optional>
#include <string>

#include "toolkit/ui/foundation/color.h"
#include "toolkit/ui/widgets/view.h"

namespace zevo::ui {

// "m:ss" below an hour, "h:mm:ss" from one; whole (truncated) units;
// "0:00" for a negative duration.
std::string formatDurationText(std::chrono::microseconds duration);

// A 44 × 18 pill with corners of 9 and the text centred (scaled down to fit).
kit::ViewPtr timePill(std::string text, kit::Color background, kit::Color textColor);

struct ProgressTimePillsOptions {
  double barWidth = 0;
  double barHeight = 44;
  double visibility = 1;  // 0..1
  bool raised = false;
  std::chrono::microseconds position{0}, duration{0};
  bool hovering = false;
  std::optional<double> hoverX;
  std::optional<std::chrono::microseconds> hoverTime;
};

// Where the pieces go; none when nothing is drawn (visibility 0.01 or less,
// or a bar narrower than 120).
struct TimePillsLayout {
  double top;                          // of both pills
  double rightLeft;                    // left edge of the right pill
  std::optional<double> hoverLeft;     // left edge of the hover label
  double alpha;                        // the clamped visibility
};
std::optional<TimePillsLayout> timePillsLayout(const ProgressTimePillsOptions& opts);

kit::ViewPtr progressTimePills(const ProgressTimePillsOptions& opts);

}  // namespace zevo::ui
