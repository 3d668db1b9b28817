#pragma once
// The artist tab: one artist of SoundCloud or YouTube with its picture,
// follower count and follow button, its releases as a carousel and its
// popular tracks. Opened with a name and, where known, the source of the
// track the user came from; without one the other provider is tried when
// the first has no tracks. Only the latest load applies, so quick source
// switches never leave an older answer on screen. Main thread only.

#include <optional>
#include <string>

#include "toolkit/ui/widgets/view.h"
#include "ui/base/desktop_nav_state.h"
#include "ui/catalogue/pages/page_sources.h"

namespace zevo::ui {

struct ArtistPageInputs {
  DesktopNavState* nav = nullptr;
  std::string artistName;
  std::optional<std::string> source;
  PageSources* sources = nullptr;  // pageSources() when null
};

kit::ViewPtr artistPage(ArtistPageInputs inputs);

}  // namespace zevo::ui
