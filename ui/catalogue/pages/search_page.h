#pragma once
// The search tab: with a query, the provider results of the source filter,
// the artist card of an artist page of that name and, for four words or
// more, the song whose lyrics hold them; without one, the idle board of
// friends listening now, recently played tracks and recent queries.
//
// The page has no field of its own: it follows the navigation state's query
// and searches once per submission (the shell's submit serial makes the
// same text search again). Results of an older submission are never shown;
// answers that arrive after the page went are dropped. Main thread only.

#include <functional>
#include <memory>
#include <string>

#include "toolkit/ui/widgets/view.h"
#include "ui/base/desktop_nav_state.h"
#include "ui/catalogue/pages/page_sources.h"

namespace zevo::ui {

struct SearchPageInputs {
  DesktopNavState* nav = nullptr;
  int submitSerial = 0;
  std::function<void()> clearSearch;
  PageSources* sources = nullptr;  // pageSources() when null
};

// The rows of the source filter: id, label and tooltip.
struct SearchSource {
  const char* id;
  const char* label;
  const char* tooltip;
};
inline constexpr SearchSource kSearchSources[] = {{"all", "Всё", "Все источники"},
                                                  {"soundcloud", "SC", "SoundCloud"},
                                                  {"youtube", "YT", "YouTube"},
                                                  {"bandcamp", "BC", "Bandcamp"}};

kit::ViewPtr searchPage(SearchPageInputs inputs);

}  // namespace zevo::ui
