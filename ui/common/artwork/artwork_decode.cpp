#include "ui/common/artwork/artwork_decode.h"

#include <cairo.h>
#include <gdk-pixbuf/gdk-pixbuf.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

namespace zevo::ui {
namespace {

void onSizePrepared(GdkPixbufLoader* loader, int width, int height, gpointer data) {
  const int d = *static_cast<int*>(data);
  const PixelSize t = artworkDecodeTarget(width, height, d);
  if (t.width != width || t.height != height) gdk_pixbuf_loader_set_size(loader, t.width, t.height);
}

// GdkPixbuf holds straight RGB(A); Cairo wants premultiplied native ARGB.
kit::ImageRef surfaceFromPixbuf(GdkPixbuf* pb) {
  const int w = gdk_pixbuf_get_width(pb), h = gdk_pixbuf_get_height(pb);
  const int channels = gdk_pixbuf_get_n_channels(pb), stride = gdk_pixbuf_get_rowstride(pb);
  const bool alpha = gdk_pixbuf_get_has_alpha(pb);
  if (gdk_pixbuf_get_bits_per_sample(pb) != 8 || channels < (alpha ? 4 : 3)) return nullptr;
  const guchar* src = gdk_pixbuf_read_pixels(pb);
  kit::CairoSurface s(cairo_image_surface_create(alpha ? CAIRO_FORMAT_ARGB32 : CAIRO_FORMAT_RGB24, w, h));
  if (cairo_surface_status(s.get()) != CAIRO_STATUS_SUCCESS) return nullptr;
  cairo_surface_flush(s.get());
  unsigned char* dst = cairo_image_surface_get_data(s.get());
  const int dstride = cairo_image_surface_get_stride(s.get());
  for (int y = 0; y < h; ++y) {
    const guchar* p = src + size_t(y) * size_t(stride);
    auto* q = reinterpret_cast<std::uint32_t*>(dst + size_t(y) * size_t(dstride));
    for (int x = 0; x < w; ++x, p += channels) {
      const std::uint32_t a = alpha ? p[3] : 255;
      auto pm = [a](std::uint32_t c) { return (c * a + 127) / 255; };
      q[x] = (a << 24) | (pm(p[0]) << 16) | (pm(p[1]) << 8) | pm(p[2]);
    }
  }
  cairo_surface_mark_dirty(s.get());
  return std::make_shared<const kit::CairoSurface>(std::move(s));
}

}  // namespace

PixelSize artworkDecodeTarget(int width, int height, int decodeSize) {
  const int m = std::min(width, height);
  if (m <= 0 || decodeSize <= 0 || decodeSize >= m) return {width, height};
  const double f = double(decodeSize) / m;
  return {std::max(1, int(std::lround(width * f))), std::max(1, int(std::lround(height * f)))};
}

std::variant<kit::ImageRef, kit::DecodeError> decodeArtwork(std::string_view bytes, int decodeSize) {
  if (bytes.empty()) return kit::DecodeError{"empty image"};
  GdkPixbufLoader* loader = gdk_pixbuf_loader_new();
  int d = decodeSize;
  g_signal_connect(loader, "size-prepared", G_CALLBACK(onSizePrepared), &d);
  GError* err = nullptr;
  const bool ok =
      gdk_pixbuf_loader_write(loader, reinterpret_cast<const guchar*>(bytes.data()), bytes.size(), &err);
  // Closed even after a failed write, so the loader is finished either way.
  GError* closeErr = nullptr;
  const bool closed = gdk_pixbuf_loader_close(loader, ok ? &closeErr : nullptr);
  std::string message;
  if (!ok || !closed) message = err ? err->message : closeErr ? closeErr->message : "cannot decode image";
  if (err) g_error_free(err);
  if (closeErr) g_error_free(closeErr);
  kit::ImageRef out;
  if (message.empty()) {
    if (GdkPixbuf* pb = gdk_pixbuf_loader_get_pixbuf(loader)) out = surfaceFromPixbuf(pb);
    if (!out) message = "cannot decode image";
  }
  g_signal_handlers_disconnect_by_data(loader, &d);
  g_object_unref(loader);
  if (!message.empty()) return kit::DecodeError{message};
  return out;
}

}  // namespace zevo::ui
