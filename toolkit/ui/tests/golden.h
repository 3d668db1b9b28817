#pragma once
// Golden-image checks for toolkit tests: compares an image with a committed
// PNG, allowing small per-channel differences (anti-aliasing, rounding).
// ZEVO_UPDATE_GOLDENS=1 rewrites the golden instead.

#include <cairo.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/support/png_compare.h"
#include "toolkit/ui/rendering/headless.h"

namespace zevo::kit::testing {

struct GoldenTolerance {
  int channel = 24;              // largest per-channel difference that still matches
  double mismatchFraction = 0.005;  // share of pixels allowed beyond `channel`
};

inline std::filesystem::path goldenPath(const std::string& name) {
  return std::filesystem::path(ZEVO_SOURCE_DIR) / "toolkit/ui/tests/golden" / (name + ".png");
}

// Writes the actual image next to the test binary's temp dir on failure so
// a developer can look at it.
inline ::testing::AssertionResult matchesGolden(cairo_surface_t* actual, const std::string& name,
                                               GoldenTolerance tol = {}) {
  const auto path = goldenPath(name);
  if (const char* u = std::getenv("ZEVO_UPDATE_GOLDENS"); u && std::string(u) == "1") {
    std::filesystem::remove(path);
    if (!writePng(actual, path.string())) return ::testing::AssertionFailure() << "cannot write " << path;
    return ::testing::AssertionSuccess();
  }
  CairoSurface golden(cairo_image_surface_create_from_png(path.c_str()));
  if (cairo_surface_status(golden.get()) != CAIRO_STATUS_SUCCESS)
    return ::testing::AssertionFailure() << "no golden at " << path << " (run with ZEVO_UPDATE_GOLDENS=1)";
  // Beside the test run (the build tree), never at a fixed name in /tmp;
  // kept in build/test-shots/goldens/ too.
  auto keepActual = [&] {
    const auto out = std::filesystem::current_path() / ("actual-" + name + ".png");
    std::filesystem::remove(out);
    writePng(actual, out.string());
    return zevo::test::keep_failed_golden_image(out);
  };
  const int w = cairo_image_surface_get_width(actual), h = cairo_image_surface_get_height(actual);
  if (w != cairo_image_surface_get_width(golden.get()) || h != cairo_image_surface_get_height(golden.get()))
    return ::testing::AssertionFailure()
           << "size differs from " << path << "; actual image kept as " << keepActual();
  // Compare as ARGB32 whatever format the PNG loaded as.
  CairoSurface g(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h));
  {
    CairoContext cr(cairo_create(g.get()));
    cairo_set_source_surface(cr.get(), golden.get(), 0, 0);
    cairo_set_operator(cr.get(), CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr.get());
  }
  cairo_surface_flush(g.get());
  cairo_surface_flush(actual);
  const unsigned char* a = cairo_image_surface_get_data(actual);
  const unsigned char* b = cairo_image_surface_get_data(g.get());
  const int sa = cairo_image_surface_get_stride(actual), sb = cairo_image_surface_get_stride(g.get());
  long bad = 0;
  int worst = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      int d = 0;
      for (int c = 0; c < 4; ++c) d = std::max(d, std::abs(int(a[y * sa + x * 4 + c]) - int(b[y * sb + x * 4 + c])));
      worst = std::max(worst, d);
      if (d > tol.channel) ++bad;
    }
  if (double(bad) <= tol.mismatchFraction * w * h) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << bad << " of " << w * h << " pixels differ (worst "
                                       << worst << "); actual image kept as " << keepActual();
}

// The colour of one pixel as straight 0..255 ARGB, for spot checks.
struct Pixel {
  int a, r, g, b;
};
inline Pixel pixelAt(cairo_surface_t* img, int x, int y) {
  cairo_surface_flush(img);
  const unsigned char* d = cairo_image_surface_get_data(img) + y * cairo_image_surface_get_stride(img) + x * 4;
  const int a = d[3];
  auto un = [a](int v) { return a ? std::min(255, v * 255 / a) : 0; };
  return {a, un(d[2]), un(d[1]), un(d[0])};
}

}  // namespace zevo::kit::testing
