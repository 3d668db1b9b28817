// The tester badge: vector (layered, crescent erased), flat (test binding),
// shaded, and drawn from a rasterised image.
#include "ui/common/painters/tester_badge.h"

#include <gtest/gtest.h>

#include "toolkit/ui/foundation/cairo_handles.h"
#include "ui/base/memory_profile.h"
#include "ui/common/painters/tests/painter_sheet.h"

using namespace zevo::ui;
namespace kit = zevo::kit;
using zevo::ui::testing::PainterSheet;
using zevo::ui::testing::pixel;

namespace {

struct TestBindingScope {
  explicit TestBindingScope(bool on) : saved(isTestBinding()) { setTestBinding(on); }
  ~TestBindingScope() { setTestBinding(saved); }
  bool saved;
};

// The mark rasterised in white, as the badge's image cache keeps it.
kit::ImageRef rasterised(int side) {
  kit::CairoSurface s(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, side, side));
  kit::CairoContext cr(cairo_create(s.get()));
  drawVectorMark(cr.get(), {double(side), double(side)}, kit::kWhite);
  return kit::shareImage(s.get());
}

const kit::Gradient kShader =
    kit::LinearGradient{kit::Alignment::topLeft(),
                        kit::Alignment::bottomRight(),
                        {kit::Color::fromARGB(0xFFFFB86B), kit::Color::fromARGB(0xFFB69DF8)},
                        {}};

}  // namespace

TEST(TesterBadge, NothingInAnEmptyBoxAndWhiteByDefault) {
  TestBindingScope binding(false);
  PainterSheet sheet(84, 84, kit::kTransparent);
  sheet.cell(0, 0, {0, 84}, TesterBadgePainter({}));
  sheet.cell(0, 0, {84, 0}, TesterBadgePainter({}));
  EXPECT_EQ(pixel(sheet.surface(), 43, 60).a, 0);
  sheet.cell(0, 0, {84, 84}, TesterBadgePainter({}));
  // The disc below the crescent, in the grid: (52, 66) shifted by (−9, −11).
  const auto p = pixel(sheet.surface(), 43, 55);
  EXPECT_EQ(p.a, 255);
  EXPECT_EQ(p.r + p.g + p.b, 3 * 255);
  // The erased crescent, above the dot: transparent.
  EXPECT_EQ(pixel(sheet.surface(), 43, 36).a, 0);
}

TEST(TesterBadge, AShaderGivesTheColoursAndTheShapeStays) {
  TestBindingScope binding(false);
  PainterSheet plain(84, 84, kit::kTransparent), shaded(84, 84, kit::kTransparent);
  plain.cell(0, 0, {84, 84}, TesterBadgePainter({}));
  // The colour is ignored when a shader is given.
  shaded.cell(0, 0, {84, 84}, TesterBadgePainter({kit::Color::fromARGB(0xFF00FF00), kShader}));
  for (int y = 0; y < 84; y += 3)
    for (int x = 0; x < 84; x += 3) {
      const auto a = pixel(plain.surface(), x, y), b = pixel(shaded.surface(), x, y);
      ASSERT_NEAR(a.a, b.a, 2) << x << "," << y;
      if (b.a == 255) {
        ASSERT_LT(b.g, 230) << x << "," << y;  // never the green colour
      }
    }
}

TEST(TesterBadge, Golden) {
  PainterSheet sheet(392, 120, kit::Color::fromARGB(0xFF1C1B1F));
  const kit::Color gold = kit::Color::fromARGB(0xFFFFD54F);
  double x = 8;
  auto column = [&](const TesterBadgePainter& p) {
    sheet.cell(x, 8, {64, 64}, p);
    sheet.cell(x + 21, 82, {22, 22}, p);
    x += 76;
  };
  {
    TestBindingScope binding(false);
    column(TesterBadgePainter({gold}));                   // vector
    column(TesterBadgePainter({std::nullopt, kShader}));  // vector, shaded
  }
  {
    TestBindingScope binding(true);
    column(TesterBadgePainter({gold}));                   // flat
    column(TesterBadgePainter({std::nullopt, kShader}));  // flat, shaded
  }
  column(TesterBadgePainter({gold, std::nullopt, rasterised(128)}));  // a cached image, tinted
  EXPECT_TRUE(sheet.matches("tester_badge"));
}
