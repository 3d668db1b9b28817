/*
 * Builds the album resolver and all it depends on at the first albumResolver() call, and sets a
 * flag so that albumResolverMade() can answer without causing that build.
 */
#include "ui/catalogue/albums/catalogue_context.h"

#include "ui/catalogue/albums/catalogue_native.h"
#include "ui/service/outside_http.h"
#include "ui/service/service_context.h"

namespace zevo::ui {
namespace {

bool& made() {
  static bool m = false;
  return m;
}

}  // namespace

AlbumResolver& albumResolver() {
  // All live for the process, like the player that asks them.
  static AlbumResolver* resolver = [] {
    auto* native = new NativeCatalogue();
    auto* search = new MusicSearch(outsideHttp(), *native);
    // The cache is given the search's own conversion, so the search has to exist first.
    auto* cache = new AlbumCache(AlbumCache::Options{}, search->conversion());
    auto* sources = new ServiceAlbumSources(apiClient());
    made() = true;
    return new AlbumResolver(*sources, *search, *cache);
  }();
  return *resolver;
}

bool albumResolverMade() {
  return made();
}

}  // namespace zevo::ui
