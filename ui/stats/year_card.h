#pragma once
// The year in review's last story: the year poster (the hours and plays,
// the archetype, the top artists and tracks, in the colours of the theme)
// with "Сохранить PNG", "Поделиться" and "Посмотреть ещё раз". The page
// saves the poster area; this draws it. Main thread only.

#include <functional>

#include "toolkit/ui/foundation/key.h"
#include "toolkit/ui/widgets/view.h"
#include "ui/stats/year_recap.h"

namespace zevo::ui {

// The saved poster is rendered at this many pixels per logical pixel.
inline constexpr double kYearPosterScale = 2.5;
// The saved file's name without ".png".
inline constexpr const char* kYearPosterStem = "zevo-music-2026";

// The poster alone (it takes the width it is given).
kit::ViewPtr yearPoster(const YearRecap& recap);

struct YearCardInputs {
  const YearRecap* recap = nullptr;
  const kit::GlobalKey* posterKey = nullptr;  // keys the poster for capture
  bool busy = false;                          // both buttons disabled
  std::function<void()> onSave, onShare, onReplay;
};
kit::ViewPtr yearCardStory(const YearCardInputs& in);

}  // namespace zevo::ui
