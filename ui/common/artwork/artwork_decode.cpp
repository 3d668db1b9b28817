/*
 * Passes the decoder a sizing rule, so the target follows from each picture's own dimensions and
 * the caller's decode size.
 */
#include "ui/common/artwork/artwork_decode.h"

#include <algorithm>
#include <cmath>

namespace zevo::ui {
namespace {

kit::DecodeSize artworkRule(int width, int height, int decodeSize) {
  const PixelSize t = artworkDecodeTarget(width, height, decodeSize);
  return {t.width, t.height};
}

}  // namespace

PixelSize artworkDecodeTarget(int width, int height, int decodeSize) {
  const int m = std::min(width, height);
  // An m of zero must leave here, before the division below.
  if (m <= 0 || decodeSize <= 0 || decodeSize >= m) return {width, height};
  // For example 400 × 300 at 150 gives f = 0.5 and 200 × 150.
  const double f = double(decodeSize) / m;
  return {std::max(1, int(std::lround(width * f))), std::max(1, int(std::lround(height * f)))};
}

std::variant<kit::ImageRef, kit::DecodeError> decodeArtwork(std::string_view bytes, int decodeSize) {
  return kit::decodeImageSized(bytes, artworkRule, decodeSize);
}

}  // namespace zevo::ui
