#pragma once
// The album tab: the album of a track, or a release picked from an
// artist's list, with its cover, kind, year, artist and meta line, play,
// shuffle and "save as playlist" (or open the saved copy), and its tracks.
// An album already in the resolver's memory shows at once; otherwise it is
// looked up, and only the latest lookup applies (two quick retries show
// the second's answer). Not found offers the artist, a search and a retry.
// Main thread only.

#include <optional>

#include "contract/track.h"
#include "toolkit/ui/widgets/view.h"
#include "ui/base/desktop_nav_state.h"
#include "ui/catalogue/pages/page_sources.h"
#include "ui/catalogue/readers/artist_albums_readers.h"

namespace zevo::ui {

struct AlbumPageInputs {
  DesktopNavState* nav = nullptr;
  core::Track track;  // the seed (a release's placeholder track)
  std::optional<ArtistAlbum> release;
  PageSources* sources = nullptr;  // pageSources() when null
};

kit::ViewPtr albumPage(AlbumPageInputs inputs);

}  // namespace zevo::ui
