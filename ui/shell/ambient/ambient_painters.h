#pragma once
// The painters of the ambient layers: a soft radial glow and the snow.

#include <memory>

#include "toolkit/async/listenable.h"
#include "toolkit/ui/foundation/color.h"
#include "toolkit/ui/foundation/geometry.h"
#include "toolkit/ui/rendering/render_effects.h"
#include "ui/shell/ambient/snow_field.h"

namespace zevo::ui {

// A radial glow of `color` centred at `at` (an alignment inside the box),
// its radii `radiusX` × width and `radiusY` × height, fading from
// `opacity` at the centre to nothing at the rim.
class AmbientGlowPainter : public kit::Painter {
 public:
  AmbientGlowPainter(kit::Color color, kit::Alignment at, double radiusX, double radiusY, double opacity)
      : color_(color), at_(at), rx_(radiusX), ry_(radiusY), opacity_(opacity) {}
  void paint(cairo_t* cr, kit::Size size) const override;
  bool shouldRepaint(const kit::Painter& old) const override;

 private:
  kit::Color color_;
  kit::Alignment at_;
  double rx_, ry_, opacity_;
};

// Paints the flakes of a shared field; the field gets its flakes on the
// first size it is painted at and again when that size changes. Repaints
// whenever `repaint` notifies (the overlay's step counter).
class BackdropPainter : public kit::Painter {
 public:
  BackdropPainter(std::shared_ptr<SnowField> field, bool dark, bool reduced,
                  const kit::Listenable* repaint)
      : field_(std::move(field)), dark_(dark), reduced_(reduced), repaint_(repaint) {}
  void paint(cairo_t* cr, kit::Size size) const override;
  bool shouldRepaint(const kit::Painter& old) const override;
  const kit::Listenable* repaint() const override { return repaint_; }

 private:
  std::shared_ptr<SnowField> field_;
  bool dark_, reduced_;
  const kit::Listenable* repaint_;
};

}  // namespace zevo::ui
