#include "ui/common/tracks/favourites.h"

#include "ui/app/native/core_api.h"

namespace zevo::ui {

kit::ValueNotifier<int>& favouritesRevision() {
  static kit::ValueNotifier<int> n{0};
  return n;
}

kit::Task<bool> toggleFavourite(core::Track track) {
  return native::toggleFavorite(std::move(track));
}

}  // namespace zevo::ui
