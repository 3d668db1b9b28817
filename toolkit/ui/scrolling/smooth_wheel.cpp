/*
 * Turns mouse wheel events into spring glides of a scroll position. The wrapper's render node
 * hit-tests its child again for each wheel event, picks the innermost scrollable that can still
 * move, and claims the signal with a callback that starts or retargets a glide. A ticker then
 * drives tick() until the position settles or meets an edge. A registry finds the running glide of
 * a position, and the glide count switches the shared wheel flag off when the last one ends. The
 * position's activity holds the owning reference, so ending or replacing that activity stops the
 * glide.
 */
#include "toolkit/ui/scrolling/smooth_wheel.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "toolkit/ui/scheduler/frame_scheduler.h"
#include "toolkit/ui/scrolling/render_viewport.h"
#include "toolkit/ui/scrolling/scrollable.h"
#include "toolkit/ui/widgets/pointer_router.h"
#include "toolkit/ui/widgets/render_listener.h"

namespace zevo::kit {
namespace {

int gActiveGlides = 0;

// Keys serve for lookup and are not dereferenced. The map is allocated once and not destroyed, so
// it stays usable during static destruction.
std::map<const ScrollController*, std::weak_ptr<SmoothWheelScrollActivity>>& registry() {
  static auto* r = new std::map<const ScrollController*, std::weak_ptr<SmoothWheelScrollActivity>>();
  return *r;
}

// The inner max keeps the upper bound from falling below the lower one, which std::clamp requires.
double clampTo(const ScrollController& p, double v) {
  return std::clamp(v, p.minScrollExtent(), std::max(p.minScrollExtent(), p.maxScrollExtent()));
}

constexpr double kHoverRelease = 4;
constexpr double kMinUsefulMove = 0.01;

struct WheelTarget {
  std::shared_ptr<ScrollController> position;
  double delta = 0;
};

// Walks the path from the innermost entry outwards. A signal listener counts as a scrollable's own
// only if a viewport was passed since the last listener or marker; any other one ends the search,
// and the wheel is left unclaimed.
std::optional<WheelTarget> resolveWheelTarget(const PointerEvent& e, const std::vector<HitTestEntry>& path) {
  const bool shift = e.modifiers & kModShift;
  bool insideViewport = false;
  for (const auto& entry : path) {
    RenderNode* n = entry.target.get();
    if (dynamic_cast<RenderViewportBase*>(n)) {
      insideViewport = true;
      continue;
    }
    if (auto* l = dynamic_cast<RenderPointerListener*>(n); l && l->handlers().onSignal) {
      // A wheel handler that is not a scrollable's own keeps the wheel.
      if (!insideViewport) return std::nullopt;
      insideViewport = false;
      continue;
    }
    if (auto* m = dynamic_cast<RenderScrollableMarker*>(n)) {
      insideViewport = false;
      auto c = m->controller();
      if (!c || !c->hasPixels() || !c->hasContentDimensions()) continue;
      const double d = wheelAxisDelta(e.scrollDelta, m->axis(), m->reversed(), shift);
      if (d == 0) continue;
      // Measures from the glide's target, so quick turns add up. The second test below catches
      // reversals: at 500 px gliding to 550, a step of -50 gives 500, no move from the current
      // pixels but 50 px from the target, so this scrollable still takes it.
      auto glide = glideFor(c.get());
      const double base = glide ? glide->target() : c->pixels();
      const double next = clampTo(*c, base + d);
      if (std::abs(next - c->pixels()) > kMinUsefulMove || (glide && std::abs(next - glide->target()) > kMinUsefulMove))
        return WheelTarget{c, d};
      // At its end in that direction: the wheel passes outwards.
    }
  }
  return std::nullopt;
}

class RenderSmoothWheel : public RenderProxy {
 public:
  explicit RenderSmoothWheel(SmoothScrollOptions o) : options_(std::move(o)) {}
  void setOptions(SmoothScrollOptions o) { options_ = std::move(o); }

  bool hitTest(HitTestResult& result, Offset position) override {
    if (!size().contains(position)) return false;
    const bool hit = hitTestChildren(result, position);
    result.add(*this);  // lets every event through to what lies below
    return hit;
  }

  void handleEvent(const PointerEvent& e, PointerContext& ctx) override {
    switch (e.phase) {
      case PointerPhase::down:
        lastHover_.reset();
        wheelScrollActive().set(false);
        break;
      case PointerPhase::hover:
        if (wheelScrollActive().value() && lastHover_ && (e.position - *lastHover_).distance() > kHoverRelease)
          wheelScrollActive().set(false);
        lastHover_ = e.position;
        break;
      case PointerPhase::scroll: {
        if (e.kind != PointerDeviceKind::mouse || e.scrollDelta == Offset{} || !enabled(e) || !child()) return;
        HitTestResult r;
        // Searches the child's subtree alone, in the child's coordinates, to learn which
        // scrollable would move. With no target nothing is claimed, and the signal stays with the
        // other handlers.
        child()->hitTest(r, e.localPosition - child()->parentData().offset);
        auto target = resolveWheelTarget(e, r.path());
        if (!target) return;
        ctx.signals.claim([t = *target] { startSmoothWheelScroll(t.position, t.delta); }, 1);
        break;
      }
      default: break;
    }
  }

 private:
  bool enabled(const PointerEvent& e) const {
    if (!owner()) return false;
    const AnimationQuality q = options_.quality ? options_.quality() : AnimationQuality::smooth;
    return q == AnimationQuality::smooth && !(e.modifiers & (kModControl | kModAlt | kModMeta));
  }
  SmoothScrollOptions options_;
  std::optional<Offset> lastHover_;
};

class SmoothWheelView : public SingleChildRenderView {
 public:
  SmoothWheelView(ViewPtr child, SmoothScrollOptions o) : SingleChildRenderView(std::move(child)), options(std::move(o)) {}
  SmoothScrollOptions options;
  RenderNodePtr createRenderNode(BuildContext&) const override { return makeNode<RenderSmoothWheel>(options); }
  void updateRenderNode(BuildContext&, RenderNode& n) const override {
    static_cast<RenderSmoothWheel&>(n).setOptions(options);
  }
};

}  // namespace

ValueNotifier<bool>& wheelScrollActive() {
  static auto* n = new ValueNotifier<bool>(false);
  return *n;
}

int activeGlideCount() { return gActiveGlides; }

// A disposed glide counts as absent even while something still holds a reference to it.
std::shared_ptr<SmoothWheelScrollActivity> glideFor(const ScrollController* position) {
  auto& r = registry();
  auto it = r.find(position);
  if (it == r.end()) return nullptr;
  auto g = it->second.lock();
  return g && !g->disposed() ? g : nullptr;
}

// The position must have a scheduler, since it is dereferenced here. It is held weakly because the
// position's activity owns the glide, and a strong reference back would form a cycle.
SmoothWheelScrollActivity::SmoothWheelScrollActivity(std::shared_ptr<ScrollController> position, double target,
                                                     std::function<void()> onDone)
    : position_(position), onDone_(std::move(onDone)), target_(clampTo(*position, target)) {
  ticker_ = std::make_unique<Ticker>(*position->scheduler(), [this](FrameTime e) {
    tick(std::chrono::duration<double>(e).count());
  });
}

SmoothWheelScrollActivity::~SmoothWheelScrollActivity() = default;

void SmoothWheelScrollActivity::start() { ticker_->start(); }

// A turn against the motion keeps 15% of the speed and aims from the current pixels: at 100
// heading for 300 at 500 px/s, a step of -50 leaves 75 px/s and a target of 50. Otherwise the step
// adds to the target if that lies ahead in the step's direction, giving 350 for +50.
void SmoothWheelScrollActivity::retarget(double delta) {
  auto position = position_.lock();
  if (disposed_ || delta == 0 || !position || !position->hasPixels()) return;
  const double pixels = position->pixels();
  double next;
  if ((velocity_ > 0 && delta < 0) || (velocity_ < 0 && delta > 0)) {
    velocity_ *= kReversalDamping;
    next = pixels + delta;
  } else {
    const bool ahead = delta > 0 ? target_ >= pixels : target_ <= pixels;
    next = ahead ? target_ + delta : pixels + delta;
  }
  target_ = clampTo(*position, next);
  if (!ticker_->isActive()) {
    // Ticker time begins again at zero after a restart, so the old timestamp must not enter the
    // next step.
    lastElapsed_.reset();
    ticker_->start();
  }
}

void SmoothWheelScrollActivity::tick(double elapsed) {
  if (disposed_) return;
  auto keep = shared_from_this();  // finishing may drop the last owner
  auto position = position_.lock();
  if (!position) {
    dispose();
    return;
  }
  if (!position->hasPixels() || !position->hasContentDimensions()) return;
  double h;
  // The first step has no earlier tick to measure from. Later steps are clamped to 1 to 50 ms, so
  // a stalled frame cannot make the glide leap.
  if (!lastElapsed_)
    h = elapsed <= 0 ? 0.00625 : std::clamp(elapsed, 0.002, 0.032);
  else
    h = std::clamp(elapsed - *lastElapsed_, 0.001, 0.05);
  lastElapsed_ = elapsed;
  // The extents may have changed since the last tick.
  target_ = clampTo(*position, target_);
  const double d = position->pixels() - target_, s = velocity_;
  if (std::abs(d) < kSettleDistance && std::abs(s) < kSettleSpeed) {
    if (std::abs(d) > kSnap) position->setPixels(target_);
    finish();
    return;
  }
  // Exact solution of the critically damped spring over h, so uneven frames do not make it
  // unstable. From rest 100 px short of the target with h = 1/60 s, e is about 0.741 and c is
  // -1800: the distance becomes about -96.3 px and the speed about 400 px/s.
  const double e = std::exp(-kOmega * h);
  const double c = s + kOmega * d;
  const double p = clampTo(*position, target_ + (d + h * c) * e);
  velocity_ = (c - kOmega * (d + h * c)) * e;
  const double over = position->setPixels(p);
  if (disposed_) return;
  if (std::abs(over) > kOverscroll) {
    finish();  // an edge: stop where it is, no snap
    return;
  }
  if (std::abs(p - target_) >= kSettleDistance || std::abs(velocity_) >= kSettleSpeed) return;
  if (std::abs(position->pixels() - target_) > kSnap) position->setPixels(target_);
  finish();
}

void SmoothWheelScrollActivity::finish() {
  if (disposed_) return;
  velocity_ = 0;
  // Back to idle: ending the position's activity disposes this glide.
  if (auto position = position_.lock()) position->endActivity();
  dispose();
}

// The flag is set first and the callback is moved out before it runs, so nested or repeated calls
// do nothing and the count drops once per glide.
void SmoothWheelScrollActivity::dispose() {
  if (disposed_) return;
  disposed_ = true;
  ticker_.reset();
  if (auto done = std::exchange(onDone_, nullptr)) done();
}

void startSmoothWheelScroll(const std::shared_ptr<ScrollController>& position, double delta) {
  if (!position || !position->hasPixels() || !position->hasContentDimensions()) return;
  wheelScrollActive().set(true);
  if (auto g = glideFor(position.get())) {
    g->retarget(delta);
    return;
  }
  if (!position->scheduler()) {  // not attached to a scrollable: no frames to glide on
    position->jumpTo(position->pixels() + delta);
    return;
  }
  const ScrollController* key = position.get();
  // The callback must recognise its own glide, which does not exist yet when the callback is made.
  // The cell is filled just after; being weak, it does not keep the glide alive. Comparing against
  // it spares a newer glide registered under the same key.
  auto self = std::make_shared<std::weak_ptr<SmoothWheelScrollActivity>>();
  auto glide = std::make_shared<SmoothWheelScrollActivity>(position, position->pixels() + delta, [key, self] {
    auto& r = registry();
    if (auto it = r.find(key); it != r.end() && it->second.lock() == self->lock()) r.erase(it);
    if (gActiveGlides > 0) --gActiveGlides;
    if (gActiveGlides == 0) wheelScrollActive().set(false);
  });
  *self = glide;
  // The position's activity owns the glide; replacing the activity (a drag,
  // a jump, the position going away) disposes it.
  position->beginActivity([glide] { glide->dispose(); });
  registry()[key] = glide;
  ++gActiveGlides;
  wheelScrollActive().set(true);
  glide->start();
}

ViewPtr smoothScrollWrapper(ViewPtr child, SmoothScrollOptions options) {
  return std::make_shared<SmoothWheelView>(std::move(child), std::move(options));
}

}  // namespace zevo::kit
