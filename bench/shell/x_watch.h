#pragma once
// Watches one X display for the first top-level window a client maps and the
// first time that window shows drawn content. Top-level means a child of the
// root window that is not override-redirect (no window manager runs, so
// nothing reparents), at least 200×150. Content means at least 16 distinct
// colours in a sample of the window's pixels: a mapped window still showing
// only its background has one or two. Damage events on the root window say
// when to look; a look every 20 ms covers a server that reports none.
#include <chrono>
#include <optional>
#include <string>

struct _XDisplay;

namespace zevo::bench {

class XWatch {
 public:
  using Clock = std::chrono::steady_clock;
  // Connects to `display` (":N"); false from ok() when it cannot.
  explicit XWatch(const std::string& display);
  ~XWatch();
  XWatch(const XWatch&) = delete;
  XWatch& operator=(const XWatch&) = delete;

  bool ok() const { return display_ != nullptr; }
  // The X connection's descriptor, for poll().
  int fd() const;
  // Handles what has arrived and looks at the window when due.
  void pump();
  // When the window was mapped / first showed content, if it did.
  std::optional<Clock::time_point> mapped() const { return mapped_; }
  std::optional<Clock::time_point> painted() const { return painted_; }
  int width() const { return width_; }
  int height() const { return height_; }

 private:
  bool showsContent();

  ::_XDisplay* display_ = nullptr;
  unsigned long root_ = 0;
  unsigned long window_ = 0;
  unsigned long damage_ = 0;
  int damageEvent_ = -1;
  int width_ = 0, height_ = 0;
  bool dirty_ = false;
  Clock::time_point lastLook_{};
  std::optional<Clock::time_point> mapped_, painted_;
};

}  // namespace zevo::bench
