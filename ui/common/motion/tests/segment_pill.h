#pragma once
// Where the pill of the first SegmentedTabs under a render node is drawn,
// in window coordinates (tests of the hosts that use the tabs).

#include <optional>

#include "toolkit/ui/rendering/render_effects.h"
#include "ui/common/painters/selection_painters.h"

namespace zevo::ui::testing {

inline std::optional<kit::Rect> segmentPill(kit::RenderNode* n) {
  if (!n) return std::nullopt;
  if (auto* box = dynamic_cast<kit::RenderCustomPaint*>(n)) {
    if (auto* thumb = dynamic_cast<const SegmentThumbPainter*>(box->painter())) {
      const std::optional<kit::Rect> r = thumb->thumbRect(box->size());
      if (!r) return std::nullopt;
      const kit::Rect at = box->rectIn(nullptr);
      return kit::Rect::fromLTWH(at.left + r->left, at.top + r->top, r->width(), r->height());
    }
  }
  for (auto& c : n->children())
    if (auto hit = segmentPill(c.get())) return hit;
  return std::nullopt;
}

}  // namespace zevo::ui::testing
