/*
 * Copies the view's size and insets out of the media data, then derives paddings and dialog limits
 * from those plain numbers, with no context needed.
 */
#include "ui/common/dialogs/layout_metrics.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "toolkit/ui/widgets/media.h"
#include "ui/base/theme/safe_clamp.h"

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
  // Only minus infinity gives 220 here; NaN fails the comparison and joins plus infinity at 360.
  if (!std::isfinite(w)) return w < 0 ? 220 : 360;
  return safeClamp(w, 220.0, 360.0);
}

double LayoutMetrics::usableHeight() const {
  double h = height() - padding.top - padding.bottom - viewInsets.bottom;
  return h > 0 ? h : 0;
}

LayoutMetrics layoutMetricsOf(kit::BuildContext& ctx) {
  const kit::MediaData& media = kit::mediaOf(ctx);
  LayoutMetrics m;
  m.size = media.size;
  m.padding = media.insets;
  m.viewPadding = media.insets;
  return m;
}

bool isCompactWindow(const LayoutMetrics& m) {
  return m.height() < 560 || m.usableHeight() < 480;
}

kit::Size dialogFrameLimits(kit::Size requested, kit::Size view) {
  // A request that is not a number asks for no limit; a view size that is
  // not a number leaves only the floors.
  constexpr double kNone = std::numeric_limits<double>::infinity();
  // std::min and std::max return their first argument when it is NaN, so both sides are replaced
  // before comparing.
  auto orNone = [](double v) { return std::isnan(v) ? kNone : v; };
  auto orZero = [](double v) { return std::isnan(v) ? 0.0 : v; };
  double w = std::min(orNone(requested.width), std::max(orZero(view.width) - 48, 280.0));
  // The floor comes last here, so a requested height of 120 becomes 220, while a requested width
  // of 260 stays 260.
  double h = std::max(std::min(orNone(requested.height), orZero(view.height) - 40), 220.0);
  return {w, h};
}

}  // namespace zevo::ui
