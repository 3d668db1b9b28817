#pragma once
// The content of the year in review's stories 0 to 5 (opening, time in
// music, artist of the year, top tracks, archetype, collection), each drawn
// from the recap; they fill the story card between its header and footer.
// Main thread only.

#include <functional>
#include <optional>
#include <string>

#include "toolkit/ui/widgets/view.h"
#include "ui/stats/year_recap.h"

namespace zevo::ui {

inline constexpr int kYearStoryCount = 7;

struct YearStoryInputs {
  const YearRecap* recap = nullptr;
  // The first artist's picture; none while unknown or not found.
  std::optional<std::string> artistPicture;
  // Plays the recap's top tracks from the tapped one.
  std::function<void(int index)> playFrom;
};

// Story `index` in 0..5.
kit::ViewPtr yearStory(int index, const YearStoryInputs& in);
// The label of story `index` ("ИТОГИ ГОДА 2026" …; none for the card).
std::string yearStoryLabel(int index);

}  // namespace zevo::ui
