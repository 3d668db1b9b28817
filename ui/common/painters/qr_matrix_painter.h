#pragma once
// Draws a QR module matrix: the whole box in the light colour, the code
// centred in the square of the shorter side with a quiet zone of light
// modules around it, dark modules as squares without anti-aliasing.
// Repaints only for another matrix object.

#include <memory>

#include "toolkit/ui/foundation/color.h"
#include "toolkit/ui/rendering/render_effects.h"
#include "ui/common/qr/qr_encoder.h"

namespace zevo::ui {

class QrMatrixPainter : public kit::Painter {
 public:
  explicit QrMatrixPainter(std::shared_ptr<const QrMatrix> matrix, int quietZone = 4,
                           kit::Color dark = kit::kBlack, kit::Color light = kit::kWhite)
      : matrix_(std::move(matrix)), quietZone_(quietZone), dark_(dark), light_(light) {}
  void paint(cairo_t* cr, kit::Size size) const override;
  bool shouldRepaint(const kit::Painter& old) const override;

 private:
  std::shared_ptr<const QrMatrix> matrix_;
  int quietZone_;
  kit::Color dark_, light_;
};

}  // namespace zevo::ui
