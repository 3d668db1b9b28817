#pragma once
// Three slowly moving luminous waves across the sign-in page's header strip
// (full width, 96 or 128 px high). The header owns the phase and advances it
// on the animation clock; the painter draws one frame from the current
// phase and repaints whenever it changes.

#include <vector>

#include "toolkit/async/listenable.h"
#include "toolkit/ui/foundation/color.h"
#include "toolkit/ui/painting/path.h"
#include "toolkit/ui/rendering/render_effects.h"
#include "toolkit/ui/scheduler/animation_clock.h"

namespace zevo::ui {

struct RibbonWave {
  double width, amplitude, baseline, frequency, harmonicPhase, harmonicWeight, wavePhase;
};

// The 111 points of one wave, left to right over `width`.
std::vector<kit::Offset> ribbonWavePoints(const RibbonWave& w);
// The same points as an open path of straight segments.
kit::Path ribbonWavePath(const RibbonWave& w);

// The three waves of a w × h strip at phase n (the breathing included).
std::vector<RibbonWave> loginRibbonWaves(double w, double h, double n);

class LoginRibbonsPainter : public kit::Painter {
 public:
  // `phase` must outlive the painter.
  LoginRibbonsPainter(const kit::ValueNotifier<double>* phase, kit::Color colourA,
                      kit::Color colourB, bool dark)
      : phase_(phase), colourA_(colourA), colourB_(colourB), dark_(dark) {}
  void paint(cairo_t* cr, kit::Size size) const override;
  bool shouldRepaint(const kit::Painter& old) const override;
  const kit::Listenable* repaint() const override { return phase_; }

 private:
  const kit::ValueNotifier<double>* phase_;
  kit::Color colourA_, colourB_;
  bool dark_;
};

// The header's phase: starts at 0.45 and, while running, adds 0.72 × the
// clock's frame time on every tick, modulo 200π. It subscribes only while
// started and the clock's animations are not off.
class RibbonPhase {
 public:
  static constexpr double kStart = 0.45;
  explicit RibbonPhase(kit::AnimationClock& clock) : clock_(clock) {}
  ~RibbonPhase() { stop(); }
  RibbonPhase(const RibbonPhase&) = delete;
  RibbonPhase& operator=(const RibbonPhase&) = delete;

  const kit::ValueNotifier<double>& phase() const { return phase_; }
  void start();
  void stop();
  bool running() const { return running_; }

 private:
  kit::AnimationClock& clock_;
  kit::ValueNotifier<double> phase_{kStart};
  bool running_ = false;
};

}  // namespace zevo::ui
