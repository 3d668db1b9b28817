/*
 * Breaks children into runs, then places the runs one after another across the main axis. The
 * first loop lays out each child and records index ranges with their extents; these give the
 * node's size, against which the last loop aligns each run and writes the child offsets. Main and
 * cross helpers let one path serve both directions.
 */
#include "toolkit/ui/rendering/render_wrap.h"

#include <algorithm>

namespace zevo::kit {

void RenderWrap::setOptions(const WrapOptions& o) {
  if (o == options_) return;
  options_ = o;
  markNeedsLayout();
}

void RenderWrap::performLayout() {
  const bool h = options_.direction == Axis::horizontal;
  const BoxConstraints& c = constraints();
  const double maxMain = h ? c.maxWidth : c.maxHeight;
  auto mainOf = [h](Size s) { return h ? s.width : s.height; };
  auto crossOf = [h](Size s) { return h ? s.height : s.width; };
  const BoxConstraints childC = h ? BoxConstraints{0, c.maxWidth, 0, kInfinity} : BoxConstraints{0, kInfinity, 0, c.maxHeight};

  struct Run {
    size_t first, last;  // [first, last)
    double main, cross;
  };
  std::vector<Run> runs;
  const auto& kids = children();
  Run run{0, 0, 0, 0};
  for (size_t i = 0; i < kids.size(); ++i) {
    layoutChild(*kids[i], childC);
    const double m = mainOf(kids[i]->size());
    const double need = run.last > run.first ? run.main + options_.spacing + m : m;
    // A run's first child never breaks, so an oversized child leaves no empty run before it. With
    // a limit of 100 and spacing 10, children of 40, 40 and 30 need 40, 90 and 130, so the third
    // starts a new run; an infinite limit gives a single run.
    if (run.last > run.first && need > maxMain) {
      runs.push_back(run);
      run = {i, i, 0, 0};
    }
    run.main = run.last > run.first ? run.main + options_.spacing + m : m;
    run.cross = std::max(run.cross, crossOf(kids[i]->size()));
    run.last = i + 1;
  }
  if (run.last > run.first) runs.push_back(run);

  double widest = 0, crossTotal = 0;
  for (size_t r = 0; r < runs.size(); ++r) {
    widest = std::max(widest, runs[r].main);
    crossTotal += runs[r].cross + (r ? options_.runSpacing : 0);
  }
  // A bounded main axis is filled even when the runs are shorter, which leaves the free space that
  // alignment shares out below.
  const double mainSize = maxMain < kInfinity ? maxMain : widest;
  setSize(h ? Size{mainSize, crossTotal} : Size{crossTotal, mainSize});
  const double mainActual = mainOf(size());
  double crossPos = 0;
  for (const Run& r : runs) {
    const double free = std::max(0.0, mainActual - r.main);
    double pos = options_.alignment == MainAxisAlignment::center ? free / 2
                 : options_.alignment == MainAxisAlignment::end  ? free
                                                                 : 0;
    for (size_t i = r.first; i < r.last; ++i) {
      kids[i]->parentData().offset = h ? Offset{pos, crossPos} : Offset{crossPos, pos};
      pos += mainOf(kids[i]->size()) + options_.spacing;
    }
    crossPos += r.cross + options_.runSpacing;
  }
}

}  // namespace zevo::kit
