#pragma once
// The progress layer of the desktop player bar. It covers the bar's whole
// area, which reaches 44 px above the bar's box so a companion figure has
// room above the line; the line runs between y = 44 and 48 (centre 46).
// With no companion it is the standard line (accent, best-moment segment,
// thumb), shown as the bar's emphasis rises; otherwise a slim track that is
// always shown and a figure (car, duck, nyan cat, rocket) riding the head.
//
// Progress, pulse, level and phase that are not finite are drawn as 0, so a
// broken frame never reaches Cairo's transforms or paths.

#include <cairo.h>

#include "toolkit/async/listenable.h"
#include "toolkit/ui/animation/animation_controller.h"
#include "toolkit/ui/foundation/cairo_handles.h"
#include "toolkit/ui/foundation/color.h"
#include "toolkit/ui/rendering/render_effects.h"
#include "ui/base/ui_preferences.h"

namespace zevo::ui {

// What the bar publishes for its progress layer on every position change
// and companion tick; a new record each time.
struct ProgressPaintState {
  double progress = 0;  // played fraction, 0..1 (the scrub fraction while dragging)
  double pulse = 0;     // smoothed beat envelope, 0..1; 0 when paused
  double level = 0;     // smoothed energy, 0..1; 0 when paused
  double phase = 0;     // seconds of companion time; still while paused
  bool burst = false;   // the car drives backwards after a backward seek
  bool operator==(const ProgressPaintState&) const = default;
};

struct ProgressCompanionOptions {
  ProgressBarCompanion companion = ProgressBarCompanion::none;
  kit::Color accent;     // the theme's primary
  bool playing = false;  // the active player plays
  // Both must outlive the painter; null reads as the first record and an
  // emphasis of 0.
  const kit::ValueNotifier<ProgressPaintState>* frame = nullptr;
  const kit::AnimationController* emphasis = nullptr;  // 0..1, 150 ms each way
  bool segmentShown = false;                // the best-moment segment is known and not empty
  double segmentStart = 0, segmentEnd = 0;  // fractions of the duration
};

// The reusable paints of one painter: the fill, the stroke and the gradient
// paint, whose shaders are made once and only moved per paint (a pattern
// matrix), so a companion frame allocates nothing.
class CompanionPaints {
 public:
  CompanionPaints();
  // Linear shaders run from (0, 0) to (1, 0) and are placed between two
  // points; radial ones are centred on (0, 0) with radius 1.
  enum Shader {
    cosmicTrail,
    cosmicGlow,
    flame,
    hull,
    duckTrail,
    duckBody,
    carBody,
    carWindow,
    beam,
    shaderCount
  };
  void fill(cairo_t* cr, kit::Color c, double alpha = 1) const;
  // The stroke settings the car keeps between its strokes.
  void stroke(cairo_t* cr, kit::Color c, double width, cairo_line_cap_t cap) const;
  // Sets the source to `s` running from a to b; false when a and b coincide.
  bool linear(cairo_t* cr, Shader s, double ax, double ay, double bx, double by) const;
  bool radial(cairo_t* cr, Shader s, double cx, double cy, double r) const;
  // Shaders made so far by all painters (each instance makes shaderCount).
  static long shadersMade();

 private:
  kit::CairoPattern shaders_[shaderCount];
};

class ProgressCompanionPainter : public kit::Painter {
 public:
  static constexpr double kLineTop = 44, kInset = 8, kCentre = 46, kTrackTop = 44.5;

  explicit ProgressCompanionPainter(ProgressCompanionOptions opts);
  void paint(cairo_t* cr, kit::Size size) const override;
  bool shouldRepaint(const kit::Painter& old) const override;
  const kit::Listenable* repaint() const override { return &repaint_; }
  const ProgressCompanionOptions& opts() const { return opts_; }

  // The track runs from x = 8 over width − 16 px, but at least 1 px.
  static double trackLength(double width);
  // The bar's pointer geometry: (x − 8) over the track length, clamped to
  // 0..1.
  static double fractionAt(double x, double width);

 private:
  // The current frame with every real finite and the progress in 0..1.
  struct Frame {
    double progress, pulse, level, phase;
    bool burst;
  };
  Frame frame() const;
  double emphasis() const;
  void paintStandard(cairo_t* cr, double length, double head) const;
  void paintCompanionTrack(cairo_t* cr, double length) const;
  void paintCar(cairo_t* cr, double top, double played, double head, double centre,
                const Frame& f) const;
  void paintDuck(cairo_t* cr, double top, double played, double head, double centre,
                 const Frame& f) const;
  void paintNyan(cairo_t* cr, double played, double head, double centre, const Frame& f) const;
  void paintCosmic(cairo_t* cr, double top, double played, double head, double centre,
                   const Frame& f) const;

  ProgressCompanionOptions opts_;
  kit::MergedListenable repaint_;
  CompanionPaints paints_;
};

// Fills the bar's rounded box (radius 12) left of the playback position.
// Repaints whenever the progress notifier changes; nothing below 0.0005.
class SplitFillPainter : public kit::Painter {
 public:
  static constexpr double kRadius = 12;
  // `progress` must outlive the painter.
  SplitFillPainter(const kit::ValueNotifier<double>* progress, kit::Color color)
      : progress_(progress), color_(color) {}
  void paint(cairo_t* cr, kit::Size size) const override;
  bool shouldRepaint(const kit::Painter& old) const override;
  const kit::Listenable* repaint() const override { return progress_; }

 private:
  const kit::ValueNotifier<double>* progress_;
  kit::Color color_;
};

}  // namespace zevo::ui
