// Every painter here, given inputs that are not numbers or not finite, at
// every size from empty to wide, leaves Cairo without an error (a Cairo
// error is sticky for the rest of the frame).
#include <cairo.h>
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "toolkit/ui/animation/animation_controller.h"
#include "toolkit/ui/foundation/cairo_handles.h"
#include "ui/common/painters/login_ribbons.h"
#include "ui/common/painters/seek_track_painter.h"
#include "ui/common/painters/selection_painters.h"
#include "ui/common/painters/small_painters.h"
#include "ui/common/painters/tool_painters.h"

using namespace zevo::ui;
namespace kit = zevo::kit;
using namespace std::chrono_literals;

namespace {

// Ordered comparisons with NaN are false, so a guard such as w <= 0 lets it through, and
// std::max(NaN, 0.0) gives NaN while std::max(0.0, NaN) gives 0.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// Infinity does pass comparisons, but inf - inf and inf * 0 turn into NaN later in a calculation.
constexpr double kInf = std::numeric_limits<double>::infinity();

}  // namespace

TEST(PainterInputs, NotANumberLeavesCairoWithoutAnError) {
  kit::FrameScheduler scheduler;
  auto controller = kit::AnimationController::unbounded(scheduler, kNaN);
  // The ribbon painters get pointers to these notifiers, so both are declared before the painters
  // and outlive them.
  kit::ValueNotifier<double> phase(kNaN), infinitePhase(kInf);
  const kit::Color c = kit::kWhite;
  SeekTrackInputs seek{kNaN, kNaN, c, c, true, kNaN, kInf, c, kNaN, kNaN, c};
  auto image = kit::shareImage(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 8, 8));
  // Gives up the reference that cairo_image_surface_create returned; from here on the pixels live
  // only through the reference that image holds.
  cairo_surface_destroy(image->get());
  // The string names the case in a failure message. Each painter is built once and painted at all
  // six sizes, so state it kept from one size would carry into the next.
  const std::vector<std::pair<std::string, std::shared_ptr<const kit::Painter>>> painters = {
      {"highlight", std::make_shared<SlidingHighlightPainter>(SlidingHighlightPainter::Inputs{
                        controller.get(),
                        [] {
                          // The three callbacks put NaN on different edges: left here, with an
                          // infinite bottom, then right, then top.
                          return std::optional(kit::Rect{kNaN, 0, 10, kInf});
                        },
                        [] {
                          return std::optional(kit::Rect{0, 0, kNaN, 10});
                        },
                        [] {
                          return std::optional(kit::Rect{0, kNaN, 10, 10});
                        },
                        c, kNaN})},
      {"thumb", std::make_shared<SegmentThumbPainter>(controller.get(), 3, c)},
      {"seek", std::make_shared<SeekTrackPainter>(seek)},
      {"ribbons", std::make_shared<LoginRibbonsPainter>(&phase, c, c, true)},
      {"ribbons, infinite phase",
       std::make_shared<LoginRibbonsPainter>(&infinitePhase, c, c, false)},
      {"crop",
       std::make_shared<CropOverlayPainter>(kit::Rect{kNaN, 0, kInf, 10}, CropShape::rectangle)},
      {"crop circle",
       std::make_shared<CropOverlayPainter>(kit::Rect{0, kNaN, 10, 10}, CropShape::circle)},
      {"empty crop circle",
       std::make_shared<CropOverlayPainter>(kit::Rect{10, 10, 10, 30}, CropShape::circle)},
      {"loupe", std::make_shared<ColorLoupePainter>(image, kit::Offset{kNaN, kInf}, c)},
      {"dashed", std::make_shared<DashedBorderPainter>(c, kNaN)},
      {"eq curve", std::make_shared<EqCurvePainter>(
                       EqCurvePainter::Inputs{{kNaN, kInf, -kInf, 3}, -12, 12, kNaN, c, c})},
      {"eq curve range",
       std::make_shared<EqCurvePainter>(EqCurvePainter::Inputs{{1, 2}, kNaN, kInf, 10, c, c})},
  };
  // 12 painters at 6 sizes make 72 paints.
  for (const auto& [name, painter] : painters)
    for (kit::Size size : {kit::Size{0, 0}, kit::Size{1, 1}, kit::Size{17, 17}, kit::Size{300, 18},
                           kit::Size{96, 128}, kit::Size{kNaN, 40}}) {
      // The image stays 300×128, which holds the largest finite width and height below. It can't
      // be made from size, because converting a NaN width to int is undefined.
      kit::CairoSurface img(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 300, 128));
      // A new context for each paint keeps one painter's sticky error from being reported against
      // the next.
      kit::CairoContext cr(cairo_create(img.get()));
      painter->paint(cr.get(), size);
      // EXPECT rather than ASSERT lets the loop go on, so one run lists every failing pair. Only
      // the status is checked, not what was drawn.
      EXPECT_EQ(cairo_status(cr.get()), CAIRO_STATUS_SUCCESS)
          << name << " at " << size.width << "×" << size.height << ": "
          << cairo_status_to_string(cairo_status(cr.get()));
    }
}
