#include "ui/home/home_view_helpers.h"

#include "toolkit/ui/widgets/gestures.h"
#include "toolkit/ui/widgets/views.h"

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
  const bool active = bool(onTap);
  kit::Gestures g;
  g.onTap = std::move(onTap);
  g.onSecondaryTap = std::move(onSecondary);
  g.behavior = kit::HitBehavior::opaque;
  kit::ViewPtr v = kit::mouseRegion({.cursor = active ? "pointer" : ""},
                                    kit::gestureDetector(std::move(g), std::move(child)));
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

}  // namespace zevo::ui
