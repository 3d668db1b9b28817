#pragma once
// Artwork fixtures made in the test: PNG bytes of a given size, and an
// in-memory byte source standing in for the cover cache.

#include <cairo.h>
#include <glib.h>

#include <map>
#include <stdexcept>
#include <string>

#include "toolkit/async/completer.h"
#include "toolkit/async/main_context.h"
#include "toolkit/async/task.h"
#include "toolkit/ui/foundation/cairo_handles.h"
#include "ui/common/artwork/sized_artwork_image.h"

namespace zevo::ui::testing {

inline cairo_status_t appendBytes(void* out, const unsigned char* data, unsigned int n) {
  static_cast<std::string*>(out)->append(reinterpret_cast<const char*>(data), n);
  return CAIRO_STATUS_SUCCESS;
}

// A w × h PNG: a colour field with a white disc and 1 px black stripes every
// 4 px, so the decoded resolution shows in a picture of it.
inline std::string fixturePng(int w, int h, double r = 0.85, double g = 0.35, double b = 0.2) {
  kit::CairoSurface s(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h));
  kit::CairoContext cr(cairo_create(s.get()));
  cairo_set_source_rgb(cr.get(), r, g, b);
  cairo_paint(cr.get());
  cairo_set_source_rgb(cr.get(), 1, 1, 1);
  cairo_arc(cr.get(), w / 2.0, h / 2.0, std::min(w, h) / 4.0, 0, 6.2832);
  cairo_fill(cr.get());
  cairo_set_source_rgb(cr.get(), 0, 0, 0);
  for (int x = 0; x < w; x += 4) cairo_rectangle(cr.get(), x, 0, 1, h / 4.0);
  cairo_fill(cr.get());
  std::string out;
  cairo_surface_write_to_png_stream(s.get(), appendBytes, &out);
  return out;
}

// URL → bytes; an unknown URL fails like an unreachable cover.
struct FakeCovers {
  std::map<std::string, std::string> files;
  std::map<std::string, int> sizesAsked;
  // Answers for these addresses wait until release() (a slow network, so a
  // test sees the state while a load is under way on any machine load).
  std::map<std::string, kit::Completer<void>> held;
  void hold(const std::string& url) { held.try_emplace(url); }
  void release(const std::string& url) {
    auto it = held.find(url);
    if (it == held.end()) return;
    it->second.complete();
    held.erase(it);
  }
  ArtworkImages::BytesSource source() {
    return [this](std::string url, int size) { return serve(this, std::move(url), size); };
  }
  static kit::Task<std::string> serve(FakeCovers* self, std::string url, int size) {
    self->sizesAsked[url] = size;
    if (auto h = self->held.find(url); h != self->held.end()) co_await h->second.future();
    auto it = self->files.find(url);
    if (it == self->files.end()) throw std::runtime_error("cover http 404");
    co_return it->second;
  }
};

// Runs the main context until `done` holds, for at most 5 s.
template <class Pred>
void runUntil(Pred done) {
  const gint64 deadline = g_get_monotonic_time() + 5 * G_USEC_PER_SEC;
  while (!done() && g_get_monotonic_time() < deadline)
    if (kit::drain_main_context() == 0) g_usleep(500);
}

}  // namespace zevo::ui::testing
