#pragma once
// The wave streak: StreakFlame, the flame mark of a size, and
// WaveStreakBadge, the small orange pill with the flame and the number of
// wave tracks heard in a row without a skip. The badge follows the wave's
// streak and its display setting and takes no space while that is off or
// the streak is below 1. Main thread only.

#include <optional>

#include "toolkit/async/listenable.h"
#include "toolkit/ui/foundation/color.h"
#include "toolkit/ui/widgets/view.h"

namespace zevo::ui {

struct WaveStreak;

kit::ViewPtr streakFlame(double size, std::optional<kit::Color> colour = std::nullopt);

struct WaveStreakBadgeSource {
  const kit::ValueNotifier<bool>* show = nullptr;
  const kit::ValueNotifier<WaveStreak>* streak = nullptr;
};
// The process's wave (waveService()'s notifiers) when the source is empty.
kit::ViewPtr waveStreakBadge(WaveStreakBadgeSource source = {});

}  // namespace zevo::ui
