/*
 * Draws the week's rhythm chart and decides when its waves may move. Everything that can start or
 * stop the motion (the quality preference, the page's visibility notifier, the context, a new
 * view) ends in tick(), which asks weekChartGate and then joins or leaves the shared clock. Frames
 * change two notifiers the painter holds pointers to, without setState, while hovering does go
 * through setState because the caption and the labels depend on it.
 */
#include "ui/stats/week_chart.h"

#include <algorithm>

#include "toolkit/ui/widgets/gestures.h"
#include "toolkit/ui/widgets/implicit_animations.h"
#include "toolkit/ui/widgets/media.h"
#include "toolkit/ui/widgets/views.h"
#include "ui/base/i18n/translate.h"
#include "ui/base/memory_profile.h"
#include "ui/base/ui_preferences.h"
#include "ui/common/painters/week_rhythm_painter.h"
#include "ui/shell/frame/shell_widgets.h"
#include "ui/stats/stats_formats.h"
#include "ui/stats/stats_views.h"

namespace zevo::ui {
using kit::ViewPtr;

// A single failing condition gives the default gate, closed and not fast, so `fast` is never set
// on a closed gate. An open gate in any quality but smooth has `fast` false.
WeekChartGate weekChartGate(bool testBinding, kit::AnimationQuality quality, bool chartVisible,
                            bool animationsDisabled, bool tickerEnabled, bool animate) {
  if (testBinding || quality == kit::AnimationQuality::off || !chartVisible || animationsDisabled ||
      !tickerEnabled || !animate)
    return {};
  return {true, quality == kit::AnimationQuality::smooth};
}

std::string weekChartCaption(const std::array<std::string, 7>& labels,
                             const std::array<double, 7>& minutes, const std::array<int, 7>& plays,
                             int peakIndex, std::optional<int> hovered) {
  // The index is clamped to 0..6 before it is used on the arrays: with no hovered day, a peakIndex
  // of 9 reads day 6 and one of -1 reads day 0.
  const std::size_t d = std::size_t(std::clamp(hovered.value_or(peakIndex), 0, 6));
  const std::string time = formatDayMinutes(plays[d], minutes[d]);
  const std::string count =
      std::to_string(plays[d]) + " " +
      std::string(i18n::plural(plays[d], "трек", "трека", "треков", "track", "tracks"));
  if (!hovered) return i18n::translate("Пик") + " · " + labels[d] + ", " + time + " · " + count;
  return labels[d] + " · " + time + " · " + count;
}

namespace {

class WeekChartState : public kit::State<WeekChart> {
 public:
  void initState() override {
    // With a track already playing the waves begin at full height instead of growing from rest. If
    // the tick() below finds the gate closed, it puts the amplitude back to 1.0.
    amplitude_.set(view().animate ? 1.32 : 1.0);
    qualitySub_ = uiPreferences().animationQuality.listen([this] { tick(); });
    // follow() comes before tick(), which reads visible_. The context's two flags still have their
    // defaults here, animations allowed and ticker enabled, until didChangeDependencies reads
    // them.
    follow(view().chartVisible);
    tick();
  }
  // The platform's animation flag and the ticker mode come with the context.
  void didChangeDependencies() override {
    kit::BuildContext& ctx = context();
    animationsDisabled_ = kit::mediaOf(ctx).disableAnimations;
    tickerEnabled_ = kit::tickersEnabled(ctx);
    tick();
  }
  // The notifier is followed anew only when the page hands over a different one, but tick() runs
  // on every update, since `animate` may have changed while the notifier stayed the same.
  void didUpdateView(const WeekChart& old) override {
    if (old.chartVisible != view().chartVisible) follow(view().chartVisible);
    tick();
  }
  // The clock holds a callback that captures `this`, so this state must be off it before it goes
  // away. Cancelling the subscriptions first keeps a late preference or visibility change from
  // calling tick() and subscribing again.
  void dispose() override {
    qualitySub_.cancel();
    visibleSub_.cancel();
    stopTicking();
  }

  ViewPtr build(kit::BuildContext& ctx) override {
    const ShellColors& c = shellColorsOf(ctx);
    const WeekChart& v = view();
    const bool peakCaption = !hovered_ || *hovered_ == v.peakIndex;
    const kit::Color accent = argb(c.primary);
    std::vector<double> values;
    for (int i = 0; i < 7; ++i)
      values.push_back(v.usePlays ? double(v.playsByDay[std::size_t(i)])
                                  : v.dayMinutes[std::size_t(i)]);
    WeekRhythmPainter::Inputs in;
    in.values = std::move(values);
    // The peak day goes in as the painter's `today`. It is passed unclamped, unlike in the
    // caption.
    in.today = v.peakIndex;
    in.selected = hovered_;
    // Both pointers lead into this state's own members, so the painter must not be used after the
    // state is gone.
    in.phase = &phase_;
    in.amplitude = &amplitude_;
    in.accent = accent;
    in.rim = argb(c.surface);
    kit::Children cells;
    // Seven equal, otherwise empty cells lie over the curve, so the column under the pointer gives
    // the day without any arithmetic on coordinates.
    for (int i = 0; i < 7; ++i) {
      cells.push_back(kit::expanded(kit::mouseRegion(
          {.onEnter = [this, i](const kit::PointerEvent&) { hover(i); }, .cursor = "crosshair"},
          kit::sizedBox(std::nullopt, 92))));
    }
    // The exit handler sits on the whole plot and not on the cells: moving from one day to the
    // next then goes straight to the new index, with no empty selection between them.
    ViewPtr plot = kit::mouseRegion(
        {.onExit = [this](const kit::PointerEvent&) { hover(std::nullopt); }},
        kit::stack({kit::repaintBoundary(kit::customPaint(
                        std::make_shared<WeekRhythmPainter>(std::move(in)), kit::Size{0, 92})),
                    kit::row(std::move(cells))},
                   kit::Alignment::topLeft(), kit::StackFit::expand));
    kit::Children labels;
    for (int i = 0; i < 7; ++i) {
      int weight = 500;
      kit::Color color = argb(c.onSurfaceVariant);
      // The hovered day is tested first, so a peak day under the pointer gets the hover style, not
      // the accent.
      if (hovered_ == i) {
        weight = 800;
        color = argb(c.onSurface);
      } else if (i == v.peakIndex) {
        weight = 700;
        color = accent;
      }
      labels.push_back(kit::expanded(kit::center(
          kit::text(v.dayLabels[std::size_t(i)], statsStyle(12, weight, color), {.maxLines = 1}))));
    }
    return kit::column(
        {kit::row({kit::expanded(kit::text(i18n::translate("Ритм прослушиваний"),
                                           statsStyle(12, 500, argb(c.onSurfaceVariant)),
                                           {.maxLines = 1, .softWrap = false})),
                   kit::text(weekChartCaption(v.dayLabels, v.dayMinutes, v.playsByDay, v.peakIndex,
                                              hovered_),
                             statsStyle(12, 700, peakCaption ? accent : argb(c.onSurface), true),
                             {.maxLines = 1, .softWrap = false})}),
         kit::sizedBox(std::nullopt, 6), kit::sizedBox(std::nullopt, 92, plot),
         kit::sizedBox(std::nullopt, 4), kit::row(std::move(labels))},
        {.crossAxisAlignment = kit::CrossAxisAlignment::stretch,
         .mainAxisSize = kit::MainAxisSize::min});
  }

 private:
  // A null notifier leaves no subscription, and tick() then takes the chart as visible.
  void follow(const std::shared_ptr<kit::ValueNotifier<bool>>& visible) {
    visibleSub_.cancel();
    visible_ = visible;
    if (visible_) visibleSub_ = visible_->listen([this] { tick(); });
  }
  void hover(std::optional<int> day) {
    if (day != hovered_) setState([&] { hovered_ = day; });
  }
  void tick() {
    const WeekChartGate g = weekChartGate(isTestBinding(), uiPreferences().animationQuality.value(),
                                          !visible_ || visible_->value(), animationsDisabled_,
                                          tickerEnabled_, view().animate);
    // Closing the gate drops the amplitude to its resting 1.0 at once, but phase_ keeps its value,
    // so the waves later go on from where they stopped.
    if (!g.open) {
      stopTicking();
      amplitude_.set(1.0);
      return;
    }
    // The clock takes the fast flag at subscription, so a change between the qualities needs
    // leaving and joining again. With the same flag the running subscription is kept.
    if (ticking_ && fast_ != g.fast) stopTicking();
    if (ticking_) return;
    ticking_ = true;
    fast_ = g.fast;
    kit::AnimationClock::instance().subscribe(
        this, [this] { onFrame(); }, fast_);
  }
  void stopTicking() {
    if (!ticking_) return;
    ticking_ = false;
    kit::AnimationClock::instance().unsubscribe(this);
  }
  void onFrame() {
    if (!mounted()) {
      stopTicking();
      return;
    }
    const double dt = kit::AnimationClock::instance().dt();
    const double a = amplitude_.value();
    // Eases towards 1.32 by a share of the remaining distance: from 1.0 with dt 0.1 the share is
    // 0.45 and the result 1.144. The cap at 1 makes a long frame, over about 0.22 s, land on 1.32
    // instead of overshooting it.
    amplitude_.set(a + (1.32 - a) * std::min(1.0, 4.5 * dt));
    phase_.set(phase_.value() + dt);
  }

  kit::ValueNotifier<double> phase_{0.0};
  kit::ValueNotifier<double> amplitude_{1.0};
  std::optional<int> hovered_;
  bool ticking_ = false, fast_ = false;
  bool animationsDisabled_ = false, tickerEnabled_ = true;
  std::shared_ptr<kit::ValueNotifier<bool>> visible_;
  kit::Subscription qualitySub_, visibleSub_;
};

}  // namespace

std::unique_ptr<kit::StateBase> WeekChart::createState() const {
  return std::make_unique<WeekChartState>();
}

}  // namespace zevo::ui
