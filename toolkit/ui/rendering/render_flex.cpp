/*
 * Lines children up along one axis in three steps. performLayout first measures the children that
 * take their own size, then divides what is left among those with a flex factor, and last writes
 * the offsets. Offsets have to wait because alignment depends on the final box size and on the
 * size of every child.
 */
#include "toolkit/ui/rendering/render_flex.h"

#include <algorithm>

namespace zevo::kit {

void RenderFlex::setOptions(const FlexOptions& o) {
  if (o == options_) return;
  options_ = o;
  markNeedsLayout();
}

void RenderFlex::performLayout() {
  const bool horizontal = options_.direction == Axis::horizontal;
  const BoxConstraints& c = constraints();
  const double maxMain = horizontal ? c.maxWidth : c.maxHeight;
  const double minMain = horizontal ? c.minWidth : c.minHeight;
  const double maxCross = horizontal ? c.maxHeight : c.maxWidth;
  const bool boundedMain = maxMain < kInfinity;
  const bool stretch = options_.crossAxisAlignment == CrossAxisAlignment::stretch && maxCross < kInfinity;

  // Builds child constraints in main and cross terms, so the passes below need no direction test.
  // Stretch makes the cross axis tight, and is off when that axis is unbounded, as there is no
  // finite size to fill.
  auto make = [&](double mainMin, double mainMax) {
    const double crossMin = stretch ? maxCross : 0;
    return horizontal ? BoxConstraints{mainMin, mainMax, crossMin, maxCross}
                      : BoxConstraints{crossMin, maxCross, mainMin, mainMax};
  };
  auto mainOf = [&](Size s) { return horizontal ? s.width : s.height; };
  auto crossOf = [&](Size s) { return horizontal ? s.height : s.width; };

  const auto& kids = children();
  const double gaps = kids.empty() ? 0 : options_.spacing * double(kids.size() - 1);
  double allocated = 0, crossSize = 0;
  int totalFlex = 0;
  for (auto& k : kids) {
    const int flex = k->parentData().flex;
    // Without a bound on the main axis there is no free space to divide, so flexible children are
    // then measured at their own size.
    if (flex > 0 && boundedMain) {
      totalFlex += flex;
      continue;
    }
    layoutChild(*k, make(0, kInfinity));
    allocated += mainOf(k->size());
    crossSize = std::max(crossSize, crossOf(k->size()));
  }
  // In a row 300 wide with spacing 10, a fixed child of 100 and two with flex 1 and 2, free is 300
  // - 100 - 20 = 180 and the shares are 60 and 120.
  const double free = boundedMain ? std::max(0.0, maxMain - allocated - gaps) : 0;
  if (totalFlex > 0) {
    const double perFlex = free / totalFlex;
    for (auto& k : kids) {
      const ParentData& pd = k->parentData();
      if (pd.flex <= 0) continue;
      const double share = perFlex * pd.flex;
      // A loose child may take less than its share; the rest is not offered to its siblings but
      // counts as remaining below.
      layoutChild(*k, make(pd.fit == FlexFit::tight ? share : 0, share));
      allocated += mainOf(k->size());
      crossSize = std::max(crossSize, crossOf(k->size()));
    }
  }
  const double used = allocated + gaps;
  double mainSize = (options_.mainAxisSize == MainAxisSize::max && boundedMain) ? maxMain : std::max(used, minMain);
  if (boundedMain) mainSize = std::min(mainSize, maxMain);
  if (stretch) crossSize = maxCross;
  setSize(horizontal ? Size{mainSize, crossSize} : Size{crossSize, mainSize});
  mainSize = mainOf(size());
  crossSize = crossOf(size());
  overflow_ = mainSize - used;

  // Clamped, so overflowing children start at the leading edge and run past the end.
  const double remaining = std::max(0.0, mainSize - used);
  const size_t n = kids.size();
  double lead = 0, between = options_.spacing;
  switch (options_.mainAxisAlignment) {
    case MainAxisAlignment::start: break;
    case MainAxisAlignment::end: lead = remaining; break;
    case MainAxisAlignment::center: lead = remaining / 2; break;
    case MainAxisAlignment::spaceBetween: between += n > 1 ? remaining / double(n - 1) : 0; break;
    case MainAxisAlignment::spaceAround:
      // With 60 remaining and three children, each gap grows by 20 and each end gets 10;
      // spaceEvenly would add 15 everywhere.
      between += n ? remaining / double(n) : 0;
      lead = n ? remaining / double(n) / 2 : 0;
      break;
    case MainAxisAlignment::spaceEvenly:
      between += remaining / double(n + 1);
      lead = remaining / double(n + 1);
      break;
  }
  double pos = lead;
  for (auto& k : kids) {
    const double childCross = crossOf(k->size());
    double cross = 0;
    switch (options_.crossAxisAlignment) {
      case CrossAxisAlignment::start:
      case CrossAxisAlignment::stretch: break;
      case CrossAxisAlignment::end: cross = crossSize - childCross; break;
      case CrossAxisAlignment::center: cross = (crossSize - childCross) / 2; break;
    }
    k->parentData().offset = horizontal ? Offset{pos, cross} : Offset{cross, pos};
    pos += mainOf(k->size()) + between;
  }
}

}  // namespace zevo::kit
