/*
 * Builds the text styles, boxes and tap areas that the home views are put together from, and
 * mixEmptyState() combines all three into a finished view.
 */
#include "ui/home/home_view_helpers.h"

#include "toolkit/ui/widgets/gestures.h"
#include "toolkit/ui/widgets/views.h"
#include "ui/base/i18n/translate.h"
#include "ui/shell/frame/home_palette.h"

namespace zevo::ui {

kit::TextStyle homeText(double size, int weight, kit::Color color) {
  kit::TextStyle t;
  t.size = size;
  t.weight = weight;
  t.color = color;
  return t;
}

kit::ViewPtr homeTap(std::function<void()> onTap, kit::ViewPtr child, const char* key,
                     std::function<void()> onSecondary) {
  // Read before `onTap` is moved into the gestures, since a moved-from std::function may or may
  // not be empty. Only the primary tap counts: a box with just a secondary tap keeps the default
  // cursor.
  const bool active = bool(onTap);
  kit::Gestures g;
  g.onTap = std::move(onTap);
  g.onSecondaryTap = std::move(onSecondary);
  g.behavior = kit::HitBehavior::opaque;
  kit::ViewPtr v = kit::mouseRegion({.cursor = active ? "pointer" : ""},
                                    kit::gestureDetector(std::move(g), std::move(child)));
  // The key sits outside the mouse region and so names the whole area; a null key leaves the view
  // unkeyed.
  return key ? kit::keyed(kit::Key(key), std::move(v)) : v;
}

kit::BoxDecoration homeBox(std::optional<kit::Color> fill, double radius,
                           std::optional<kit::BorderSide> border) {
  kit::BoxDecoration d;
  d.color = fill;
  d.borderRadius = kit::BorderRadius::circular(radius);
  d.border = border;
  return d;
}

kit::ViewPtr mixEmptyState(const HomePalette& p, const std::string& icon,
                           std::function<void()> onRetry, const char* retryKey) {
  // The pill has no tap handling of its own; homeTap() wraps it below, which also puts `retryKey`
  // on it. The radius of 999 far exceeds half the pill's height, which rounds its ends fully.
  kit::ViewPtr retry = kit::decorated(
      homeBox(p.surfaceHigh, 999),
      kit::padding(
          kit::EdgeInsets::symmetric(16, 10),
          kit::row({kit::icon("refresh", {.size = 18, .color = p.onSurface}),
                    kit::sizedBox(8, std::nullopt),
                    kit::text(i18n::translate("Повторить"), homeText(13, 700, p.onSurface))},
                   {.mainAxisSize = kit::MainAxisSize::min})));
  return kit::padding(
      40, kit::column({kit::icon(icon, {.size = 44, .color = p.onSurfaceVariant}),
                       kit::sizedBox(std::nullopt, 12),
                       kit::text(i18n::translate("В подборке пока нет треков"),
                                 homeText(14, 600, p.onSurfaceVariant)),
                       kit::sizedBox(std::nullopt, 14),
                       homeTap(std::move(onRetry), std::move(retry), retryKey)},
                      {.direction = kit::Axis::vertical, .mainAxisSize = kit::MainAxisSize::min}));
}

}  // namespace zevo::ui
