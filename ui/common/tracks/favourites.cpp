/*
 * Toggles a track in the native library, then passes the answer to one shared hook.
 */
#include "ui/common/tracks/favourites.h"

#include "ui/base/native/core_api.h"

namespace zevo::ui {

std::function<void(const core::Track&, bool)>& favouriteToggledHook() {
  static std::function<void(const core::Track&, bool)> hook;
  return hook;
}

kit::Task<bool> toggleFavourite(core::Track track) {
  const bool liked = co_await native::toggleFavorite(track);
  // A toggle that throws never gets here.
  if (const auto& hook = favouriteToggledHook()) hook(track, liked);
  co_return liked;
}

}  // namespace zevo::ui
