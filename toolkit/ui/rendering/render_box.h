#pragma once
// Wrappers around one child: padding, alignment, constraints and fitting.

#include <optional>

#include "toolkit/ui/rendering/render_node.h"

namespace zevo::kit {

class RenderPadding : public RenderNode {
 public:
  explicit RenderPadding(EdgeInsets p = {}) : padding_(p) {}
  void setPadding(const EdgeInsets& p);

 protected:
  void performLayout() override;

 private:
  EdgeInsets padding_;
};

// Places the child by `alignment`; with a factor the size is the child's times
// it, else as large as allowed (or the child's size when unbounded).
class RenderAlign : public RenderNode {
 public:
  explicit RenderAlign(Alignment a = Alignment::center()) : alignment_(a) {}
  void setAlignment(Alignment a);
  void setFactors(std::optional<double> width, std::optional<double> height);

 protected:
  void performLayout() override;

 private:
  Alignment alignment_;
  std::optional<double> widthFactor_, heightFactor_;
};

// Adds constraints of its own, narrowed to the incoming ones. A sized box is
// a constrained box with tight width and/or height.
class RenderConstrained : public RenderNode {
 public:
  explicit RenderConstrained(BoxConstraints extra = {}) : extra_(extra) {}
  void setExtra(const BoxConstraints& c);
  const BoxConstraints& extra() const { return extra_; }

 protected:
  void performLayout() override;

 private:
  BoxConstraints extra_;
};

// Loosens the incoming maximum: a child of max width/height at most these.
class RenderLimited : public RenderNode {
 public:
  RenderLimited(double maxWidth, double maxHeight) : maxWidth_(maxWidth), maxHeight_(maxHeight) {}
  void setLimits(double maxWidth, double maxHeight);

 protected:
  void performLayout() override;

 private:
  double maxWidth_, maxHeight_;
};

class RenderAspectRatio : public RenderNode {
 public:
  explicit RenderAspectRatio(double ratio) : ratio_(ratio) {}
  void setRatio(double r);

 protected:
  void performLayout() override;

 private:
  double ratio_;
};

enum class BoxFit { fill, contain, cover, fitWidth, fitHeight, none, scaleDown };

// Lays the child out at its natural size, then scales and places it.
class RenderFitted : public RenderNode {
 public:
  explicit RenderFitted(BoxFit fit = BoxFit::contain, Alignment a = Alignment::center())
      : fit_(fit), alignment_(a) {}
  void setFit(BoxFit f);
  void setAlignment(Alignment a);
  double scaleX() const { return sx_; }
  double scaleY() const { return sy_; }
  Transform2D childTransform(const RenderNode& child) const override;

 protected:
  void performLayout() override;
  void performPaint(PaintContext& ctx, Offset offset) override;

 private:
  BoxFit fit_;
  Alignment alignment_;
  double sx_ = 1, sy_ = 1;
};

// The size of a box that keeps `s`'s aspect ratio inside `c` where possible.
Size constrainPreservingAspect(const BoxConstraints& c, Size s);

}  // namespace zevo::kit

namespace zevo::kit {

// Passes the constraints through and takes the child's size (repaint
// boundaries, listeners and other wrappers that do not change layout).
class RenderProxy : public RenderNode {
 protected:
  void performLayout() override;
};

}  // namespace zevo::kit
