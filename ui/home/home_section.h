#pragma once
// HomeSection: a titled row of the home page over a carousel of cards that
// scrolls sideways. The previous/next buttons step it by 360 px over
// 300 ms (quick clicks add up) and are enabled only where it can move.

#include <functional>
#include <optional>
#include <string>

#include "toolkit/ui/widgets/view.h"
#include "ui/shell/frame/home_palette.h"

namespace zevo::ui {

struct HomeSectionArgs {
  std::string title;
  std::optional<std::string> subtitle;
  double rowHeight = 226;  // at text scale 1
  double itemWidth = 158;  // one card
  double gap = 16;
  int itemCount = 0;
  std::function<kit::ViewPtr(int index)> itemBuilder;
  std::optional<std::string> actionLabel;
  std::function<void()> onAction;
  double cacheExtent = 720;  // cards built beyond each edge
};

kit::ViewPtr homeSection(HomeSectionArgs args, const HomePalette& palette);

}  // namespace zevo::ui
