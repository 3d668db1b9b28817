/*
 * Turns encoded picture bytes into Cairo surfaces, keeps finished ones in a least-recently-used
 * cache and decides which sources may be loaded. Decoding feeds a GdkPixbuf loader, whose size
 * callback runs once the header is known and either picks the scale or refuses; the pixels are
 * then copied into a new surface. The cache pairs a list in order of use with an index of
 * iterators into it, and its byte total has to change together with both.
 */
#include "toolkit/ui/images/image_cache.h"

#include <cairo.h>
#include <gdk-pixbuf/gdk-pixbuf.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

namespace zevo::kit {
namespace {

// Lives on the stack of decodeImageSized, which passes its address to the signal handler and reads
// refused back after the loader is closed.
struct SizeRequest {
  DecodeSizeRule rule;
  int request;
  bool refused = false;
};

void onSizePrepared(GdkPixbufLoader* loader, int width, int height, gpointer data) {
  auto* req = static_cast<SizeRequest*>(data);
  if (!decodeGeometryAcceptable(width, height)) {
    // A zero size tells the loader to stop before it allocates the pixels.
    req->refused = true;
    gdk_pixbuf_loader_set_size(loader, 0, 0);
    return;
  }
  const DecodeSize t = req->rule(width, height, req->request);
  // A rule that returns the picture's own size or a zero side leaves the loader at full size.
  if (t.width > 0 && t.height > 0 && (t.width != width || t.height != height))
    gdk_pixbuf_loader_set_size(loader, t.width, t.height);
}

DecodeSize fitInside(int width, int height, int target) {
  if (target <= 0 || (width <= target && height <= target)) return {width, height};
  // The tighter side sets the scale: 4000 × 1000 at target 512 gives 0.128 and so 512 × 128. The
  // lower bound of 1 keeps very thin pictures alive, as 4000 × 2 would round to a height of 0.
  const double s = std::min(double(target) / width, double(target) / height);
  return {std::max(1, int(std::lround(width * s))), std::max(1, int(std::lround(height * s)))};
}

// GdkPixbuf holds straight RGB(A); Cairo wants premultiplied native ARGB.
ImageRef surfaceFromPixbuf(GdkPixbuf* pb) {
  const int w = gdk_pixbuf_get_width(pb), h = gdk_pixbuf_get_height(pb);
  const int channels = gdk_pixbuf_get_n_channels(pb), stride = gdk_pixbuf_get_rowstride(pb);
  const bool alpha = gdk_pixbuf_get_has_alpha(pb);
  if (gdk_pixbuf_get_bits_per_sample(pb) != 8 || channels < (alpha ? 4 : 3)) return nullptr;
  const guchar* src = gdk_pixbuf_read_pixels(pb);
  CairoSurface s(cairo_image_surface_create(alpha ? CAIRO_FORMAT_ARGB32 : CAIRO_FORMAT_RGB24, w, h));
  if (cairo_surface_status(s.get()) != CAIRO_STATUS_SUCCESS) return nullptr;
  cairo_surface_flush(s.get());
  unsigned char* dst = cairo_image_surface_get_data(s.get());
  const int dstride = cairo_image_surface_get_stride(s.get());
  for (int y = 0; y < h; ++y) {
    // Rows are found by stride, since either library may pad them.
    const guchar* p = src + size_t(y) * stride;
    auto* q = reinterpret_cast<std::uint32_t*>(dst + size_t(y) * dstride);
    for (int x = 0; x < w; ++x, p += channels) {
      const std::uint32_t a = alpha ? p[3] : 255;
      // Rounds to the nearest: c = 200 at a = 128 gives (25600 + 127) / 255 = 100.
      auto pm = [a](std::uint32_t c) { return (c * a + 127) / 255; };
      q[x] = (a << 24) | (pm(p[0]) << 16) | (pm(p[1]) << 8) | pm(p[2]);
    }
  }
  // Cairo has to be told that the pixels were changed behind its back.
  cairo_surface_mark_dirty(s.get());
  return std::make_shared<const CairoSurface>(std::move(s));
}

}  // namespace

// Both limits apply: 16384 × 4096 is exactly 64 << 20 pixels and passes, while 16384 × 16384 keeps
// to the side limit but has four times too many.
bool decodeGeometryAcceptable(int width, int height) {
  return width > 0 && height > 0 && width <= kMaxDecodeSide && height <= kMaxDecodeSide &&
         std::int64_t(width) * height <= kMaxDecodePixels;
}

std::variant<ImageRef, DecodeError> decodeImageSized(std::string_view bytes, DecodeSizeRule rule, int request) {
  if (bytes.empty()) return DecodeError{"empty image"};
  GdkPixbufLoader* loader = gdk_pixbuf_loader_new();
  SizeRequest req{rule, request};
  g_signal_connect(loader, "size-prepared", G_CALLBACK(onSizePrepared), &req);
  GError* err = nullptr;
  bool ok = gdk_pixbuf_loader_write(loader, reinterpret_cast<const guchar*>(bytes.data()), bytes.size(), &err);
  // Close even after a failed write, so the loader is finished either way.
  GError* closeErr = nullptr;
  const bool closed = gdk_pixbuf_loader_close(loader, ok ? &closeErr : nullptr);
  std::string message;
  // A refusal is reported as such, whatever error the loader gives for the zero size.
  if (req.refused) message = "image too large";
  else if (!ok || !closed) message = err ? err->message : closeErr ? closeErr->message : "cannot decode image";
  if (err) g_error_free(err);
  if (closeErr) g_error_free(closeErr);
  ImageRef out;
  if (message.empty()) {
    // The loader owns this pixbuf, so it is copied before the loader is released.
    if (GdkPixbuf* pb = gdk_pixbuf_loader_get_pixbuf(loader)) out = surfaceFromPixbuf(pb);
    if (!out) message = "cannot decode image";
  }
  g_signal_handlers_disconnect_by_data(loader, &req);
  g_object_unref(loader);
  if (!message.empty()) return DecodeError{message};
  return out;
}

std::variant<ImageRef, DecodeError> decodeImage(std::string_view bytes, std::optional<int> target) {
  return decodeImageSized(bytes, fitInside, target.value_or(0));
}

int decodeBucket(double logical, double pixelRatio) {
  int b = 64;
  while (b < 1024 && b < logical) b *= 2;
  // 200 logical pixels go up to 256, and at ratio 1.5 the result is 384.
  return int(std::ceil(b * std::max(pixelRatio, 0.1)));
}

std::vector<std::uint8_t> rgbaPixels(const ImageRef& image) {
  std::vector<std::uint8_t> out;
  if (!image || !*image) return out;
  cairo_surface_t* s = image->get();
  cairo_surface_flush(s);
  const int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
  const int stride = cairo_image_surface_get_stride(s);
  const bool alpha = cairo_image_surface_get_format(s) == CAIRO_FORMAT_ARGB32;
  const unsigned char* data = cairo_image_surface_get_data(s);
  out.reserve(size_t(w) * h * 4);
  for (int y = 0; y < h; ++y) {
    const auto* row = reinterpret_cast<const std::uint32_t*>(data + size_t(y) * stride);
    for (int x = 0; x < w; ++x) {
      const std::uint32_t px = row[x];
      const std::uint32_t a = alpha ? px >> 24 : 255;
      // Undoes the premultiplication, with some loss: 200 at alpha 128 was stored as 100 and comes
      // back as 199. Alpha 0 has no colour to recover and would divide by zero.
      auto un = [a](std::uint32_t c) { return a ? std::uint8_t(std::min<std::uint32_t>(255, (c * 255 + a / 2) / a)) : std::uint8_t(0); };
      out.push_back(un((px >> 16) & 0xff));
      out.push_back(un((px >> 8) & 0xff));
      out.push_back(un(px & 0xff));
      out.push_back(std::uint8_t(a));
    }
  }
  return out;
}

std::size_t imageBytes(const ImageRef& image) {
  if (!image || !*image) return 0;
  return size_t(cairo_image_surface_get_stride(image->get())) * size_t(cairo_image_surface_get_height(image->get()));
}

ImageRef ImageCache::get(const std::string& key) {
  auto it = index_.find(key);
  if (it == index_.end()) return nullptr;
  // Splicing moves the node without invalidating its iterator, so the index needs no update.
  lru_.splice(lru_.begin(), lru_, it->second);
  return it->second->second;
}

void ImageCache::put(const std::string& key, ImageRef image) {
  if (!image) return;
  // The old entry goes first, so a replaced key is not counted twice in bytes_.
  if (auto it = index_.find(key); it != index_.end()) {
    bytes_ -= imageBytes(it->second->second);
    lru_.erase(it->second);
    index_.erase(it);
  }
  bytes_ += imageBytes(image);
  lru_.emplace_front(key, std::move(image));
  index_[key] = lru_.begin();
  // Runs after the insertion, so an image larger than maxBytes_ pushes out all the others and then
  // itself.
  trim();
}

void ImageCache::setLimits(std::size_t maxEntries, std::size_t maxBytes) {
  maxEntries_ = maxEntries;
  maxBytes_ = maxBytes;
  trim();
}

void ImageCache::clear() {
  lru_.clear();
  index_.clear();
  bytes_ = 0;
}

void ImageCache::trim() {
  while (!lru_.empty() && (lru_.size() > maxEntries_ || bytes_ > maxBytes_)) {
    // Size and key are both read from the last node, so it is popped after the total and the index
    // are corrected.
    bytes_ -= imageBytes(lru_.back().second);
    index_.erase(lru_.back().first);
    lru_.pop_back();
  }
}

ImageCache& ImageCache::shared() {
  // Never deleted, so it stays valid for code that runs during static destruction.
  static auto* c = new ImageCache();
  return *c;
}

ImageSourceKind classifyImageSource(const std::string& source, const ImageSourcePolicy& policy) {
  auto startsWith = [](const std::string& s, std::string_view p) { return s.compare(0, p.size(), p) == 0; };
  if (startsWith(source, "https://")) return source.size() > 8 ? ImageSourceKind::network : ImageSourceKind::refused;
  if (startsWith(source, "http://")) {
    const std::string& o = policy.serviceOrigin;
    // The origin must match exactly, up to the path: no "origin.evil".
    if (!o.empty() && startsWith(source, o) && (source.size() == o.size() || source[o.size()] == '/'))
      return ImageSourceKind::network;
    return ImageSourceKind::refused;
  }
  std::string path = source;
  if (startsWith(path, "file://")) path = path.substr(7);
  if (path.empty() || path[0] != '/') return ImageSourceKind::refused;
  std::error_code ec;
  // Resolves links and ".." even when the end of the path does not exist yet.
  const auto real = std::filesystem::weakly_canonical(path, ec);
  if (ec) return ImageSourceKind::refused;
  for (const auto& root : policy.fileRoots) {
    auto r = std::filesystem::weakly_canonical(root, ec);
    if (ec || r.empty()) continue;
    if (!r.has_filename()) r = r.parent_path();  // "/a/b/" → "/a/b"
    // Compares whole path components, so the root /a/b covers /a/b/c.png but not /a/bc.png. The
    // root folder itself is refused as well.
    auto [rootEnd, pathIt] = std::mismatch(r.begin(), r.end(), real.begin(), real.end());
    if (rootEnd == r.end() && real != r) return ImageSourceKind::file;
  }
  return ImageSourceKind::refused;
}

}  // namespace zevo::kit
