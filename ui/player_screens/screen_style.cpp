/*
 * Builds the shared ease-out curve on first use and keeps it.
 */
#include "ui/player_screens/screen_style.h"

#include <memory>

namespace zevo::ui {

const kit::CurvePtr& easeOutCubic() {
  static const kit::CurvePtr c = std::make_shared<kit::Cubic>(0.215, 0.61, 0.355, 1.0);
  return c;
}

}  // namespace zevo::ui
