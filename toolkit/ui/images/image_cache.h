#pragma once
// Decoded pictures: decoding at a target size with GdkPixbuf (PNG, JPEG,
// WebP, ...), a memory cache with entry and byte limits, the size buckets
// decodes are made at, raw RGBA access for tints and accent colours, and the
// rule for which image sources the UI may load. Main thread only (decoding
// itself may run on any thread).

#include <cstdint>
#include <list>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

#include "toolkit/ui/rendering/render_image.h"

namespace zevo::kit {

struct DecodeError {
  std::string message;
};

// Decodes `bytes`; with a target the image is scaled while decoding so it
// fits inside target × target (aspect kept, never enlarged).
std::variant<ImageRef, DecodeError> decodeImage(std::string_view bytes, std::optional<int> target = {});

// The largest picture decodeImageSized decodes: its header is read first,
// and a bigger (or empty) picture is refused before any pixel is decoded,
// so a small file claiming a huge size costs no memory.
inline constexpr int kMaxDecodeSide = 16384;
inline constexpr std::int64_t kMaxDecodePixels = std::int64_t(64) << 20;
bool decodeGeometryAcceptable(int width, int height);

struct DecodeSize {
  int width = 0, height = 0;
};
// The size to decode a width × height picture at (its own size keeps it).
using DecodeSizeRule = DecodeSize (*)(int width, int height, int request);
// Decodes `bytes` at rule(width, height, request). Safe on any thread.
std::variant<ImageRef, DecodeError> decodeImageSized(std::string_view bytes, DecodeSizeRule rule, int request);

// The decode size for a picture shown `logical` pixels wide: the next of
// 64, 128, 256, 512, 1024 (capped there), times the pixel ratio.
int decodeBucket(double logical, double pixelRatio);

// Straight (non-premultiplied) RGBA bytes, row by row.
std::vector<std::uint8_t> rgbaPixels(const ImageRef& image);

// Byte cost of an image in the cache.
std::size_t imageBytes(const ImageRef& image);

class ImageCache {
 public:
  ImageCache(std::size_t maxEntries = 500, std::size_t maxBytes = 96u << 20)
      : maxEntries_(maxEntries), maxBytes_(maxBytes) {}
  // A hit makes the entry the most recent. A synchronous hit lets a view show
  // the picture at once, without a fade.
  ImageRef get(const std::string& key);
  void put(const std::string& key, ImageRef image);
  // Lowers (or raises) the limits; over-limit entries leave at once and a
  // limit of 0 empties the cache.
  void setLimits(std::size_t maxEntries, std::size_t maxBytes);
  void clear();
  std::size_t size() const { return lru_.size(); }
  std::size_t bytes() const { return bytes_; }

  static ImageCache& shared();

 private:
  void trim();
  std::size_t maxEntries_, maxBytes_;
  std::size_t bytes_ = 0;
  std::list<std::pair<std::string, ImageRef>> lru_;
  std::unordered_map<std::string, decltype(lru_)::iterator> index_;
};

// Which sources an image view may load: https anywhere, http only from the
// app's own service origin, and local files only inside the folders the app
// writes itself (resolved, so "..", links and odd spellings cannot leave
// them). Remote data never makes the UI read an arbitrary local path.
struct ImageSourcePolicy {
  std::string serviceOrigin;            // e.g. "http://127.0.0.1:8080"; empty: none
  std::vector<std::string> fileRoots;  // absolute folders
};
enum class ImageSourceKind { network, file, refused };
ImageSourceKind classifyImageSource(const std::string& source, const ImageSourcePolicy& policy);

}  // namespace zevo::kit
