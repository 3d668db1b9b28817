/*
 * Connects to an X display, waits for the first large enough window to be mapped, then samples its
 * pixels until enough colours appear. The constructor subscribes to the root window's events and
 * pump() does the rest: it empties the event queue, records the map time, then calls
 * showsContent() when damage or the interval makes a look due. mapped_ and painted_ are set once
 * and kept, so later windows are ignored and the looking stops after the first success.
 */
#include "bench/shell/x_watch.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xdamage.h>

#include <algorithm>
#include <unordered_set>

namespace zevo::bench {

namespace {
// Windows come and go while we look; a vanished one is no failure.
int ignoreErrors(Display*, XErrorEvent*) {
  // Xlib's default handler ends the process on an error such as BadWindow; with this one the
  // failing call just returns zero or null.
  return 0;
}
constexpr auto kLookInterval = std::chrono::milliseconds(20);
}  // namespace

XWatch::XWatch(const std::string& display) {
  display_ = XOpenDisplay(display.c_str());
  if (!display_) return;
  XSetErrorHandler(ignoreErrors);
  root_ = DefaultRootWindow(display_);
  XSelectInput(display_, root_, SubstructureNotifyMask);
  int error = 0;
  if (XDamageQueryExtension(display_, &damageEvent_, &error)) {
    damage_ = XDamageCreate(display_, root_, XDamageReportNonEmpty);
  } else {
    damageEvent_ = -1;
  }
  XSync(display_, False);
}

XWatch::~XWatch() {
  if (!display_) return;
  if (damage_) XDamageDestroy(display_, damage_);
  XCloseDisplay(display_);
}

int XWatch::fd() const {
  return display_ ? ConnectionNumber(display_) : -1;
}

void XWatch::pump() {
  if (!display_) return;
  while (XPending(display_)) {
    XEvent e;
    XNextEvent(display_, &e);
    const auto now = Clock::now();
    if (e.type == MapNotify && e.xmap.event == root_ && !e.xmap.override_redirect && !mapped_) {
      XWindowAttributes a;
      if (XGetWindowAttributes(display_, e.xmap.window, &a) && a.width >= 200 && a.height >= 150) {
        window_ = e.xmap.window;
        width_ = a.width;
        height_ = a.height;
        mapped_ = now;
        dirty_ = true;
      }
    } else if (damageEvent_ >= 0 && e.type == damageEvent_ + XDamageNotify) {
      // The damage object reports only the change from empty to non-empty, so it has to be emptied
      // here or no further event would come.
      XDamageSubtract(display_, damage_, None, None);
      dirty_ = true;
    }
  }
  if (!mapped_ || painted_) return;
  const auto now = Clock::now();
  if (!dirty_ && now - lastLook_ < kLookInterval) return;
  dirty_ = false;
  lastLook_ = now;
  if (showsContent()) painted_ = now;
}

bool XWatch::showsContent() {
  XWindowAttributes a;
  if (!XGetWindowAttributes(display_, window_, &a) || a.map_state != IsViewable) return false;
  // Only the part on the screen can be read; a window may sit at -1,-1.
  const int x0 = std::max(0, -a.x), y0 = std::max(0, -a.y);
  // With a.x = -1 and a 1280 wide window on a 1280 wide screen, x0 is 1 and w is min(1279, 1280) -
  // 0 = 1279.
  const int w = std::min(a.x + a.width, WidthOfScreen(a.screen)) - std::max(a.x, 0);
  const int h = std::min(a.y + a.height, HeightOfScreen(a.screen)) - std::max(a.y, 0);
  if (w <= 0 || h <= 0) return false;
  XImage* image =
      XGetImage(display_, window_, x0, y0, unsigned(w), unsigned(h), AllPlanes, ZPixmap);
  if (!image) return false;
  std::unordered_set<unsigned long> colours;
  for (int y = 0; y < h && colours.size() < 16; y += 3) {
    for (int x = 0; x < w && colours.size() < 16; x += 3) colours.insert(XGetPixel(image, x, y));
  }
  XDestroyImage(image);
  return colours.size() >= 16;
}

}  // namespace zevo::bench
