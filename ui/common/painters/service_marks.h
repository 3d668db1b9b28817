#pragma once
// The marks of two outside services, drawn as vectors at any size: the
// four-colour Google "G" (48 × 48 design grid) and the Telegram paper plane
// (24 × 24 grid, optionally white on its blue disc). Their paths are parsed
// once per process on first use.

#include "toolkit/ui/foundation/color.h"
#include "toolkit/ui/painting/path.h"
#include "toolkit/ui/rendering/render_effects.h"

namespace zevo::ui {

// The path data of the marks.
extern const char* const kGoogleMarkRedData;
extern const char* const kGoogleMarkBlueData;
extern const char* const kGoogleMarkYellowData;
extern const char* const kGoogleMarkGreenData;
extern const char* const kTelegramPlaneData;

const kit::Path& googleMarkRedPath();
const kit::Path& googleMarkBluePath();
const kit::Path& googleMarkYellowPath();
const kit::Path& googleMarkGreenPath();
const kit::Path& telegramPlanePath();

// In the centred square of the shorter side. One instance serves every view;
// it never repaints for a new painter.
class GoogleMarkPainter : public kit::Painter {
 public:
  void paint(cairo_t* cr, kit::Size size) const override;
  bool shouldRepaint(const kit::Painter&) const override { return false; }
};

enum class TelegramMarkStyle { plane, badge };

// `badge`: the plane white on a #2AABEE disc; else the plane alone in `colour`.
class TelegramMarkPainter : public kit::Painter {
 public:
  TelegramMarkPainter(TelegramMarkStyle style, kit::Color colour)
      : badge_(style == TelegramMarkStyle::badge), colour_(colour) {}
  void paint(cairo_t* cr, kit::Size size) const override;
  bool shouldRepaint(const kit::Painter& old) const override;

 private:
  bool badge_;
  kit::Color colour_;
};

}  // namespace zevo::ui
