/*
 * Checks the shared buttons, chips and badges and the theme preset swatches. Rules that are plain
 * functions, such as the badge choice, the radius clamp and the picker's columns, are tested by
 * value. Taps go through a shown view and are counted by callbacks into locals, and some checks
 * walk the render tree, so they depend on how wrappers are nested. Two sheets are painted into
 * cairo images and compared with golden pictures, which a wanted change of looks has to renew.
 */
#include "ui/common/controls/shared_controls.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "tests/support/png_compare.h"
#include "tests/support/temp_dir.h"
#include "toolkit/ui/foundation/cairo_handles.h"
#include "toolkit/ui/tests/pump.h"
#include "toolkit/ui/widgets/ui_root.h"
#include "toolkit/ui/widgets/views.h"
#include "ui/common/controls/preset_swatch.h"
#include "ui/common/controls/tests/palette_fixture.h"

using namespace zevo::ui;
namespace kit = zevo::kit;

// Pins the order of choices: a count wins over the dot, 9 still shows as a digit, and a negative
// count acts like zero.
TEST(RoomBadge, DotCountAndCap) {
  struct Case {
    bool inRoom;
    int unread;
    RoomBadge expected;
  } cases[] = {
      {false, 0, {}},
      {true, 0, {RoomBadge::Kind::dot, ""}},
      {false, 3, {RoomBadge::Kind::count, "3"}},
      {true, 9, {RoomBadge::Kind::count, "9"}},
      {true, 12, {RoomBadge::Kind::count, "9+"}},
      {false, -4, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(roomBadge(c.inRoom, c.unread), c.expected) << c.unread;
}

// The raw curve has to leave the range for the clamp to prove anything, so each direction is
// sampled at 101 points and must pass its target.
TEST(PlayPauseRadius, OvershootIsCutByTheClamp) {
  EXPECT_EQ(playPauseTargetRadius(true), 14);
  EXPECT_EQ(playPauseTargetRadius(false), 22);
  // Paused to playing dips below 14 before settling.
  double lowest = 22;
  for (int i = 0; i <= 100; ++i) lowest = std::min(lowest, playPauseRadiusAt(22, 14, i / 100.0));
  EXPECT_LT(lowest, 14);
  EXPECT_GE(playPauseDrawnRadius(lowest), 12);
  // Exact equality needs the curve to end at exactly 1: 22 + (14 - 22) * 1 = 14.
  EXPECT_EQ(playPauseRadiusAt(22, 14, 1), 14);
  // Playing to paused overshoots past 22; the drawn radius never does.
  double highest = 14;
  for (int i = 0; i <= 100; ++i) highest = std::max(highest, playPauseRadiusAt(14, 22, i / 100.0));
  EXPECT_GT(highest, 22);
  EXPECT_EQ(playPauseDrawnRadius(highest), 22);
  EXPECT_EQ(playPauseDrawnRadius(std::nan("")), 22);
  EXPECT_EQ(playPauseDrawnRadius(3), 12);
}

namespace {

struct Shown : kit::testing::ShownView {
  using ShownView::ShownView;
  kit::Size childSize() { return root.renderRoot()->children().front()->size(); }
};

}  // namespace

// `taps` runs on through the blocks, so the expected totals are 0, 1, 1, 2: a disabled button
// leaves the number where the block before it did. The taps land on the centres, 26 of 52 px, 22
// of 44 and 16 of 32.
TEST(SharedControls, DisabledButtonsIgnoreTaps) {
  ControlPalette p = testing_fixture::violetControls();
  int taps = 0;
  {
    Shown s(playRoundButton(p, false, [&] { ++taps; }), {100, 100});
    s.tap({26, 26});
    EXPECT_EQ(taps, 0);
  }
  {
    Shown s(playRoundButton(p, true, [&] { ++taps; }), {100, 100});
    s.tap({26, 26});
    EXPECT_EQ(taps, 1);
  }
  {
    // The action passed here would count a tap, so the unchanged total shows that `enabled` being
    // false drops it.
    Shown s(shuffleIconButton(p, "Перемешать", [&] { ++taps; }, false), {100, 100});
    s.tap({22, 22});
    EXPECT_EQ(taps, 1);
  }
  {
    Shown s(hoverIconButton(p, "", ControlIcon::close, false, 32, 17, [&] { ++taps; }), {100, 100});
    s.tap({16, 16});
    EXPECT_EQ(taps, 2);
  }
}

TEST(SharedControls, OverlayChipIconOnlyIsNearlyRound) {
  Shown s(overlayChip(ControlIcon::close, std::nullopt, std::nullopt, [] {}), {200, 100});
  // Walks down through wrappers with a single child until a node has the wanted size. If none has
  // it, the walk stops at a leaf or a branching node and the check below fails with that node's
  // size.
  kit::RenderNode* n = s.root.renderRoot();
  while (n->children().size() == 1 && n->size() != kit::Size{32, 30}) n = n->children().front().get();
  EXPECT_EQ(n->size(), (kit::Size{32, 30}));
}

// Places the states of a control side by side. The null action in the first row gives the disabled
// icon button, and the listen-together buttons run through no badge, the dot, "3" and "9+".
TEST(SharedControls, GallerySheet) {
  zevo::test::TempDir tmp;
  ControlPalette p = testing_fixture::violetControls();
  auto line = [&](kit::Children c) {
    return kit::row(std::move(c), {.mainAxisSize = kit::MainAxisSize::min, .spacing = 10});
  };
  auto sheet = kit::column(
      {line({hoverIconButton(p, "", ControlIcon::shuffle, false, 34, 19, [] {}),
             hoverIconButton(p, "", ControlIcon::shuffle, true, 34, 19, [] {}),
             hoverIconButton(p, "", ControlIcon::shuffle, false, 34, 19, nullptr),
             listenTogetherButton(p, false, 0, [] {}), listenTogetherButton(p, true, 0, [] {}),
             listenTogetherButton(p, true, 3, [] {}), listenTogetherButton(p, false, 12, [] {})}),
       line({playPauseButton(p, false, false, [] {}), playPauseButton(p, true, false, [] {}),
             playPauseButton(p, false, true, [] {}), playRoundButton(p, true, [] {}),
             playRoundButton(p, false, [] {}), shuffleIconButton(p, "", [] {}, true)}),
       line({backButtonBar(p, [] {}), overlayChip(ControlIcon::image, "Сменить обложку", {}, [] {}),
             overlayChip(ControlIcon::close, {}, "Убрать аватар", [] {})}),
       line({countFilterChip(p, ControlIcon::people, "Друзья", 12, true, [] {}),
             countFilterChip(p, ControlIcon::musicNote, "Исполнители", 4, false, [] {})}),
       line({countTab(p, "Друзья", 7, true, [] {}), countTab(p, "Подписчики", 31, false, [] {}),
             countLink(p, 5, "друзей", [] {})})},
      {.direction = kit::Axis::vertical, .crossAxisAlignment = kit::CrossAxisAlignment::start,
       .mainAxisSize = kit::MainAxisSize::min, .spacing = 12});
  kit::UiRoot root;
  root.setView(kit::colored(kit::Color::fromARGB(0xFF0B0B10),
                            kit::align(kit::Alignment::topLeft(), kit::padding(12, sheet))));
  kit::Size size{420, 330};
  kit::CairoSurface img(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 420, 330));
  kit::CairoContext cr(cairo_create(img.get()));
  root.render(cr.get(), size);
  root.render(cr.get(), size);
  auto golden = std::filesystem::path(ZEVO_SOURCE_DIR) / "ui/common/controls/tests/golden/controls.png";
  EXPECT_TRUE(zevo::test::matches_golden(img.get(), golden, tmp.path(), {24, 200, {}}));
}

// The tiles share the width left by 10 px gaps and stay within 118..280: (620 - 20) / 3 = 200 and
// (400 - 10) / 2 = 195. At 619 there are two columns, and (619 - 10) / 2 = 304.5 is cut to 280; at
// 200 the computed 95 is raised to 118.
TEST(PresetSwatches, PickerLayout) {
  struct Case {
    double width;
    int columns;
    double tile;
  } cases[] = {{620, 3, 200}, {619, 2, 280}, {400, 2, 195}, {200, 2, 118}, {1200, 3, 280}};
  for (const Case& c : cases) {
    EXPECT_EQ(presetPickerColumns(c.width), c.columns) << c.width;
    EXPECT_DOUBLE_EQ(presetTileWidth(c.width), c.tile) << c.width;
  }
  // A width that is not a number falls back to the smallest tile.
  EXPECT_EQ(presetTileWidth(std::nan("")), 118);
}

TEST(PresetSwatches, SixInPickerOrderSheet) {
  auto swatches = presetSwatches();
  // Has to end the test on a wrong size, since the lines below index into the list.
  ASSERT_EQ(swatches.size(), 6u);
  EXPECT_EQ(swatches[0].id, "obsidian_violet");
  EXPECT_TRUE(swatches[0].isDefault);
  EXPECT_EQ(swatches[0].primary, 0xFF9B7BFFu);
  EXPECT_TRUE(swatches[2].monochrome);
  // A monochrome preset shows four dots, the others three.
  auto dots = [](const PresetSwatch& s) {
    // The first node on the way down without exactly one child is taken as the row of dots, and
    // its children are counted. A swatch wrapper with a second child would be counted in its
    // place.
    Shown shown(presetSwatch(s), {200, 40});
    kit::RenderNode* n = shown.root.renderRoot();
    while (n->children().size() == 1) n = n->children().front().get();
    return n->children().size();
  };
  EXPECT_EQ(dots(swatches[2]), 4u);
  EXPECT_EQ(dots(swatches[0]), 3u);
  // Tapping a tile names its preset.
  std::vector<std::string> tapped;
  {
    // At 420 px there are two columns of (420 - 10) / 2 = 205 px, so x = 20 falls into the first
    // tile and x = 400 into the second. Neither is the preset passed as current.
    Shown s(themePresetTiles(420, "studio_graphite", [&](const PresetSwatch& p) { tapped.push_back(p.id); }),
            {420, 500});
    s.tap({20, 20});
    s.tap({420 - 20, 20});
  }
  EXPECT_EQ(tapped, (std::vector<std::string>{"obsidian_violet", "obsidian_gold"}));

  zevo::test::TempDir tmp;
  kit::UiRoot root;
  // 620 px of tiles and 10 px of padding on both sides fill the 640 px image. At 620 the picker
  // has three columns, so the six presets make two rows.
  root.setView(kit::colored(kit::Color::fromARGB(0xFF000000),
                            kit::align(kit::Alignment::topLeft(),
                                       kit::padding(10, themePresetTiles(620, "amoled_mono", nullptr)))));
  kit::Size size{640, 300};
  kit::CairoSurface img(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 640, 300));
  kit::CairoContext cr(cairo_create(img.get()));
  root.render(cr.get(), size);
  root.render(cr.get(), size);
  auto golden = std::filesystem::path(ZEVO_SOURCE_DIR) / "ui/common/controls/tests/golden/preset_swatches.png";
  EXPECT_TRUE(zevo::test::matches_golden(img.get(), golden, tmp.path(), {24, 200, {}}));
}
