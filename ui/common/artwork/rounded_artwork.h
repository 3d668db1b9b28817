#pragma once
// The square artwork tile of track rows and queues: the artwork decoded at
// the tile's size, clipped to the caller's corner radius, or the music note
// on the theme's primary container without an artwork. Main thread only.

#include <optional>
#include <string>

#include "toolkit/ui/widgets/view.h"
#include "ui/common/artwork/sized_artwork_image.h"

namespace zevo::ui {

struct RoundedArtworkOptions {
  std::optional<std::string> url;  // none or empty: the placeholder
  double size = 48;                // the square's edge
  double radius = 14;
  ArtworkImages* images = nullptr;  // ArtworkImages::shared() when null
};

kit::ViewPtr roundedArtwork(RoundedArtworkOptions options);

}  // namespace zevo::ui
