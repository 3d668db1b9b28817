/*
 * Draws the seek bar and turns taps and drags on it into seeks on the player controller. Position
 * and length events reach the state through two subscriptions, the position ones thinned by
 * SeekPositionFilter, and a rebuild turns them into a fraction, a time text and the painter's
 * inputs. A running drag overrides the player's position in the drawing, and the player is asked
 * to seek when the drag ends. The width that turns a pointer's x into a fraction comes from a size
 * probe around the painted bar, so gestures depend on a layout having reported it.
 */
#include "ui/player_screens/seek_bar.h"

#include <algorithm>
#include <cmath>

#include "toolkit/ui/overlays/navigator.h"
#include "toolkit/ui/widgets/gestures.h"
#include "toolkit/ui/widgets/views.h"
#include "ui/base/i18n/translate.h"
#include "ui/base/ui_preferences.h"
#include "ui/base/window_controller.h"
#include "ui/common/helpers/player_time.h"
#include "ui/common/painters/seek_track_painter.h"
#include "ui/player/player_controller.h"
#include "ui/player_screens/player_bar_actions.h"
#include "ui/player_screens/screen_style.h"
#include "ui/player_screens/size_probe.h"
#include "ui/shell/frame/app_theme_scope.h"

namespace zevo::ui {
namespace {

using Micros = std::chrono::microseconds;
using namespace std::chrono_literals;
using kit::ViewPtr;

class SeekBarView : public kit::StatefulView {
 public:
  explicit SeekBarView(SeekBarOptions o) : options(std::move(o)) {}
  SeekBarOptions options;
  std::unique_ptr<kit::StateBase> createState() const override;
};

// Holds what outlives a single build: the last position and length taken from the player, the
// hover and drag state, and the measured width.
class SeekBarState : public kit::State<SeekBarView> {
 public:
  void initState() override { listen(); }
  void didUpdateView(const SeekBarView& old) override {
    // Another controller needs new subscriptions, because the old ones would go on reporting the
    // previous player.
    if (old.options.controller != view().options.controller) listen();
    // A track is identified by source and id together. A drag begun on the previous track is
    // dropped, since its fraction would otherwise be applied to the new track's length.
    if (old.options.track.source != view().options.track.source ||
        old.options.track.id != view().options.track.id)
      dragValue_.reset();
  }
  // The stream callbacks capture a plain this, so they must be cancelled before the state goes
  // away.
  void dispose() override {
    positionSub_.cancel();
    durationSub_.cancel();
  }

  ViewPtr build(kit::BuildContext& ctx) override {
    const ThemeContext& theme = themeContextOf(ctx);
    const auto& s = theme.theme.colors;
    const SeekBarOptions& o = view().options;
    const Micros duration = seekBarDuration(duration_, o.track.duration_sec);
    const long long durMs = duration.count() / 1000;
    // Under one whole millisecond the length counts as unknown: the fraction stays 0, no gestures
    // are attached and the thumb is hidden.
    const bool known = durMs >= 1;
    // The clamp covers a position past the length. At 61500 ms of 246000 ms the fraction is 0.25.
    double fraction =
        known ? std::clamp(double(position_.count() / 1000) / double(durMs), 0.0, 1.0) : 0;
    if (dragValue_) fraction = *dragValue_;
    // The time text is derived from the fraction, so it follows the pointer during a drag: 0.5 of
    // 246000 ms shows 123000 ms. Without a length there is nothing to scale, and the raw position
    // is shown.
    const Micros shown = known ? Micros(std::llround(double(durMs) * fraction) * 1000) : position_;
    const bool hasBest =
        known && o.heatmap && durMs > 0 && o.heatmap->best_end_sec > o.heatmap->best_start_sec;
    double bestStart = 0, bestEnd = 0;
    // The best moment is stored in seconds and has to become fractions of the length for the
    // painter.
    if (hasBest) {
      const double secs = double(durMs) / 1000;
      bestStart = std::clamp(o.heatmap->best_start_sec / secs, 0.0, 1.0);
      bestEnd = std::clamp(o.heatmap->best_end_sec / secs, 0.0, 1.0);
    }
    const bool active = hovering_ || dragValue_.has_value();

    SeekTrackInputs in;
    in.progress = fraction;
    in.thickness = active ? 5.5 : 3.5;
    in.trackColour = kc(s.onSurface.withOpacity(0.14));
    in.progressColour = kc(s.primary);
    // Clamping can collapse the range, so it is compared again here. A moment from 200 s to 215 s
    // on a 180 s track gives 1 for both ends, and no segment is drawn.
    in.showSegment = hasBest && bestEnd > bestStart;
    in.segmentStart = bestStart;
    in.segmentEnd = bestEnd;
    in.segmentColour = kc(kit::mix(s.primary, s.secondaryContainer, 0.48));
    in.minSegmentWidth = 6;
    in.thumbRadius = known && active ? 5.5 : 0;
    in.thumbColour = kc(s.primary);

    auto weak = weakThis<SeekBarState>();
    // Wraps a handler so that it runs on the state only while that state is alive and mounted. The
    // handlers hold a weak pointer, so a gesture that arrives late neither touches a dead state
    // nor keeps it alive.
    auto with = [weak](auto fn) {
      return [weak, fn](auto&&... a) {
        if (auto self = weak.lock(); self && self->mounted()) fn(*self, a...);
      };
    };
    ViewPtr bar = kit::customPaint(std::make_shared<SeekTrackPainter>(in), {0, 18});
    if (known) {
      kit::Gestures g;
      g.behavior = kit::HitBehavior::opaque;
      // The tap callback gets no position, so the press remembers x for it.
      g.onTapDown =
          with([](SeekBarState& st, const kit::TapDetails& d) { st.tapX_ = d.localPosition.x; });
      // Clears any drag value first, so the bar goes back to following the player's position after
      // the seek.
      g.onTap = with([](SeekBarState& st) {
        st.setState([&] { st.dragValue_.reset(); });
        st.seekTo(st.fractionAt(st.tapX_));
      });
      // A drag changes just the drawn fraction; no seek is sent while the pointer moves.
      g.onHorizontalDragStart = with([](SeekBarState& st, const kit::DragStartDetails& d) {
        st.setState([&] { st.dragValue_ = st.fractionAt(d.localPosition.x); });
      });
      g.onHorizontalDragUpdate = with([](SeekBarState& st, const kit::DragUpdateDetails& d) {
        st.setState([&] { st.dragValue_ = st.fractionAt(d.localPosition.x); });
      });
      // The value is copied before the reset because the reset empties it, and the seek needs it
      // afterwards.
      g.onHorizontalDragEnd = with([](SeekBarState& st, const kit::DragEndDetails&) {
        const auto v = st.dragValue_;
        st.setState([&] { st.dragValue_.reset(); });
        if (v) st.seekTo(*v);
      });
      // A cancelled drag is forgotten without a seek, and the bar returns to the player's
      // position.
      g.onDragCancel = with([](SeekBarState& st) { st.setState([&] { st.dragValue_.reset(); }); });
      bar = kit::gestureDetector(std::move(g), bar);
    }
    // Hovering thickens the line, shows the thumb when the length is known, and asks for the
    // faster position step in listen().
    bar = kit::mouseRegion({.onEnter = with([](SeekBarState& st, const kit::PointerEvent&) {
                              st.setState([&] { st.hovering_ = true; });
                            }),
                            .onExit = with([](SeekBarState& st, const kit::PointerEvent&) {
                              st.setState([&] { st.hovering_ = false; });
                            }),
                            .cursor = known ? "pointer" : "default"},
                           sizeProbe(
                               [weak](kit::Size size) {
                                 // Stored without a rebuild, as the width is read by later
                                 // gestures and not by the drawing.
                                 if (auto self = weak.lock()) self->width_ = size.width;
                               },
                               kit::keyed(kit::Key("seek_bar_track"), bar)));

    kit::TextStyle time;
    time.size = 11.5;
    time.tabularFigures = true;
    time.color = kc(s.onSurfaceVariant.withOpacity(0.72));
    kit::Children row{kit::text(formatSeekTime(shown), time, {.maxLines = 1, .softWrap = false})};
    if (o.heatmap) row.push_back(bestMomentChip(theme, o.heatmap->best_start_sec));
    row.push_back(kit::text(formatSeekTime(duration), time, {.maxLines = 1, .softWrap = false}));
    return kit::column(
        {bar, kit::sizedBox(std::nullopt, 3),
         kit::row(std::move(row), {.mainAxisAlignment = kit::MainAxisAlignment::spaceBetween,
                                   .crossAxisAlignment = kit::CrossAxisAlignment::center})},
        {.crossAxisAlignment = kit::CrossAxisAlignment::stretch,
         .mainAxisSize = kit::MainAxisSize::min});
  }

 private:
  ViewPtr bestMomentChip(const ThemeContext& theme, double startSec) {
    const auto& s = theme.theme.colors;
    const std::string label = formatSeekSeconds(startSec);
    kit::TextStyle t;
    t.size = 11.5;
    t.weight = 600;
    t.tabularFigures = true;
    t.color = kc(s.onSurfaceVariant.withOpacity(0.84));
    PlayerController* c = view().options.controller;
    kit::Gestures g;
    g.behavior = kit::HitBehavior::opaque;
    // The start is captured by value, so the tap seeks to the moment the chip was built with. A
    // non-finite start is ignored and a negative one becomes 0; 42.5 s becomes 42500 ms, then
    // 42500000 µs.
    g.onTap = [c, startSec] {
      if (!c || !std::isfinite(startSec)) return;
      kit::spawn(quietly(c->seek(Micros(std::llround(std::max(0.0, startSec) * 1000) * 1000))));
    };
    kit::BoxDecoration ink;
    ink.borderRadius = kit::BorderRadius::circular(999);
    return kit::tooltip(
        i18n::translate("Лучший момент") + " · " + label,
        kit::keyed(
            kit::Key("seek_bar_best_moment"),
            kit::mouseRegion(
                {.cursor = "pointer"},
                kit::gestureDetector(
                    std::move(g),
                    kit::decorated(
                        ink,
                        kit::padding(
                            kit::EdgeInsets::symmetric(6, 2),
                            kit::row({kit::icon("graphic_eq", {.size = 13, .color = kc(s.primary)}),
                                      kit::sizedBox(4, std::nullopt),
                                      kit::text(label, t, {.maxLines = 1, .softWrap = false})},
                                     {.crossAxisAlignment = kit::CrossAxisAlignment::center,
                                      .mainAxisSize = kit::MainAxisSize::min})))))));
  }

  // Maps a local x to 0..1. The width counts as at least 1, which avoids a division by zero, and a
  // non-finite x gives 0. With a width of 400, x = 100 gives 0.25 and x = 450 gives 1.
  double fractionAt(double x) const {
    const double w = std::max(1.0, width_);
    return std::isfinite(x) ? std::clamp(x / w, 0.0, 1.0) : 0.0;
  }

  // Works the length out again at the time of the call, since it may have changed after the
  // gesture began. For 200000 ms, v = 0.25 seeks to 50000 ms. Without a controller or a length
  // nothing is sent.
  void seekTo(double v) {
    PlayerController* c = view().options.controller;
    const long long durMs =
        seekBarDuration(duration_, view().options.track.duration_sec).count() / 1000;
    if (!c || durMs <= 0) return;
    kit::spawn(quietly(c->seek(Micros(std::llround(double(durMs) * v) * 1000))));
  }

  // Moves both subscriptions to the view's current controller. The old ones are cancelled first,
  // and the filter is emptied so that the new player's first event passes whatever step the old
  // one had reached.
  void listen() {
    positionSub_.cancel();
    durationSub_.cancel();
    filter_ = {};
    PlayerController* c = view().options.controller;
    if (!c) return;
    position_ = c->position();
    duration_ = c->duration();
    positionSub_ = c->positionStream().listen([this](const Micros& p) {
      if (!mounted()) return;
      const WindowController* w = WindowController::installed();
      // Checked ahead of the filter, so events dropped while hidden do not count as passed, and
      // the first one in a new step after the window returns is shown.
      if (w && !w->isVisible()) return;
      const bool fast = hovering_ || dragValue_.has_value();
      const bool slow = uiPreferences().animationQuality.value() != kit::AnimationQuality::smooth;
      // Without a window controller the step is chosen here, and slow wins over fast: 500 ms even
      // while the bar is hovered.
      const int step = w ? w->tickInterval(200, fast, slow) : (slow ? 500 : fast ? 50 : 200);
      if (!filter_.pass(p, step)) return;
      setState([&] { position_ = p; });
    });
    // Length events are not thinned; an empty one brings back the track's nominal length.
    durationSub_ = c->durationStream().listen([this](const std::optional<Micros>& d) {
      if (mounted()) setState([&] { duration_ = d; });
    });
  }

  // Set only during a drag, as a fraction in 0..1; its presence also marks the bar as active.
  std::optional<double> dragValue_;
  bool hovering_ = false;
  Micros position_{0};
  std::optional<Micros> duration_;
  SeekPositionFilter filter_;
  kit::Subscription positionSub_, durationSub_;
  // The width stays 1 until the probe reports.
  double width_ = 1, tapX_ = 0;
};

std::unique_ptr<kit::StateBase> SeekBarView::createState() const {
  return std::make_unique<SeekBarState>();
}

}  // namespace

// With a step of 200, 1399 ms falls in bucket 6 and 1400 ms in bucket 7, so the second passes.
// Buckets are compared for difference, not order, so a jump backwards into another step passes
// too. A step of 0 or less compares raw microseconds and drops only exact repeats.
bool SeekPositionFilter::pass(std::chrono::microseconds position, int stepMs) {
  const long long bucket = stepMs > 0 ? (position.count() / 1000) / stepMs : position.count();
  if (lastBucket && *lastBucket == bucket) return false;
  lastBucket = bucket;
  return true;
}

std::chrono::microseconds seekBarDuration(std::optional<std::chrono::microseconds> player,
                                          double trackSeconds) {
  if (player) return *player;
  // Rejects NaN, infinity and lengths that are not positive before rounding: 183.4567 s becomes
  // 183457 ms.
  if (std::isfinite(trackSeconds) && trackSeconds > 0)
    return std::chrono::microseconds(std::llround(trackSeconds * 1000) * 1000);
  return std::chrono::microseconds{0};
}

kit::ViewPtr seekBar(SeekBarOptions options) {
  return std::make_shared<SeekBarView>(std::move(options));
}

}  // namespace zevo::ui
