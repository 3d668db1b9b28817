// Avatars, covers, the mosaic, glows, the panel glyph, the tile grid, the
// track table header and the progress time pills.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/png_compare.h"
#include "tests/support/temp_dir.h"
#include "toolkit/ui/tests/golden.h"
#include "toolkit/ui/tests/pump.h"
#include "toolkit/ui/widgets/ui_root.h"
#include "toolkit/ui/widgets/views.h"
#include "ui/common/artwork/cover_pieces.h"
#include "ui/common/artwork/glow_backdrop.h"
#include "ui/common/artwork/layout_pieces.h"
#include "ui/common/artwork/panel_glyph.h"
#include "ui/common/artwork/tests/artwork_fixture.h"
#include "ui/common/artwork/time_pills.h"

using namespace zevo::ui;
namespace kit = zevo::kit;
using namespace std::chrono;
using zevo::ui::testing::FakeCovers;
using zevo::ui::testing::fixturePng;
using zevo::ui::testing::runUntil;

namespace {

// Takes fractions of a second and cuts them to whole microseconds, so 3599.9 reaches the formatter
// as just under an hour.
microseconds secs(double s) { return duration_cast<microseconds>(duration<double>(s)); }

const PiecePalette kPalette{kit::Color::fromARGB(0xFF4F378B), kit::Color::fromARGB(0xFFEADDFF),
                            kit::Color::fromARGB(0xFFCAC4D0), kit::Color::fromARGB(0xFF49454F)};

}  // namespace

// Seconds are cut, not rounded: 59.99 stays "0:59" and 3599.9 stays "59:59". The hour form starts
// at exactly 3600 and pads the minutes, as in 3729 = 3600 + 2 × 60 + 9, "1:02:09". A negative time
// reads as zero.
TEST(DurationText, WholeUnitsAndHours) {
  struct Case {
    double seconds;
    const char* text;
  } cases[] = {
      {187, "3:07"},     {3729, "1:02:09"}, {3599.9, "59:59"}, {3600, "1:00:00"},
      {-1, "0:00"},      {0, "0:00"},       {59.99, "0:59"},   {36000 + 5, "10:00:05"},
  };
  for (const Case& c : cases) EXPECT_EQ(formatDurationText(secs(c.seconds)), c.text) << c.seconds;
}

TEST(TimePills, WhatIsDrawnAndWhere) {
  // One optional sets both the hovering flag and its position, so a case cannot ask for a hover
  // without a place.
  auto opts = [](double w, double v, bool raised, std::optional<double> hover) {
    ProgressTimePillsOptions s;
    s.barWidth = w;
    s.visibility = v;
    s.raised = raised;
    s.hovering = hover.has_value();
    s.hoverX = hover;
    s.hoverTime = secs(30);
    return s;
  };
  // A bar of 100 is too narrow for any pills, and a visibility of 0.01 counts as hidden while 0.02
  // is drawn.
  EXPECT_FALSE(timePillsLayout(opts(100, 1, false, {})));
  EXPECT_FALSE(timePillsLayout(opts(400, 0.01, false, {})));
  EXPECT_TRUE(timePillsLayout(opts(400, 0.02, false, {})));
  // The right pill starts 52 before the end of the bar: 150 − 52 = 98 here, and 120 − 52 = 68
  // below. Raising the pills moves their top from 20 to 8.
  auto narrow = timePillsLayout(opts(150, 1, false, 60.0));
  ASSERT_TRUE(narrow);
  EXPECT_FALSE(narrow->hoverLeft);  // below 160: no hover label
  EXPECT_EQ(narrow->rightLeft, 98);
  EXPECT_EQ(narrow->top, 20);
  EXPECT_EQ(timePillsLayout(opts(120, 1, true, {}))->rightLeft, 68);
  EXPECT_EQ(timePillsLayout(opts(120, 1, true, {}))->top, 8);
  // The label is centred by starting 25 left of the pointer, 200 → 175, but is held between 53 and
  // the bar width less 103. So 10 gives 53, 390 on a bar of 400 gives 297, and 100 on a bar of 160
  // gives 57 instead of 75. Each width is at least 160, so hoverLeft has a value to dereference.
  struct Hover {
    double w, x, left;
  } hovers[] = {{400, 10, 53}, {400, 200, 175}, {400, 390, 297}, {160, 100, 57}};
  for (const Hover& h : hovers) EXPECT_EQ(*timePillsLayout(opts(h.w, 1, false, h.x))->hoverLeft, h.left) << h.x;
  // A visibility above 1 is capped, not passed on as the alpha.
  EXPECT_EQ(timePillsLayout(opts(400, 3, false, {}))->alpha, 1);
}

TEST(SharedPieces, InsetsMosaicAndTileLayout) {
  // The expected values fit the border width less half a pixel, held at zero: 2 gives 1.5, and 0.3
  // gives 0 instead of a negative inset.
  EXPECT_EQ(avatarContentInset(0.3), 0);
  EXPECT_EQ(avatarContentInset(0), 0);
  EXPECT_EQ(avatarContentInset(2), 1.5);
  using Urls = std::vector<std::string>;
  EXPECT_EQ(mosaicCovers({}), Urls{});
  // Three covers are too few for the four-part mosaic, so only the first is kept; a fifth is
  // dropped.
  EXPECT_EQ(mosaicCovers({"a", "b", "c"}), Urls{"a"});
  EXPECT_EQ(mosaicCovers({"a", "b", "c", "d", "e"}), (Urls{"a", "b", "c", "d"}));
  // The break includes its limit: 760 already has the wide layout, 759.5 still the narrow one.
  EXPECT_EQ(homeTileLayout(760), (HomeTileLayout{3, 6}));
  EXPECT_EQ(homeTileLayout(759.5), (HomeTileLayout{2, 4}));
}

// Five tiles in three columns leave one place free in the second row. An empty cell holds it, so
// the last two tiles keep their column width instead of spreading over the row.
TEST(SharedPieces, TileGridKeepsTheColumnsOfTheLastRow) {
  kit::UiRoot root;
  std::vector<kit::Rect> tiles;
  auto grid = homeTileGrid(3, 5, [](int) { return kit::sizedBox(std::nullopt, 40.0, kit::colored(kit::kWhite)); });
  root.setView(kit::align(kit::Alignment::topLeft(), kit::sizedBox(320, std::nullopt, grid)));
  kit::testing::pump(root, {400, 400});
  // Steps down through the wrappers to the first node with two children, the two rows. If there is
  // none the pointer ends as null and the assertion stops the test.
  kit::RenderNode* column = root.renderRoot();
  while (column && column->children().size() != 2) column = column->child();
  ASSERT_NE(column, nullptr);
  EXPECT_EQ(column->size().height, 40 + 10 + 58);  // the empty cell is 58 high
  kit::RenderNode* last = column->children()[1].get();
  ASSERT_EQ(last->children().size(), 3u);
  // Two gaps of 10 leave 300 of the 320, so each cell is 100 wide, the empty one included.
  for (auto& cell : last->children()) EXPECT_EQ(cell->size().width, (320 - 20) / 3.0);
  // The tile keeps its own 40 although the empty cell makes the row 58 high.
  EXPECT_EQ(last->children()[0]->size().height, 40);
  EXPECT_EQ(last->children()[2]->size().height, 58);
}

TEST(GlowPainter, EllipseAndContainment) {
  // In a 1000 × 600 area the alignment −0.56 puts the centre at (1 − 0.56) / 2 × 1000 = 220. The
  // radii are shares of the width and height: 0.44 × 1000 = 440 and 0.46 × 600 = 276.
  GlowOptions s{kit::kWhite, {-0.56, 0}, 0.44, 0.46, 0.28, false};
  auto e = glowEllipse(s, {1000, 600});
  ASSERT_TRUE(e);
  EXPECT_NEAR(e->cx, 220, 1e-9);
  EXPECT_NEAR(e->rx, 440, 1e-9);
  EXPECT_NEAR(e->ry, 276, 1e-9);
  // Containment limits each radius to the distance from the centre to the nearest edge. Across
  // that is 220, down it is 300, so the 276 stays as it is.
  s.contain = true;
  e = glowEllipse(s, {1000, 600});
  EXPECT_NEAR(e->rx, 220, 1e-9);  // no wider than the distance to the left edge
  EXPECT_NEAR(e->ry, 276, 1e-9);
  s.alignment = {-1, 0};
  EXPECT_FALSE(glowEllipse(s, {1000, 600}));  // centred on the edge: nothing
  // The two painters differ in one option, 0.5 against 0.6, which is enough to need a repaint.
  GlowPainter a({kit::kWhite, {0, 0}, 0.4, 0.4, 0.5, false}), b({kit::kWhite, {0, 0}, 0.4, 0.4, 0.6, false});
  EXPECT_TRUE(a.shouldRepaint(b));
  EXPECT_FALSE(a.shouldRepaint(a));
}

TEST(SharedPieces, GoldenSheet) {
  kit::ImageCache memory(50, 32u << 20);
  FakeCovers covers;
  covers.files["https://c/avatar.png"] = fixturePng(120, 120, 0.2, 0.6, 0.4);
  for (int i = 0; i < 4; ++i)
    covers.files["https://c/m" + std::to_string(i) + ".png"] =
        fixturePng(96, 96, 0.2 * i + 0.2, 0.5, 0.9 - 0.2 * i);
  ArtworkImages images(memory, covers.source());
  // Loaded before the sheet is drawn, so every picture shows at once.
  kit::block_on(images.load(SizedArtworkImage("https://c/avatar.png", 48, 1)));
  // The avatar picture is used by a 48 px circle and a 64 px cover, so it is loaded for both
  // sizes.
  kit::block_on(images.load(SizedArtworkImage("https://c/avatar.png", 64, 1)));
  for (int i = 0; i < 4; ++i) kit::block_on(images.load(SizedArtworkImage("https://c/m" + std::to_string(i) + ".png", 96, 1)));
  kit::block_on(images.load(SizedArtworkImage("https://c/m0.png", 192, 1)));

  auto gap = [] { return kit::sizedBox(12.0, 12.0); };
  // Covers the avatar's cases side by side: no address, a loaded picture, a failing one with a
  // border, and its own background and border colours. The cover with and without a picture and
  // both panel glyphs follow.
  kit::ViewPtr avatars = kit::row({
      avatarCircle({.diameter = 48, .fallbackText = "ЗМ"}, kPalette), gap(),
      avatarCircle({.imageUrl = "https://c/avatar.png", .diameter = 48, .fallbackText = "AB", .images = &images}, kPalette),
      gap(),
      avatarCircle({.imageUrl = "https://c/missing.png", .diameter = 48, .fallbackText = "НЕТ", .borderWidth = 2,
                    .images = &images},
                   kPalette),
      gap(),
      avatarCircle({.imageUrl = "", .diameter = 48, .fallbackText = "K", .background = kit::Color::fromARGB(0xFF7A2E2E),
                    .borderColor = kit::kWhite, .borderWidth = 3},
                   kPalette),
      gap(),
      coverImage({.imageUrl = "https://c/avatar.png", .size = 64, .radius = 14, .images = &images}, kPalette), gap(),
      coverImage({.size = 64, .radius = 14}, kPalette), gap(),
      panelGlyph(PanelSide::left, PanelState::open, kit::kWhite), gap(),
      panelGlyph(PanelSide::right, PanelState::closed, kit::kWhite),
  });
  auto mosaic = [&](std::vector<std::string> urls) {
    return kit::sizedBox(96, 96, coverMosaic(urls, kPalette, &images));
  };
  // The mosaics get no address, two, and five with a repeat, which by the rule tested above show a
  // placeholder, one cover and four. The glow's own contain option is false, so any containment in
  // the picture comes from the scope around it.
  kit::ViewPtr mosaics = kit::row({mosaic({}), gap(), mosaic({"https://c/m0.png", "https://c/m1.png"}), gap(),
                                   mosaic({"https://c/m0.png", "https://c/m1.png", "https://c/m2.png", "https://c/m3.png",
                                           "https://c/m1.png"}),
                                   gap(),
                                   kit::sizedBox(200, 96,
                                                 kit::stack({kit::fill(kit::colored(kit::Color::fromARGB(0xFF1C1B1F))),
                                                             kit::fill(glowContainScope(glowBackdrop(
                                                                 {kit::Color::fromARGB(0xFFB69DF8), {-0.56, 0}, 0.44, 0.46, 0.8, false})))}))});
  // These times read 3:07, 1:02:09 and 20:34. The pointer at 200 is far enough from both ends for
  // the hover label to stay centred on it.
  ProgressTimePillsOptions pills;
  pills.barWidth = 420;
  pills.position = secs(187);
  pills.duration = secs(3729);
  pills.hovering = true;
  pills.hoverX = 200;
  pills.hoverTime = secs(1234);
  kit::ViewPtr sheet = kit::column(
      {avatars, gap(), mosaics, gap(), kit::sizedBox(440, std::nullopt, trackTableHeader(kPalette)), gap(),
       kit::sizedBox(420, 44, kit::colored(kit::Color::fromARGB(0xFF3A3840), progressTimePills(pills)))},
      {.direction = kit::Axis::vertical, .crossAxisAlignment = kit::CrossAxisAlignment::start,
       .mainAxisSize = kit::MainAxisSize::min});
  kit::UiRoot root;
  root.setView(kit::colored(kit::Color::fromARGB(0xFF141318), kit::align(kit::Alignment::topLeft(), kit::padding(12, sheet))));
  const kit::Size size{560, 300};
  kit::testing::pump(root, size);
  // The failing avatar shows its initials once its load has failed.
  runUntil([&] { return covers.sizesAsked.count("https://c/missing.png") != 0; });
  // The address is noted when the read starts, before the error is thrown. These rounds let the
  // error pass through the load to the avatar before the sheet is drawn.
  for (int i = 0; i < 10; ++i) kit::drain_main_context();
  kit::CairoSurface img(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(size.width), int(size.height)));
  kit::CairoContext cr(cairo_create(img.get()));
  root.render(cr.get(), size);
  zevo::test::TempDir tmp;
  auto golden = std::filesystem::path(ZEVO_SOURCE_DIR) / "ui/common/artwork/tests/golden/shared_pieces.png";
  EXPECT_TRUE(zevo::test::matches_golden(img.get(), golden, tmp.path(), {24, 300, {}}));
}
