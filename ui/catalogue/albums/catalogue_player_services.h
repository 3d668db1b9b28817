#pragma once
// The player's services in the program: the native core's, plus the album
// lookup ahead of time for the playing track (the process-wide resolver,
// made on the first track played).

#include "ui/player/player_services.h"

namespace zevo::ui {

class CataloguePlayerServices final : public NativePlayerServices {
 public:
  using NativePlayerServices::NativePlayerServices;
  void prefetchAlbumFor(const std::optional<Track>& track) override;
};

}  // namespace zevo::ui
