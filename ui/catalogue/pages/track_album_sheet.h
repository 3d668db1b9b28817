#pragma once
// The album of one track as a page of its own, pushed where no desktop
// shell is around (the player screens' album action, an artist sheet's
// release): in the colours of the album's artwork, a loading view, a
// not-found view (the artist, the track alone, a retry) or the album with
// its kind and year, title, artist, meta line, play, shuffle, "save as
// playlist" (or open the saved copy) and its tracks, numbered under one
// cover or listed with their own pictures. The same loader as the album
// page: a cached album shows at once, only the latest lookup applies.
// Main thread only.

#include <optional>

#include "contract/track.h"
#include "toolkit/ui/widgets/view.h"
#include "ui/catalogue/pages/page_sources.h"
#include "ui/catalogue/readers/artist_albums_readers.h"

namespace zevo::ui {

struct TrackAlbumSheetInputs {
  core::Track track;  // with a release: the release's placeholder track
  std::optional<ArtistAlbum> release;
  PageSources* sources = nullptr;  // pageSources() when null
};

// The artwork side: 180 from 500 px of height and 340 px of width, else 148.
double albumSheetArtworkSize(double width, double height);
// Whether the tracks are listed with their own pictures: some track has an
// artwork that is not empty and differs from the album's (or, without one,
// from the first track's).
bool albumTracksHaveOwnArtwork(const AlbumInfo& album);

kit::ViewPtr trackAlbumSheet(TrackAlbumSheetInputs inputs);

}  // namespace zevo::ui
