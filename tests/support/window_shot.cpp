/*
 * Copies the pixels of an X window into Shots, searches them by colour or brightness, and polls a
 * window until its picture stops changing. Screen::grab is the source of the pictures:
 * changed_shot calls it in a loop, settled_shot is changed_shot with nothing to differ from, and
 * TestShots::take calls it once for the whole window. Failure travels as an empty Shot, which the
 * waiting loop counts as not still and TestShots does not write out.
 */
#include "tests/support/window_shot.h"

#include <cairo.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <thread>

// Last: Xlib's macros (None, Bool, Status) would break the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace zevo::test {

// The box is not clipped here, so it must lie within the picture. Brightness is the largest
// channel: pure blue 0x0000FF counts as 255.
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
  // Starts inside out so that the first match sets all four edges: a single match at (5, 7) gives
  // 5, 7, 6, 8. Without a match these start values remain, so atLeast must be 1 or more to get
  // none back.
  Box b{width, height, 0, 0};
  int n = 0;
  for (int y = std::max(0, y0); y < std::min(height, y1); ++y) {
    for (int x = 0; x < width; ++x) {
      const std::uint32_t p = at(x, y);
      bool near = true;
      // Channels are compared one by one: with tolerance 2, 0x121E30 matches 0x102030 but 0x132030
      // does not.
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
  // Copies row by row because cairo's stride may be wider than the pixels. RGB24 keeps each pixel
  // in 32 bits laid out as 0xRRGGBB, so no conversion is needed.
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

namespace {

// Global because an Xlib error handler gets no user data.
bool gXFailed = false;
int noteXError(Display*, XErrorEvent*) {
  gXFailed = true;
  return 0;
}

// Xlib's own handler ends the process on an error: while one lives, a
// window that went away (its program ended) makes a request fail instead.
class XErrorsNoted {
 public:
  explicit XErrorsNoted(Display* dpy) : dpy_(dpy) {
    // Flushes out errors of earlier requests first, so they reach the previous handler and are not
    // counted against this scope.
    XSync(dpy_, False);
    gXFailed = false;
    previous_ = XSetErrorHandler(noteXError);
  }
  ~XErrorsNoted() {
    // Errors still on their way must arrive before the previous handler is back.
    XSync(dpy_, False);
    XSetErrorHandler(previous_);
  }
  bool failed() const { return gXFailed; }

 private:
  Display* dpy_;
  int (*previous_)(Display*, XErrorEvent*) = nullptr;
};

}  // namespace

Shot Screen::grab(unsigned long window, int x, int y, int w, int h) {
  Shot s;
  auto* dpy = static_cast<Display*>(dpy_);
  if (!dpy) return s;
  XErrorsNoted noted(dpy);
  XWindowAttributes a;
  if (!XGetWindowAttributes(dpy, window, &a) || noted.failed() || a.map_state != IsViewable)
    return s;
  // Either size being zero or negative selects the whole window and discards x and y, so w = 200
  // with h = 0 also takes all of it.
  if (w <= 0 || h <= 0) {
    x = y = 0;
    w = a.width;
    h = a.height;
  }
  // The window can vanish after the attributes were read, or the box can reach outside it; the X
  // error then ends in an empty Shot.
  XImage* img = XGetImage(dpy, window, x, y, w, h, AllPlanes, ZPixmap);
  if (!img || noted.failed()) {
    if (img) XDestroyImage(img);
    return s;
  }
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

namespace {

// Pixels of `a` and `b` whose channels differ by more than a shade, or all
// of them when the sizes differ.
std::size_t differing(const Shot& a, const Shot& b) {
  // A change of size counts every pixel of the larger picture as different.
  if (a.width != b.width || a.height != b.height || a.rgb.size() != b.rgb.size())
    return std::max(a.rgb.size(), b.rgb.size());
  std::size_t n = 0;
  for (std::size_t i = 0; i < a.rgb.size(); ++i) {
    const std::uint32_t p = a.rgb[i], q = b.rgb[i];
    for (int shift : {16, 8, 0})
      if (std::abs(int(p >> shift & 0xFF) - int(q >> shift & 0xFF)) > 24) {
        ++n;
        break;
      }
  }
  return n;
}

// Alike but for a few specks: the falling snow of the season drifts over
// every view.
bool alike(const Shot& a, const Shot& b) {
  // The allowance is half a percent, but at least 60 pixels: 400 × 300 allows 600, while 100 × 50
  // would give 25 and so gets 60.
  return differing(a, b) <= std::max<std::size_t>(60, a.rgb.size() / 200);
}

}  // namespace

Shot changed_shot(Screen& screen, unsigned long window, int x, int y, int w, int h,
                  const Shot& before, std::chrono::milliseconds limit,
                  std::chrono::milliseconds every) {
  const auto end = std::chrono::steady_clock::now() + limit;
  Shot last = screen.grab(window, x, y, w, h);
  while (std::chrono::steady_clock::now() < end) {
    std::this_thread::sleep_for(every);
    Shot now = screen.grab(window, x, y, w, h);
    // Two empty pictures would compare as alike, so a window that cannot be grabbed must be ruled
    // out first.
    const bool still = !now.empty() && !last.empty() && alike(now, last);
    // A still picture that matches `before` keeps the loop going, since the change may not have
    // begun yet.
    if (still && (before.empty() || !alike(now, before))) return now;
    last = std::move(now);
  }
  return {};
}

Shot settled_shot(Screen& screen, unsigned long window, int x, int y, int w, int h,
                  std::chrono::milliseconds limit, std::chrono::milliseconds every) {
  return changed_shot(screen, window, x, y, w, h, Shot{}, limit, every);
}

TestShots::TestShots(Screen& screen, unsigned long window) : screen_(screen), window_(window) {
  if (const char* dir = std::getenv("ZEVO_TEST_SHOTS"); dir && *dir) dir_ = dir;
}

TestShots::TestShots(Screen& screen, unsigned long window, std::filesystem::path dir)
    : screen_(screen), window_(window), dir_(std::move(dir)) {}

Shot TestShots::take(const std::string& name) {
  Shot s = screen_.grab(window_);
  // Counts failed grabs and unwritten pictures too, so a number tells which call made the file: if
  // the second grab fails, 1_ is followed by 3_.
  ++taken_;
  if (on() && !s.empty()) s.writePng(dir_ / (std::to_string(taken_) + "_" + name + ".png"));
  return s;
}

void TestShots::keep(const Shot& shot, const std::string& name) const {
  if (on() && !shot.empty()) shot.writePng(dir_ / (name + ".png"));
}

void TestShots::keepFile(const std::filesystem::path& file) const {
  std::error_code ec;
  if (on())
    std::filesystem::copy_file(file, dir_ / file.filename(),
                               std::filesystem::copy_options::overwrite_existing, ec);
}

}  // namespace zevo::test
