#pragma once
// The current track's download control in the player bars: a download icon,
// a ring while its download runs, and the download-done icon that asks to
// delete the download. It follows downloadsRevision, so a download added or
// deleted anywhere shows at once. A local track (or none) gets an empty
// square of the same size. Main thread only.

#include <cairo.h>

#include <optional>

#include "contract/track.h"
#include "toolkit/ui/rendering/render_effects.h"
#include "toolkit/ui/widgets/view.h"

namespace zevo::ui {

struct DownloadButtonOptions {
  std::optional<core::Track> track;
  double size = 40;
};
kit::ViewPtr downloadButton(DownloadButtonOptions options);

// 0.56 × size limited to 20..24.
double downloadIconSize(double buttonSize);

// A progress ring: the share of a full turn from the top, or a three
// quarter arc without a value.
class ProgressRingPainter : public kit::Painter {
 public:
  ProgressRingPainter(kit::Color color, double stroke, std::optional<double> value)
      : color_(color), stroke_(stroke), value_(value) {}
  void paint(cairo_t* cr, kit::Size size) const override;
  bool shouldRepaint(const kit::Painter& old) const override;

 private:
  kit::Color color_;
  double stroke_;
  std::optional<double> value_;
};
kit::ViewPtr progressRing(double side, double stroke, kit::Color color,
                          std::optional<double> value = std::nullopt);

}  // namespace zevo::ui
