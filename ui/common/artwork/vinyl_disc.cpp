/*
 * Builds the record and its arm from stacked layers and moves them with two separate drivers. The
 * animation clock advances phase_ through step(), while the controller arm_ swings the arm; each
 * feeds a listenableBuilder, so a tick redoes a rotation and not the whole build. Changes of the
 * notifier or of the relevant options go through onPlaying(), and changes of the surroundings
 * through didChangeDependencies(); both end in gate(), which decides whether the clock is needed.
 */
#include "ui/common/artwork/vinyl_disc.h"

#include <chrono>
#include <cmath>
#include <memory>

#include "toolkit/ui/animation/animation_controller.h"
#include "toolkit/ui/animation/curves.h"
#include "toolkit/ui/widgets/gestures.h"
#include "toolkit/ui/widgets/implicit_animations.h"
#include "toolkit/ui/widgets/media.h"
#include "toolkit/ui/widgets/views.h"
#include "ui/base/memory_profile.h"
#include "ui/common/artwork/network_artwork.h"
#include "ui/common/painters/vinyl_painters.h"
#include "ui/common/theme_colors/theme_colors.h"

namespace zevo::ui {
namespace {

using namespace std::chrono_literals;
using kit::ViewPtr;

const kit::CurvePtr& armCurve() {
  static const kit::CurvePtr c = std::make_shared<kit::Cubic>(0.645, 0.045, 0.355, 1.0);
  return c;
}

class VinylDiscView : public kit::StatefulView {
 public:
  explicit VinylDiscView(VinylDiscOptions o) : options(std::move(o)) {}
  std::unique_ptr<kit::StateBase> createState() const override;
  VinylDiscOptions options;
};

class VinylDiscState : public kit::State<VinylDiscView> {
 public:
  // Does not subscribe to the clock: gate() also needs the platform and ticker flags, which
  // didChangeDependencies() reads.
  void initState() override {
    listen(view().options.playing);
    // The arm starts where the playing state puts it.
    arm_ = std::make_unique<kit::AnimationController>(kit::schedulerOf(context()), 900ms);
    // Set without a swing, so a disc created while music plays shows its arm on the record at
    // once.
    arm_->setValue(playing() ? 1 : 0);
  }

  void didChangeDependencies() override {
    kit::BuildContext& ctx = context();
    platformAllows_ = !kit::mediaOf(ctx).disableAnimations;
    tickers_ = kit::tickersEnabled(ctx);
    gate();
  }

  void didUpdateView(const VinylDiscView& old) override {
    if (old.options.playing == view().options.playing && old.options.clock == view().options.clock)
      return;
    // view() already returns the new options here, so the old clock has to be reached through the
    // old ones. Clearing subscribed_ lets gate(), called by onPlaying() below, join the new clock.
    // phase_ is untouched, so the record carries on from its angle.
    if (old.options.clock != view().options.clock && subscribed_) {
      clockOf(old.options).unsubscribe(this);
      subscribed_ = false;
    }
    if (old.options.playing != view().options.playing) listen(view().options.playing);
    onPlaying();
  }

  // Both the notifier and the clock hold callbacks that capture this, so they are let go before
  // the arm and the state itself disappear.
  void dispose() override {
    playingSub_.cancel();
    if (subscribed_) clock().unsubscribe(this);
    subscribed_ = false;
    arm_.reset();
  }

  ViewPtr build(kit::BuildContext&) override {
    const VinylDiscOptions& o = view().options;
    const double d = o.size;
    // Decided at build time, which is why onPlaying() has to call setState() when playing starts
    // or stops.
    const bool layer = playing() && !isTestBinding();
    // Built once per input change; a tick rebuilds only the rotation.
    ViewPtr group = kit::sizedBox(
        d, d,
        kit::stack({kit::center(label(o)), kit::center(rim(d)),
                    kit::fill(kit::customPaint(std::make_shared<VinylRecordPainter>(), {d, d}))}));
    if (layer) group = kit::repaintBoundary(std::move(group));
    ViewPtr turning = kit::listenableBuilder(phase_, [this, group](kit::BuildContext&) {
      return kit::transform(kit::Transform2D::rotation(phase_.value() * 2 * M_PI), group);
    });
    // Sheen and spindle are stacked beside the turning group rather than inside it, so they keep
    // still while the record rotates.
    ViewPtr record = kit::sizedBox(
        d, d,
        kit::stack({kit::fill(turning),
                    kit::fill(kit::ignorePointer(
                        true, kit::customPaint(std::make_shared<VinylSheenPainter>(), {d, d}))),
                    kit::center(spindle(d))}));
    if (o.arm == VinylArm::hidden) return record;
    // The arm's measures are in units of a record 600 across; for d = 180 the scale is 0.3.
    const double c = d / 600;
    // Alignment runs from -1 to 1, so the pivot's share of the box is doubled and shifted by one:
    // a quarter of the way across becomes -0.5.
    const double w = kTonearmDesignWidth * c, h = kTonearmDesignHeight * c;
    const kit::Alignment pivot{kTonearmPivotX / kTonearmDesignWidth * 2 - 1,
                               kTonearmPivotY / kTonearmDesignHeight * 2 - 1};
    ViewPtr armPaint = kit::customPaint(std::make_shared<TonearmPainter>(), {w, h});
    ViewPtr arm = kit::listenableBuilder(*arm_, [this, armPaint, pivot](kit::BuildContext&) {
      return kit::transform(kit::Transform2D::rotation(armTurns() * 2 * M_PI), armPaint, pivot);
    });
    // Subtracting the scaled pivot puts the pivot itself, not the box's corner, at 0.99 d and 0.07
    // d. For d = 200 that is (198, 14) in a view 236 wide, and the arm rotates about that point.
    return kit::sizedBox(
        1.18 * d, d,
        kit::stack({kit::positioned({.left = 0, .top = 0, .width = d, .height = d}, record),
                    kit::positioned({.left = 0.99 * d - kTonearmPivotX * c,
                                     .top = 0.07 * d - kTonearmPivotY * c,
                                     .width = w,
                                     .height = h},
                                    kit::ignorePointer(true, arm))}));
  }

  // For tests: the record's angle and the arm's, in turns.
  double phase() const { return phase_.value(); }
  // The controller runs from 0 (lifted) to 1 (on the record): 0 gives -0.05 turns, 0.5 gives
  // -0.025 and 1 gives 0.
  double armTurns() const {
    return arm_ ? kVinylArmRestTurns * (1 - arm_->value()) : kVinylArmRestTurns;
  }

 private:
  // Takes the options as an argument so that didUpdateView() can also find the clock of the
  // previous ones.
  kit::AnimationClock& clockOf(const VinylDiscOptions& o) const {
    return o.clock ? *o.clock : kit::AnimationClock::instance();
  }
  kit::AnimationClock& clock() const { return clockOf(view().options); }
  bool playing() const { return view().options.playing && view().options.playing->value(); }

  // The old subscription goes first, so one notifier at most is heard. With null nothing is heard
  // and playing() stays false.
  void listen(const kit::ValueNotifier<bool>* n) {
    playingSub_.cancel();
    if (n) playingSub_ = n->listen([this] { onPlaying(); });
  }

  // The arm is animated whatever gate() decides, so it follows the playing state even where the
  // record may not turn.
  void onPlaying() {
    if (!mounted()) return;
    gate();
    if (arm_) arm_->animateTo(playing() ? 1 : 0, 900ms, armCurve());
    setState();
  }

  // May be called after any change: it acts only when the answer differs from subscribed_, which
  // prevents a second subscribe or a stray unsubscribe. The test binding is not observed, just
  // read on each call.
  void gate() {
    if (!mounted()) return;
    const bool run = playing() && !isTestBinding() && platformAllows_ && tickers_;
    if (run == subscribed_) return;
    subscribed_ = run;
    if (run)
      clock().subscribe(this, [this] { step(); });
    else
      clock().unsubscribe(this);
  }

  void step() {
    if (!mounted()) return;
    // dt() is in seconds and phase_ in turns: a step of 0.16 s adds 0.032, so 0.992 becomes 1.024
    // and wraps to 0.024.
    const double next = std::fmod(phase_.value() + clock().dt() / kVinylSecondsPerTurn, 1.0);
    // fmod keeps the sign of its input, and NaN fails both comparisons; either case restarts at 0,
    // keeping phase_ within [0, 1).
    phase_.set(next >= 0 && next < 1 ? next : 0);
  }

  // The placeholder lies under the cover as well as serving as its error view, so the label has a
  // background while no picture is drawn. A missing or empty artwork leaves it alone.
  static ViewPtr label(const VinylDiscOptions& o) {
    const double side = kVinylLabelFraction * o.size;
    kit::BoxDecoration g;
    g.gradient = kit::LinearGradient{
        kit::Alignment::topLeft(),
        kit::Alignment::bottomRight(),
        {kit::Color::fromARGB(o.palette.accent), kit::Color::fromARGB(o.palette.tertiary)},
        {}};
    ViewPtr placeholder = kit::decorated(
        g, kit::center(kit::icon("music_note", {.size = 0.14 * o.size,
                                                .color = kit::Color::fromARGB(o.palette.onAccent),
                                                .filled = true})));
    kit::Children layers{kit::fill(placeholder)};
    if (o.artwork && !o.artwork->empty())
      layers.push_back(kit::fill(networkArtwork(
          *o.artwork, {.size = side, .images = o.images, .errorView = placeholder})));
    return kit::sizedBox(
        side, side,
        kit::clipRRect(kit::BorderRadius::circular(side / 2), kit::stack(std::move(layers))));
  }

  // Uses the label's own side, so the ring follows the label's edge; its width grows with the
  // record, 1.2 at d = 200.
  static ViewPtr rim(double d) {
    const double side = kVinylLabelFraction * d;
    kit::BoxDecoration b;
    b.shape = kit::BoxShape::circle;
    b.border = kit::BorderSide{kit::kWhite.withOpacity(0.4), 0.006 * d};
    return kit::sizedBox(side, side, kit::decorated(b));
  }

  // The gradient's centre sits up and to the left, which makes the pin look lit from there. Its
  // size scales with d (6.8 at 200), but the shadow's offset and blur are fixed.
  static ViewPtr spindle(double d) {
    kit::BoxDecoration b;
    b.shape = kit::BoxShape::circle;
    b.gradient =
        kit::RadialGradient{kit::Alignment{-0.35, -0.35},
                            0.5,
                            {kit::Color::fromARGB(0xFFEDEBF2), kit::Color::fromARGB(0xFF6F6C77)},
                            {}};
    b.boxShadow = {kit::BoxShadow{kit::Color::fromARGB(0x8A000000), {0.5, 1}, 2}};
    return kit::sizedBox(0.034 * d, 0.034 * d, kit::decorated(b));
  }

  // In turns. Pausing just stops the steps and nothing resets the value, so the record resumes
  // from where it stood.
  kit::ValueNotifier<double> phase_{0.0};
  std::unique_ptr<kit::AnimationController> arm_;
  kit::Subscription playingSub_;
  // True while this state is registered with the clock of its current options; whoever
  // unsubscribes has to keep it in step.
  bool subscribed_ = false;
  bool platformAllows_ = true;
  bool tickers_ = true;
};

std::unique_ptr<kit::StateBase> VinylDiscView::createState() const {
  return std::make_unique<VinylDiscState>();
}

}  // namespace

VinylPalette vinylPalette(const ThemeContext& ctx) {
  const ColorScheme& c = ctx.theme.colors;
  return {c.primary.argb, c.tertiary.argb, c.onPrimary.argb};
}

kit::ViewPtr vinylDisc(VinylDiscOptions options) {
  return std::make_shared<VinylDiscView>(std::move(options));
}

}  // namespace zevo::ui
