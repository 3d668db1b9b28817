#pragma once
// Colour extraction from images: Wu's box-cutting quantiser seeds a weighted
// k-means in CIELAB, and scoring ranks the resulting colours as theme seeds.

#include <cstdint>
#include <map>
#include <vector>

namespace zevo::kit {

// Colour (opaque ARGB) -> number of pixels it stands for.
using ColorCounts = std::map<uint32_t, uint32_t>;

// Wu's quantiser on a 32-level-per-channel histogram: at most maxColors colours.
std::vector<uint32_t> quantizeWu(const std::vector<uint32_t>& pixels, int maxColors);
// Weighted k-means in CIELAB from the given starting colours.
ColorCounts quantizeWsmeans(const std::vector<uint32_t>& pixels, const std::vector<uint32_t>& start,
                            int maxColors, int maxIterations = 10);
// Wu, then k-means: the image's dominant colours with their populations.
// Pixels that are not fully opaque are left out.
ColorCounts quantizeImage(const std::vector<uint32_t>& pixels, int maxColors);

// Up to `desired` colours suitable as theme seeds, best first, hues at least
// 15 degrees apart; the fallback when none is colourful enough.
std::vector<uint32_t> scoreColors(const ColorCounts& counts, int desired = 4,
                                  uint32_t fallback = 0xFF4285F4u, bool filter = true);

}  // namespace zevo::kit
