// The crop overlay, the colour loupe, the dashed border and the two layout
// boxes.
#include "ui/common/painters/tool_painters.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "toolkit/ui/foundation/cairo_handles.h"
#include "toolkit/ui/rendering/render_effects.h"
#include "ui/common/painters/layout_boxes.h"
#include "ui/common/painters/tests/painter_sheet.h"

using namespace zevo::ui;
namespace kit = zevo::kit;
using zevo::ui::testing::PainterSheet;
using zevo::ui::testing::pixel;

namespace {

// A 4 × 4 checker of red and blue pixels, each pixel its own colour.
kit::ImageRef checker() {
  kit::CairoSurface s(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 56, 56));
  cairo_surface_flush(s.get());
  unsigned char* d = cairo_image_surface_get_data(s.get());
  const int stride = cairo_image_surface_get_stride(s.get());
  for (int y = 0; y < 56; ++y)
    for (int x = 0; x < 56; ++x) {
      auto* p = reinterpret_cast<std::uint32_t*>(d + y * stride) + x;
      *p = ((x + y) % 2) ? 0xFFE53935u : 0xFF1E88E5u;
    }
  cairo_surface_mark_dirty(s.get());
  return kit::shareImage(s.get());
}

// A leaf of a fixed preferred size that paints itself in one colour.
class Solid : public kit::Painter {
 public:
  explicit Solid(kit::Color c) : c_(c) {}
  void paint(cairo_t* cr, kit::Size size) const override {
    cairo_set_source_rgba(cr, c_.r, c_.g, c_.b, c_.a);
    cairo_rectangle(cr, 0, 0, size.width, size.height);
    cairo_fill(cr);
  }
  bool shouldRepaint(const kit::Painter&) const override { return false; }

 private:
  kit::Color c_;
};

std::shared_ptr<kit::RenderCustomPaint> solidBox(kit::Size preferred) {
  return std::make_shared<kit::RenderCustomPaint>(std::make_shared<Solid>(kit::kWhite), preferred);
}

}  // namespace

TEST(CropOverlay, CornerMarksAndGolden) {
  EXPECT_NEAR(cropCornerMarkLength({0, 0, 50, 40}), 8.8, 1e-9);
  EXPECT_NEAR(cropCornerMarkLength({0, 0, 200, 300}), 16, 1e-9);
  PainterSheet sheet(220, 100, kit::Color::fromARGB(0xFF5C8A5A));
  sheet.cell(0, 0, {100, 100}, CropOverlayPainter({25, 30, 75, 70}, CropShape::rectangle));
  sheet.cell(120, 0, {100, 100}, CropOverlayPainter({15, 15, 85, 85}, CropShape::circle));
  EXPECT_TRUE(sheet.matches("crop_overlay"));
  // Outside the frame dimmed, inside untouched; the circle's grid stays
  // inside the oval (its corner is dimmed, not lined).
  EXPECT_LT(pixel(sheet.surface(), 5, 5).g, 60);
  EXPECT_EQ(pixel(sheet.surface(), 40, 40).g, 0x8A);
  const auto corner =
      pixel(sheet.surface(), 120 + 20, 20);  // inside the frame box, outside the oval
  EXPECT_LT(corner.g, 60);
}

TEST(ColorLoupe, HardEdgedPixelsAndTheColouredRing) {
  PainterSheet sheet(200, 100, kit::Color::fromARGB(0xFF2B2930));
  const auto image = checker();
  sheet.cell(8, 8, {84, 84},
             ColorLoupePainter(image, {0.5, 0.5}, kit::Color::fromARGB(0xFFFFD54F)));
  sheet.cell(108, 8, {84, 84},
             ColorLoupePainter(image, {std::numeric_limits<double>::quiet_NaN(), 2},
                               kit::Color::fromARGB(0xFF00E676)));
  EXPECT_TRUE(sheet.matches("color_loupe"));
  // D = 78: each source pixel is a 78/28 ≈ 2.79 px block of one colour,
  // never a blend of red and blue.
  for (int x = 20; x < 45; ++x) {
    const auto p = pixel(sheet.surface(), 8 + x, 8 + 22);
    EXPECT_TRUE((p.r > 200 && p.b < 80) || (p.b > 200 && p.r < 80))
        << x << ": " << p.r << "," << p.b;
  }
  // The outline follows the colour: R − 2.5 from the centre.
  const auto ring = pixel(sheet.surface(), 8 + 42, 8 + 2);
  EXPECT_GT(ring.r, 200);
  EXPECT_GT(ring.g, 180);
  EXPECT_LT(ring.b, 140);
}

TEST(DashedBorder, DashesAlongEachContour) {
  const auto d = dashIntervals(100);
  ASSERT_EQ(d.size(), 12u);
  EXPECT_EQ(d.front().start, 0);
  EXPECT_EQ(d.front().end, 5);
  EXPECT_EQ(d.back().start, 99);
  EXPECT_EQ(d.back().end, 100);
  EXPECT_TRUE(dashIntervals(0).empty());
  EXPECT_TRUE(dashIntervals(std::numeric_limits<double>::quiet_NaN()).empty());
  PainterSheet sheet(180, 120, kit::Color::fromARGB(0xFF1C1B1F));
  sheet.cell(10, 10, {160, 100}, DashedBorderPainter(kit::Color::fromARGB(0xFFCAC4D0)));
  EXPECT_TRUE(sheet.matches("dashed_border"));
}

TEST(EqualHeightRow, TheLowerChildIsLaidOutAgainAtTheTallerHeight) {
  auto row = std::make_shared<RenderEqualHeightRow>(200, 150);
  auto first = solidBox({10, 120}), second = solidBox({10, 80});
  row->appendChild(first);
  row->appendChild(second);
  row->layout(kit::BoxConstraints{0, 1000, 0, 1000});
  EXPECT_EQ(row->size(), (kit::Size{366, 120}));
  EXPECT_EQ(first->size(), (kit::Size{200, 120}));
  EXPECT_EQ(second->size(), (kit::Size{150, 120}));
  EXPECT_EQ(second->parentData().offset, (kit::Offset{216, 0}));
  EXPECT_EQ(second->debugLayoutCount(), 2);
  EXPECT_EQ(first->debugLayoutCount(), 1);
  // Kept inside the incoming constraints.
  row->layout(kit::BoxConstraints{0, 300, 0, 100});
  EXPECT_EQ(row->size(), (kit::Size{300, 100}));
  // With one child the row takes the smallest size it may.
  auto lone = std::make_shared<RenderEqualHeightRow>(200, 150);
  lone->appendChild(solidBox({10, 10}));
  lone->layout(kit::BoxConstraints{20, 400, 30, 400});
  EXPECT_EQ(lone->size(), (kit::Size{20, 30}));
}

TEST(EdgeFadeBox, FadesTheEdgesAndBypassDropsTheMask) {
  auto box = std::make_shared<RenderEdgeFadeBox>();
  box->appendChild(solidBox({100, 100}));
  auto paint = [&](kit::Size s) {
    box->layout(kit::BoxConstraints::tight(s));
    kit::CairoSurface img(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 100, 100));
    kit::CairoContext cr(cairo_create(img.get()));
    kit::PaintContext ctx(cr.get());
    box->paint(ctx, {});
    return img;
  };
  EXPECT_FALSE(box->hasMaskLayer());
  auto faded = paint({100, 100});
  EXPECT_TRUE(box->hasMaskLayer());
  EXPECT_TRUE(box->isRepaintBoundary()) << "the faded child is kept as a layer";
  EXPECT_LT(pixel(faded.get(), 50, 0).a, 20);          // top edge: faded out
  EXPECT_EQ(pixel(faded.get(), 50, 50).a, 255);        // middle: fully visible
  EXPECT_LT(pixel(faded.get(), 50, 99).a, 20);         // bottom edge
  EXPECT_NEAR(pixel(faded.get(), 50, 94).a, 127, 20);  // halfway through the bottom 12 %
  box->setFade(EdgeFade::bypass);
  EXPECT_TRUE(box->needsPaint());
  auto plain = paint({100, 100});
  EXPECT_FALSE(box->hasMaskLayer());
  EXPECT_FALSE(box->isRepaintBoundary());
  EXPECT_EQ(pixel(plain.get(), 50, 0).a, 255);
  box->setFade(EdgeFade::on);
  paint({100, 100});
  EXPECT_TRUE(box->hasMaskLayer());
  // A box of zero height paints its child without a mask.
  paint({100, 0});
  EXPECT_FALSE(box->hasMaskLayer());
  EXPECT_FALSE(box->isRepaintBoundary());
}
