/*
 * Turns a window size and the user's zoom into the factor and logical size the shell lays out
 * with.
 */
#include "ui/shell/frame/shell_zoom.h"

#include <algorithm>
#include <cmath>

#include "ui/shell/frame/shell_columns.h"

namespace zevo::ui {

double baseUiZoom(kit::Size w) {
  // Both sides must reach the limit: 3440 × 1440 fails here on height and gets 1.12.
  if (w.width >= 3000 && w.height >= 1600) return 1.28;
  if (w.width >= 2100 && w.height >= 1150) return 1.12;
  return 1;
}

double effectiveUiZoom(kit::Size window, double userZoom) {
  const double user = std::isfinite(userZoom) ? userZoom : 1;
  // At 2560 × 1440 with a user zoom of 1.5 this is 1.68, which is then clamped to 1.65.
  const double z = baseUiZoom(window) * user;
  if (!std::isfinite(z)) return 1;
  return std::clamp(z, kMinShellZoom, kMaxShellZoom);
}

bool shellIsZoomed(kit::Size w, double zoom) {
  return w.width > 0 && w.height > 0 && std::abs(zoom - 1) > 0.001;
}

kit::Size logicalShellSize(kit::Size w, double zoom) {
  if (!shellIsZoomed(w, zoom)) return w;
  return {w.width / zoom, w.height / zoom};
}

bool isCompactShell(double logicalWidth) { return logicalWidth < kCompactShellWidth; }

double shellTopInset(double zoom) { return 34 / (zoom > 0 ? zoom : 1); }

}  // namespace zevo::ui
