/*
 * Measures how long pages take to build, lay out and paint into an image surface in memory.
 * firstFrames() makes a new root each round, while wheelScrollFrames() works on a root that
 * already shows its page and moves the virtual clock itself. Both read wall and CPU time around
 * the same work and leave queued main context work outside the timing. copyReference() gives the
 * plain copying cost to set against them.
 */
#include "bench/support/page_frames.h"

#include <time.h>

#include "toolkit/async/main_context.h"
#include "toolkit/ui/tests/pump.h"

namespace zevo::bench {

double ms(Clock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

// The starting point of this clock has no meaning here; only the difference of two readings on the
// same thread does.
double cpuMs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

void drain(int rounds) {
  for (int i = 0; i < rounds && kit::drain_main_context() > 0; ++i) {
  }
}

// The size is cut to whole pixels, so 819.6 becomes 819. The context is made from the surface,
// which therefore has to be initialised first.
Frame::Frame(kit::Size size)
    : surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(size.width), int(size.height))),
      cr(cairo_create(surface.get())) {}

std::vector<double> copyReference(kit::Size size, int rounds) {
  std::vector<double> out;
  Frame finished(size), target(size);
  cairo_set_source_rgba(finished.cr.get(), 0.1, 0.1, 0.14, 1);
  cairo_paint(finished.cr.get());
  for (int i = 0; i < rounds; ++i) {
    const auto t0 = Clock::now();
    // Setting the source is timed along with the paint and flush, as part of each copy.
    cairo_set_source_surface(target.cr.get(), finished.surface.get(), 0, 0);
    cairo_paint(target.cr.get());
    cairo_surface_flush(target.surface.get());
    out.push_back(ms(Clock::now() - t0));
  }
  return out;
}

FrameTimes firstFrames(const std::function<kit::ViewPtr()>& view, kit::Size size,
                       const FirstFrameOptions& o) {
  FrameTimes out;
  for (int round = 0; round < o.rounds; ++round) {
    if (o.before) o.before();
    Frame target(size);
    kit::UiRoot root;
    const auto t0 = Clock::now();
    const double c0 = cpuMs();
    root.setView(view());
    if (o.timeLayout) {
      // Both timings count from t0, so the wall figure below includes this layout.
      root.layoutFrame(size);
      out.laidOut.push_back(ms(Clock::now() - t0));
    }
    root.render(target.cr.get(), size);
    cairo_surface_flush(target.surface.get());
    out.wall.push_back(ms(Clock::now() - t0));
    out.cpu.push_back(cpuMs() - c0);
    if (o.after) o.after(root);
    drain();
    root.setView(nullptr);
    drain();
  }
  return out;
}

FrameTimes wheelScrollFrames(kit::UiRoot& root, kit::VirtualClock& clock, kit::Size size,
                             const WheelScrollOptions& o) {
  FrameTimes out;
  Frame target(size);
  for (int i = 0; i < o.warmFrames; ++i) {
    root.render(target.cr.get(), size);
    if (o.drainEach) drain();
    clock.advance(std::chrono::milliseconds(16));
  }
  kit::testing::FakePointer mouse(root, 1, kit::PointerDeviceKind::mouse);
  for (int i = 0; i < o.frames; ++i) {
    // With turnEvery at 100, frame 99 scrolls by 120 and frame 100 by -120. turnEvery must not be
    // zero.
    const double dy = (i / o.turnEvery) % 2 == 0 ? 120 : -120;
    mouse.scroll({size.width / 2.0, size.height * o.pointerY}, {0, dy});
    clock.advance(std::chrono::milliseconds(16));
    const auto t0 = Clock::now();
    const double c0 = cpuMs();
    root.render(target.cr.get(), size);
    cairo_surface_flush(target.surface.get());
    out.wall.push_back(ms(Clock::now() - t0));
    out.cpu.push_back(cpuMs() - c0);
    if (o.drainEach) drain();
  }
  return out;
}

}  // namespace zevo::bench
