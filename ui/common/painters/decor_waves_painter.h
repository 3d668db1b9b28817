#pragma once
// The background of the animated decorative tile: two soft elliptical glows
// and three flowing sine strands that brighten and swell with the tile's
// activity level. The tile's phase notifier is the repaint source; the level
// is read on every paint.

#include <cairo.h>

#include <functional>
#include <optional>

#include "toolkit/async/listenable.h"
#include "toolkit/ui/foundation/cairo_handles.h"
#include "toolkit/ui/foundation/color.h"
#include "toolkit/ui/foundation/geometry.h"
#include "toolkit/ui/rendering/render_effects.h"
#include "ui/common/painters/decor_raster.h"

namespace zevo::ui {

struct DecorWavesInputs {
  const kit::ValueNotifier<double>* phase =
      nullptr;                           // wave time, unbounded; must outlive the painter
  std::function<double()> level;         // the tile's activity, clamped to 0..1 here
  kit::Color colourA, colourB, colourC;  // strand left, strand right, first glow
  bool dark = true;
  bool glows = false;
  bool boost = false;     // every strand and glow alpha × 1.14
  bool animate = false;   // the tile's animation gate: the glows drift and breathe
  double intensity = 1;   // overall alpha; at or below 0.01 nothing is drawn
  double thickness = 1;   // scales amplitudes and stroke widths
  double baseLine = 0.5;  // the middle strand's height, a fraction of the height
  double spacing = 0.13;  // between strands, a fraction of the height
  std::optional<double> spanStart, spanEnd;  // px: the strands' bright stretch
};

class DecorWavesPainter : public kit::Painter {
 public:
  explicit DecorWavesPainter(DecorWavesInputs in) : in_(std::move(in)) {}
  void paint(cairo_t* cr, kit::Size size) const override;
  bool shouldRepaint(const kit::Painter& old) const override;
  const kit::Listenable* repaint() const override { return in_.phase; }
  const DecorWavesInputs& inputs() const { return in_; }
  // Times the glow masks were made (a frame reuses them while the glows'
  // whole-pixel radii stay).
  int glowMaskBuilds() const { return glowMasks_[0].rebuilds() + glowMasks_[1].rebuilds(); }
  // Times the strands' colours were painted from their gradients (a frame
  // reuses them while the gradients and the transform stay).
  int strandLineBuilds() const {
    int n = 0;
    for (const decor_raster::StrandCache& c : strands_) n += c.lineBuilds();
    return n;
  }

 private:
  DecorWavesInputs in_;
  mutable decor_raster::GlowMask glowMasks_[2];
  mutable decor_raster::StrandCache strands_[4];  // the under-glow, then the strands
};

// A strand's horizontal fade across `rect` at alpha a, from `left` to
// `right`; with a usable span (both ends, width > 120, end > start + 40) the
// strand is full only inside it and dim (the glow variant dimmer) outside.
kit::CairoPattern decorWavesGradient(const kit::Rect& rect, bool glow, double width, double a,
                                     kit::Color left, kit::Color right,
                                     std::optional<double> spanStart,
                                     std::optional<double> spanEnd);

// An ellipse of radii rx, ry fading from `colour` at alpha a at its centre.
// Nothing when a radius is at most 1 or a is at most 0.001.
void paintDecorGlow(cairo_t* cr, kit::Offset centre, kit::Color colour, double a, double rx,
                    double ry);

}  // namespace zevo::ui
