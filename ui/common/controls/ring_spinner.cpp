/*
 * Shows a rotating three-quarter ring. The view's state owns the controller that supplies the
 * angle, and the painter reads it through a raw pointer while painting. The painter also hands
 * that controller out as its repaint source, so a turn needs new painting but no rebuild of the
 * view.
 */
#include "ui/common/controls/ring_spinner.h"

#include <cairo.h>

#include <chrono>
#include <cmath>
#include <memory>

#include "toolkit/ui/animation/animation_controller.h"
#include "toolkit/ui/rendering/render_effects.h"
#include "toolkit/ui/widgets/media.h"
#include "toolkit/ui/widgets/views.h"

namespace zevo::ui {
namespace {

using kit::ViewPtr;

class SpinnerPainter : public kit::Painter {
 public:
  SpinnerPainter(kit::Color c, const kit::AnimationController* turn) : color_(c), turn_(turn) {}
  void paint(cairo_t* cr, kit::Size size) const override {
    // Half of the 2 px line plus 0.2 px stays inside the box: at size 16 the radius is 6.8 and the
    // outer edge lies at 7.8 of 8. A box of 2.4 px or less leaves no radius and draws nothing.
    const double r = std::min(size.width, size.height) / 2 - 1.2;
    if (r <= 0) return;
    // The controller value is a fraction of a turn, so 0.25 starts the arc at 90 degrees. A null
    // controller gives a still ring starting at 0.
    const double a0 = (turn_ ? turn_->value() : 0) * 2 * M_PI;
    cairo_save(cr);
    cairo_new_path(cr);
    cairo_set_source_rgba(cr, color_.r, color_.g, color_.b, color_.a);
    cairo_set_line_width(cr, 2);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_arc(cr, size.width / 2, size.height / 2, r, a0, a0 + 1.5 * M_PI);
    cairo_stroke(cr);
    cairo_restore(cr);
  }
  // Compares the colour alone, since changes of the angle arrive through repaint().
  bool shouldRepaint(const kit::Painter& old) const override {
    return !(static_cast<const SpinnerPainter&>(old).color_ == color_);
  }
  const kit::Listenable* repaint() const override { return turn_; }

 private:
  kit::Color color_;
  const kit::AnimationController* turn_;
};

class Spinner : public kit::StatefulView {
 public:
  kit::Color color;
  double size = 18;
  class S : public kit::State<Spinner> {
   public:
    void initState() override {
      turn_ = std::make_unique<kit::AnimationController>(kit::schedulerOf(context()),
                                                         std::chrono::milliseconds(900));
    }
    // Starts and stops the turning, as initState just creates the controller. The isAnimating
    // check keeps an unrelated dependency change from restarting a turn already under way.
    void didChangeDependencies() override {
      if (kit::mediaOf(context()).disableAnimations) {
        turn_->stop();
      } else if (!turn_->isAnimating()) {
        turn_->repeat();
      }
    }
    void dispose() override { turn_.reset(); }
    ViewPtr build(kit::BuildContext&) override {
      const double s = view().size;
      return kit::customPaint(std::make_shared<SpinnerPainter>(view().color, turn_.get()), {s, s});
    }

   private:
    std::unique_ptr<kit::AnimationController> turn_;
  };
  std::unique_ptr<kit::StateBase> createState() const override { return std::make_unique<S>(); }
};

}  // namespace

ViewPtr ringSpinner(kit::Color color, double size) {
  auto v = std::make_shared<Spinner>();
  v->color = color;
  v->size = size;
  return v;
}

}  // namespace zevo::ui
