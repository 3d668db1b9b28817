// Outside bytes through the path data parser and into a Cairo path: a parse
// either fails or gives finite segments that draw without a Cairo error.
#include <cairo.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "ui/common/painters/svg_path_data.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace zevo::ui;
  const std::string_view text(reinterpret_cast<const char*>(data),
                              std::min<std::size_t>(size, 4096));
  auto segments = parseSvgPathData(text);
  if (!segments) return 0;
  for (const PathSegment& s : *segments)
    for (double v :
         {s.end.x, s.end.y, s.c1.x, s.c1.y, s.c2.x, s.c2.y, s.radii.width, s.radii.height})
      if (!std::isfinite(v)) std::abort();
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_A8, 8, 8);
  cairo_t* cr = cairo_create(surface);
  pathFromSegments(*segments).addTo(cr);
  cairo_fill(cr);
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
  return 0;
}
