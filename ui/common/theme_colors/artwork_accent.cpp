#include "ui/common/theme_colors/artwork_accent.h"

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <algorithm>
#include <cmath>

#include "toolkit/theme/scheme.h"

namespace zevo::ui {

Color artworkAccentFromPixels(const std::vector<uint32_t>& pixels) {
  kit::ColorScheme s = kit::darkSchemeFromImage(pixels, kit::SchemeVariant::vibrant);
  return kit::mix(s.primaryContainer, s.primary, 0.34);
}

std::optional<std::vector<uint32_t>> decodeArtworkPixels(const std::string& path, int size) {
  if (size <= 0 || size > kMaxArtworkDecodeSize) return std::nullopt;
  // The header names the picture's size; a file that claims an absurd size
  // is refused before any pixel is decoded.
  int w = 0, h = 0;
  if (!gdk_pixbuf_get_file_info(path.c_str(), &w, &h)) return std::nullopt;
  if (!artworkGeometryAcceptable(w, h)) return std::nullopt;
  const int target = std::min(size, std::max(w, h));
  GError* error = nullptr;
  GdkPixbuf* pix = gdk_pixbuf_new_from_file_at_scale(path.c_str(), target, target, TRUE, &error);
  if (error) g_error_free(error);
  if (!pix) return std::nullopt;
  std::optional<std::vector<uint32_t>> out;
  const int dw = gdk_pixbuf_get_width(pix), dh = gdk_pixbuf_get_height(pix);
  const int channels = gdk_pixbuf_get_n_channels(pix), stride = gdk_pixbuf_get_rowstride(pix);
  const bool alpha = gdk_pixbuf_get_has_alpha(pix);
  if (dw > 0 && dh > 0 && gdk_pixbuf_get_bits_per_sample(pix) == 8 && channels >= (alpha ? 4 : 3) &&
      gdk_pixbuf_get_colorspace(pix) == GDK_COLORSPACE_RGB) {
    const guchar* data = gdk_pixbuf_read_pixels(pix);
    std::vector<uint32_t> pixels;
    pixels.reserve(size_t(dw) * size_t(dh));
    for (int y = 0; y < dh; ++y) {
      const guchar* row = data + size_t(y) * size_t(stride);
      for (int x = 0; x < dw; ++x) {
        const guchar* px = row + size_t(x) * size_t(channels);
        const uint32_t a = alpha ? px[3] : 255;
        pixels.push_back(a << 24 | uint32_t(px[0]) << 16 | uint32_t(px[1]) << 8 | uint32_t(px[2]));
      }
    }
    out = std::move(pixels);
  }
  g_object_unref(pix);
  return out;
}

bool artworkGeometryAcceptable(int width, int height) {
  return width > 0 && height > 0 && width <= kMaxArtworkSide && height <= kMaxArtworkSide &&
         int64_t(width) * height <= kMaxArtworkPixels;
}

std::optional<Color> ArtworkAccents::cached(const std::string& address) const {
  for (auto& [a, c] : order_)
    if (a == address) return c;
  return std::nullopt;
}

void ArtworkAccents::store(const std::string& address, Color c) {
  std::erase_if(order_, [&](auto& e) { return e.first == address; });
  if (order_.size() >= kCapacity) order_.erase(order_.begin());
  order_.emplace_back(address, c);
}

void ArtworkAccents::request(const std::string& address, std::function<void(std::optional<Color>)> done) {
  if (auto c = cached(address)) {
    if (done) done(c);
    return;
  }
  auto [it, fresh] = pending_.try_emplace(address);
  it->second.push_back(std::move(done));
  if (!fresh) return;
  loader_(address, [this, address](Pixels pixels) {
    std::optional<Color> accent;
    if (pixels && !pixels->empty()) {
      accent = artworkAccentFromPixels(*pixels);
      store(address, *accent);
    }
    auto node = pending_.extract(address);
    if (node.empty()) return;
    for (auto& cb : node.mapped())
      if (cb) cb(accent);
  });
}

}  // namespace zevo::ui
