#pragma once
// The view every cover, avatar and track artwork is drawn with. It decodes
// the picture at the pixel size it is shown at (rounded up to a decode
// bucket), fills its box (fit cover), keeps the previous picture while a
// new URL loads, fades a first load in over 140 ms, and shows a copy that
// is already in memory at once. A missing or failing artwork leaves the
// place empty: the views that use it put their own placeholder behind it.

#include <chrono>
#include <optional>
#include <string>

#include "toolkit/ui/widgets/view.h"
#include "ui/common/artwork/sized_artwork_image.h"

namespace zevo::ui {

struct NetworkArtworkOptions {
  // The logical size it is shown at. Without one (or with one that is not a
  // finite size above 0) the view fills the place it gets and decodes for
  // the largest place seen so far (512 px for an infinite or bad size).
  std::optional<double> size;
  ArtworkImages* images = nullptr;  // ArtworkImages::shared() when null
  // Shown in the picture's place when loading fails; none: the empty box.
  kit::ViewPtr errorView;
};

inline constexpr auto kArtworkFade = std::chrono::milliseconds(140);

kit::ViewPtr networkArtwork(std::string url, NetworkArtworkOptions options = {});

}  // namespace zevo::ui
