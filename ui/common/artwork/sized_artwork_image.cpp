/*
 * Serves decoded artwork by address and decode size. A load first looks in the memory cache, then
 * joins a running load of the same key, and only then reads the bytes, decodes them on a blocking
 * thread and stores the bitmap. The pixel ratio and the installed loader are plain globals without
 * a lock, so both are touched from one thread only.
 */
#include "ui/common/artwork/sized_artwork_image.h"

#include <cmath>

#include "toolkit/async/blocking.h"
#include "ui/common/artwork/artwork_decode.h"
#include "ui/player/player_rules.h"
#include "ui/service/cover_cache.h"
#include "ui/service/service_context.h"

namespace zevo::ui {
namespace {

double gRatio = 3;
ArtworkImages* gShared = nullptr;

// Plain function: the decode job must not be a temporary inside co_await.
kit::Future<std::variant<kit::ImageRef, kit::DecodeError>> decodeOnThread(std::string bytes, int size) {
  return kit::run_blocking([bytes = std::move(bytes), size] { return decodeArtwork(bytes, size); });
}

}  // namespace

double artworkPixelRatio() { return gRatio; }
void setArtworkPixelRatio(double ratio) {
  // NaN, infinity, zero and negative values leave the last good ratio in place.
  if (std::isfinite(ratio) && ratio > 0) gRatio = ratio;
}

SizedArtworkImage::SizedArtworkImage(std::string url, std::optional<double> logicalSize, double pixelRatio)
    : url_(std::move(url)) {
  if (!std::isfinite(pixelRatio) || pixelRatio <= 0) pixelRatio = artworkPixelRatio();
  decodeSize_ = artworkDecodeSize(logicalSize, pixelRatio);
}

SizedArtworkImage SizedArtworkImage::withDecodeSize(std::string url, int decodeSize) {
  SizedArtworkImage s;
  s.url_ = std::move(url);
  s.decodeSize_ = decodeSize;
  return s;
}

std::string SizedArtworkImage::cacheKey() const { return "artwork#" + std::to_string(decodeSize_) + "#" + url_; }

std::size_t hashValue(const SizedArtworkImage& image) {
  const std::size_t h = std::hash<std::string>{}(image.url());
  // Mixes in both fields that operator== compares, so equal images hash alike.
  return h ^ (std::hash<int>{}(image.decodeSize()) + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2));
}

kit::ImageRef ArtworkImages::cached(const SizedArtworkImage& image) { return memory_.get(image.cacheKey()); }

bool ArtworkImages::holds(const SizedArtworkImage& image) {
  return loads_.in_flight(image.cacheKey()) || cached(image) != nullptr;
}

kit::Task<kit::ImageRef> ArtworkImages::load(SizedArtworkImage image) {
  if (kit::ImageRef hit = cached(image)) co_return hit;
  auto make = [this, image] { return loadUncached(image); };
  kit::Future<kit::ImageRef> shared = loads_.get(image.cacheKey(), make);
  kit::ImageRef img = co_await std::move(shared);
  co_return img;
}

kit::Task<kit::ImageRef> ArtworkImages::loadUncached(SizedArtworkImage image) {
  // A copy of the flag outlives the loader. After each wait it is checked before a member is
  // touched, because the loader may be destroyed while the coroutine is suspended.
  auto alive = alive_;
  ++reads_;
  std::string bytes, failure;
  kit::Task<std::string> reading = bytes_(image.url(), image.decodeSize());
  try {
    bytes = co_await std::move(reading);
  } catch (const std::exception& e) {
    failure = e.what();
  }
  if (!failure.empty()) throw ArtworkLoadError("artwork " + image.url() + ": " + failure);
  if (!*alive) throw ArtworkLoadError("artwork loader gone");
  kit::Future<std::variant<kit::ImageRef, kit::DecodeError>> decoding =
      decodeOnThread(std::move(bytes), image.decodeSize());
  std::variant<kit::ImageRef, kit::DecodeError> result = co_await std::move(decoding);
  if (!*alive) throw ArtworkLoadError("artwork loader gone");
  if (auto* err = std::get_if<kit::DecodeError>(&result))
    throw ArtworkLoadError("artwork " + image.url() + ": " + err->message);
  kit::ImageRef img = std::get<kit::ImageRef>(result);
  memory_.put(image.cacheKey(), img);
  co_return img;
}

SizedArtworkImage ArtworkImages::cachedFor(const std::string& url, double pixelRatio) {
  // Larger sizes come first, so the sharpest held copy wins. At ratio 3 a copy held for 150 is
  // found at decode size 512 before the 192 that 48 and 44 share.
  for (double size : {240.0, 150.0, 52.0, 48.0, 44.0, 38.0}) {
    SizedArtworkImage s(url, size, pixelRatio);
    if (holds(s)) return s;
  }
  return SizedArtworkImage(url, 48.0, pixelRatio);
}

ArtworkImages& ArtworkImages::shared() {
  // An installed loader returns before the static is reached, so the app's own is built on the
  // first call made without one.
  if (gShared) return *gShared;
  static ArtworkImages* app = new ArtworkImages(kit::ImageCache::shared(), [](std::string url, int size) {
    return coverCache().loadBytes(std::move(url), size);
  });  // lives for the process
  return *app;
}

void ArtworkImages::setShared(ArtworkImages* images) { gShared = images; }

}  // namespace zevo::ui
