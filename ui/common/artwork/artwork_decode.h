#pragma once
// Decoding artwork bytes at a decode size: the shorter side becomes the
// decode size and the aspect ratio is kept, so a cover drawn with fit cover
// stays sharp; pictures already smaller are decoded as they are (never
// enlarged). Safe on any thread.

#include <string_view>
#include <variant>

#include "toolkit/ui/foundation/geometry.h"
#include "toolkit/ui/images/image_cache.h"

namespace zevo::ui {

struct PixelSize {
  int width = 0, height = 0;
  bool operator==(const PixelSize&) const = default;
};

// The decoded size of a w × h picture for decode size d: when d is below the
// shorter side m, round(w·d/m) × round(h·d/m) (each at least 1); otherwise
// w × h.
PixelSize artworkDecodeTarget(int width, int height, int decodeSize);

// Decodes PNG, JPEG, WebP, GIF (first frame) ... at artworkDecodeTarget.
std::variant<kit::ImageRef, kit::DecodeError> decodeArtwork(std::string_view bytes, int decodeSize);

}  // namespace zevo::ui
