#pragma once
// Artwork bitmaps by URL and decode size. A SizedArtworkImage names one
// decoded copy: views of the same URL whose sizes fall into one decode
// bucket share it in the toolkit's image cache. ArtworkImages loads the
// bytes from the app's cover cache (which reads only https addresses, http
// from the service's own origin and files under the app's own folders),
// decodes them off the main thread and keeps the result in memory.
// Main thread only.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

#include "toolkit/async/in_flight.h"
#include "toolkit/async/task.h"
#include "toolkit/ui/images/image_cache.h"

namespace zevo::ui {

// Device pixels per logical pixel used when no view tells its own: the
// ratio of the first window, 3 until one is known.
double artworkPixelRatio();
void setArtworkPixelRatio(double ratio);

class SizedArtworkImage {
 public:
  // The decode size is artworkDecodeSize of the logical size (512 without
  // one, 1024 for an infinite one).
  SizedArtworkImage(std::string url, std::optional<double> logicalSize, double pixelRatio = artworkPixelRatio());
  static SizedArtworkImage withDecodeSize(std::string url, int decodeSize);

  const std::string& url() const { return url_; }
  int decodeSize() const { return decodeSize_; }
  // The key of the decoded copy in the image cache.
  std::string cacheKey() const;

  bool operator==(const SizedArtworkImage&) const = default;

 private:
  SizedArtworkImage() = default;
  std::string url_;
  int decodeSize_ = 512;
};

std::size_t hashValue(const SizedArtworkImage& image);
struct SizedArtworkImageHash {
  std::size_t operator()(const SizedArtworkImage& i) const { return hashValue(i); }
};

class ArtworkLoadError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class ArtworkImages {
 public:
  // The bytes of an artwork URL for a pixel size; throws when the address
  // is refused or cannot be read.
  using BytesSource = std::function<kit::Task<std::string>(std::string url, int size)>;

  ArtworkImages(kit::ImageCache& memory, BytesSource bytes) : memory_(memory), bytes_(std::move(bytes)) {}

  // The decoded copy if it is in memory now (a synchronous hit: no fade).
  kit::ImageRef cached(const SizedArtworkImage& image);
  // True while the copy is in memory or being loaded.
  bool holds(const SizedArtworkImage& image);
  // Throws ArtworkLoadError. One load per key however many views ask.
  kit::Task<kit::ImageRef> load(SizedArtworkImage image);
  // A source for `url` that is already held (loading or done), trying the
  // logical sizes 240, 150, 52, 48, 44, 38 in turn; else the 48 px source.
  SizedArtworkImage cachedFor(const std::string& url, double pixelRatio = artworkPixelRatio());

  // How many byte reads were started (tests).
  int reads() const { return reads_; }

  // The app's loader over the shared image cache and the cover cache; a
  // test may install its own (nullptr restores the app's).
  static ArtworkImages& shared();
  static void setShared(ArtworkImages* images);

 private:
  kit::Task<kit::ImageRef> loadUncached(SizedArtworkImage image);

  kit::ImageCache& memory_;
  BytesSource bytes_;
  kit::InFlight<std::string, kit::ImageRef> loads_;
  int reads_ = 0;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);

 public:
  ~ArtworkImages() { *alive_ = false; }
};

}  // namespace zevo::ui
