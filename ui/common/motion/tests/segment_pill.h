#pragma once
// Where the pill of the first SegmentedTabs under a render node is drawn,
// in window coordinates, and how it moves (tests of the hosts that use the
// tabs).

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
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

// A tap on the tab after the first slides the pill: `tap` taps it, `frames`
// runs that many frames; the pill is between the two tabs a moment later
// and then at rest on the second.
inline ::testing::AssertionResult pillSlidesToTheSecondTab(kit::RenderNode* root,
                                                           const std::function<void()>& tap,
                                                           const std::function<void(int)>& frames) {
  const std::optional<kit::Rect> rest = segmentPill(root);
  if (!rest) return ::testing::AssertionFailure() << "no sliding pill";
  tap();
  frames(2);  // the spring starts once the tap has been built
  const std::optional<kit::Rect> moving = segmentPill(root);
  if (!moving || !(moving->left > rest->left + 1))
    return ::testing::AssertionFailure() << "the pill has not started";
  if (!(moving->left < rest->right - 1)) return ::testing::AssertionFailure() << "the pill jumped";
  frames(30);
  const std::optional<kit::Rect> there = segmentPill(root);
  if (!there || std::abs(there->left - rest->right) > 1)
    return ::testing::AssertionFailure() << "not at rest on the second tab";
  return ::testing::AssertionSuccess();
}

}  // namespace zevo::ui::testing
