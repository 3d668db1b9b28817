#include "tests/support/window_shot.h"

#include <cairo.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

// Last: Xlib's macros (None, Bool, Status) would break the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace zevo::test {

int Shot::count(int x0, int y0, int x1, int y1, int lo, int hi) const {
  int n = 0;
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) {
      const std::uint32_t p = at(x, y);
      const int v = std::max({int(p >> 16 & 0xFF), int(p >> 8 & 0xFF), int(p & 0xFF)});
      n += v >= lo && v <= hi;
    }
  }
  return n;
}

std::optional<Shot::Box> Shot::find(std::uint32_t colour, int tolerance, int atLeast) const {
  return findInRows(colour, 0, height, tolerance, atLeast);
}

std::optional<Shot::Box> Shot::findInRows(std::uint32_t colour, int y0, int y1, int tolerance,
                                          int atLeast) const {
  Box b{width, height, 0, 0};
  int n = 0;
  for (int y = std::max(0, y0); y < std::min(height, y1); ++y) {
    for (int x = 0; x < width; ++x) {
      const std::uint32_t p = at(x, y);
      bool near = true;
      for (int shift : {16, 8, 0})
        near = near && std::abs(int(p >> shift & 0xFF) - int(colour >> shift & 0xFF)) <= tolerance;
      if (!near) continue;
      ++n;
      b.x0 = std::min(b.x0, x);
      b.y0 = std::min(b.y0, y);
      b.x1 = std::max(b.x1, x + 1);
      b.y1 = std::max(b.y1, y + 1);
    }
  }
  if (n < atLeast) return std::nullopt;
  return b;
}

bool Shot::writePng(const std::filesystem::path& path) const {
  cairo_surface_t* img = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
  auto* data = cairo_image_surface_get_data(img);
  const int stride = cairo_image_surface_get_stride(img);
  for (int y = 0; y < height; ++y)
    std::memcpy(data + y * stride, rgb.data() + std::size_t(y) * width, std::size_t(width) * 4);
  cairo_surface_mark_dirty(img);
  const bool ok = cairo_surface_write_to_png(img, path.c_str()) == CAIRO_STATUS_SUCCESS;
  cairo_surface_destroy(img);
  return ok;
}

Screen::Screen(const std::string& display) : dpy_(XOpenDisplay(display.c_str())) {}

Screen::~Screen() {
  if (dpy_) XCloseDisplay(static_cast<Display*>(dpy_));
}

Shot Screen::grab(unsigned long window, int x, int y, int w, int h) {
  Shot s;
  auto* dpy = static_cast<Display*>(dpy_);
  if (!dpy) return s;
  XWindowAttributes a;
  if (!XGetWindowAttributes(dpy, window, &a) || a.map_state != IsViewable) return s;
  if (w <= 0 || h <= 0) {
    x = y = 0;
    w = a.width;
    h = a.height;
  }
  XImage* img = XGetImage(dpy, window, x, y, w, h, AllPlanes, ZPixmap);
  if (!img) return s;
  s.width = w;
  s.height = h;
  s.rgb.resize(std::size_t(w) * h);
  for (int row = 0; row < h; ++row) {
    for (int col = 0; col < w; ++col) {
      std::uint32_t p;
      if (img->bits_per_pixel == 32) {
        std::memcpy(&p, img->data + row * img->bytes_per_line + col * 4, 4);
      } else {
        p = std::uint32_t(XGetPixel(img, col, row));
      }
      s.rgb[std::size_t(row) * w + col] = p & 0xFFFFFF;
    }
  }
  XDestroyImage(img);
  return s;
}

}  // namespace zevo::test
