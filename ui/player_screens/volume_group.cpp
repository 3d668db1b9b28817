/*
 * Builds the mute button and slider and turns presses, drags and wheel steps into onChanged calls.
 * Nothing is stored here: the owner takes the new value and builds the group again with it.
 * Painting and hit mapping share kThumb and the slider width, so the thumb lands under the
 * pointer.
 */
#include "ui/player_screens/volume_group.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "toolkit/ui/widgets/gestures.h"
#include "toolkit/ui/widgets/views.h"
#include "ui/base/i18n/translate.h"
#include "ui/common/controls/shared_controls.h"
#include "ui/player_screens/player_bar_rules.h"

namespace zevo::ui {
namespace {

constexpr double kThumb = 5.5, kTrack = 4;

class VolumeSliderPainter : public kit::Painter {
 public:
  VolumeSliderPainter(double value, kit::Color active, kit::Color inactive)
      : value_(value), active_(active), inactive_(inactive) {}
  void paint(cairo_t* cr, kit::Size size) const override {
    // The track is inset by the thumb's radius so the thumb is not cut off at either end. At 84 px
    // it runs from 5.5 to 78.5, and a value of 0.5 puts the thumb at 42.
    const double left = kThumb, right = std::max(left, size.width - kThumb);
    const double y = size.height / 2, x = left + (right - left) * value_;
    auto bar = [&](double a, double b, kit::Color c) {
      if (b - a <= 0) return;
      cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a);
      const double r = kTrack / 2;
      cairo_new_sub_path(cr);
      cairo_arc(cr, a + r, y, r, std::numbers::pi / 2, 3 * std::numbers::pi / 2);
      // A bar shorter than its two round caps would put the right centre left of the left one;
      // max() joins both in one 4 px dot, which the thumb covers.
      cairo_arc(cr, std::max(a + r, b - r), y, r, -std::numbers::pi / 2, std::numbers::pi / 2);
      cairo_close_path(cr);
      cairo_fill(cr);
    };
    bar(left, right, inactive_);
    bar(left, x, active_);
    cairo_set_source_rgba(cr, active_.r, active_.g, active_.b, active_.a);
    cairo_arc(cr, x, y, kThumb, 0, 2 * std::numbers::pi);
    cairo_fill(cr);
  }
  bool shouldRepaint(const kit::Painter& old) const override {
    const auto& o = static_cast<const VolumeSliderPainter&>(old);
    return !kit::sameNumber(o.value_, value_) || !(o.active_ == active_) ||
           !(o.inactive_ == inactive_);
  }

 private:
  double value_;
  kit::Color active_, inactive_;
};

}  // namespace

double volumeSliderValue(double x) {
  // The inverse of the painter's mapping: x = 42 gives 36.5 / 73 = 0.5, and the 5.5 px at each end
  // clamp to 0 or 1.
  const double v = (x - kThumb) / (kVolumeSliderWidth - 2 * kThumb);
  return std::isfinite(v) ? std::clamp(v, 0.0, 1.0) : 0.0;
}

kit::ViewPtr volumeGroup(const ControlPalette& p, VolumeGroupModel m) {
  const double shown = shownVolume(m.volume, m.muted);
  auto onChanged = m.onChanged;
  kit::ViewPtr mute =
      hoverIconButton(p, i18n::translate(shown > 0.001 ? "Без звука" : "Включить звук"),
                      volumeIcon(shown), false, 32, 19, m.onToggleMute);
  const kit::Color primary = kit::Color::fromARGB(p.primary);
  const kit::Color inactive = kit::Color::fromARGB(p.onSurface).withOpacity(0.16);
  kit::PointerHandlers sh;
  sh.onDown = [onChanged](const kit::PointerEvent& e) {
    if (onChanged) onChanged(volumeSliderValue(e.localPosition.x));
  };
  sh.onMove = [onChanged](const kit::PointerEvent& e) {
    // A mouse also moves without a button held, so it needs the primary one; other pointer kinds
    // count on any move.
    if (onChanged && (e.buttons & kit::kButtonPrimary || e.kind != kit::PointerDeviceKind::mouse))
      onChanged(volumeSliderValue(e.localPosition.x));
  };
  kit::ViewPtr slider = kit::keyed(
      kit::Key("desktop_volume_slider"),
      kit::mouseRegion({.cursor = "pointer"},
                       kit::listener(std::move(sh),
                                     kit::customPaint(std::make_shared<VolumeSliderPainter>(
                                                          shown, primary, inactive),
                                                      {kVolumeSliderWidth, 22}),
                                     kit::HitBehavior::opaque)));
  kit::PointerHandlers wh;
  wh.onSignal = [onChanged, shown](const kit::PointerEvent& e, kit::PointerSignalResolver&) {
    const auto step = volumeWheelStep(e.scrollDelta.x, e.scrollDelta.y);
    // Steps start from the volume shown, not from m.volume, so the wheel continues from what the
    // slider displays.
    if (step && onChanged) onChanged(std::clamp(shown + *step, 0.0, 1.0));
  };
  return kit::listener(
      std::move(wh),
      kit::row({mute, slider}, {.crossAxisAlignment = kit::CrossAxisAlignment::center,
                                .mainAxisSize = kit::MainAxisSize::min}));
}

}  // namespace zevo::ui
