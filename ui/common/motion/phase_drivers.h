#pragma once
// Pieces that advance a phase on the shared animation clock instead of
// owning a controller: the sign-in header's ribbons, the queue's playing
// bars and the bars over the track list's current row. Each is on the clock
// only while it has something to move and the gate is open (mounted, the
// platform allows animations, tickers run; the ribbons also need a quality
// other than off), and leaves it in its tear-down. A phase kept while
// stopped continues from where it was.

#include <functional>
#include <memory>

#include "toolkit/async/listenable.h"
#include "toolkit/ui/foundation/color.h"
#include "toolkit/ui/scheduler/animation_clock.h"
#include "toolkit/ui/widgets/view.h"

namespace zevo::ui {

// The non-negative remainder of x / period.
double wrapPhase(double x, double period);
// One tick of each phase (dt in seconds).
double nextQueueEqPhase(double phase, double dt);     // a cycle in 1.1 s
double nextNowPlayingPhase(double phase, double dt);  // a cycle in 0.85 s

// A phase in 0..1 that advances by dt / cycle on each tick of a clock it
// subscribes to while running.
class CyclePhase {
 public:
  CyclePhase(kit::AnimationClock& clock, double cycleSeconds, bool fast)
      : clock_(clock), cycle_(cycleSeconds), fast_(fast) {}
  ~CyclePhase() { stop(); }
  CyclePhase(const CyclePhase&) = delete;
  CyclePhase& operator=(const CyclePhase&) = delete;

  const kit::ValueNotifier<double>& phase() const { return phase_; }
  void run(bool on) { on ? start() : stop(); }
  void start();
  void stop();
  bool running() const { return running_; }

 private:
  kit::AnimationClock& clock_;
  double cycle_;
  bool fast_;
  kit::ValueNotifier<double> phase_{0};
  bool running_ = false;
};

// The sign-in screen's header strip: the ribbons over `height` px, moving
// while the gate is open and the quality is not off.
struct LoginRibbonsOptions {
  kit::Color colourA, colourB;
  bool dark = true;
  double height = 128;
  kit::AnimationClock* clock = nullptr;  // the process-wide one when null
};
kit::ViewPtr loginRibbonsHeader(LoginRibbonsOptions options);

// The queue's current row mark (16 × 14 px): its bars bounce while `active`
// (the track plays) and the gate is open; the normal clock set.
struct QueueEqBarsOptions {
  bool active = false;
  kit::Color colour;
  kit::AnimationClock* clock = nullptr;
};
kit::ViewPtr queueEqBars(QueueEqBarsOptions options);

// A phase for the bars over the current track row's artwork, running on
// the fast clock set while `playing` and the gate is open; `build` draws
// from it (the phase object lives as long as the view).
struct NowPlayingBarsOptions {
  bool playing = false;
  kit::AnimationClock* clock = nullptr;
};
kit::ViewPtr nowPlayingBars(
    NowPlayingBarsOptions options,
    std::function<kit::ViewPtr(const kit::ValueNotifier<double>& phase, bool playing)> build);

}  // namespace zevo::ui
