/*
 * Blurs Cairo image surfaces in place with repeated box passes and paints box shadows from cached,
 * already blurred coverage masks. A shadow is reduced to shape size, corner radii, device sigma
 * and scale; the cache returns the matching mask, or fills the shape into an A8 surface and blurs
 * it once. Colour and offset are applied when the mask is composited, so shadows that differ in
 * nothing else share one mask. One process-wide cache, without locking, serves every caller.
 */
#include "toolkit/ui/painting/blur.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <list>
#include <unordered_map>
#include <vector>

#include "toolkit/ui/foundation/cairo_handles.h"

namespace zevo::kit {
namespace {

// Box sizes whose three passes approximate a Gaussian of `sigma`.
void boxesForGauss(double sigma, int out[3]) {
  // Widths are odd so that each box has a centre pixel, and `m` of the three take the smaller
  // width to bring their summed variance near sigma squared. For sigma 2.5, ideal is about 5.1, so
  // wl is 5 and wu 7; mIdeal is 2.875, which rounds to 3 and gives 5, 5, 5.
  const double ideal = std::sqrt(12 * sigma * sigma / 3 + 1);
  int wl = int(std::floor(ideal));
  if (wl % 2 == 0) --wl;
  const int wu = wl + 2;
  const double mIdeal = (12 * sigma * sigma - 3.0 * wl * wl - 4.0 * 3 * wl - 3 * 3) / (-4.0 * wl - 4);
  const int m = int(std::lround(mIdeal));
  for (int i = 0; i < 3; ++i) out[i] = i < m ? wl : wu;
}

// One running-sum box pass along each row: all channels at once, edges
// treated as transparent. `tmp` holds one row of output.
void boxRows(uint8_t* data, int w, int h, int stride, int channels, int radius, std::vector<uint8_t>& tmp) {
  if (radius <= 0) return;
  const int window = 2 * radius + 1;
  tmp.resize(size_t(w) * channels);
  int sum[4];
  for (int y = 0; y < h; ++y) {
    uint8_t* row = data + size_t(y) * stride;
    for (int c = 0; c < channels; ++c) sum[c] = 0;
    // Preloads the window for x = 0 except its last pixel, which the main loop adds.
    for (int x = 0; x < std::min(radius, w); ++x)
      for (int c = 0; c < channels; ++c) sum[c] += row[x * channels + c];
    for (int x = 0; x < w; ++x) {
      const int add = x + radius, drop = x - radius - 1;
      for (int c = 0; c < channels; ++c) {
        if (add < w) sum[c] += row[add * channels + c];
        if (drop >= 0) sum[c] -= row[drop * channels + c];
        // Dividing by the full window even at the edges is what makes the outside count as
        // transparent; the added half window rounds to nearest. With radius 1, 0 0 255 0 0 becomes
        // 0 85 85 85 0. The result goes to `tmp` because later pixels still subtract unblurred
        // values from `row`.
        tmp[size_t(x) * channels + c] = uint8_t((sum[c] + window / 2) / window);
      }
    }
    std::copy(tmp.begin(), tmp.end(), row);
  }
}

// The same down the columns, walking rows in memory order with one running
// sum per byte of a row; `out` receives the image and is swapped back in.
void boxColumns(uint8_t* data, int w, int h, int stride, int channels, int radius, std::vector<int>& sums,
                std::vector<uint8_t>& out) {
  if (radius <= 0) return;
  const int window = 2 * radius + 1;
  const size_t bytes = size_t(w) * channels;
  sums.assign(bytes, 0);
  // Holds the whole image, since a source row must stay unblurred until it leaves the window,
  // radius + 1 rows further down.
  out.resize(size_t(h) * bytes);
  for (int y = 0; y < std::min(radius, h); ++y) {
    const uint8_t* row = data + size_t(y) * stride;
    for (size_t i = 0; i < bytes; ++i) sums[i] += row[i];
  }
  for (int y = 0; y < h; ++y) {
    const int add = y + radius, drop = y - radius - 1;
    if (add < h) {
      const uint8_t* row = data + size_t(add) * stride;
      for (size_t i = 0; i < bytes; ++i) sums[i] += row[i];
    }
    if (drop >= 0) {
      const uint8_t* row = data + size_t(drop) * stride;
      for (size_t i = 0; i < bytes; ++i) sums[i] -= row[i];
    }
    uint8_t* o = out.data() + size_t(y) * bytes;
    for (size_t i = 0; i < bytes; ++i) o[i] = uint8_t((sums[i] + window / 2) / window);
  }
  for (int y = 0; y < h; ++y) std::copy_n(out.data() + size_t(y) * bytes, bytes, data + size_t(y) * stride);
}

struct ShadowKey {
  long w, h, tl, tr, br, bl, sigma, scale;
  bool operator==(const ShadowKey&) const = default;
};
struct ShadowKeyHash {
  size_t operator()(const ShadowKey& k) const {
    size_t h = 1469598103934665603ull;
    for (long v : {k.w, k.h, k.tl, k.tr, k.br, k.bl, k.sigma, k.scale}) h = (h ^ size_t(v)) * 1099511628211ull;
    return h;
  }
};

struct ShadowMask {
  CairoSurface surface;
  int pad = 0;  // device pixels of blur margin on each side
  size_t bytes = 0;
};

// Main-thread only, like everything that paints.
class ShadowCache {
 public:
  static ShadowCache& instance() {
    static ShadowCache c;
    return c;
  }

  // The returned reference points into a list node and holds until that entry is evicted or the
  // cache is cleared, so use it before the next call.
  const ShadowMask& get(const RRect& shape, double sigmaDevice, double scale) {
    auto q = [](double v) { return long(std::lround(v * 64)); };
    const ShadowKey key{q(shape.rect.width()), q(shape.rect.height()), q(shape.radius.topLeft),
                        q(shape.radius.topRight), q(shape.radius.bottomRight), q(shape.radius.bottomLeft),
                        q(sigmaDevice), q(scale)};
    if (auto it = index_.find(key); it != index_.end()) {
      ++stats_.hits;
      // Splicing relinks the node without moving it, so the iterators in `index_` stay valid.
      lru_.splice(lru_.begin(), lru_, it->second);
      return it->second->second;
    }
    ++stats_.misses;
    ShadowMask mask = render(shape, sigmaDevice, scale);
    stats_.bytes += mask.bytes;
    lru_.emplace_front(key, std::move(mask));
    index_[key] = lru_.begin();
    // The newest entry survives even if it alone exceeds the byte budget, because the returned
    // reference points to it. The index entry is erased first, while its key can still be read
    // from the last node.
    while (lru_.size() > kMaxEntries || (stats_.bytes > kMaxBytes && lru_.size() > 1)) {
      stats_.bytes -= lru_.back().second.bytes;
      index_.erase(lru_.back().first);
      lru_.pop_back();
    }
    stats_.entries = lru_.size();
    return lru_.front().second;
  }

  ShadowCacheStats stats() const {
    auto s = stats_;
    s.entries = lru_.size();
    return s;
  }
  void clear() {
    lru_.clear();
    index_.clear();
    stats_ = {};
  }

 private:
  static constexpr size_t kMaxEntries = 256;
  static constexpr size_t kMaxBytes = 32u << 20;

  static ShadowMask render(const RRect& shape, double sigma, double scale) {
    ShadowMask m;
    // Three boxes together reach about 3 sigma, so this margin keeps the soft edge inside the
    // surface. Width 100 at scale 2 with sigma 4 gives pad 13 and w 226.
    m.pad = int(std::ceil(sigma * 3)) + 1;
    const int w = int(std::ceil(shape.rect.width() * scale)) + 2 * m.pad;
    const int h = int(std::ceil(shape.rect.height() * scale)) + 2 * m.pad;
    m.surface = CairoSurface(cairo_image_surface_create(CAIRO_FORMAT_A8, std::max(w, 1), std::max(h, 1)));
    {
      CairoContext cr(cairo_create(m.surface.get()));
      cairo_translate(cr.get(), m.pad, m.pad);
      cairo_scale(cr.get(), scale, scale);
      RRect local = RRect::make(Rect::fromLTWH(0, 0, shape.rect.width(), shape.rect.height()), shape.radius);
      addRRectPath(cr.get(), local);
      cairo_set_source_rgba(cr.get(), 0, 0, 0, 1);
      cairo_fill(cr.get());
    }
    cairo_surface_flush(m.surface.get());
    gaussianBlur(m.surface.get(), sigma);
    m.bytes = size_t(cairo_image_surface_get_stride(m.surface.get())) * size_t(std::max(h, 1));
    return m;
  }

  std::list<std::pair<ShadowKey, ShadowMask>> lru_;
  std::unordered_map<ShadowKey, decltype(lru_)::iterator, ShadowKeyHash> index_;
  ShadowCacheStats stats_;
};

}  // namespace

void gaussianBlur(cairo_surface_t* image, double sigma) {
  if (sigma < 0.5 || cairo_surface_get_type(image) != CAIRO_SURFACE_TYPE_IMAGE) return;
  const cairo_format_t fmt = cairo_image_surface_get_format(image);
  int channels = 0;
  if (fmt == CAIRO_FORMAT_A8) channels = 1;
  if (fmt == CAIRO_FORMAT_ARGB32 || fmt == CAIRO_FORMAT_RGB24) channels = 4;
  if (channels == 0) return;
  // Cairo needs pending drawing flushed before its bytes are changed directly, and the closing
  // mark_dirty call to notice the change.
  cairo_surface_flush(image);
  uint8_t* data = cairo_image_surface_get_data(image);
  const int w = cairo_image_surface_get_width(image), h = cairo_image_surface_get_height(image);
  const int stride = cairo_image_surface_get_stride(image);
  int boxes[3];
  boxesForGauss(sigma, boxes);
  std::vector<uint8_t> row, copy;
  std::vector<int> sums;
  for (int b : boxes) {
    const int r = (b - 1) / 2;
    boxRows(data, w, h, stride, channels, r, row);
    boxColumns(data, w, h, stride, channels, r, sums, copy);
  }
  cairo_surface_mark_dirty(image);
}

void paintBoxShadow(cairo_t* cr, const RRect& shape, const BoxShadow& shadow, double scale) {
  if (shadow.color.isTransparent()) return;
  scale = std::max(scale, 0.01);
  const RRect spread = shape.inflate(shadow.spreadRadius);
  if (spread.rect.isEmpty()) return;
  const Rect at = spread.rect.translate(shadow.offset);
  const double sigma = blurRadiusToSigma(shadow.blurRadius) * scale;
  CairoSave save(cr);
  cairo_set_source_rgba(cr, shadow.color.r, shadow.color.g, shadow.color.b, shadow.color.a);
  // gaussianBlur ignores so small a sigma, so the shape is filled directly and takes no cache
  // entry.
  if (sigma < 0.5) {
    addRRectPath(cr, RRect::make(at, spread.radius));
    cairo_fill(cr);
    return;
  }
  const ShadowMask& mask = ShadowCache::instance().get(spread, sigma, scale);
  cairo_translate(cr, at.left, at.top);
  cairo_scale(cr, 1 / scale, 1 / scale);
  // The shape starts `pad` pixels into the mask, so the negative offset puts its corner at `at`;
  // the scale above turns mask pixels back into user units.
  cairo_mask_surface(cr, mask.surface.get(), -mask.pad, -mask.pad);
}

ShadowCacheStats shadowCacheStats() { return ShadowCache::instance().stats(); }
void clearShadowCache() { ShadowCache::instance().clear(); }

}  // namespace zevo::kit
