#include "ui/common/theme_colors/artwork_accent.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>

#include "toolkit/theme/scheme.h"

namespace zevo::ui {

Color artworkAccentFromPixels(const std::vector<uint32_t>& pixels) {
  kit::ColorScheme s = kit::darkSchemeFromImage(pixels, kit::SchemeVariant::vibrant);
  return kit::mix(s.primaryContainer, s.primary, 0.34);
}

std::optional<std::vector<uint32_t>> decodeArtworkPixels(const std::string& path, int size) {
  if (size <= 0) return std::nullopt;
  cairo_surface_t* src = cairo_image_surface_create_from_png(path.c_str());
  if (cairo_surface_status(src) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(src);
    return std::nullopt;
  }
  const int w = cairo_image_surface_get_width(src), h = cairo_image_surface_get_height(src);
  if (w <= 0 || h <= 0) {
    cairo_surface_destroy(src);
    return std::nullopt;
  }
  const double k = std::min(1.0, double(size) / std::max(w, h));
  const int dw = std::max(1, int(std::lround(w * k))), dh = std::max(1, int(std::lround(h * k)));
  cairo_surface_t* dst = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, dw, dh);
  cairo_t* cr = cairo_create(dst);
  cairo_scale(cr, double(dw) / w, double(dh) / h);
  cairo_set_source_surface(cr, src, 0, 0);
  cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
  cairo_paint(cr);
  cairo_destroy(cr);
  cairo_surface_flush(dst);
  std::vector<uint32_t> out;
  out.reserve(size_t(dw) * dh);
  const unsigned char* data = cairo_image_surface_get_data(dst);
  const int stride = cairo_image_surface_get_stride(dst);
  for (int y = 0; y < dh; ++y) {
    const auto* row = reinterpret_cast<const uint32_t*>(data + y * stride);
    for (int x = 0; x < dw; ++x) {
      uint32_t p = row[x];  // premultiplied; opaque pixels are unchanged
      uint32_t a = p >> 24;
      if (a != 0 && a != 255) {
        auto un = [a](uint32_t c) { return std::min<uint32_t>(255, c * 255 / a); };
        p = (a << 24) | (un((p >> 16) & 0xFF) << 16) | (un((p >> 8) & 0xFF) << 8) | un(p & 0xFF);
      }
      out.push_back(p);
    }
  }
  cairo_surface_destroy(dst);
  cairo_surface_destroy(src);
  return out;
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
