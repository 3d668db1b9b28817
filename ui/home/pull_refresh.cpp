/*
 * Joins the toolkit's pull gesture to a page's asynchronous refresh and draws the ring that shows
 * both. The shared gesture object carries the pulled distance and the refreshing flag; indicator()
 * builds from it and hands Ring either a growing sweep or the order to turn. Ring owns the
 * animation controller and RingPainter just reads it, so a turning ring repaints without a
 * rebuild. Letting go armed spawns the page's task, whose end is reported back through
 * endRefresh().
 */
#include "ui/home/pull_refresh.h"

#include <cairo.h>

#include <algorithm>
#include <chrono>
#include <cmath>

#include "toolkit/ui/animation/animation_controller.h"
#include "toolkit/ui/rendering/render_effects.h"
#include "toolkit/ui/widgets/gestures.h"
#include "toolkit/ui/widgets/media.h"
#include "toolkit/ui/widgets/views.h"

namespace zevo::ui {
namespace {

using kit::ViewPtr;
// Side of the painted square, so the disc's radius is 18 px and the arc's 18 - 10 = 8 px.
constexpr double kDisc = 36;

// The ring: while pulled, an arc that grows with the pull; while the
// refresh runs, a three-quarter arc that turns.
class RingPainter : public kit::Painter {
 public:
  RingPainter(kit::Color ring, kit::Color disc, double sweep, const kit::AnimationController* turn)
      : ring_(ring), disc_(disc), sweep_(sweep), turn_(turn) {}
  void paint(cairo_t* cr, kit::Size size) const override {
    const double cx = size.width / 2, cy = size.height / 2;
    cairo_save(cr);
    cairo_new_path(cr);
    cairo_arc(cr, cx, cy, std::min(cx, cy), 0, 2 * M_PI);
    cairo_set_source_rgba(cr, disc_.r, disc_.g, disc_.b, disc_.a);
    cairo_fill(cr);
    // Cairo's zero angle points right, so -pi/2 starts the arc at twelve o'clock; a controller
    // value of 0.25 moves its start to three o'clock.
    const double a0 = -M_PI / 2 + (turn_ ? turn_->value() : 0) * 2 * M_PI;
    cairo_new_path(cr);
    // The 0.05 floor keeps an 18 degree stub visible when a pull has barely begun.
    cairo_arc(cr, cx, cy, std::min(cx, cy) - 10, a0, a0 + std::max(0.05, sweep_) * 2 * M_PI);
    cairo_set_source_rgba(cr, ring_.r, ring_.g, ring_.b, ring_.a);
    cairo_set_line_width(cr, kPullRefreshStroke);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_stroke(cr);
    cairo_restore(cr);
  }
  bool shouldRepaint(const kit::Painter& old) const override {
    const auto& o = static_cast<const RingPainter&>(old);
    return !(o.ring_ == ring_) || !(o.disc_ == disc_) || o.sweep_ != sweep_ || o.turn_ != turn_;
  }
  // Null while pulling, when a change arrives as a new painter with another sweep; while turning,
  // the controller's ticks ask for the repaint.
  const kit::Listenable* repaint() const override { return turn_; }

 private:
  kit::Color ring_, disc_;
  double sweep_;
  const kit::AnimationController* turn_;
};

class Ring : public kit::StatefulView {
 public:
  kit::Color ring, disc;
  double sweep = 0;
  bool turning = false;
  class S : public kit::State<Ring> {
   public:
    void initState() override {
      turn_ = std::make_unique<kit::AnimationController>(kit::schedulerOf(context()),
                                                         std::chrono::milliseconds(900));
    }
    void didChangeDependencies() override { follow(); }
    void didUpdateView(const Ring&) override { follow(); }
    void dispose() override { turn_.reset(); }
    ViewPtr build(kit::BuildContext&) override {
      const Ring& v = view();
      return kit::customPaint(
          std::make_shared<RingPainter>(v.ring, v.disc, v.turning ? 0.75 : v.sweep,
                                        v.turning ? turn_.get() : nullptr),
          {kDisc, kDisc});
    }

   private:
    // Runs on dependency changes and view updates alike. With animations disabled the
    // three-quarter arc stands still; the isAnimating() check keeps a rebuild in mid-turn from
    // starting the turn over.
    void follow() {
      const bool spin = view().turning && !kit::mediaOf(context()).disableAnimations;
      if (!spin)
        turn_->stop();
      else if (!turn_->isAnimating())
        turn_->repeat();
    }
    std::unique_ptr<kit::AnimationController> turn_;
  };
  std::unique_ptr<kit::StateBase> createState() const override { return std::make_unique<S>(); }
};

}  // namespace

PullRefresh::PullRefresh(std::function<kit::Task<void>()> refresh) : refresh_(std::move(refresh)) {
  pull_ = std::make_shared<kit::PullToRefresh>(kPullRefreshDisplacement, [this] {
    // With nothing to run, the pull is closed here, or the ring would stay in its refreshing
    // state.
    if (!refresh_) {
      pull_->endRefresh();
      return;
    }
    // The pointer and the flag are parameters, not captures: a coroutine copies its parameters
    // into its frame, while captures would die with this temporary lambda at the first suspension.
    scope_.spawn([](PullRefresh* self, std::shared_ptr<bool> alive) -> kit::Task<void> {
      try {
        co_await self->refresh_();
      } catch (...) {
      }
      // After the await the owner may be gone; the task's own share of the flag tells whether self
      // may still be touched.
      if (*alive) self->pull_->endRefresh();
    }(this, alive_));
  });
}

PullRefresh::~PullRefresh() {
  *alive_ = false;
}

ViewPtr PullRefresh::indicator(kit::Color ring, kit::Color disc, double top) const {
  std::shared_ptr<kit::PullToRefresh> pull = pull_;
  ViewPtr shown = kit::listenableBuilder(*pull, [pull, ring, disc, top](kit::BuildContext&) {
    const double pulled = pull->pulled();
    if (pulled <= 0) return kit::sizedBox(0, 0);
    auto r = std::make_shared<Ring>();
    r->ring = ring;
    r->disc = disc;
    // A pull of 20 px gives 20 / 40 * 0.8 = 0.4 of a circle; from 40 px on it stays at 0.8.
    r->sweep = std::clamp(pulled / kPullRefreshDisplacement, 0.0, 1.0) * 0.8;
    r->turning = pull->refreshing();
    // The disc's centre follows the pull and rests at the displacement.
    const double y = top + std::min(pulled, kPullRefreshDisplacement) - kDisc / 2;
    // With top 0, a 20 px pull puts the disc at 2 and a full one at 22. Under 18 px the value
    // would be negative, so the disc is held at the edge while it fades in.
    return kit::padding(kit::EdgeInsets::only(0, std::max(top, y), 0, 0),
                        kit::align(kit::Alignment::topCenter(),
                                   kit::opacity(std::clamp(pulled / 20, 0.0, 1.0), r)));
  });
  return kit::ignorePointer(true, kit::keyed(kit::Key("pull_refresh"), shown));
}

}  // namespace zevo::ui
