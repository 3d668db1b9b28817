/*
 * Draws a streak count as an orange pill that rebuilds when either of two notifiers changes. The
 * factory copies the caller's source into the view; the state fills in missing notifiers once, at
 * init, subscribes to both, and reads their current values in each build. The notifiers are held
 * by bare pointer, so they must outlive the mounted state.
 */
#include "ui/library/wave_streak_badge.h"

#include <memory>
#include <string>

#include "toolkit/ui/widgets/views.h"
#include "ui/common/controls/segmented_choice.h"
#include "ui/common/dialogs/layout_metrics.h"
#include "ui/common/painters/small_painters.h"
#include "ui/wave/wave_service.h"

namespace zevo::ui {
namespace {

constexpr std::uint32_t kOrange = 0xFFFF8A3D;

class WaveStreakBadgeView : public kit::StatefulView {
 public:
  WaveStreakBadgeSource source;
  std::unique_ptr<kit::StateBase> createState() const override;
};

class WaveStreakBadgeState : public kit::State<WaveStreakBadgeView> {
 public:
  void initState() override {
    WaveStreakBadgeSource s = view().source;
    // Each pointer is filled on its own, so a caller may pass just one notifier and get the
    // service's for the other.
    if (!s.show || !s.streak) {
      WaveService& wave = waveService();
      if (!s.show) s.show = &wave.waveShowStreak;
      if (!s.streak) s.streak = &wave.waveStreak;
    }
    source_ = s;
    showSub_ = s.show->listen([this] { setState(); });
    streakSub_ = s.streak->listen([this] { setState(); });
  }
  void dispose() override {
    // Both callbacks capture this, so the subscriptions have to end before the state goes away.
    showSub_.cancel();
    streakSub_.cancel();
  }

  kit::ViewPtr build(kit::BuildContext& ctx) override {
    const int count = source_.streak->value().streak;
    // The subscriptions stay active while the box is empty, so the pill comes back by itself once
    // the setting is on and the count reaches 1.
    if (!source_.show->value() || count < 1) return kit::sizedBox(0, 0);
    const bool compact = layoutMetricsOf(ctx).isCompactWidth();
    const kit::Color orange = kit::Color::fromARGB(kOrange);
    kit::TextStyle number;
    number.size = compact ? 12 : 13;
    number.weight = 800;
    number.color = orange;
    kit::BoxDecoration pill;
    pill.color = orange.withOpacity(0.14);
    pill.border = kit::BorderSide{orange.withOpacity(0.35), 1};
    pill.borderRadius = kit::BorderRadius::circular(999);
    // The number is one flexible line without wrapping, so a count too wide for the row ends in an
    // ellipsis.
    kit::ViewPtr row =
        kit::row({streakFlame(compact ? 14 : 16), kit::sizedBox(compact ? 4 : 5, std::nullopt),
                  kit::flexible(kit::text(std::to_string(count), number,
                                          {.maxLines = 1, .ellipsis = true, .softWrap = false}))},
                 {.mainAxisAlignment = kit::MainAxisAlignment::center,
                  .crossAxisAlignment = kit::CrossAxisAlignment::center,
                  .mainAxisSize = kit::MainAxisSize::min});
    return clampedTextScaleView(
        kit::decorated(pill, kit::padding(compact ? kit::EdgeInsets::symmetric(8, 3)
                                                  : kit::EdgeInsets::symmetric(10, 4),
                                          row)),
        0.85, 1.08);
  }

 private:
  WaveStreakBadgeSource source_;
  kit::Subscription showSub_, streakSub_;
};

std::unique_ptr<kit::StateBase> WaveStreakBadgeView::createState() const {
  return std::make_unique<WaveStreakBadgeState>();
}

}  // namespace

kit::ViewPtr streakFlame(double size, std::optional<kit::Color> colour) {
  return kit::customPaint(std::make_shared<StreakFlamePainter>(colour), {size, size});
}

kit::ViewPtr waveStreakBadge(WaveStreakBadgeSource source) {
  auto v = std::make_shared<WaveStreakBadgeView>();
  v->source = source;
  return v;
}

}  // namespace zevo::ui
