/*
 * Turns plain numbers and strings into the toolkit's colours, text styles and decorations, and
 * wraps views in behaviour. The wrappers take over the child and return the view to use in its
 * place, so calls can be nested.
 */
#pragma once
// Small view helpers the settings blocks share (internal to this folder).

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "toolkit/ui/animation/curves.h"
#include "toolkit/ui/overlays/navigator.h"
#include "toolkit/ui/widgets/gestures.h"
#include "toolkit/ui/widgets/views.h"
#include "ui/common/controls/hover_scale.h"

namespace zevo::ui::settings_detail {

inline kit::Color col(std::uint32_t argb) { return kit::Color::fromARGB(argb); }
inline kit::Color at(std::uint32_t argb, double a) { return kit::Color::fromARGB(argb).withOpacity(a); }
inline kit::Color white(double a) { return kit::kWhite.withOpacity(a); }

inline kit::TextStyle textStyle(double size, int weight, kit::Color color) {
  kit::TextStyle t;
  t.size = size;
  t.weight = weight;
  t.color = color;
  return t;
}

// Built on the first call and shared by later ones; the function is inline, so all files that
// include it use the same curve object.
inline const kit::CurvePtr& easeOutCubic() {
  static const kit::CurvePtr c = std::make_shared<kit::Cubic>(0.215, 0.61, 0.355, 1.0);
  return c;
}

inline kit::BoxDecoration rounded(kit::Color fill, double radius) {
  kit::BoxDecoration d;
  d.color = fill;
  d.borderRadius = kit::BorderRadius::circular(radius);
  return d;
}

inline kit::ViewPtr tappable(std::function<void()> onTap, kit::ViewPtr child) {
  // Without an action no detector is added, so the child does not claim taps meant for something
  // around it.
  if (!onTap) return child;
  kit::Gestures g;
  g.onTap = std::move(onTap);
  // Opaque makes the whole area of the child respond, including gaps where nothing is painted.
  g.behavior = kit::HitBehavior::opaque;
  return kit::gestureDetector(std::move(g), std::move(child));
}

inline kit::ViewPtr withTooltip(const std::string& message, kit::ViewPtr child) {
  // An empty message leaves the child unwrapped, so no empty tooltip can pop up.
  if (message.empty()) return child;
  return kit::tooltip(message, std::move(child));
}

inline kit::ViewPtr withCursor(std::string cursor, kit::ViewPtr child) {
  kit::HoverOptions o;
  o.cursor = std::move(cursor);
  return kit::mouseRegion(std::move(o), std::move(child));
}

inline kit::ViewPtr hoverable(std::function<kit::ViewPtr(bool)> build, std::string cursor = "pointer") {
  return hoverBuilder(std::move(build), std::move(cursor));
}

using std::chrono::milliseconds;

}  // namespace zevo::ui::settings_detail
