#pragma once
// Two layout boxes single screens use: a box that fades its child out at
// the top and bottom edges, and a row of two fixed-width children of equal
// height.

#include <memory>

#include "toolkit/ui/rendering/render_node.h"
#include "toolkit/ui/widgets/view.h"

typedef struct _cairo_pattern cairo_pattern_t;

namespace zevo::ui {

enum class EdgeFade { on, bypass };

// Paints its child through a vertical fade: fully visible from 8 % to 88 %
// of the height, fading out over the top 8 % and the bottom 12 %. The mask
// and the layer the faded child is kept in are made on first need, kept
// between frames and dropped while bypassed or while the box is empty.
class RenderEdgeFadeBox : public kit::RenderNode {
 public:
  explicit RenderEdgeFadeBox(EdgeFade fade = EdgeFade::on) : bypass_(fade == EdgeFade::bypass) {}
  ~RenderEdgeFadeBox() override;
  void setFade(EdgeFade fade);
  bool hasMaskLayer() const { return mask_ != nullptr; }
  bool paintsWithAlpha() const override { return true; }

 protected:
  void performLayout() override;
  void performPaint(kit::PaintContext& ctx, kit::Offset offset) override;

 private:
  void dropMask();
  void updateLayer();
  bool bypass_;
  cairo_pattern_t* mask_ = nullptr;  // over (0, 0)..(0, height), for maskHeight_
  double maskHeight_ = 0;
};

kit::ViewPtr edgeFadeBox(kit::ViewPtr child, EdgeFade fade = EdgeFade::on);

// Two children side by side at exact widths with a 16 px gap, both as high
// as the taller one.
class RenderEqualHeightRow : public kit::RenderNode {
 public:
  static constexpr double kGap = 16;
  RenderEqualHeightRow(double firstWidth, double secondWidth) : a_(firstWidth), b_(secondWidth) {}
  void setWidths(double firstWidth, double secondWidth);

 protected:
  void performLayout() override;

 private:
  double a_, b_;
};

kit::ViewPtr equalHeightRow(kit::ViewPtr first, kit::ViewPtr second, double firstWidth,
                            double secondWidth);

}  // namespace zevo::ui
