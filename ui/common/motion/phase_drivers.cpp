/*
 * Drives endlessly repeating drawings from a phase that runs through one cycle and wraps.
 * CyclePhase adds clock time to a notifier on each tick, and the drawing code receives that
 * notifier, so a CyclePhase tick calls no setState. The view states decide when a phase runs: they
 * check the motion gate when dependencies change, and the bars also check their active flag on
 * each update.
 */
#include "ui/common/motion/phase_drivers.h"

#include <cmath>

#include "toolkit/ui/widgets/views.h"
#include "ui/common/motion/motion_gate.h"
#include "ui/common/painters/login_ribbons.h"
#include "ui/common/painters/queue_eq_bars_painter.h"

namespace zevo::ui {

double wrapPhase(double x, double period) {
  if (!std::isfinite(x) || !(period > 0)) return 0;
  const double r = std::fmod(x, period);
  // std::fmod keeps the sign of x, so negative results are shifted up: with period 1, -0.25
  // becomes 0.75 and 2.25 becomes 0.25.
  return r < 0 ? r + period : r;
}

// A full cycle takes 1.1 s: from phase 0.75, a dt of 0.55 adds 0.5 and wraps to 0.25.
double nextQueueEqPhase(double phase, double dt) {
  return wrapPhase(phase + dt / 1.1, 1);
}
double nextNowPlayingPhase(double phase, double dt) {
  return wrapPhase(phase + dt / 0.85, 1);
}

void CyclePhase::start() {
  // Keeps repeated starts from subscribing the same key twice.
  if (running_) return;
  running_ = true;
  clock_.subscribe(
      this,
      [this] {
        const double dt = clock_.dt();
        // A non-finite dt counts as 0 and holds the phase; passed on, it would make wrapPhase
        // return 0 and the drawing jump to its start.
        phase_.set(wrapPhase(phase_.value() + (std::isfinite(dt) ? dt : 0) / cycle_, 1));
      },
      fast_);
}

// The phase value is kept, so the next start continues from where it stopped.
void CyclePhase::stop() {
  if (!running_) return;
  running_ = false;
  clock_.unsubscribe(this);
}

namespace {

kit::AnimationClock& clockOr(kit::AnimationClock* c) {
  return c ? *c : kit::AnimationClock::instance();
}

class LoginRibbonsView : public kit::StatefulView {
 public:
  explicit LoginRibbonsView(LoginRibbonsOptions o) : options(o) {}
  LoginRibbonsOptions options;

  class S : public kit::State<LoginRibbonsView> {
   public:
    void initState() override {
      phase_ = std::make_unique<RibbonPhase>(clockOr(view().options.clock));
    }
    void didChangeDependencies() override {
      // Uses the full gate, so unlike the bars below the ribbons also stop when the quality is
      // off.
      const MotionGate g = motionGateOf(context());
      if (mounted() && g.allowed()) {
        phase_->start();
      } else {
        phase_->stop();
      }
    }
    void dispose() override { phase_.reset(); }
    kit::ViewPtr build(kit::BuildContext&) override {
      const LoginRibbonsOptions& o = view().options;
      // The painter points into phase_, which stays the same object from initState until dispose.
      auto painter =
          std::make_shared<LoginRibbonsPainter>(&phase_->phase(), o.colourA, o.colourB, o.dark);
      return kit::sizedBox(std::nullopt, o.height,
                           kit::repaintBoundary(kit::customPaint(painter, {})));
    }

   private:
    std::unique_ptr<RibbonPhase> phase_;
  };
  std::unique_ptr<kit::StateBase> createState() const override { return std::make_unique<S>(); }
};

// Runs a cycle phase while `active` and the gate (without the quality term)
// is open; `build` draws from it.
class CyclePhaseView : public kit::StatefulView {
 public:
  using Build = std::function<kit::ViewPtr(const kit::ValueNotifier<double>&, bool)>;
  CyclePhaseView(bool a, double cycle, bool f, kit::AnimationClock* c, Build b)
      : active(a), cycleSeconds(cycle), fast(f), clock(c), build(std::move(b)) {}
  bool active;
  double cycleSeconds;
  bool fast;
  kit::AnimationClock* clock;
  Build build;

  class S : public kit::State<CyclePhaseView> {
   public:
    void initState() override {
      const CyclePhaseView& v = view();
      // Clock, cycle length and speed flag are read once, here; updates act on `active` and
      // `build`.
      phase_ = std::make_unique<CyclePhase>(clockOr(v.clock), v.cycleSeconds, v.fast);
    }
    void didChangeDependencies() override {
      const MotionGate g = motionGateOf(context());
      open_ = !g.platformDisabled && g.tickersEnabled;
      sync();
    }
    void didUpdateView(const CyclePhaseView&) override { sync(); }
    void dispose() override { phase_.reset(); }
    kit::ViewPtr build(kit::BuildContext&) override {
      return view().build(phase_->phase(), view().active);
    }

   private:
    // Called from both hooks because either the gate or `active` can change without the other.
    void sync() { phase_->run(mounted() && open_ && view().active); }
    std::unique_ptr<CyclePhase> phase_;
    bool open_ = true;
  };
  std::unique_ptr<kit::StateBase> createState() const override { return std::make_unique<S>(); }
};

}  // namespace

kit::ViewPtr loginRibbonsHeader(LoginRibbonsOptions options) {
  return std::make_shared<LoginRibbonsView>(options);
}

kit::ViewPtr queueEqBars(QueueEqBarsOptions options) {
  // Copied out so the stored builder holds the colour itself, not a reference to the local
  // options.
  const kit::Color colour = options.colour;
  // The 1.1 s cycle is the one nextQueueEqPhase steps by; the two have to change together.
  return std::make_shared<CyclePhaseView>(
      options.active, 1.1, false, options.clock,
      [colour](const kit::ValueNotifier<double>& phase, bool active) {
        return kit::sizedBox(
            16, 14,
            kit::customPaint(std::make_shared<QueueEqBarsPainter>(active, colour, &phase), {}));
      });
}

kit::ViewPtr nowPlayingBars(
    NowPlayingBarsOptions options,
    std::function<kit::ViewPtr(const kit::ValueNotifier<double>&, bool)> build) {
  // 0.85 s likewise matches nextNowPlayingPhase.
  return std::make_shared<CyclePhaseView>(options.playing, 0.85, true, options.clock,
                                          std::move(build));
}

}  // namespace zevo::ui
