#include "ui/common/dialogs/layout_metrics.h"

#include <algorithm>
#include <cmath>

namespace zevo::ui {

double LayoutMetrics::pagePadding() const {
  double w = width();
  if (w < 310) return 10;
  if (w < 365) return 12;
  if (w >= 600) return 24;
  return 16;
}

double LayoutMetrics::dialogWidth() const {
  double w = width() - 2 * pagePadding() - 32;
  if (!std::isfinite(w)) return w < 0 ? 220 : 360;
  return std::clamp(w, 220.0, 360.0);
}

double LayoutMetrics::usableHeight() const {
  double h = height() - padding.top - padding.bottom - viewInsets.bottom;
  return h > 0 ? h : 0;
}

bool isCompactWindow(const LayoutMetrics& m) {
  return m.height() < 560 || m.usableHeight() < 480;
}

kit::Size dialogFrameLimits(kit::Size requested, kit::Size view) {
  double w = std::min(requested.width, std::max(view.width - 48, 280.0));
  double h = std::max(std::min(requested.height, view.height - 40), 220.0);
  return {w, h};
}

}  // namespace zevo::ui
