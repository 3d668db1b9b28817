#pragma once
// The colours the year in review, its card and its banner share.

#include "toolkit/ui/foundation/color.h"

namespace zevo::ui {

inline constexpr kit::Color kYearGold = kit::Color::fromARGB(0xFFFFE082);

// White at `alpha`: the texts and tiles over the review's dark gradients.
constexpr kit::Color yearWhite(double alpha) {
  return kit::Color{1, 1, 1, alpha};
}

}  // namespace zevo::ui
