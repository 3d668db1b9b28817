/*
 * Turns a palette, a content view and two size limits into nested views: the size constraint
 * outermost, then surface and outline, clip, and padding.
 */
#include "ui/common/dialogs/app_dialog.h"

#include <cmath>

#include "toolkit/ui/widgets/views.h"
#include "ui/common/dialogs/confirm_dialog.h"

namespace zevo::ui {

kit::ViewPtr buildAppDialog(const DialogPalette& palette, kit::ViewPtr content, double maxWidth,
                            std::optional<double> maxHeight) {
  // Infinity means no limit; NaN, zero and negative values end up there too, so a maxWidth of 0 is
  // unbounded, not empty.
  auto limit = [](std::optional<double> v) {
    return v && std::isfinite(*v) && *v > 0 ? *v : kit::kInfinity;
  };
  kit::BoxDecoration d = dialogBorderShape(palette, 28);
  d.color = kit::Color::fromARGB(palette.surface);
  return kit::constrained(
      {0, limit(maxWidth), 0, limit(maxHeight)},
      kit::decorated(d, kit::clipRRect(kit::BorderRadius::circular(28),
                                       kit::padding(22, std::move(content)))));
}

}  // namespace zevo::ui
