#pragma once
// Rows and columns: children in a line, sharing free space by flex factor.

#include "toolkit/ui/rendering/render_node.h"

namespace zevo::kit {

enum class Axis { horizontal, vertical };
enum class MainAxisAlignment { start, end, center, spaceBetween, spaceAround, spaceEvenly };
enum class CrossAxisAlignment { start, end, center, stretch };
enum class MainAxisSize { min, max };

struct FlexOptions {
  Axis direction = Axis::horizontal;
  MainAxisAlignment mainAxisAlignment = MainAxisAlignment::start;
  CrossAxisAlignment crossAxisAlignment = CrossAxisAlignment::center;
  MainAxisSize mainAxisSize = MainAxisSize::max;
  double spacing = 0;  // gap between neighbours
  bool operator==(const FlexOptions&) const = default;
};

class RenderFlex : public RenderNode {
 public:
  explicit RenderFlex(FlexOptions o = {}) : options_(o) {}
  void setOptions(const FlexOptions& o);
  const FlexOptions& options() const { return options_; }
  // Main-axis space the children did not fill (negative when they overflow).
  double overflow() const { return overflow_; }

 protected:
  void performLayout() override;

 private:
  FlexOptions options_;
  double overflow_ = 0;
};

}  // namespace zevo::kit
