#include "ui/account/app_mark.h"

#include <algorithm>
#include <cmath>

#include "toolkit/ui/widgets/views.h"
#include "ui/common/painters/tester_badge.h"

namespace zevo::ui {

int markRasterKey(double size, double devicePixelRatio) {
  if (!std::isfinite(devicePixelRatio) || devicePixelRatio <= 0) devicePixelRatio = 1;
  const double px = size * devicePixelRatio;
  if (!std::isfinite(px)) return px > 0 ? 256 : 16;
  return int(std::clamp(std::round(px), 16.0, 256.0));
}

kit::ViewPtr appMark(double size, kit::Color color) {
  TesterBadgePainter::Inputs in;
  in.colour = color;
  return kit::customPaint(std::make_shared<TesterBadgePainter>(std::move(in)), {size, size});
}

}  // namespace zevo::ui
