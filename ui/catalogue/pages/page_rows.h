#pragma once
// One track row of a catalogue page, wired to the page's marks and
// actions: tap plays the list from the row, the play button toggles the
// current row, the heart goes through the page's follower, the artist
// opens the artist page and "more" opens the track menu. Main thread only.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "contract/track.h"
#include "toolkit/async/clock.h"
#include "toolkit/ui/widgets/view.h"
#include "toolkit/ui/widgets/views.h"
#include "ui/catalogue/pages/now_playing.h"
#include "ui/catalogue/pages/page_sources.h"

namespace zevo::ui {

class DesktopNavState;

struct PageTrackRows {
  PageSources* sources = nullptr;
  std::shared_ptr<NowPlayingFollower> follower;
  DesktopNavState* nav = nullptr;
  std::function<void(const core::Track&)> openMenu;
  // Rows whose artist is this name (trimmed, any case) get no artist link.
  std::optional<std::string> shownArtist;
  std::optional<std::string> fallbackArtwork;
  // Rows 0..11 enter staggered (index + 2), only when built before
  // `entranceUntil` (on kit::clock()) when it is set.
  bool entrance = true;
  std::optional<kit::Duration> entranceUntil;
};

// The rows of one list share `list`: a row's actions hold it, never a copy.
using SharedTracks = std::shared_ptr<const std::vector<core::Track>>;
kit::ViewPtr pageTrackRow(const PageTrackRows& rows, const SharedTracks& list, int i);
// Every row of `list`, in order.
kit::Children pageTrackRows(const PageTrackRows& rows, const std::vector<core::Track>& list);

// When a page's rows, shown now for the first time, stop entering: a row of
// a lazy list built again later (scrolled back into view) shows at once.
kit::Duration rowEntranceDeadline();

}  // namespace zevo::ui
