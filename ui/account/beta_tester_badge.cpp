/*
 * Paints a mark as a mask for a rainbow gradient and slides the gradient while the pointer is over
 * it. The view's state owns the cycle and turns hover and the motion gate into running or stopped;
 * the painter borrows the cycle's phase and repaints on its ticks. The mark's raster is requested
 * by size and pixel ratio, and a vector drawing stands in until the cache has it.
 */
#include "ui/account/beta_tester_badge.h"

#include <cairo.h>

#include <memory>

#include "toolkit/ui/overlays/navigator.h"
#include "toolkit/ui/rendering/render_effects.h"
#include "toolkit/ui/scheduler/animation_clock.h"
#include "toolkit/ui/widgets/gestures.h"
#include "toolkit/ui/widgets/media.h"
#include "toolkit/ui/widgets/views.h"
#include "ui/account/app_mark.h"
#include "ui/base/i18n/translate.h"
#include "ui/base/memory_profile.h"
#include "ui/common/motion/motion_gate.h"
#include "ui/common/motion/phase_drivers.h"
#include "ui/common/painters/tester_badge.h"

namespace zevo::ui {

// The two ends stay (2, 1) apart and move by that same vector per unit of phase, so a full phase
// shifts the repeating gradient by one whole period. At 0.18 they are (-0.64, -0.32) and (1.36,
// 0.68).
std::pair<kit::Alignment, kit::Alignment> testerBadgeGradientEnds(double x) {
  return {kit::Alignment{2 * x - 1, x - 0.5}, kit::Alignment{2 * x + 1, x + 0.5}};
}

namespace {

// Packed as 0xRRGGBB and spread evenly at i/6. The first and last colours are equal, so the repeat
// shows no seam.
constexpr unsigned kStops[] = {0xff5c9a, 0xff983d, 0xffe066, 0x4be3a2,
                               0x54c7ff, 0x9c7bff, 0xff5c9a};

// The white mark with the gradient kept where the mark is opaque; the phase
// is read at paint time, so a tick repaints and rebuilds nothing.
class ShimmerPainter : public kit::Painter {
 public:
  ShimmerPainter(const kit::ValueNotifier<double>* cycle, kit::ImageRef raster)
      : cycle_(cycle), raster_(std::move(raster)) {}
  void paint(cairo_t* cr, kit::Size size) const override {
    // Written as a negated comparison so that NaN sizes are turned away along with zero and
    // negative ones.
    if (!(size.width > 0) || !(size.height > 0)) return;
    // Without a cycle the mark keeps its still phase. The sum can pass 1, as in 0.18 + 0.9 = 1.08,
    // hence the wrap.
    const double phase = wrapPhase(kTesterBadgeStillPhase + (cycle_ ? cycle_->value() : 0.0), 1.0);
    cairo_save(cr);
    // The mark needs a layer of its own: the IN below would otherwise also act on what is already
    // painted under the badge.
    cairo_push_group(cr);
    if (isTestBinding()) {
      fillBadgeFlat(cr, size, kit::kWhite);
    } else if (cairo_surface_t* img = raster_ ? raster_->get() : nullptr) {
      // The cached raster of the mark, scaled to the box.
      const int iw = cairo_image_surface_get_width(img), ih = cairo_image_surface_get_height(img);
      // An empty image would make the scale divide by zero.
      if (iw > 0 && ih > 0) {
        // The scale is undone before the gradient is laid out, since its ends are in box pixels.
        cairo_save(cr);
        cairo_scale(cr, size.width / iw, size.height / ih);
        cairo_set_source_surface(cr, img, 0, 0);
        cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
        cairo_paint(cr);
        cairo_restore(cr);
      }
    } else {
      drawVectorMark(cr, size, kit::kWhite);
    }
    const auto [from, to] = testerBadgeGradientEnds(phase);
    // Maps -1 … 1 to 0 … side: in a 32 px box x = -0.64 lands at 5.76.
    auto px = [&](const kit::Alignment& a) {
      return std::pair{(a.x + 1) / 2 * size.width, (a.y + 1) / 2 * size.height};
    };
    const auto [x0, y0] = px(from);
    const auto [x1, y1] = px(to);
    cairo_pattern_t* g = cairo_pattern_create_linear(x0, y0, x1, y1);
    const int n = int(std::size(kStops));
    for (int i = 0; i < n; ++i) {
      const unsigned c = kStops[i];
      cairo_pattern_add_color_stop_rgb(g, double(i) / (n - 1), ((c >> 16) & 0xff) / 255.0,
                                       ((c >> 8) & 0xff) / 255.0, (c & 0xff) / 255.0);
    }
    cairo_pattern_set_extend(g, CAIRO_EXTEND_REPEAT);
    // IN keeps the gradient in proportion to the alpha already in the group, so the white of the
    // mark serves as coverage and does not show.
    cairo_set_operator(cr, CAIRO_OPERATOR_IN);
    cairo_set_source(cr, g);
    cairo_paint(cr);
    // The context holds its own reference to the pattern; this drops the one from the create call.
    cairo_pattern_destroy(g);
    cairo_pop_group_to_source(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    cairo_paint(cr);
    cairo_restore(cr);
  }
  // Compares the sources, not the phase: a phase change arrives through repaint().
  bool shouldRepaint(const kit::Painter& old) const override {
    const auto& o = static_cast<const ShimmerPainter&>(old);
    return o.cycle_ != cycle_ || o.raster_ != raster_;
  }
  const kit::Listenable* repaint() const override { return cycle_; }

 private:
  // Borrowed from the view state's cycle; may be null.
  const kit::ValueNotifier<double>* cycle_;
  kit::ImageRef raster_;
};

class BadgeView : public kit::StatefulView {
 public:
  explicit BadgeView(double size) : size(size) {}
  double size;
  class S : public kit::State<BadgeView> {
   public:
    void didChangeDependencies() override {
      gate_ = motionGateOf(context());
      follow();
    }
    // Takes the cycle off the shared clock before the state goes away.
    void dispose() override { cycle_.stop(); }
    kit::ViewPtr build(kit::BuildContext& ctx) override {
      gate_ = motionGateOf(ctx);
      follow();
      const double side = view().size;
      kit::HoverOptions hover;
      hover.onEnter = [this](const kit::PointerEvent&) { setHovered(true); };
      hover.onExit = [this](const kit::PointerEvent&) { setHovered(false); };
      const std::string label = i18n::translate("Бета-тестер");
      const kit::ValueNotifier<double>* phase = &cycle_.phase();
      // Rebuilt when the raster of its size arrives; the phase only repaints.
      kit::ViewPtr mark =
          kit::listenableBuilder(markRasterRevision(), [side, phase](kit::BuildContext& b) {
            // The key depends on the pixel ratio, so another screen scale asks for another raster.
            const int key = markRasterKey(side, kit::mediaOf(b).pixelRatio);
            ensureMarkRaster(key);
            return kit::customPaint(std::make_shared<ShimmerPainter>(phase, cachedMarkRaster(key)),
                                    {side, side});
          });
      return kit::tooltip(
          label, kit::mouseRegion(std::move(hover), kit::repaintBoundary(std::move(mark))));
    }
    bool moving() const { return cycle_.running(); }

   private:
    // No setState here: hovering starts or stops the clock and leaves the view tree as it is.
    void setHovered(bool on) {
      hovered_ = on;
      follow();
    }
    // On the clock only while hovered and motion is allowed.
    void follow() { cycle_.run(hovered_ && gate_.allowed() && !isTestBinding()); }

    CyclePhase cycle_{kit::AnimationClock::instance(), kTesterBadgeCycleSeconds, false};
    MotionGate gate_;
    bool hovered_ = false;
  };
  std::unique_ptr<kit::StateBase> createState() const override { return std::make_unique<S>(); }
};

}  // namespace

kit::ViewPtr betaTesterBadge(bool compact, std::optional<double> size) {
  return std::make_shared<BadgeView>(size ? *size : compact ? 22.0 : 32.0);
}

}  // namespace zevo::ui
