#pragma once
// WeekChart: the listening rhythm of the week page's seven days: a title
// row with "Ритм прослушиваний" and a caption for the peak day (or the day
// under the pointer), the curve drawn by WeekRhythmPainter and the day
// labels. While a track plays and the chart is in view its waves move on
// the shared AnimationClock; otherwise the same picture rests. Main thread.

#include <array>
#include <memory>
#include <string>

#include "toolkit/async/listenable.h"
#include "toolkit/ui/scheduler/animation_clock.h"
#include "toolkit/ui/widgets/view.h"

namespace zevo::ui {

struct WeekChartGate {
  bool open = false;
  bool fast = false;  // the clock's fast set (smooth quality)
  bool operator==(const WeekChartGate&) const = default;
};
// Open only outside a test binding, with animations on, the chart in view,
// the platform's animations allowed, its ticker enabled and a track
// playing; fast in the smooth quality.
WeekChartGate weekChartGate(bool testBinding, kit::AnimationQuality quality, bool chartVisible,
                            bool animationsDisabled, bool tickerEnabled, bool animate);

// The caption: "Пик · Ср, 12 мин · 3 трека" without a hovered day, else the
// hovered day's "Ср · 12 мин · 3 трека".
std::string weekChartCaption(const std::array<std::string, 7>& dayLabels,
                             const std::array<double, 7>& dayMinutes,
                             const std::array<int, 7>& playsByDay, int peakIndex,
                             std::optional<int> hovered);

class WeekChart : public kit::StatefulView {
 public:
  std::array<std::string, 7> dayLabels;
  std::array<double, 7> dayMinutes{};
  std::array<int, 7> playsByDay{};
  bool usePlays = false;
  int peakIndex = 0;
  bool animate = false;
  // The page's notifier: true while it is scrolled by less than 340 px.
  std::shared_ptr<kit::ValueNotifier<bool>> chartVisible;
  std::unique_ptr<kit::StateBase> createState() const override;
};

}  // namespace zevo::ui
