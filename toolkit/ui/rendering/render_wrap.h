#pragma once
// Children in runs along the main axis, starting a new run when the next
// child does not fit (chips, tags, tiles of mixed widths).

#include "toolkit/ui/rendering/render_flex.h"

namespace zevo::kit {

struct WrapOptions {
  Axis direction = Axis::horizontal;
  double spacing = 0;     // between children in a run
  double runSpacing = 0;  // between runs
  MainAxisAlignment alignment = MainAxisAlignment::start;  // start, center or end within a run
  bool operator==(const WrapOptions&) const = default;
};

class RenderWrap : public RenderNode {
 public:
  explicit RenderWrap(WrapOptions o = {}) : options_(o) {}
  void setOptions(const WrapOptions& o);

 protected:
  void performLayout() override;

 private:
  WrapOptions options_;
};

}  // namespace zevo::kit
