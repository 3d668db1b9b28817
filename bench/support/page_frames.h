#pragma once
// Timing a page of the UI painted headless, for the page benchmarks: the
// reference every page figure is a ratio of (copying a finished frame of the
// same size), the first frame of a fresh root, and wheel-scroll frames of a
// page already shown. Figures are in milliseconds. Main thread only.

#include <cairo.h>

#include <chrono>
#include <functional>
#include <vector>

#include "bench/support/rounds.h"
#include "toolkit/async/clock.h"
#include "toolkit/ui/foundation/cairo_handles.h"
#include "toolkit/ui/foundation/geometry.h"
#include "toolkit/ui/widgets/ui_root.h"
#include "toolkit/ui/widgets/view.h"

namespace zevo::bench {

using Clock = std::chrono::steady_clock;

double ms(Clock::duration d);
// This thread's CPU time: on a busy machine the wall figures carry the
// waits for a core, the CPU figures do not.
double cpuMs();
// Median by nearest rank (percentile is in rounds.h).
inline double median(std::vector<double> v) {
  return percentile(std::move(v), 0.5);
}

// Runs what the main context has ready, up to `rounds` passes.
void drain(int rounds = 50);

// An ARGB image surface to paint a frame into.
struct Frame {
  explicit Frame(kit::Size size);
  kit::CairoSurface surface;
  kit::CairoContext cr;
};

// Copying a finished frame of `size`, `rounds` times.
std::vector<double> copyReference(kit::Size size, int rounds = 200);

struct FrameTimes {
  std::vector<double> wall, cpu;
  std::vector<double> laidOut;  // build and layout alone, when asked
};

struct FirstFrameOptions {
  int rounds = 30;
  std::function<void()> before;             // untimed, before each round
  bool timeLayout = false;                  // lay out first and time that too
  std::function<void(kit::UiRoot&)> after;  // untimed, with the frame painted
};

// A fresh root given `view` and painted at `size`, once a round: its first
// build, layout and paint.
FrameTimes firstFrames(const std::function<kit::ViewPtr()>& view, kit::Size size,
                       const FirstFrameOptions& o = {});

struct WheelScrollOptions {
  int warmFrames = 10;    // painted 16 ms apart before the timing starts
  int frames = 300;       // one wheel notch (120) each
  int turnEvery = 100;    // frames before the wheel turns the other way
  double pointerY = 0.5;  // where the pointer rests, as a fraction of the height
  bool drainEach = true;  // run the main context's ready work after each frame
};

// Wheel-scroll frames of the page `root` shows at `size`, the virtual clock
// moving 16 ms a frame.
FrameTimes wheelScrollFrames(kit::UiRoot& root, kit::VirtualClock& clock, kit::Size size,
                             const WheelScrollOptions& o = {});

}  // namespace zevo::bench
