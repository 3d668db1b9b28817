#pragma once
// The process's one artwork accent cache (64 newest addresses, one
// computation per address at a time) over the shared artwork loader's
// 48 px copies, and the two calls views ask it through. Main thread only.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "toolkit/async/task.h"
#include "ui/common/theme_colors/artwork_accent.h"

namespace zevo::ui {

// The artwork's copy decoded at `size` px through the shared artwork
// loader, as 0xAARRGGBB pixels; none on any failure.
kit::Task<ArtworkAccents::Pixels> loadArtworkPixels(std::string address, int size);

// Loads the artwork's 48 px copy and hands its pixels to `done`.
kit::Task<void> loadAccentPixels(std::string address,
                                 std::function<void(ArtworkAccents::Pixels)> done);

// The shared cache itself (lives for the process).
ArtworkAccents& sharedArtworkAccents();

// The colour already computed for an address; none for an address that is
// not a loadable image address, under a test binding, or not computed yet.
std::optional<Color> cachedArtworkAccent(const std::optional<std::string>& address);

// The cached colour at once, else the computation in flight for the
// address or a new one; none for an address that is not a loadable image
// address, under a test binding, or when the artwork cannot be read.
kit::Task<std::optional<Color>> artworkAccentColor(std::string address);

}  // namespace zevo::ui
