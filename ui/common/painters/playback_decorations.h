#pragma once
// Three small painters that show music playing, each animated only through
// the phase notifier its host advances from the animation clock (the
// painter's repaint source), never by a rebuild:
// - WaveProgressPainter: the full player's progress line; the played part a
//   travelling wave, the rest a straight track with the best moment in a
//   lighter accent, a pill thumb at the position.
// - NowPlayingBarsPainter: three white equaliser bars on the current row's
//   darkened artwork (a 14.6 × 16 box).
// - PulseRingPainter: a ring that grows out of a cover tile's play button
//   and fades, over and over.
// A progress, phase or moment that is not a finite number is drawn as 0.

#include <optional>
#include <utility>
#include <vector>

#include "toolkit/async/listenable.h"
#include "toolkit/ui/foundation/color.h"
#include "toolkit/ui/foundation/geometry.h"
#include "toolkit/ui/rendering/render_effects.h"

namespace zevo::ui {

// Fractions 0..1 of the track.
struct BestMoment {
  double start = 0, end = 0;
  bool operator==(const BestMoment&) const = default;
};

// Where the wave progress line draws, for a line `width` wide: the wave up
// to `waveEnd` (none when too short), the straight segments and the thumb.
struct WaveProgressLayout {
  enum class Kind { rest, best };
  struct Segment {
    double x0, x1;
    Kind kind;
  };
  std::optional<double> waveEnd;
  std::vector<Segment> segments;
  kit::Rect thumb;
};

class WaveProgressPainter : public kit::Painter {
 public:
  struct Inputs {
    double progress = 0;                                // 0..1
    const kit::ValueNotifier<double>* phase = nullptr;  // 0..1, must outlive the painter
    bool animate = true;                                // false: the wave stands at phase 0
    kit::Color played, rest, segment;
    std::optional<BestMoment> best;
    bool dragging = false;
  };
  explicit WaveProgressPainter(Inputs in) : in_(std::move(in)) {}
  void paint(cairo_t* cr, kit::Size size) const override;
  bool shouldRepaint(const kit::Painter& old) const override;
  const kit::Listenable* repaint() const override { return in_.phase; }

  static WaveProgressLayout layout(double progress, kit::Size size, std::optional<BestMoment> best,
                                   bool dragging);
  // The wave's offset from the centre line at x = t of a wave ending at e.
  static double waveOffset(double t, double e, double phase);

 private:
  Inputs in_;
};

class NowPlayingBarsPainter : public kit::Painter {
 public:
  // `phase` (0..1, one cycle in 0.85 s) must outlive the painter.
  NowPlayingBarsPainter(const kit::ValueNotifier<double>* phase, bool playing)
      : phase_(phase), playing_(playing) {}
  void paint(cairo_t* cr, kit::Size size) const override;
  bool shouldRepaint(const kit::Painter& old) const override;
  const kit::Listenable* repaint() const override { return phase_; }

  // Bar j's share of the height (0.3..1 while playing; 0.35, 0.65, 0.42 not).
  static double level(int j, bool playing, double phase);

 private:
  const kit::ValueNotifier<double>* phase_;
  bool playing_;
};

class PulseRingPainter : public kit::Painter {
 public:
  // `phase` (seconds · 1.55, unbounded) must outlive the painter.
  PulseRingPainter(const kit::ValueNotifier<double>* phase, kit::Color colour, double size,
                   double radius)
      : phase_(phase), colour_(colour), size_(size), radius_(radius) {}
  void paint(cairo_t* cr, kit::Size size) const override;
  // The phase source is not compared: the box follows the new one anyway.
  bool shouldRepaint(const kit::Painter& old) const override;
  const kit::Listenable* repaint() const override { return phase_; }

  struct Ring {
    double side, radius, alpha;
    bool drawn;
  };
  static Ring ring(double phase, double size, double radius);

 private:
  const kit::ValueNotifier<double>* phase_;
  kit::Color colour_;
  double size_, radius_;
};

}  // namespace zevo::ui
