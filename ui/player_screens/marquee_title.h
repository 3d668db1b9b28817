#pragma once
// A one-line title that ends in an ellipsis, and that scrolls sideways in an
// endless loop while the pointer rests on it and it does not fit: a 350 ms
// pause, then one pass that moves a doubled row (text, gap, text) left by
// the text's width plus the gap, so the second copy lands where the first
// began; then the next pause. Smooth quality runs a pass on the frame
// ticker, reduced quality on the shared animation clock's 85 ms ticks; with
// animations off, stopped by the platform or on a covered page the title
// keeps its ellipsis. The row moves by repainting only. Main thread only.

#include <chrono>
#include <memory>
#include <string>

#include "toolkit/async/listenable.h"
#include "toolkit/ui/scheduler/animation_clock.h"
#include "toolkit/ui/text/text_style.h"
#include "toolkit/ui/widgets/view.h"

namespace zevo::ui {

struct MarqueeTitleOptions {
  std::string text;
  kit::TextStyle style;
  double gap = 48;    // logical px between the end and the repeated start
  double speed = 32;  // logical px per second
  // The clock of reduced-quality passes; AnimationClock::instance() if null.
  kit::AnimationClock* clock = nullptr;
  // Receives the row's shift (0 at rest, down to −(width + gap)); a notifier
  // of its own when null.
  std::shared_ptr<kit::ValueNotifier<double>> offset;
};

inline constexpr auto kMarqueePause = std::chrono::milliseconds(350);

// A pass over `textWidth` + `gap` at `speed`, to the nearest millisecond.
std::chrono::milliseconds marqueePassDuration(double textWidth, double gap, double speed);

kit::ViewPtr marqueeTitle(MarqueeTitleOptions options);

}  // namespace zevo::ui
