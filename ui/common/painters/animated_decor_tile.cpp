/*
 * Eases a level and advances a phase on the shared clock, and hands both to the waves painter.
 * Changes of the playing flag, quality, enabled flag, wheel glide and dependencies lead to
 * syncTicking, which weighs gate and target and either subscribes tick or stops it. tick moves
 * level_ before phase_, because setting phase_ is what announces a change, while level_ is a plain
 * number. The functions at the end supply defaults for colours and surroundings the options leave
 * out.
 */
#include "ui/common/painters/animated_decor_tile.h"

#include <cmath>
#include <memory>

#include "toolkit/theme/color.h"
#include "toolkit/ui/scrolling/smooth_wheel.h"
#include "toolkit/ui/widgets/gestures.h"
#include "toolkit/ui/widgets/implicit_animations.h"
#include "toolkit/ui/widgets/media.h"
#include "toolkit/ui/widgets/views.h"
#include "ui/base/memory_profile.h"
#include "ui/base/ui_preferences.h"
#include "ui/common/painters/decor_waves_painter.h"
#include "ui/player/player_controller.h"

namespace zevo::ui {
namespace {

using kit::Color;

Color toColor(kit::ArgbColor c) {
  return Color::fromARGB(c.argb);
}

constexpr double kPhaseNudge = 0.000001;  // one repaint at a settled level

class TileState : public kit::State<AnimatedDecorTile> {
 public:
  // The level starts at its target, so a tile created during playback does not ease up from 0.
  // Without a player the flag is empty: the tile counts as not playing and asks for no playing
  // feed. The clock is left alone until didChangeDependencies has read the platform flags.
  void initState() override {
    DecorTileEnv& e = env();
    const std::optional<bool> flag = e.playing ? e.playing() : std::nullopt;
    playing_ = flag.value_or(false);
    level_ = targetLevel();
    if (flag && e.playingChanges)
      playingSub_ = e.playingChanges([this](bool v) {
        if (!mounted() || v == playing_) return;
        playing_ = v;
        syncTicking();
      });
    auto sync = [this] {
      if (mounted()) syncTicking();
    };
    if (e.quality) qualitySub_ = e.quality->listen(sync);
    if (const auto* n = view().opts.enabled) enabledSub_ = n->listen(sync);
    if (view().opts.pauseWhileWheelScrolling && e.wheelScrolling)
      wheelSub_ = e.wheelScrolling->listen(sync);
  }

  void didChangeDependencies() override {
    kit::BuildContext& ctx = context();
    animationsOff_ = kit::mediaOf(ctx).disableAnimations;
    tickers_ = kit::tickersEnabled(ctx);
    syncTicking();
  }

  // Each replaced listener is cancelled before the new one is taken, and stays cancelled when the
  // option is gone. `enabled` is compared by address; a change of its value arrives through the
  // listener.
  void didUpdateView(const AnimatedDecorTile& old) override {
    const AnimatedDecorTileOptions &was = old.opts, &now = view().opts;
    auto sync = [this] {
      if (mounted()) syncTicking();
    };
    if (was.enabled != now.enabled) {
      enabledSub_.cancel();
      if (now.enabled) enabledSub_ = now.enabled->listen(sync);
    }
    if (was.pauseWhileWheelScrolling != now.pauseWhileWheelScrolling) {
      wheelSub_.cancel();
      if (now.pauseWhileWheelScrolling && env().wheelScrolling)
        wheelSub_ = env().wheelScrolling->listen(sync);
    }
    // A new gate input is checked at once, not first when it changes.
    if (was.active != now.active || was.strong != now.strong || was.enabled != now.enabled ||
        was.pauseWhileWheelScrolling != now.pauseWhileWheelScrolling)
      syncTicking();
  }

  void deactivate() override { stopTicking(); }
  void activate() override { syncTicking(); }

  // The clock and the four subscriptions hold callbacks that capture `this`, so they must go
  // before the state does.
  void dispose() override {
    stopTicking();
    qualitySub_.cancel();
    enabledSub_.cancel();
    wheelSub_.cancel();
    playingSub_.cancel();
  }

  kit::ViewPtr build(kit::BuildContext&) override {
    const AnimatedDecorTileOptions& o = view().opts;
    const DecorColours colours = decorColours(o);
    DecorWavesInputs in;
    in.phase = &phase_;
    // The painter may outlive this state inside the render tree for a frame.
    std::weak_ptr<TileState> weak = weakThis<TileState>();
    // A function rather than a number: each call reads the level of that moment, so easing needs
    // no rebuild.
    in.level = [weak] {
      auto s = weak.lock();
      return s ? s->level_ : 0.0;
    };
    in.colourA = colours.a;
    in.colourB = colours.b;
    in.colourC = colours.c;
    in.dark = o.theme.dark;
    in.glows = o.glows;
    in.boost = o.boosted;
    in.animate = canAnimate();
    in.intensity = o.intensity;
    in.thickness = o.amplitude;
    in.baseLine = o.centre;
    in.spacing = o.spacing;
    in.spanStart = o.highlightStart;
    in.spanEnd = o.highlightEnd;
    return kit::ignorePointer(true, kit::repaintBoundary(kit::customPaint(
                                        std::make_shared<DecorWavesPainter>(std::move(in)), {})));
  }

 private:
  DecorTileEnv& env() const { return view().opts.env ? *view().opts.env : decorTileEnv(); }

  bool isActive() const { return view().opts.active.value_or(playing_); }
  double targetLevel() const { return !isActive() ? 0 : view().opts.strong ? 1.0 : 0.82; }
  kit::AnimationQuality quality() const {
    return env().quality ? env().quality->value() : kit::AnimationQuality::smooth;
  }
  bool wheelPaused() const {
    return view().opts.pauseWhileWheelScrolling && env().wheelScrolling &&
           env().wheelScrolling->value();
  }
  bool frozen() const { return view().opts.enabled && !view().opts.enabled->value(); }

  bool canAnimate() const {
    const DecorTileEnv& e = env();
    return mounted() && !(e.testBinding && e.testBinding()) &&
           quality() != kit::AnimationQuality::off && !animationsOff_ && tickers_ && !frozen() &&
           !wheelPaused();
  }

  // Repeated calls are harmless: it subscribes again only when not yet ticking or when the clock
  // set changes. Example: playback stops at level 0.82, so the target is 0 and the gap exceeds
  // 0.008; the tile keeps ticking in the fast set while tick eases it out.
  void syncTicking() {
    const double target = targetLevel();
    const bool far = std::fabs(level_ - target) > 0.008;
    if (canAnimate() && (isActive() || far)) {
      const bool fast = view().opts.strong || far || quality() == kit::AnimationQuality::smooth;
      if (!ticking_ || fast != fast_) {
        if (env().clock)
          env().clock->subscribe(
              this, [this] { tick(); }, fast);
        ticking_ = true;
        fast_ = fast;
      }
      return;
    }
    stopTicking();
    // A frozen or wheel-paused tile keeps its present level and eases on from there later.
    // Otherwise the level jumps to its target, and the nudge of phase_ announces it.
    if (frozen() || wheelPaused()) return;
    if (std::fabs(level_ - target) > 0.0001) {
      level_ = target;
      phase_.set(phase_.value() + kPhaseNudge);
    }
  }

  void stopTicking() {
    if (!ticking_) return;
    ticking_ = false;
    if (env().clock) env().clock->unsubscribe(this);
  }

  // Closes 4.4·dt of the gap each tick: at dt = 1/60 s about 7.3 %, so the first step from 0
  // towards 0.82 reaches 0.06. The clamp makes a tick longer than about 0.23 s land on the target,
  // not beyond it.
  void tick() {
    if (!mounted()) {
      stopTicking();
      return;
    }
    const double dt = env().clock ? env().clock->dt() : 0;
    const double target = targetLevel();
    // Easing by shares only approaches the target, so the last 0.004 is closed in one step.
    if (std::fabs(level_ - target) > 0.004)
      level_ += (target - level_) * std::clamp(4.4 * dt, 0.0, 1.0);
    else
      level_ = target;
    if (isActive() || level_ > 0.006) {
      // At level 0.82 the phase gains 0.943 + 0.38 = 1.323 a second; strong at level 1.0 gains
      // 1.53 · 1.08 ≈ 1.65.
      phase_.set(phase_.value() + dt * (1.15 * level_ + 0.38) * (view().opts.strong ? 1.08 : 1.0));
      return;
    }
    // The fade-out is over. The level must be 0 before phase_ is set, so that whoever is notified
    // already reads 0.
    level_ = 0;
    phase_.set(phase_.value() + kPhaseNudge);
    stopTicking();
  }

  kit::ValueNotifier<double> phase_{0.72};
  double level_ = 0;
  bool playing_ = false;
  bool ticking_ = false;
  bool fast_ = false;
  bool animationsOff_ = false;
  bool tickers_ = true;
  kit::Subscription playingSub_, qualitySub_, enabledSub_, wheelSub_;
};

}  // namespace

DecorTheme decorThemeOf(const ThemeContext& ctx) {
  const kit::ColorScheme& s = ctx.theme.colors;
  DecorTheme t;
  t.primary = toColor(s.primary);
  t.tertiary = toColor(s.tertiary);
  t.primaryContainer = toColor(s.primaryContainer);
  t.tertiaryContainer = toColor(s.tertiaryContainer);
  t.monochrome = isMonochromePreset(ctx.presetId);
  t.dark = kit::relativeLuminance(s.surface) < 0.5;
  return t;
}

DecorColours decorColours(const AnimatedDecorTileOptions& o) {
  const DecorTheme& t = o.theme;
  DecorColours c;
  // Set first, because the default second colour is mixed from it, a custom base colour included.
  c.a = o.baseColour.value_or(t.primary);
  c.b =
      o.secondColour.value_or(t.monochrome ? t.tertiary : kit::Color::lerp(c.a, t.tertiary, 0.55));
  c.c = o.glowColour.value_or(t.monochrome
                                  ? kit::Color::lerp(t.primaryContainer, t.tertiaryContainer, 0.55)
                                  : t.primaryContainer);
  return c;
}

// Built at the first call and shared from then on. The player functions look the controller up
// when they are called, so a player created later is found.
DecorTileEnv& decorTileEnv() {
  static DecorTileEnv* env = [] {
    auto* e = new DecorTileEnv();  // lives for the process
    e->clock = &kit::AnimationClock::instance();
    e->quality = &uiPreferences().animationQuality;
    e->wheelScrolling = &kit::wheelScrollActive();
    e->testBinding = [] { return isTestBinding(); };
    e->playing = []() -> std::optional<bool> {
      PlayerController* c = playerController();
      if (!c) return std::nullopt;
      return c->activePlayerView().playing();
    };
    e->playingChanges = [](std::function<void(bool)> fn) -> kit::Subscription {
      PlayerController* c = playerController();
      if (!c) return {};
      return c->activePlayerView().playingChanges().distinct().listen(
          [fn = std::move(fn)](const bool& v) { fn(v); });
    };
    return e;
  }();
  return *env;
}

std::unique_ptr<kit::StateBase> AnimatedDecorTile::createState() const {
  return std::make_unique<TileState>();
}

kit::ViewPtr animatedDecorTile(AnimatedDecorTileOptions opts) {
  return std::make_shared<AnimatedDecorTile>(std::move(opts));
}

}  // namespace zevo::ui
