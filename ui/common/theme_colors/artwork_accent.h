#pragma once
// The accent colour views take from an artwork: the vibrant dark scheme of
// the image's best colour, primary container moved 34 % toward primary.
// Colours are cached per address (64 newest) and each address is computed
// at most once at a time. Main thread only.

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "toolkit/theme/color.h"

namespace zevo::ui {

using Color = kit::ArgbColor;  // 8-bit ARGB theme colour

// The accent of decoded ARGB pixels (not fully opaque ones ignored).
Color artworkAccentFromPixels(const std::vector<uint32_t>& pixels);

// Decodes an image file (any format the image loader knows: PNG, JPEG,
// WebP, ...) scaled to fit `size` × `size` pixels, never enlarged; none when
// the file is missing, not an image, or its header claims a size outside
// artworkGeometryAcceptable.
std::optional<std::vector<uint32_t>> decodeArtworkPixels(const std::string& path, int size = 48);
// The same for encoded bytes in memory (at most kMaxArtworkBytes).
std::optional<std::vector<uint32_t>> decodeArtworkBytes(std::string_view bytes, int size = 48);

// A decoded picture: its size and ARGB pixels, rows top to bottom.
struct DecodedPicture {
  int width = 0, height = 0;
  std::vector<uint32_t> pixels;
};
// Encoded bytes (at most kMaxArtworkBytes) decoded `width` pixels wide and
// proportionally high (enlarged when smaller), with the same refusals as
// decodeArtworkBytes; a picture that would come out larger than
// kMaxWidthDecodePixels or higher than kMaxArtworkDecodeSize is scaled down
// further, keeping its proportions.
inline constexpr int64_t kMaxWidthDecodePixels = int64_t(4) << 20;
std::optional<DecodedPicture> decodePictureAtWidth(std::string_view bytes, int width);

// Limits on the pictures taken from outside: a side of at most 16384 px and
// at most 64 Mpx in all; wider or zero sizes are refused.
inline constexpr int kMaxArtworkSide = 16384;
inline constexpr int64_t kMaxArtworkPixels = int64_t(64) << 20;
inline constexpr int kMaxArtworkDecodeSize = 2048;
inline constexpr size_t kMaxArtworkBytes = size_t(32) << 20;
bool artworkGeometryAcceptable(int width, int height);

class ArtworkAccents {
 public:
  using Pixels = std::optional<std::vector<uint32_t>>;
  // Loads the artwork of an address at 48 px and calls back once (none on
  // failure); may call back at once or later.
  using Loader = std::function<void(const std::string& address, std::function<void(Pixels)> done)>;
  // The colour of loaded pixels; none keeps nothing for the address.
  using ColorOf = std::function<std::optional<Color>(const std::vector<uint32_t>&)>;
  static constexpr size_t kCapacity = 64;

  // Empty `colorOf`: artworkAccentFromPixels.
  explicit ArtworkAccents(Loader loader, ColorOf colorOf = {})
      : loader_(std::move(loader)), colorOf_(std::move(colorOf)) {}

  std::optional<Color> cached(const std::string& address) const;
  // A cached colour answers at once; otherwise joins or starts the one
  // computation for the address. A failed load caches nothing.
  void request(const std::string& address, std::function<void(std::optional<Color>)> done);
  size_t size() const { return order_.size(); }
  bool inFlight(const std::string& address) const { return pending_.count(address) != 0; }
  // Forgets every colour. Callers still waiting hear none at once and a
  // load still running keeps nothing when it ends, so no colour from
  // before the reset comes back.
  void clear();

 private:
  void store(const std::string& address, Color c);

  Loader loader_;
  ColorOf colorOf_;
  std::vector<std::pair<std::string, Color>> order_;  // oldest first
  std::map<std::string, std::vector<std::function<void(std::optional<Color>)>>> pending_;
  unsigned generation_ = 0;
};

}  // namespace zevo::ui
