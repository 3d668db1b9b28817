/*
 * Draws the full player's seek bar and redraws it from the player's own streams. A slot view asks
 * for the track's heatmap, turns the answer into a best moment, a label and a tap action, and
 * passes them to the bar as options. The bar takes its fraction from the finger while a drag is
 * held and from the controller's position otherwise, so both sources end in one painter. Seeks go
 * out as detached tasks, and the position stream brings their effect back to the bar.
 */
#include "ui/player_screens/full_player/full_player_seek_bar.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>

#include "toolkit/ui/scheduler/animation_clock.h"
#include "toolkit/ui/widgets/gestures.h"
#include "toolkit/ui/widgets/implicit_animations.h"
#include "toolkit/ui/widgets/views.h"
#include "ui/base/i18n/translate.h"
#include "ui/common/helpers/player_time.h"
#include "ui/common/motion/motion_gate.h"
#include "ui/common/motion/phase_drivers.h"
#include "ui/player/player_controller.h"
#include "ui/player_screens/full_player/full_player_rules.h"
#include "ui/player_screens/player_bar_actions.h"
#include "ui/player_screens/side_panel/panel_colors.h"
#include "ui/player_screens/side_panel/queue_actions.h"
#include "ui/player_screens/track_heatmap_cache.h"

namespace zevo::ui {
namespace {

using kit::ViewPtr;
using namespace std::chrono_literals;

// Returned by reference so that setSeekBarHeatmaps can write the pointer. The cache is not owned:
// whoever installs one keeps it alive until another, or null, takes its place.
TrackHeatmapCache*& installedHeatmaps() {
  static TrackHeatmapCache* cache = nullptr;
  return cache;
}

TrackHeatmapCache& heatmaps() {
  TrackHeatmapCache* c = installedHeatmaps();
  return c ? *c : trackHeatmapCache();
}

// Prefers the length the player reports, in microseconds, and falls back on the track's own
// seconds while that is missing or zero: 215,000,000 µs gives 215.0. A result of 0 means the
// length is unknown.
double durationSeconds(PlayerController* c) {
  if (!c) return 0;
  if (auto d = c->duration(); d && d->count() > 0) return double(d->count()) / 1e6;
  if (auto t = c->currentTrack(); t && t->duration_sec > 0) return t->duration_sec;
  return 0;
}

class SeekBarView : public kit::StatefulView {
 public:
  explicit SeekBarView(FullPlayerSeekBarOptions o) : options(std::move(o)) {}
  FullPlayerSeekBarOptions options;
  std::unique_ptr<kit::StateBase> createState() const override;
};

class SeekBarState : public kit::State<SeekBarView> {
 public:
  void initState() override {
    // Made before the subscriptions, because build dereferences wave_ without a check.
    wave_ = std::make_unique<CyclePhase>(kit::AnimationClock::instance(), 1.1, false);
    if (PlayerController* c = playerController()) {
      playing_ = c->activePlayerView().playing();
      subs_.push_back(c->playingStream().listen([this](const bool& on) {
        if (on == playing_ || !mounted()) return;
        setState([&] { playing_ = on; });
      }));
      // The event's own value is ignored; it is a tick for build, which reads the position from
      // the controller itself.
      subs_.push_back(c->positionStream().listen([this](const Micros&) {
        if (mounted()) setState();
      }));
    }
  }
  void dispose() override {
    // The listeners capture a bare this, so they are cancelled before the state and its wave go
    // away.
    for (auto& s : subs_) s.cancel();
    wave_.reset();
  }

  ViewPtr build(kit::BuildContext& ctx) override {
    const FullPlayerSeekBarOptions& o = view().options;
    const PanelColors p = panelColorsOf(ctx);
    PlayerController* c = playerController();
    const double d = durationSeconds(c);
    double fraction = 0;
    // The finger wins over the player, so position ticks during a drag do not pull the bar back.
    if (dragValue_) {
      fraction = *dragValue_;
    } else if (c && d * 1000 >= 1) {
      // Both sides are whole milliseconds: 61,500,000 µs of a 205 s track is 61500 / 205000 = 0.3.
      // The guard above keeps the floored divisor at 1 or more, and the clamp holds a position
      // past the end at 1.
      fraction = std::clamp(double(c->position().count() / 1000) / std::floor(d * 1000), 0.0, 1.0);
    }
    const bool animate = playing_ && motionGateOf(ctx).allowed();
    wave_->run(animate);
    // The moment's ends are fractions of the track like the progress itself, and both count as
    // inside.
    const bool inBest =
        o.bestMoment && o.bestMoment->start <= fraction && fraction <= o.bestMoment->end;

    kit::Color segment = kit::Color::lerp(p.primary, kit::kWhite, 0.18).withOpacity(0.8);
    auto painter = std::make_shared<WaveProgressPainter>(
        WaveProgressPainter::Inputs{.progress = fraction,
                                    .phase = &wave_->phase(),
                                    .animate = animate,
                                    .played = p.primary,
                                    .rest = p.onSurface.withOpacity(0.16),
                                    .segment = segment,
                                    .best = o.bestMoment,
                                    .dragging = dragValue_.has_value()});
    kit::Gestures g;
    g.behavior = kit::HitBehavior::opaque;
    // The length is captured from this build, so a tap is measured against the same duration the
    // bar was drawn with.
    g.onTapDown = [this, d](const kit::TapDetails& t) { seekAt(d, t.localPosition.x); };
    g.onHorizontalDragStart = [this](const kit::DragStartDetails& s) { drag(s.localPosition.x); };
    g.onHorizontalDragUpdate = [this](const kit::DragUpdateDetails& u) { drag(u.localPosition.x); };
    // Updates move dragValue_ alone and the seek waits for the release: 0.25 of a 200 s track
    // seeks to 50 s. The value is read before it is reset, since the reset hands the bar back to
    // the player's position.
    g.onHorizontalDragEnd = [this, d](const kit::DragEndDetails&) {
      if (dragValue_) seekTo(d * *dragValue_);
      if (mounted()) setState([&] { dragValue_.reset(); });
    };
    // A cancelled drag drops its value without seeking.
    g.onDragCancel = [this] {
      if (mounted()) setState([&] { dragValue_.reset(); });
    };
    ViewPtr track = kit::gestureDetector(
        std::move(g),
        kit::sizedBox(o.width, 30, kit::repaintBoundary(kit::customPaint(painter, {o.width, 30}))));

    kit::TextStyle time;
    time.size = 12.5;
    time.weight = 500;
    time.tabularFigures = true;
    time.color = p.onSurfaceVariant.withOpacity(0.78);
    kit::Children row{
        kit::text(elapsedTimeText(d, fraction), time, {.maxLines = 1, .softWrap = false}),
        kit::sizedBox(8, std::nullopt)};
    // The middle cell expands with or without the chip, which keeps the two times at the outer
    // edges.
    row.push_back(
        kit::expanded(o.bestMoment ? kit::center(chip(p, d, inBest)) : kit::sizedBox(0, 0)));
    row.push_back(kit::sizedBox(8, std::nullopt));
    row.push_back(
        kit::text(remainingTimeText(d, fraction), time, {.maxLines = 1, .softWrap = false}));
    return kit::column(
        {track, kit::sizedBox(std::nullopt, 2),
         kit::constrained(
             kit::BoxConstraints{0, kit::kInfinity, 24, kit::kInfinity},
             kit::row(std::move(row), {.crossAxisAlignment = kit::CrossAxisAlignment::center}))},
        {.crossAxisAlignment = kit::CrossAxisAlignment::stretch});
  }

 private:
  // Needs bestMoment to be set, as build checks first. An empty label falls back on the moment's
  // start as a time; when the duration is unknown too, the title stands alone.
  ViewPtr chip(const PanelColors& p, double d, bool inBest) {
    const FullPlayerSeekBarOptions& o = view().options;
    std::string text = i18n::translate("Лучший момент");
    std::string label = o.label;
    if (label.empty() && d > 0) label = elapsedTimeText(d, o.bestMoment->start);
    if (!label.empty()) text += " · " + label;
    kit::TextStyle s;
    s.size = 11.5;
    s.weight = 600;
    s.letterSpacing = -0.1;
    s.tabularFigures = true;
    s.color = inBest ? p.onSurface : p.onSurface.withOpacity(0.86);
    kit::BoxDecoration box;
    box.color = inBest ? p.primary.withOpacity(0.16) : p.onSurface.withOpacity(0.07);
    box.border =
        kit::BorderSide{inBest ? p.primary.withOpacity(0.34) : p.onSurface.withOpacity(0.11), 0.8};
    box.borderRadius = kit::BorderRadius::circular(999);
    ViewPtr body = kit::decorated(
        box, kit::padding(
                 kit::EdgeInsets::symmetric(10, 3.5),
                 kit::row({kit::icon("graphic_eq",
                                     {.size = 13.5,
                                      .color = inBest ? p.primary : p.primary.withOpacity(0.88)}),
                           kit::sizedBox(5, std::nullopt),
                           kit::flexible(kit::text(text, s, {.maxLines = 1, .softWrap = false}))},
                          {.crossAxisAlignment = kit::CrossAxisAlignment::center,
                           .mainAxisSize = kit::MainAxisSize::min})));
    if (!o.onTap) return body;
    kit::Gestures g;
    g.behavior = kit::HitBehavior::opaque;
    g.onTap = o.onTap;
    return kit::mouseRegion({.cursor = "pointer"}, kit::gestureDetector(std::move(g), body));
  }
  // Maps x to a fraction of the bar: 90 of a 360 px bar is 0.25. The lower bound of 1 avoids
  // dividing by the default width of 0, and an x outside the bar lands on an end.
  double fractionAt(double x) const {
    return std::clamp(x / std::max(view().options.width, 1.0), 0.0, 1.0);
  }
  void drag(double x) {
    if (mounted()) setState([&] { dragValue_ = fractionAt(x); });
  }
  void seekAt(double d, double x) { seekTo(d * fractionAt(x)); }
  // Rounds to the nearest microsecond, so 12.3456789 s becomes 12,345,679 µs. The controller is
  // fetched at the time of the seek, and without one nothing happens.
  static void seekTo(double seconds) {
    if (PlayerController* c = playerController())
      kit::spawn(quietly(c->seek(Micros{static_cast<std::int64_t>(std::llround(seconds * 1e6))})));
  }

  bool playing_ = false;
  // Holds the fraction under the finger during a drag; empty means the bar follows the player.
  std::optional<double> dragValue_;
  std::unique_ptr<CyclePhase> wave_;
  std::vector<kit::Subscription> subs_;
};

std::unique_ptr<kit::StateBase> SeekBarView::createState() const {
  return std::make_unique<SeekBarState>();
}

// Wraps the bar with the heatmap request, so the bar itself knows nothing of tracks or caches.
class SeekBarSlotView : public kit::StatefulView {
 public:
  SeekBarSlotView(std::optional<core::Track> t, double w) : track(std::move(t)), width(w) {}
  std::optional<core::Track> track;
  double width = 0;
  std::unique_ptr<kit::StateBase> createState() const override;
};

class SeekBarSlotState : public kit::State<SeekBarSlotView> {
 public:
  void initState() override {
    // The request starts here alone, so another track needs a new key, and with it a new state, to
    // get its own heatmap.
    if (const auto& t = view().track) kit::spawn(load(weakThis<SeekBarSlotState>(), *t));
  }
  ViewPtr build(kit::BuildContext&) override {
    const auto& t = view().track;
    const double d = t ? t->duration_sec : 0;
    FullPlayerSeekBarOptions o;
    o.width = view().width;
    // A plain bar stands in until the heatmap arrives, and stays when the lookup fails or the
    // length is unknown. Writing the test as !(d > 0) also catches a NaN length.
    if (!heatmap_ || !(d > 0)) return fullPlayerSeekBar(std::move(o));
    o.bestMoment = bestMomentOf(heatmap_->best_start_sec, heatmap_->best_end_sec, d);
    o.label = formatSeekSeconds(heatmap_->best_start_sec);
    // Copied into the tap handler, which therefore does not depend on this state still being
    // alive.
    const double start = heatmap_->best_start_sec;
    o.onTap = [start] {
      // Rounds to whole milliseconds before widening: 42.1234 s becomes 42123 ms, then 42,123,000
      // µs.
      if (PlayerController* c = playerController())
        kit::spawn(quietly(c->seek(Micros{std::llround(start * 1000) * 1000})));
    };
    return fullPlayerSeekBar(std::move(o));
  }

 private:
  // Static and given a weak pointer, because the lookup can outlast the slot. The track is taken
  // by value for the same reason, and a lookup that throws counts as no heatmap.
  static kit::Task<void> load(std::weak_ptr<SeekBarSlotState> weak, core::Track t) {
    std::optional<core::TrackHeatmap> h;
    try {
      h = co_await heatmaps().lookup(t);
    } catch (...) {
    }
    auto s = weak.lock();
    // Locked after the wait, so a slot removed meanwhile is neither kept alive by the request nor
    // updated.
    if (!s || !s->mounted() || !h) co_return;
    s->setState([&] { s->heatmap_ = std::move(h); });
  }
  std::optional<core::TrackHeatmap> heatmap_;
};

std::unique_ptr<kit::StateBase> SeekBarSlotView::createState() const {
  return std::make_unique<SeekBarSlotState>();
}

}  // namespace

ViewPtr fullPlayerSeekBar(FullPlayerSeekBarOptions options) {
  return std::make_shared<SeekBarView>(std::move(options));
}

// Takes effect for lookups that start afterwards; a slot that already has its heatmap keeps it.
void setSeekBarHeatmaps(TrackHeatmapCache* cache) {
  installedHeatmaps() = cache;
}

ViewPtr seekBarSlot(std::optional<core::Track> track, double width) {
  return std::make_shared<SeekBarSlotView>(std::move(track), width);
}

}  // namespace zevo::ui
