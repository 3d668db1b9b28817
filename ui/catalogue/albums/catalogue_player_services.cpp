#include "ui/catalogue/albums/catalogue_player_services.h"

#include "ui/catalogue/albums/catalogue_context.h"

namespace zevo::ui {

void CataloguePlayerServices::prefetchAlbumFor(const std::optional<Track>& track) {
  // Stopping before anything played makes nothing.
  if (!track && !albumResolverMade()) return;
  albumResolver().prefetchFor(track);
}

}  // namespace zevo::ui
