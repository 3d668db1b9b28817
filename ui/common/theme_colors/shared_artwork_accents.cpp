/*
 * Connects the process-wide accent cache to the shared image loader and offers views a synchronous
 * lookup and an awaitable one. A cache miss spawns a task that loads the 48 px copy, reorders its
 * bytes and hands the pixels back to the cache, which computes the colour and answers the waiting
 * callers. Both lookups first pass the same address check, so a refused address never reaches the
 * cache.
 */
#include "ui/common/theme_colors/shared_artwork_accents.h"

#include "toolkit/async/completer.h"
#include "toolkit/ui/images/image_cache.h"
#include "ui/base/memory_profile.h"
#include "ui/common/artwork/image_urls.h"
#include "ui/common/artwork/sized_artwork_image.h"

namespace zevo::ui {

kit::Task<ArtworkAccents::Pixels> loadArtworkPixels(std::string address, int size) {
  try {
    SizedArtworkImage source = SizedArtworkImage::withDecodeSize(address, size);
    kit::ImageRef image = co_await ArtworkImages::shared().load(std::move(source));
    const std::vector<std::uint8_t> rgba = kit::rgbaPixels(image);
    std::vector<std::uint32_t> argb;
    argb.reserve(rgba.size() / 4);
    // The bytes arrive as R, G, B, A; the bound i + 3 leaves out an incomplete last pixel.
    for (size_t i = 0; i + 3 < rgba.size(); i += 4)
      argb.push_back(std::uint32_t(rgba[i + 3]) << 24 | std::uint32_t(rgba[i]) << 16 |
                     std::uint32_t(rgba[i + 1]) << 8 | std::uint32_t(rgba[i + 2]));
    if (!argb.empty()) co_return argb;
  } catch (...) {
  }
  // Reached after an exception or an empty picture, so a failed load still ends in an answer and
  // its waiting callers are released.
  co_return std::nullopt;
}

kit::Task<void> loadAccentPixels(std::string address,
                                 std::function<void(ArtworkAccents::Pixels)> done) {
  auto load = loadArtworkPixels(std::move(address), 48);
  ArtworkAccents::Pixels pixels = co_await std::move(load);
  done(std::move(pixels));
}

ArtworkAccents& sharedArtworkAccents() {
  // Created on first use and never destroyed, so a load that ends during shutdown still finds the
  // cache.
  static auto* accents = new ArtworkAccents(  // lives for the process
      [](const std::string& address, std::function<void(ArtworkAccents::Pixels)> done) {
        kit::spawn(loadAccentPixels(address, std::move(done)));
      });
  return *accents;
}

namespace {

bool asksForColour(const std::optional<std::string>& address) {
  return !isTestBinding() && isUsableImageUrl(address);
}

}  // namespace

std::optional<Color> cachedArtworkAccent(const std::optional<std::string>& address) {
  if (!asksForColour(address)) return std::nullopt;
  return sharedArtworkAccents().cached(*address);
}

kit::Task<std::optional<Color>> artworkAccentColor(std::string address) {
  if (!asksForColour(address)) co_return std::nullopt;
  if (auto c = sharedArtworkAccents().cached(address)) co_return c;
  // The answer may come at once or later; either way it lands here.
  kit::Completer<std::optional<Color>> done;
  // The future is taken before the request, which may complete it within the call.
  kit::Future<std::optional<Color>> landed = done.future();
  sharedArtworkAccents().request(
      address, [done](std::optional<Color> c) mutable { done.complete(std::move(c)); });
  co_return co_await std::move(landed);
}

}  // namespace zevo::ui
