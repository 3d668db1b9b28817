#pragma once
// MixRoutePage: a generated mix as a page of its own, for where no shell
// navigation is at hand: a pinned header over a gradient from the accent
// (cover, tag, title, subtitle, count and length) that shrinks into a bar
// with the back arrow and the mix's title as the list scrolls, "Слушать",
// "Перемешать" and a save button that saves one more playlist each time,
// the mix's tracks as the shared selectable track list, and a pull-down at
// the top that rebuilds the mix afresh. Main thread only.

#include <memory>

#include "toolkit/ui/widgets/view.h"
#include "ui/home/mix_page_model.h"

namespace zevo::ui {

class DesktopNavState;

class MixRoutePage : public kit::StatefulView {
 public:
  MixRoutePage(Mix mix, std::shared_ptr<const MixPageModel::Deps> deps)
      : mix(std::move(mix)), deps(std::move(deps)) {}
  Mix mix;
  std::shared_ptr<const MixPageModel::Deps> deps;
  std::unique_ptr<kit::StateBase> createState() const override;
};

// The expanded header's height and the cover's side and radius for a
// window: compact (isCompactWindow) 212 and 104, under 360 px wide 256 and
// 116, else 292 and 148; the radius 18 under 360 px, else 22.
struct MixRouteHeaderSize {
  double height, cover, radius;
  bool operator==(const MixRouteHeaderSize&) const = default;
};
MixRouteHeaderSize mixRouteHeaderSize(bool compactWindow, double width);

// The pinned header at a scroll of `scrolled` px: its height shrinks with
// the scroll from `expanded` to the 56 px bar; `open` is 1 expanded and 0
// collapsed (the cover and texts fade with it, the bar's title against it).
inline constexpr double kMixRouteBarHeight = 56;
struct MixRouteHeaderExtent {
  double height, open;
  bool operator==(const MixRouteHeaderExtent&) const = default;
};
MixRouteHeaderExtent mixRouteHeaderExtent(double expanded, double scrolled);

// The mix on the shell's collection tab through `nav`; without one, the
// mix's own page pushed over the window.
void openMixPage(DesktopNavState* nav, const Mix& mix,
                 std::shared_ptr<const MixPageModel::Deps> deps);

}  // namespace zevo::ui
