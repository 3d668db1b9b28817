#pragma once
// MixPage: a generated mix opened on the shell's collection tab: a back
// button, the header card (cover, tag and note, title, subtitle, the count
// and length, play, shuffle, save and refresh) and the mix's numbered
// track rows. Main thread only.

#include <memory>

#include "toolkit/ui/widgets/view.h"
#include "ui/home/mix_page_model.h"

namespace zevo::ui {

class DesktopNavState;

class MixPage : public kit::StatefulView {
 public:
  MixPage(DesktopNavState* nav, Mix mix, std::shared_ptr<const MixPageModel::Deps> deps)
      : nav(nav), mix(std::move(mix)), deps(std::move(deps)) {}
  DesktopNavState* nav;
  Mix mix;
  std::shared_ptr<const MixPageModel::Deps> deps;
  std::unique_ptr<kit::StateBase> createState() const override;
};

// The header card's arrangement: a column below 580 px of inner width.
inline constexpr double kMixHeaderRowWidth = 580;

}  // namespace zevo::ui
