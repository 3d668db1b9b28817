/*
 * Builds the desktop player bar and keeps it current along two paths. Changes of track, play
 * state, theme or navigation call setState and rebuild the tree, while position, hover and the
 * companion's pulse go through refreshProgress, which writes notifiers that the painters and time
 * pills listen to. Pointer events on the scrub zone only preview a position until endScrub seeks
 * on release. The bound controller can be replaced at run time, so initState, didUpdateView and
 * build each compare it with the installed one. Callbacks that can run after the state is gone
 * hold it weakly or are cancelled in dispose.
 */
#include "ui/player_screens/desktop_player_bar.h"

#include <cmath>
#include <memory>

#include "toolkit/async/timer.h"
#include "toolkit/ui/animation/animation_controller.h"
#include "toolkit/ui/animation/curves.h"
#include "toolkit/ui/overlays/navigator.h"
#include "toolkit/ui/rendering/render_box.h"
#include "toolkit/ui/scheduler/animation_clock.h"
#include "toolkit/ui/widgets/gestures.h"
#include "toolkit/ui/widgets/media.h"
#include "toolkit/ui/widgets/views.h"
#include "ui/base/app_revisions.h"
#include "ui/base/i18n/translate.h"
#include "ui/base/ui_preferences.h"
#include "ui/base/window_controller.h"
#include "ui/common/artwork/network_artwork.h"
#include "ui/common/artwork/time_pills.h"
#include "ui/common/controls/shared_controls.h"
#include "ui/common/painters/progress_companion_painter.h"
#include "ui/common/records/progress_snapshot.h"
#include "ui/common/tracks/like_button.h"
#include "ui/player/player_controller.h"
#include "ui/player_screens/cover_tint.h"
#include "ui/player_screens/player_bar_actions.h"
#include "ui/player_screens/player_bar_menu.h"
#include "ui/player_screens/player_bar_rules.h"
#include "ui/player_screens/screen_style.h"
#include "ui/player_screens/size_probe.h"
#include "ui/player_screens/track_heatmap_cache.h"
#include "ui/player_screens/volume_group.h"
#include "ui/shell/ambient/profile_theme.h"
#include "ui/shell/frame/app_theme_scope.h"
#include "ui/shell/frame/nav_scope.h"

namespace zevo::ui {
namespace {

using i18n::translate;
using kit::ViewPtr;
using Micros = std::chrono::microseconds;
using namespace std::chrono_literals;

// What a rebuild depends on of the playback state: repeats are dropped.
struct PlaybackKey {
  bool playing = false;
  ProcessingState processing = ProcessingState::idle;
  // Part of the key so that a move within the queue rebuilds the bar even when the play state
  // stays the same.
  std::optional<int> index;
  bool operator==(const PlaybackKey&) const = default;
};

// Carries the options alone. What has to survive a parent's rebuild, such as a scrub in progress
// or the measured width, is kept in the state.
class DesktopPlayerBarView : public kit::StatefulView {
 public:
  explicit DesktopPlayerBarView(DesktopPlayerBarOptions o) : options(std::move(o)) {}
  DesktopPlayerBarOptions options;
  std::unique_ptr<kit::StateBase> createState() const override;
};

// Holds subscriptions of three lifetimes: prefSubs_ last as long as the state, controllerSubs_
// until another controller is bound, and navSub_ until the view arrives with another nav.
class DesktopPlayerBarState : public kit::State<DesktopPlayerBarView> {
 public:
  void initState() override {
    auto& prefs = uiPreferences();
    // The companion decides both whether the pulse ticks and the layers that build lays out, hence
    // the rebuild as well as the ticker update.
    prefSubs_.push_back(prefs.progressBarCompanion.listen([this] {
      updatePulseTicker();
      setState();
    }));
    // Build does not read the quality, so no rebuild is needed; driveHover settles a half-run fade
    // at its end value when animations are turned off.
    prefSubs_.push_back(prefs.animationQuality.listen([this] {
      driveHover();
      updatePulseTicker();
    }));
    // A rewind bursts for the car companion alone; the preference is read at the time of the
    // signal, so a later switch of companion needs no new subscription.
    prefSubs_.push_back(rewindSignal().listen([this] {
      if (uiPreferences().progressBarCompanion.value() == ProgressBarCompanion::car)
        startCarBurst();
    }));
    prefSubs_.push_back(appProfileTheme().listen([this] { setState(); }));
    prefSubs_.push_back(coverColour().listen([this] { setState(); }));
    watchNav();
    bindController(playerController(), false);
  }

  void didUpdateView(const DesktopPlayerBarView& old) override {
    // Compares the pointer, not the contents: the same nav object keeps its subscription across
    // rebuilds by the parent.
    if (old.options.nav != view().options.nav) watchNav();
    if (playerController() != controller_) bindController(playerController(), false);
  }

  void dispose() override {
    // The controller, preference and nav listeners, the burst and after-frame timers and the clock
    // subscription can capture a bare `this`, so they are cut here before the fields go.
    unbind();
    stopPulseTicker();
    burstTimer_.cancel();
    afterFrame_.cancel();
    for (auto& s : prefSubs_) s.cancel();
    navSub_.cancel();
    // The merged listenable holds a raw pointer to hover_, so it has to be released first.
    pillsSource_.reset();
    hover_.reset();
    scope_.cancel();
  }

  ViewPtr build(kit::BuildContext& ctx) override;

 private:
  // --- binding ------------------------------------------------------------
  // What the bar shows of the navigation. A page switch alone leaves it as
  // it is, so the bar is neither built nor painted again for one.
  struct NavLook {
    // True for an opened player and for the player tab alike, as both hide the bar's progress
    // line.
    bool expanded = false;
    bool sideEnabled = false;
    DesktopSideMode sideMode{};
    bool operator==(const NavLook&) const = default;
  };
  static NavLook navLook(const DesktopNavState& nav) {
    return {nav.playerExpanded || nav.tab == DesktopNavTab::player, nav.rightSideEnabled,
            nav.sideMode};
  }
  // Safe to call again for a new nav, since the old subscription is cancelled first. With no nav
  // nothing is watched, and the bar builds as collapsed and without the side panel buttons.
  void watchNav() {
    navSub_.cancel();
    DesktopNavState* nav = view().options.nav;
    if (!nav) return;
    // Taken before listening, so that the first notification is compared with what is shown now
    // rather than with a default look.
    navLook_ = navLook(*nav);
    navSub_ = nav->listen([this, nav] {
      const NavLook now = navLook(*nav);
      if (now == navLook_) return;
      navLook_ = now;
      setState();
    });
  }

  void unbind() {
    for (auto& s : controllerSubs_) s.cancel();
    controllerSubs_.clear();
  }

  // Moves the bar to another controller, or to none, and does nothing when `c` is already bound.
  // `afterFrame` is true when called from build: refreshProgress notifies listeners, which must
  // not happen while the tree is being built, so it is put on a timer instead.
  void bindController(PlayerController* c, bool afterFrame) {
    if (c == controller_ && (c == nullptr || bound_)) return;
    unbind();
    controller_ = c;
    // No real position has step index -1, so the new controller's first position is not dropped as
    // a repeat of the old one's last step.
    stepIndex_ = -1;
    stepMs_ = 0;
    bound_ = c != nullptr;
    if (!c) {
      position_ = Micros{0};
      streamDuration_.reset();
    } else {
      // Reads the current values before subscribing, so the bar can show them without waiting for
      // the streams to send something.
      position_ = c->position();
      streamDuration_ = c->duration();
      playback_ = playbackKey();
      controllerSubs_.push_back(
          c->positionStream().listen([this](const Micros& p) { onPosition(p); }));
      controllerSubs_.push_back(
          c->durationStream().listen([this](const std::optional<Micros>& d) { onDuration(d); }));
      controllerSubs_.push_back(c->mediaSession().item.listen([this] { onMediaItem(); }));
      controllerSubs_.push_back(c->mediaSession().state.listen([this] {
        // The session state can notify without a change that matters here, so the reduced key is
        // compared and equal ones end without a rebuild.
        PlaybackKey k = playbackKey();
        if (k == playback_) return;
        playback_ = k;
        setState();
      }));
      // Build reads these three values directly, so each one needs a rebuild; the casts give the
      // differently typed notifiers one common base to loop over.
      for (const kit::Listenable* l : {static_cast<const kit::Listenable*>(&c->shuffle),
                                       static_cast<const kit::Listenable*>(&c->volume),
                                       static_cast<const kit::Listenable*>(&c->muted)}) {
        controllerSubs_.push_back(l->listen([this] { setState(); }));
      }
      controllerSubs_.push_back(
          c->loopModeStream().listen([this](const RepeatMode&) { setState(); }));
    }
    if (afterFrame) {
      afterFrame_ = kit::Timer::once(0ms, [this] { refreshProgress(); });
    } else {
      refreshProgress();
    }
  }

  // Without a controller this is the default key: not playing, idle and no index.
  PlaybackKey playbackKey() const {
    if (!controller_) return {};
    const MediaSessionState& s = controller_->mediaSession().state.value();
    return {s.playing, s.state, s.queueIndex};
  }

  std::optional<core::Track> track() const {
    return controller_ ? controller_->currentTrack() : std::nullopt;
  }

  // Combines the duration from the stream with the one the track carries, and is worked out anew
  // on each call because either can change on its own.
  Millis durationMs() const { return effectiveDurationMs(streamDuration_, track()); }
  // Gates scrubbing, seeking, the pointer cursor and the best moment, which would all need a
  // length to divide by.
  bool hasDuration() const { return controller_ && track() && durationMs() > 0; }

  // --- progress -----------------------------------------------------------
  void refreshProgress() {
    const Millis d = durationMs();
    const bool enabled = controller_ && track() && d > 0;
    const BarProgress p = barProgress(position_.count() / 1000, d, dragFraction_);
    // The split fill spans the whole container, so it is notified only when progressChanged
    // accepts the difference.
    if (progressChanged(progress_.value(), p.value)) progress_.set(p.value);
    paint_.set({p.value, pulse_, level_, phase_, burst_});
    ProgressSnapshot times;
    times.position = Micros(p.shownMs * 1000);
    times.length = Micros(d * 1000);
    times.hasLength = enabled;
    // The pointer's place goes to the pills only while it is over the zone or holds a scrub.
    if (zoneHovered_ || scrubPointer_) times.hoverX = hoverX_;
    // hoverX is compared on its own as well, so moving the pointer over a paused track still
    // updates the hovered time.
    if (!(times == times_.value()) || times.hoverX != times_.value().hoverX) times_.set(times);
  }

  // One answer for two uses: whether the time pills fade in, and whether positions are taken at
  // the finer interval.
  bool fast() const { return barHovered_ || zoneHovered_ || scrubPointer_.has_value(); }

  // Thins the position stream to one update per step. With a step of 120 ms, 250 ms and 359 ms
  // both fall in step 2, so the second is dropped, and 360 ms opens step 3. A dropped position
  // does not reach position_ either, so that field can lag the player by up to a step.
  void onPosition(Micros p) {
    if (!mounted()) return;
    const WindowController* w = WindowController::installed();
    // A hidden window skips the work altogether; the first position that arrives once it is
    // visible again falls in a new step and brings the bar up to date.
    if (w && !w->isVisible()) return;
    const bool slow = uiPreferences().animationQuality.value() != kit::AnimationQuality::smooth;
    // Without a window controller the step is 50 ms under the pointer, 500 ms when the animation
    // quality is below smooth, and 120 ms otherwise.
    const int step = w ? w->tickInterval(120, fast(), slow) : (fast() ? 50 : slow ? 500 : 120);
    // A step of zero or less puts all positions in step 0, so after the first one the bar stands
    // still until the step changes or stepIndex_ is reset.
    const long long index = step > 0 ? (p.count() / 1000) / step : 0;
    // The step length is compared too, because an index counted in 500 ms steps says nothing about
    // one counted in 50 ms steps.
    if (index == stepIndex_ && step == stepMs_) return;
    stepIndex_ = index;
    stepMs_ = step;
    position_ = p;
    refreshProgress();
  }

  void onDuration(const std::optional<Micros>& d) {
    if (!mounted()) return;
    streamDuration_ = d;
    refreshProgress();
    const Millis ms = durationMs();
    // The progress line is already refreshed; a rebuild is needed only when the cursor or the best
    // moment was built from another duration.
    if (ms != builtDuration_ || hasDuration() != builtHasDuration_) setState();
  }

  void onMediaItem() {
    if (!mounted() || !controller_) return;
    // Both values are read from the controller again, as the fields may still hold the previous
    // track's position and length.
    position_ = controller_->position();
    streamDuration_ = controller_->duration();
    stepIndex_ = -1;
    refreshProgress();
    setState();
  }

  // --- heatmap ------------------------------------------------------------
  void lookupHeatmap() {
    const auto t = track();
    if (!controller_ || !t || !(t->duration_sec > 0)) {
      if (heatmapKey_) {
        heatmapKey_.reset();
        heatmap_.reset();
      }
      return;
    }
    const std::string key = TrackHeatmapCache::keyOf(*t);
    if (heatmapKey_ == key) return;
    // Set before the answer is there: it marks the lookup as begun and later tells whether the
    // answer still belongs to the shown track.
    heatmapKey_ = key;
    // Dropped at once, or the last track's best moment would be marked on the new track until the
    // lookup ends.
    heatmap_.reset();
    if (auto known = trackHeatmapCache().cached(key)) {
      // Assigned without setState because this runs inside build, which reads heatmap_ further
      // down.
      heatmap_ = *known;
      return;
    }
    auto weak = weakThis<DesktopPlayerBarState>();
    trackHeatmapCache().lookupThen(scope_, *t,
                                   [weak, key](std::optional<core::TrackHeatmap> answer) {
                                     auto self = weak.lock();
                                     // Skipping from track A to B while A is looked up changes the
                                     // key, so A's late answer ends here.
                                     if (!self || !self->mounted() || self->heatmapKey_ != key)
                                       return;
                                     self->setState([&] { self->heatmap_ = std::move(answer); });
                                   });
  }

  // --- cover tint ---------------------------------------------------------
  void setTintSource(const std::optional<std::string>& source) {
    if (source == tintSource_) return;
    tintSource_ = source;
    tint_.reset();
    if (!source) return;
    tint_ = coverTints().cached(*source);
    if (tint_) return;
    auto weak = weakThis<DesktopPlayerBarState>();
    coverTints().request(*source, [weak, source](std::optional<Color> c) {
      auto self = weak.lock();
      // Drops an answer for artwork that has since been replaced, a failed sampling, and a colour
      // already shown. A failure therefore leaves the bar untinted and causes no rebuild.
      if (!self || !self->mounted() || self->tintSource_ != source || !c || c == self->tint_)
        return;
      self->setState([&] { self->tint_ = c; });
    });
  }

  // --- hover and scrub ----------------------------------------------------
  kit::AnimationController& hover(kit::BuildContext& ctx) {
    if (!hover_) {
      hover_ = std::make_unique<kit::AnimationController>(kit::schedulerOf(ctx), 150ms, 150ms);
      pillsSource_ = std::make_unique<kit::MergedListenable>(
          std::vector<const kit::Listenable*>{&times_, hover_.get()});
    }
    return *hover_;
  }

  // Sends the fade towards the state that fast() reports. Before the first build there is no
  // animation and nothing to do.
  void driveHover() {
    if (!hover_) return;
    const bool active = fast();
    if (uiPreferences().animationQuality.value() == kit::AnimationQuality::off) {
      // With animations off the pills appear and vanish at once instead of fading.
      hover_->setValue(active ? 1 : 0);
      return;
    }
    const auto st = hover_->status();
    if (active) {
      // Starts the fade only if it is not already running this way and has room left. A pointer
      // that enters while the fade runs back at 0.4 turns it round; further calls on the way to 1
      // change nothing.
      if (!(st == kit::AnimationStatus::forward && hover_->isAnimating()) && hover_->value() < 1)
        hover_->forward();
    } else {
      if (!(st == kit::AnimationStatus::reverse && hover_->isAnimating()) && hover_->value() > 0)
        hover_->reverse();
    }
  }

  bool carCompanion() const {
    return uiPreferences().progressBarCompanion.value() == ProgressBarCompanion::car;
  }

  void onScrubDown(const kit::PointerEvent& e) {
    if (!hasDuration()) return;
    // A mouse has to press the primary button; touch and other kinds carry no such condition.
    if (e.kind == kit::PointerDeviceKind::mouse && !(e.buttons & kit::kButtonPrimary)) return;
    scrubPointer_ = e.pointer;
    const Millis d = durationMs();
    // Remembers where playback stood before the press, for comparison on release: 30,000 ms of
    // 120,000 gives 0.25. The clamp covers a position that runs past the stated duration.
    startFraction_ =
        d >= 1 ? std::clamp(double(position_.count() / 1000) / double(d), 0.0, 1.0) : 0;
    const double f = barFraction(e.localPosition.x, width_);
    // The line jumps to the pressed point straight away, but the player is not asked to seek until
    // the release.
    lastFraction_ = dragFraction_ = f;
    hoverX_ = e.localPosition.x;
    driveHover();
    refreshProgress();
  }

  void onScrubMove(const kit::PointerEvent& e) {
    // Moves of another pointer are ignored, as are moves that come after the duration was lost in
    // mid-scrub.
    if (scrubPointer_ != e.pointer || !hasDuration()) return;
    const double f = barFraction(e.localPosition.x, width_);
    // The previous fraction lets carScrubMove judge the direction and size of this move, so it
    // must be read before lastFraction_ is overwritten.
    const double prev = lastFraction_.value_or(f);
    lastFraction_ = f;
    hoverX_ = e.localPosition.x;
    dragFraction_ = f;
    if (carCompanion()) {
      switch (carScrubMove(prev, f)) {
        case CarScrub::startBurst:
          startCarBurst();
          break;
        case CarScrub::endBurst:
          // Ends the burst before its 650 ms are over. The timer goes first, and the ticker is
          // updated last because it reads burst_ to decide whether to go on.
          if (burst_) {
            burstTimer_.cancel();
            burst_ = false;
            refreshProgress();
            updatePulseTicker();
          }
          break;
        case CarScrub::none:
          break;
      }
    }
    refreshProgress();
  }

  // Ends a scrub, for a release with `seek` true and for a cancelled pointer with false. An event
  // with no scrub under way stops at the first line, as an empty scrubPointer_ equals no pointer.
  void endScrub(const kit::PointerEvent& e, bool seek) {
    if (scrubPointer_ != e.pointer) return;
    // Read before the fields are cleared; the drag fraction is what the user last saw on the line.
    const double v = dragFraction_.value_or(barFraction(e.localPosition.x, width_));
    scrubPointer_.reset();
    lastFraction_.reset();
    dragFraction_.reset();
    // Over the zone the pointer goes on as a plain hover, so its place is kept; outside it the
    // hovered time has to go.
    if (!zoneHovered_) hoverX_.reset();
    driveHover();
    refreshProgress();
    if (!seek || !hasDuration()) return;
    if (carCompanion() && carReleaseBursts(startFraction_, v)) startCarBurst();
    seekTo(v);
  }

  // Turns a fraction into a seek. It does nothing without a track or when seekTargetMs finds no
  // target, and `quietly` wraps the task because nothing here waits for it.
  void seekTo(double v) {
    if (!controller_ || !track()) return;
    const auto ms = seekTargetMs(durationMs(), v);
    if (!ms) return;
    // Makes the bar accept the next position even if the seek lands within the step shown last.
    stepIndex_ = -1;
    kit::spawn(quietly(controller_->seek(Micros(*ms * 1000))));
  }

  void onZoneEnter(const kit::PointerEvent& e) {
    zoneHovered_ = true;
    hoverX_ = e.localPosition.x;
    driveHover();
    refreshProgress();
  }
  void onZoneHover(const kit::PointerEvent& e) {
    // Moves under half a pixel are left out: from 100.0 to 100.3 nothing is refreshed, while 100.5
    // is taken.
    if (!hoverX_ || std::abs(e.localPosition.x - *hoverX_) >= 0.5) {
      hoverX_ = e.localPosition.x;
      refreshProgress();
    }
  }
  void onZoneExit() {
    zoneHovered_ = false;
    // A scrub keeps its place when the pointer slips off the narrow zone, and endScrub clears it
    // later.
    if (!scrubPointer_) hoverX_.reset();
    driveHover();
    refreshProgress();
  }
  // Hovering the container only fades the pills in and quickens the updates; there is no hovered
  // time to show, so no refresh is needed.
  void setBarHovered(bool on) {
    if (barHovered_ == on) return;
    barHovered_ = on;
    driveHover();
  }

  // --- companion pulse ----------------------------------------------------
  void updatePulseTicker() {
    const bool companion =
        uiPreferences().progressBarCompanion.value() != ProgressBarCompanion::none;
    const bool animations = uiPreferences().animationQuality.value() != kit::AnimationQuality::off;
    // A pause does not stop the clock at once: it runs on until pulse and level have sunk to
    // 0.005, so the movement dies away.
    if (companion && animations && (playing_ || burst_ || pulse_ > 0.005 || level_ > 0.005)) {
      // The flag keeps this object from subscribing twice, since `this` is also the key it
      // unsubscribes with.
      if (!ticking_) {
        ticking_ = true;
        kit::AnimationClock::instance().subscribe(
            this, [this] { onPulseTick(); }, true);
      }
      return;
    }
    if (pulse_ != 0 || level_ != 0) {
      // Reached with a remainder when animations or the companion are switched off in mid-pulse;
      // the last frame is painted flat instead of frozen.
      pulse_ = level_ = 0;
      refreshProgress();
    }
    stopPulseTicker();
  }

  void stopPulseTicker() {
    if (!ticking_) return;
    ticking_ = false;
    kit::AnimationClock::instance().unsubscribe(this);
  }

  // One frame of the companion: moves the phase on, asks beatPulse for the target and draws pulse
  // and level part of the way there.
  void onPulseTick() {
    if (!mounted()) {
      stopPulseTicker();
      return;
    }
    const double dt = pulseTickStep(kit::AnimationClock::instance().dt());
    // The phase stands still while paused, unless a burst is running, so playback resumes the beat
    // where it left off.
    if (playing_ || burst_) phase_ += dt;
    const PulseSample target = beatPulse(playing_, phase_);
    const double k = pulseSmoothing(dt, playing_);
    // Covers the share `k` of the remaining distance: from 0 towards 1 with k at 0.25, the pulse
    // goes to 0.25 and then to 0.4375.
    pulse_ += (target.pulse - pulse_) * k;
    level_ += (target.level - level_) * k;
    if (playing_ || burst_ || pulse_ >= 0.005 || level_ >= 0.005) {
      refreshProgress();
    } else {
      // The remainder is too small to see, so it is set to zero and the clock released, with one
      // last refresh to paint the rest state.
      pulse_ = level_ = 0;
      stopPulseTicker();
      refreshProgress();
    }
  }

  // Starts a burst or prolongs the running one: a second call after 400 ms cancels the first
  // timer, so the burst ends 1,050 ms after it began.
  void startCarBurst() {
    burstTimer_.cancel();
    const bool was = burst_;
    burst_ = true;
    burstTimer_ = kit::Timer::once(650ms, [this] {
      if (!mounted()) return;
      burst_ = false;
      refreshProgress();
      updatePulseTicker();
    });
    // Has to follow burst_ being set, as a paused player would otherwise give the ticker no reason
    // to run.
    updatePulseTicker();
    if (!was && mounted()) refreshProgress();
  }

  // --- wave start ---------------------------------------------------------
  void startDefaultWave() {
    if (waveStarting_ || !controller_) return;
    setState([&] { waveStarting_ = true; });
    auto weak = weakThis<DesktopPlayerBarState>();
    startWaveThen(weak, [weak] {
      auto self = weak.lock();
      if (self->mounted()) self->setState([&] { self->waveStarting_ = false; });
    });
  }

  ViewPtr leftBlock(kit::BuildContext& ctx, const ThemeContext& theme, const ControlPalette& p,
                    const std::optional<core::Track>& t, const std::optional<MediaItem>& item,
                    const std::optional<std::string>& artwork);
  ViewPtr transport(const ControlPalette& p, const std::optional<core::Track>& t, bool loading);
  ViewPtr rightBlock(const ControlPalette& p, bool expanded);

  // State of Part "bar state".
  kit::ValueNotifier<double> localVolume_{1.0};
  // Like localVolume_, used while no controller is bound, so the volume group still responds;
  // neither value is handed to a controller that comes later.
  kit::ValueNotifier<bool> localMuted_{false};
  kit::ValueNotifier<double> progress_{0.0};
  kit::ValueNotifier<ProgressPaintState> paint_{ProgressPaintState{}};
  kit::ValueNotifier<ProgressSnapshot> times_{ProgressSnapshot{}};
  // Null until the first build, so code that can run earlier has to check it.
  std::unique_ptr<kit::AnimationController> hover_;
  std::unique_ptr<kit::MergedListenable> pillsSource_;  // times and hover

  PlayerController* controller_ = nullptr;
  bool bound_ = false;
  // The key as last shown, which the session listener compares against.
  PlaybackKey playback_;
  std::vector<kit::Subscription> controllerSubs_, prefSubs_;
  kit::Subscription navSub_;
  NavLook navLook_;
  // The last position that onPosition let through or that was read from the controller, not the
  // exact one.
  Micros position_{0};
  std::optional<Micros> streamDuration_;
  long long stepIndex_ = -1;
  int stepMs_ = 0;
  // With builtHasDuration_, the duration as the last build used it; onDuration compares against
  // these to see whether the tree is out of date.
  Millis builtDuration_ = 0;
  bool builtHasDuration_ = false;
  bool waveStarting_ = false;
  std::optional<std::string> heatmapKey_;
  std::optional<core::TrackHeatmap> heatmap_;
  std::optional<std::string> tintSource_;
  std::optional<Color> tint_;
  bool barHovered_ = false, zoneHovered_ = false;
  // In pixels from the left edge of the scrub zone, which spans the same width as width_, so
  // dividing one by the other gives the fraction.
  std::optional<double> hoverX_;
  std::optional<int> scrubPointer_;
  // dragFraction_ is the previewed place and is empty outside a scrub; lastFraction_ is the place
  // of the move before.
  std::optional<double> dragFraction_, lastFraction_;
  double startFraction_ = 0;
  // The play state as the last build saw it. The pulse and the play button's tap go by this, so
  // they agree with the icon on screen.
  bool playing_ = false;
  bool burst_ = false;
  double phase_ = 0, pulse_ = 0, level_ = 0;
  bool ticking_ = false;
  kit::Timer burstTimer_, afterFrame_, widthTimer_;
  // Zero until the first build, which fills in the window's width; the size probe then replaces it
  // with the bar's own.
  double width_ = 0;
  // Ties the heatmap lookups to this state: dispose cancels the scope.
  kit::TaskScope scope_;
};

ViewPtr DesktopPlayerBarState::build(kit::BuildContext& ctx) {
  // The controller may have been installed or replaced without the view being updated, so it is
  // checked before anything below reads it.
  if (playerController() != controller_) bindController(playerController(), true);
  const ThemeContext& theme = themeContextOf(ctx);
  const auto& s = theme.theme.colors;
  const ControlPalette p = controlPalette(theme);
  DesktopNavState* nav = view().options.nav;
  const bool expanded = nav && (nav->playerExpanded || nav->tab == DesktopNavTab::player);
  // Layout has not run yet on the first build, so the window's width stands in for the bar's.
  if (width_ <= 0) width_ = kit::mediaOf(ctx).size.width;
  const double width = width_;

  const auto t = track();
  const std::optional<MediaItem> item =
      controller_ ? controller_->mediaSession().item.value() : std::nullopt;
  // The session's artwork comes first; the track's own is used when the session item is absent or
  // names none.
  std::optional<std::string> artwork = item && item->artUri ? item->artUri : std::nullopt;
  if (!artwork && t) artwork = t->artwork;
  lookupHeatmap();

  const bool playing = controller_ ? controller_->activePlayerView().playing() : false;
  if (playing != playing_) {
    playing_ = playing;
    // The ticker may notify listeners through refreshProgress, so its update waits until this
    // build is over.
    auto weak = weakThis<DesktopPlayerBarState>();
    afterFrame_ = kit::Timer::once(0ms, [weak] {
      if (auto self = weak.lock(); self && self->mounted()) self->updatePulseTicker();
    });
  }
  // Buffering during playback does not count as loading, so the play button keeps its pause icon
  // through a short stall.
  const ProcessingState ps = playback_.processing;
  const bool loading =
      (ps == ProcessingState::loading || ps == ProcessingState::buffering) && !playing;
  // Recorded in each build, together with the flag below, as the reference for onDuration.
  builtDuration_ = durationMs();
  builtHasDuration_ = hasDuration();
  std::optional<BestMoment> best;
  if (heatmap_)
    best = bestMomentFractions(builtHasDuration_, heatmap_->best_start_sec, heatmap_->best_end_sec,
                               builtDuration_);
  const ProgressBarCompanion companion = uiPreferences().progressBarCompanion.value();
  const bool companionShown = companion != ProgressBarCompanion::none;
  const ScrubZone zone = scrubZone(companionShown);

  const ProfileTheme& profile = appProfileTheme().value();
  const bool trackMode = profile.mode == ProfileThemeMode::track && t.has_value();
  // Must come before barColors, which takes tint_: a cached tint or a cleared one then counts in
  // this same build.
  setTintSource(trackMode && artwork && !artwork->empty() ? artwork : std::nullopt);
  const BarColors colors = barColors(theme, trackMode, tint_);

  kit::AnimationController& hoverAnim = hover(ctx);

  // The box: the split fill under the content row.
  ViewPtr content = kit::row(
      {kit::expanded(leftBlock(ctx, theme, p, t, item, artwork), 10),
       kit::sizedBox(12, std::nullopt),
       kit::expanded(kit::center(kit::constrained(kit::BoxConstraints(0, 620, 0, kit::kInfinity),
                                                  transport(p, t, loading))),
                     14),
       kit::sizedBox(12, std::nullopt),
       kit::expanded(kit::align(kit::Alignment::centerRight(),
                                kit::fitted(kit::BoxFit::scaleDown, rightBlock(p, expanded),
                                            kit::Alignment::centerRight())),
                     11)},
      {.crossAxisAlignment = kit::CrossAxisAlignment::center});
  kit::BoxDecoration box;
  box.color = kc(colors.fill);
  box.borderRadius = kit::BorderRadius::circular(12);
  box.border = kit::BorderSide{kc(colors.border), 1};
  auto weak = weakThis<DesktopPlayerBarState>();
  // Wraps a handler so that it gets the state only while that is alive and mounted, as the tree
  // may still deliver an event after the state is gone.
  auto with = [weak](auto fn) {
    return [weak, fn](const kit::PointerEvent& e) {
      if (auto self = weak.lock(); self && self->mounted()) fn(*self, e);
    };
  };
  ViewPtr container = kit::keyed(
      kit::Key("desktop_player_bar_container"),
      kit::mouseRegion(
          {.onEnter = with(
               [](DesktopPlayerBarState& s, const kit::PointerEvent&) { s.setBarHovered(true); }),
           .onExit = with(
               [](DesktopPlayerBarState& s, const kit::PointerEvent&) { s.setBarHovered(false); })},
          kit::decorated(
              box,
              kit::clipRRect(
                  kit::BorderRadius::circular(12),
                  kit::stack({kit::fill(kit::customPaint(
                                  std::make_shared<SplitFillPainter>(&progress_, kc(colors.split)),
                                  {0, 0})),
                              kit::fill(kit::padding(kit::EdgeInsets::symmetric(18, 0), content))},
                             kit::Alignment::topLeft(), kit::StackFit::expand)))));

  // The container starts at kBarContainerTop, which leaves the strip above it to the progress
  // line. Later layers lie on top, so the scrub zone receives the pointer before the container
  // does.
  kit::Children layers{
      kit::positioned({.left = 0, .top = kBarContainerTop, .right = 0, .bottom = 0},
                      kit::padding(kit::EdgeInsets::symmetric(0, 6), container))};
  // With the player expanded, the line, the scrub zone and the pills are left out, and the bar
  // offers no seeking.
  if (!expanded) {
    ProgressCompanionOptions o;
    o.companion = companion;
    o.accent = kc(s.primary);
    o.playing = playing;
    // The painter listens to paint_ through this pointer, so ticks repaint it without a rebuild.
    o.frame = &paint_;
    o.emphasis = &hoverAnim;
    if (best) {
      o.segmentShown = true;
      o.segmentStart = best->start;
      o.segmentEnd = best->end;
    }
    // Ignores the pointer, because it overlaps the scrub zone and the buttons' area but is only
    // drawn.
    layers.push_back(kit::positioned(
        {.left = 0, .top = 0, .right = 0, .height = kBarOverlay + 12},
        kit::keyed(
            kit::Key("desktop_top_progress_paint"),
            kit::ignorePointer(
                true, kit::customPaint(std::make_shared<ProgressCompanionPainter>(o), {0, 0})))));
    kit::PointerHandlers h;
    h.onDown = with([](DesktopPlayerBarState& s, const kit::PointerEvent& e) { s.onScrubDown(e); });
    h.onMove = with([](DesktopPlayerBarState& s, const kit::PointerEvent& e) { s.onScrubMove(e); });
    h.onUp =
        with([](DesktopPlayerBarState& s, const kit::PointerEvent& e) { s.endScrub(e, true); });
    // A cancelled pointer drops the preview and leaves playback where it was.
    h.onCancel =
        with([](DesktopPlayerBarState& s, const kit::PointerEvent& e) { s.endScrub(e, false); });
    // The zone's top and height depend on whether a companion is shown, and its opaque hit
    // behaviour makes the empty box inside it catch the pointer.
    layers.push_back(kit::positioned(
        {.left = 0, .top = zone.top, .right = 0, .height = zone.height},
        kit::keyed(
            kit::Key("desktop_progress_scrub_zone"),
            kit::mouseRegion({.onEnter = with([](DesktopPlayerBarState& s,
                                                 const kit::PointerEvent& e) { s.onZoneEnter(e); }),
                              .onExit = with([](DesktopPlayerBarState& s,
                                                const kit::PointerEvent&) { s.onZoneExit(); }),
                              .onHover = with([](DesktopPlayerBarState& s,
                                                 const kit::PointerEvent& e) { s.onZoneHover(e); }),
                              .cursor = builtHasDuration_ ? "pointer" : "default"},
                             kit::listener(std::move(h), kit::sizedBox(std::nullopt, std::nullopt),
                                           kit::HitBehavior::opaque)))));
    // The time pills fade in with the hover animation.
    layers.push_back(kit::positioned(
        {.left = 0, .top = 0, .right = 0, .height = kBarOverlay},
        kit::ignorePointer(
            true, kit::listenableBuilder(
                      *pillsSource_, [this, width, companionShown](kit::BuildContext&) -> ViewPtr {
                        const double eased =
                            easeOutCubic()->transform(hover_ ? hover_->value() : 0);
                        // Nothing is built for a nearly invisible fade or for a bar under 120
                        // pixels, where the pills would have no room.
                        if (eased <= 0.01 || width < 120) return kit::sizedBox(0.0, 0.0);
                        const ProgressSnapshot& tm = times_.value();
                        ProgressTimePillsOptions o;
                        o.barWidth = width;
                        o.barHeight = kBarOverlay;
                        o.visibility = eased;
                        o.raised = companionShown;
                        o.position = tm.position;
                        o.duration = tm.length;
                        o.hovering = tm.hoverX.has_value();
                        o.hoverX = tm.hoverX;
                        if (auto ms = hoverTimeMs(tm.hasLength, tm.hoverX, width,
                                                  tm.length.count() / 1000))
                          o.hoverTime = Micros(*ms * 1000);
                        return progressTimePills(o);
                      }))));
  }
  return kit::sizedBox(
      std::nullopt, kBarHeight,
      sizeProbe(
          [weak](kit::Size size) {
            const double w = size.width;
            auto self = weak.lock();
            // The equality check ends the cycle: a rebuild lays the bar out again, and the same
            // width then asks for no further rebuild.
            if (!self || w == self->width_) return;
            self->width_ = w;
            // Layout may not change the tree: rebuild on the next turn.
            self->widthTimer_ = kit::Timer::once(0ms, [weak] {
              if (auto s = weak.lock(); s && s->mounted()) s->setState();
            });
          },
          kit::stack(std::move(layers), kit::Alignment::topLeft(), kit::StackFit::expand)));
}

ViewPtr DesktopPlayerBarState::leftBlock(kit::BuildContext&, const ThemeContext& theme,
                                         const ControlPalette& p,
                                         const std::optional<core::Track>& t,
                                         const std::optional<MediaItem>& item,
                                         const std::optional<std::string>& artwork) {
  const auto& s = theme.theme.colors;
  auto weak = weakThis<DesktopPlayerBarState>();
  // Like `with` in build, but for taps that carry no event.
  auto act = [weak](auto fn) {
    return [weak, fn] {
      if (auto self = weak.lock(); self && self->mounted()) fn(*self);
    };
  };
  DesktopNavState* nav = view().options.nav;

  // Cover.
  kit::BoxDecoration coverBox;
  coverBox.color = kc(s.surfaceContainerHighest);
  coverBox.borderRadius = kit::BorderRadius::circular(10);
  // Serves both as the cover without artwork and as the view shown when the artwork fails to load.
  ViewPtr glyph =
      kit::center(kit::icon("music_note", {.size = 22, .color = kc(s.onSurfaceVariant)}));
  if (waveStarting_ && !artwork)
    glyph = kit::center(kit::sizedBox(20, 20, spinner(kc(s.primary), 2)));
  ViewPtr coverInner = artwork ? networkArtwork(*artwork, {.size = 52, .errorView = glyph}) : glyph;
  kit::Gestures cg;
  cg.behavior = kit::HitBehavior::opaque;
  // Asks for the track at the time of the tap: with one the tap opens or closes the player,
  // without one it starts the wave.
  cg.onTap = act([nav](DesktopPlayerBarState& self) {
    if (self.track()) {
      if (nav) nav->setPlayerExpanded(!nav->playerExpanded);
    } else {
      self.startDefaultWave();
    }
  });
  if (t)
    cg.onSecondaryTap =
        act([t](DesktopPlayerBarState& self) { showTrackActions(self.context(), *t); });
  ViewPtr cover = kit::keyed(
      kit::Key("desktop_bar_cover"),
      kit::mouseRegion(
          {.cursor = "pointer"},
          kit::gestureDetector(
              std::move(cg),
              kit::sizedBox(52, 52,
                            kit::decorated(coverBox, kit::clipRRect(kit::BorderRadius::circular(10),
                                                                    coverInner))))));

  // Title and artist.
  std::string title = t ? t->title : item ? item->title : "";
  // An empty title falls back to the idle text; an artist has no fallback, and its line is left
  // out when blank.
  if (title.empty()) title = translate("Ничего не играет");
  std::string artist = t ? t->artist : item ? item->artist : "";
  kit::Children lines{trackTitleLink(title, t && canOpenTrackAlbum(*t), kc(s.onSurface),
                                     kc(s.onSurfaceVariant),
                                     act([nav](DesktopPlayerBarState& self) {
                                       if (auto tr = self.track()) {
                                         openTrackAlbum(nav, *tr);
                                       } else {
                                         self.startDefaultWave();
                                       }
                                     }))};
  if (!trimmed(artist).empty()) {
    kit::TextStyle a;
    a.size = 12.5;
    a.color = kc(s.onSurfaceVariant);
    kit::Gestures ag;
    ag.behavior = kit::HitBehavior::opaque;
    // An artist known from the session item alone is shown but does nothing when tapped, as
    // openArtistFor needs a track.
    if (t && !trimmed(t->artist).empty()) {
      ag.onTap = [nav, tr = *t] { openArtistFor(nav, tr); };
    }
    lines.push_back(kit::sizedBox(std::nullopt, 2));
    lines.push_back(kit::mouseRegion(
        {.cursor = "pointer"},
        kit::gestureDetector(std::move(ag),
                             kit::text(artist, a, {.maxLines = 1, .softWrap = false}))));
  }
  kit::Children row{cover, kit::sizedBox(12, std::nullopt),
                    kit::expanded(kit::column(
                        std::move(lines), {.mainAxisAlignment = kit::MainAxisAlignment::center,
                                           .crossAxisAlignment = kit::CrossAxisAlignment::start}))};
  if (t) {
    kit::BoxDecoration pill;
    pill.color = kit::Color{1, 1, 1, 0.055};
    pill.borderRadius = kit::BorderRadius::circular(999);
    Action notInterested;
    if (controller_)
      notInterested = [c = controller_, tr = *t] { kit::spawn(notInterestedAndSkip(*c, tr)); };
    row.push_back(kit::sizedBox(10, std::nullopt));
    row.push_back(kit::keyed(
        kit::Key("desktop_player_track_actions"),
        kit::decorated(
            pill, kit::padding(
                      kit::EdgeInsets::only(3, 2, 3, 2),
                      kit::row({likeButton({.track = t,
                                            .iconSize = 19,
                                            .buttonSize = 30,
                                            .palette = likeButtonPalette(theme)}),
                                hoverIconButton(p, translate("Не интересно"), std::string("block"),
                                                false, 30, 17, std::move(notInterested))},
                               {.mainAxisSize = kit::MainAxisSize::min})))));
  }
  return kit::row(std::move(row), {.crossAxisAlignment = kit::CrossAxisAlignment::center});
}

ViewPtr DesktopPlayerBarState::transport(const ControlPalette& p,
                                         const std::optional<core::Track>& t, bool loading) {
  PlayerController* c = controller_;
  auto weak = weakThis<DesktopPlayerBarState>();
  // Makes a button action from a controller method that returns a task. With no controller the
  // action is empty, so the button has nothing to run.
  auto run = [c](kit::Task<void> (PlayerController::*op)()) -> Action {
    if (!c) return {};
    return [c, op] { kit::spawn(quietly((c->*op)())); };
  };
  // Skipping needs a track as well as a controller; shuffle and repeat are settings and work
  // without a track.
  const bool withTrack = c && t;
  ViewPtr shuffle =
      hoverIconButton(p, translate("Вперемешку"), std::string("shuffle"), c && c->shuffle.value(),
                      34, 19, run(&PlayerController::toggleShuffle));
  ViewPtr prev =
      hoverIconButton(p, translate("Предыдущий"), std::string("skip_previous"), false, 34, 25,
                      withTrack ? run(&PlayerController::skipPrevious) : Action{});
  ViewPtr next = hoverIconButton(p, translate("Следующий"), std::string("skip_next"), false, 34, 25,
                                 withTrack ? run(&PlayerController::skipNext) : Action{});
  ViewPtr play =
      kit::keyed(kit::Key("desktop_player_play"), playPauseButton(p, playing_, loading, [weak] {
                   auto self = weak.lock();
                   if (!self || !self->mounted()) return;
                   PlayerController* pc = self->controller_;
                   // Without a controller or track the button starts the wave, so it has a use in
                   // an empty player too.
                   if (!pc || !self->track()) {
                     self->startDefaultWave();
                   } else if (self->playing_) {
                     kit::spawn(quietly(pc->pause()));
                   } else {
                     kit::spawn(quietly(pc->play()));
                   }
                 }));
  ViewPtr repeat;
  if (!c) {
    repeat = hoverIconButton(p, translate("Повтор"), std::string("repeat"), false, 34, 19, {});
  } else {
    const RepeatMode mode = c->repeatMode();
    // Repeating a single track counts as "one" whichever way it was set, and it wins over
    // repeating the queue: the two are never shown together.
    const bool one = mode == RepeatMode::one || (t && c->isRepeatingTrack(*t));
    const bool all = !one && mode == RepeatMode::all;
    repeat = hoverIconButton(p,
                             translate(one   ? "Повтор трека"
                                       : all ? "Повтор очереди"
                                             : "Повтор"),
                             std::string(one ? "repeat_one" : "repeat"), one || all, 34, 19,
                             run(&PlayerController::cycleRepeat));
  }
  kit::Children items{shuffle, kit::sizedBox(6, std::nullopt), prev,
                      kit::sizedBox(10, std::nullopt), play};
  if (t && playerBarDownloadSlot()) {
    // The slot may be set and still return no view for this track; the gap is then left out along
    // with the control.
    if (ViewPtr d = playerBarDownloadSlot()(*t)) {
      items.push_back(kit::sizedBox(6, std::nullopt));
      items.push_back(d);
    }
  }
  items.push_back(kit::sizedBox(10, std::nullopt));
  items.push_back(next);
  items.push_back(kit::sizedBox(6, std::nullopt));
  items.push_back(repeat);
  return kit::row(std::move(items), {.crossAxisAlignment = kit::CrossAxisAlignment::center,
                                     .mainAxisSize = kit::MainAxisSize::min});
}

// "Слушать вместе", rebuilt with the room's state and unread count.
ViewPtr roomButton(const ControlPalette& p, std::function<void()> openRoom) {
  const std::function<PlayerBarRoom()>& source = playerBarRoomSource();
  const PlayerBarRoom now = source ? source() : PlayerBarRoom{};
  // With no notifier to listen to, the button is built once and changes only when the bar is
  // rebuilt.
  if (!now.changes) return listenTogetherButton(p, now.inRoom, now.unread, std::move(openRoom));
  return kit::listenableBuilder(*now.changes, [p, openRoom](kit::BuildContext&) {
    // Read again on each rebuild, because the room captured outside would keep the state and
    // unread count of the first build.
    const std::function<PlayerBarRoom()>& source = playerBarRoomSource();
    const PlayerBarRoom r = source ? source() : PlayerBarRoom{};
    return listenTogetherButton(p, r.inRoom, r.unread, openRoom);
  });
}

ViewPtr DesktopPlayerBarState::rightBlock(const ControlPalette& p, bool expanded) {
  DesktopNavState* nav = view().options.nav;
  kit::Children items;
  if (nav && nav->rightSideEnabled) {
    for (auto [mode, tip, glyph] : {std::tuple{DesktopSideMode::lyrics, "Текст песни", "lyrics"},
                                    std::tuple{DesktopSideMode::queue, "Очередь", "queue_music"}}) {
      // With the player expanded neither button is marked, since the bar then does not show the
      // side panel as open.
      const bool active = !expanded && nav->sideMode == mode;
      items.push_back(hoverIconButton(p, translate(tip), std::string(glyph), active, 34, 19,
                                      [nav, mode = mode, expanded] {
                                        if (expanded) {
                                          // From the expanded player the click first collapses it
                                          // and then picks the tab; from the bar it hands the mode
                                          // to setSideMode.
                                          nav->setPlayerExpanded(false);
                                          nav->setSideTab(mode);
                                        } else {
                                          nav->setSideMode(mode);
                                        }
                                      }));
    }
  }
  items.push_back(roomButton(p, view().options.openRoom));
  PlayerController* c = controller_;
  VolumeGroupModel v;
  v.volume = c ? c->volume.value() : localVolume_.value();
  v.muted = c ? c->muted.value() : localMuted_.value();
  auto weak = weakThis<DesktopPlayerBarState>();
  v.onToggleMute = [weak] {
    auto self = weak.lock();
    if (!self || !self->mounted()) return;
    if (self->controller_) {
      kit::spawn(quietly(self->controller_->toggleMute()));
    } else {
      self->setState([&] { self->localMuted_.set(!self->localMuted_.value()); });
    }
  };
  v.onChanged = [weak](double value) {
    auto self = weak.lock();
    if (!self || !self->mounted()) return;
    if (self->controller_) {
      kit::spawn(quietly(self->controller_->setVolume(value)));
    } else {
      self->setState([&] {
        self->localVolume_.set(value);
        // Dragging to the bottom, 0.001 or less, also mutes, and a higher value lifts the mute
        // again, so icon and slider agree.
        self->localMuted_.set(value <= 0.001);
      });
    }
  };
  items.push_back(volumeGroup(p, std::move(v)));
  items.push_back(hoverIconButton(p, translate(expanded ? "Свернуть" : "Развернуть"),
                                  std::string(expanded ? "close_fullscreen" : "open_in_full"),
                                  expanded, 34, 19, [nav] {
                                    if (nav) nav->setPlayerExpanded(!nav->playerExpanded);
                                  }));
  // The menu gets the track as it was at this build, and the same track decides the offset, so
  // entries and placement match.
  const std::optional<core::Track> t = track();
  items.push_back(moreMenuButton(
      kit::Color::fromARGB(p.onSurfaceVariant),
      [c, t, nav](std::function<kit::BuildContext*()> where) {
        return playerBarMenuItems(std::move(where), c, t, nav);
      },
      "desktop_player_more", playerBarMenuOffset(t.has_value())));
  return kit::row(std::move(items), {.crossAxisAlignment = kit::CrossAxisAlignment::center,
                                     .mainAxisSize = kit::MainAxisSize::min});
}

std::unique_ptr<kit::StateBase> DesktopPlayerBarView::createState() const {
  return std::make_unique<DesktopPlayerBarState>();
}

}  // namespace

ViewPtr desktopPlayerBar(DesktopPlayerBarOptions options) {
  return std::make_shared<DesktopPlayerBarView>(std::move(options));
}

// The room's state is supplied from outside by assigning to this reference. It starts empty, which
// shows the button as outside a room, and assigning does not rebuild a bar that is already shown.
std::function<PlayerBarRoom()>& playerBarRoomSource() {
  static std::function<PlayerBarRoom()> source;
  return source;
}

// Starts empty too, and the transport row then has no download control; set it before the bar is
// built for the control to appear at once.
PlayerBarTrackControl& playerBarDownloadSlot() {
  static PlayerBarTrackControl slot;
  return slot;
}

}  // namespace zevo::ui
