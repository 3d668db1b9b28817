#pragma once
// A golden sheet for painter tests: painters drawn straight into cells of
// one image, which is compared with a PNG in ui/common/painters/tests/golden
// (ZEVO_UPDATE_GOLDENS=1 rewrites it).

#include <cairo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "tests/support/png_compare.h"
#include "tests/support/temp_dir.h"
#include "toolkit/ui/foundation/cairo_handles.h"
#include "toolkit/ui/foundation/color.h"
#include "toolkit/ui/foundation/geometry.h"
#include "toolkit/ui/rendering/render_effects.h"

namespace zevo::ui::testing {

// `p` painted alone on a transparent image of `size`; Cairo must end the
// paint without an error.
inline kit::CairoSurface paintAlone(const kit::Painter& p, kit::Size size) {
  kit::CairoSurface img(
      cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(size.width), int(size.height)));
  kit::CairoContext cr(cairo_create(img.get()));
  p.paint(cr.get(), size);
  EXPECT_EQ(cairo_status(cr.get()), CAIRO_STATUS_SUCCESS);
  cairo_surface_flush(img.get());
  return img;
}

// Whether nothing at all was drawn.
inline bool blank(cairo_surface_t* a) {
  const int h = cairo_image_surface_get_height(a), stride = cairo_image_surface_get_stride(a);
  const unsigned char* d = cairo_image_surface_get_data(a);
  return std::all_of(d, d + h * stride, [](unsigned char c) { return c == 0; });
}

class PainterSheet {
 public:
  PainterSheet(int width, int height, kit::Color background)
      : surface_(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height)),
        cr_(cairo_create(surface_.get())) {
    cairo_set_source_rgba(cr_.get(), background.r, background.g, background.b, background.a);
    cairo_paint(cr_.get());
  }

  // Paints `p` into the cell at (x, y) of `size`, clipped to it, on an
  // optional cell background.
  void cell(double x, double y, kit::Size size, const kit::Painter& p,
            std::optional<kit::Color> background = std::nullopt) {
    cairo_t* cr = cr_.get();
    cairo_save(cr);
    cairo_translate(cr, x, y);
    if (background) {
      cairo_rectangle(cr, 0, 0, size.width, size.height);
      cairo_set_source_rgba(cr, background->r, background->g, background->b, background->a);
      cairo_fill(cr);
    }
    p.paint(cr, size);
    cairo_restore(cr);
    EXPECT_EQ(cairo_status(cr), CAIRO_STATUS_SUCCESS) << "cell at " << x << "," << y;
  }

  // An outline of `r` (an entry, a box) in the cell at (x, y), for reference.
  void outline(double x, double y, const kit::Rect& r, kit::Color colour) {
    cairo_t* cr = cr_.get();
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_rectangle(cr, r.left + 0.5, r.top + 0.5, r.width() - 1, r.height() - 1);
    cairo_set_line_width(cr, 1);
    cairo_set_source_rgba(cr, colour.r, colour.g, colour.b, colour.a);
    cairo_stroke(cr);
    cairo_restore(cr);
  }

  cairo_t* cr() { return cr_.get(); }
  cairo_surface_t* surface() { return surface_.get(); }

  ::testing::AssertionResult matches(const std::string& name) {
    cairo_surface_flush(surface_.get());
    const auto golden = std::filesystem::path(ZEVO_SOURCE_DIR) / "ui/common/painters/tests/golden" /
                        (name + ".png");
    return zevo::test::matches_golden(surface_.get(), golden, tmp_.path(), {24, 40, {}});
  }

 private:
  kit::CairoSurface surface_;
  kit::CairoContext cr_;
  zevo::test::TempDir tmp_;
};

// The colour of one pixel as straight 0..255 ARGB.
struct Argb {
  int a, r, g, b;
};
inline Argb pixel(cairo_surface_t* img, int x, int y) {
  cairo_surface_flush(img);
  const unsigned char* d =
      cairo_image_surface_get_data(img) + y * cairo_image_surface_get_stride(img) + x * 4;
  const int a = d[3];
  auto un = [a](int v) { return a ? std::min(255, v * 255 / a) : 0; };
  return {a, un(d[2]), un(d[1]), un(d[0])};
}

}  // namespace zevo::ui::testing
