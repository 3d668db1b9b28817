// The QR scan window's square for the space it is given, and the wave
// streak badge following the streak and its display setting.
#include <cairo.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/png_compare.h"
#include "tests/support/temp_dir.h"
#include "toolkit/ui/foundation/cairo_handles.h"
#include "toolkit/ui/rendering/render_paragraph.h"
#include "toolkit/ui/tests/pump.h"
#include "toolkit/ui/widgets/media.h"
#include "toolkit/ui/widgets/ui_root.h"
#include "ui/library/qr_scan_window.h"
#include "ui/library/tile_style_sheet.h"
#include "ui/library/tiles_layout.h"
#include "ui/library/wave_streak_badge.h"
#include "ui/wave/wave_service.h"

namespace zevo::ui {
namespace {

// Each row gives an area and the square expected in it: its side, the centre and the corner
// radius. In the tall row the side 259.2 is 0.72 of the width 360, and the centre 368 is 0.46 of
// the height 800. At 300x100 the centre is 56, not the middle 50, which keeps the top edge of the
// 96 square at 8.
TEST(QrScanWindow, TheSquareFollowsTheArea) {
  struct Case {
    kit::Size area;
    double side, cx, cy, radius;
  };
  const std::vector<Case> cases = {
      {{360, 800}, 259.2, 180, 368, 20},    // tall: 46 % of the height
      {{400, 420}, 236.16, 200, 164, 16},   // compact
      {{300, 120}, 96, 150, 60, 16},        // the least side
      {{300, 100}, 96, 150, 56, 16},        // too low for the margins: the lower bound
      {{1000, 600}, 280, 500, 245.44, 20},  // 0.52 of 472, the largest side
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.area.width << "x" << c.area.height);
    const QrScanWindowGeometry g = qrScanWindowGeometry(c.area);
    // Sides and centres are products of fractions such as 0.72, which a double can't hold exactly,
    // so they get a tolerance. The radius is 16 or 20 and is compared as it is.
    EXPECT_NEAR(g.window.width(), c.side, 1e-9);
    EXPECT_NEAR(g.window.height(), c.side, 1e-9);
    EXPECT_NEAR(g.window.center().x, c.cx, 1e-9);
    EXPECT_NEAR(g.window.center().y, c.cy, 1e-9);
    EXPECT_EQ(g.radius, c.radius);
  }
}

// The badge's number paragraph in a window of this text scale (null when
// the badge shows nothing).
struct BadgeProbe {
  // The badge holds pointers to these two notifiers. They are declared before root so that root,
  // destroyed first, never outlives what its tree points to.
  kit::ValueNotifier<bool> show{true};
  // The first number is the one shown: {0, 5} must give an empty badge although the second is
  // above zero.
  kit::ValueNotifier<WaveStreak> streak{WaveStreak{0, 5}};
  kit::UiRoot root;
  explicit BadgeProbe(double textScale) {
    kit::MediaData media;
    media.size = {800, 600};
    media.textScale = textScale;
    root.setView(
        kit::mediaScope(media, kit::center(waveStreakBadge({.show = &show, .streak = &streak}))));
  }
  // Draws a frame on a throwaway surface before reading, so the texts reflect what the notifiers
  // hold now and not at the last call.
  std::vector<std::string> texts() {
    kit::CairoSurface img(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 800, 600));
    kit::CairoContext cr(cairo_create(img.get()));
    root.render(cr.get(), {800, 600});
    return kit::testing::textsOf(root);
  }
  // Calls texts() only for its frame, because a paragraph has no size until it has been laid out.
  double numberHeight() {
    texts();
    return heightOf(root.renderRoot());
  }
  // Searches depth first and returns the height of the first paragraph with one; 0 means that none
  // was found.
  static double heightOf(kit::RenderNode* n) {
    if (auto* p = dynamic_cast<kit::RenderParagraph*>(n)) return p->size().height;
    for (auto& c : n->children())
      if (double h = heightOf(c.get()); h > 0) return h;
    return 0;
  }
};

TEST(WaveStreakBadge, ShowsTheStreakOnlyWhileOnAndAboveZero) {
  BadgeProbe badge(1);
  EXPECT_TRUE(badge.texts().empty()) << "a streak of 0 shows nothing";
  // The same tree stays in use, so this checks that the badge follows its notifier, not that a new
  // badge starts out right.
  badge.streak.set(WaveStreak{12, 12});
  EXPECT_EQ(badge.texts(), (std::vector<std::string>{"12"}));
  badge.show.set(false);
  EXPECT_TRUE(badge.texts().empty()) << "switched off, gone at once";

  // A very large text size stops at 1.08 times the number's size.
  BadgeProbe capped(3), at(1.08);
  capped.streak.set(WaveStreak{7, 7});
  at.streak.set(WaveStreak{7, 7});
  // Without this check two empty badges would pass the next line as 0 == 0.
  EXPECT_GT(capped.numberHeight(), 0);
  EXPECT_DOUBLE_EQ(capped.numberHeight(), at.numberHeight());
}

// The pill with its flame and number, and the smaller one of a window
// under 345 px.
TEST(WaveStreakBadge, ThePillInAWideAndACompactWindow) {
  zevo::test::TempDir tmp;
  // 340 lies just under the 345 limit and must match the compact picture; 800 must match the full
  // one.
  for (double width : {800.0, 340.0}) {
    SCOPED_TRACE(width);
    kit::ValueNotifier<bool> show{true};
    kit::ValueNotifier<WaveStreak> streak{WaveStreak{27, 27}};
    kit::MediaData media;
    media.size = {width, 600};
    kit::UiRoot root;
    root.setView(
        kit::mediaScope(media, kit::center(waveStreakBadge({.show = &show, .streak = &streak}))));
    // Both widths are drawn into the same 96x40 area, so only the media size can make the badge
    // pick its smaller form.
    const kit::Size shot{96, 40};
    kit::CairoSurface img(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 96, 40));
    kit::CairoContext cr(cairo_create(img.get()));
    // A new ARGB32 surface is transparent. The dark ground gives the pill's translucent edges a
    // fixed colour to blend with.
    cairo_set_source_rgb(cr.get(), 0.07, 0.07, 0.09);
    cairo_paint(cr.get());
    root.render(cr.get(), shot);
    const std::string name = width < 345 ? "wave_streak_badge_compact" : "wave_streak_badge";
    EXPECT_TRUE(zevo::test::matches_golden(
        img.get(),
        std::filesystem::path(ZEVO_SOURCE_DIR) / "ui/library/tests/golden" / (name + ".png"),
        tmp.path(), {24, 40, {}}));
  }
}

TEST(TileStyleSheet, PresetLabelsAndTheDefaultLook) {
  EXPECT_EQ(tilePresetLabel("accent"), "По теме");
  EXPECT_EQ(tilePresetLabel("obsidian"), "Графит");
  EXPECT_EQ(tilePresetLabel("#112233"), "");
  // Fails as soon as a preset key is added without a label.
  for (const std::string& key : tileStylePresets()) EXPECT_NE(tilePresetLabel(key), "") << key;
  TilesLayout layout;
  EXPECT_TRUE(isDefaultFavouriteLook(layout));
  layout.favCover = "";
  EXPECT_TRUE(isDefaultFavouriteLook(layout)) << "an empty cover is none";
  layout.favCover = "file:///x/tile_cover_1.jpg";
  EXPECT_FALSE(isDefaultFavouriteLook(layout));
  // Each change is undone before the next one, so every check below has a single field away from
  // its default.
  layout.favCover.reset();
  layout.favStyle = "#112233";
  EXPECT_FALSE(isDefaultFavouriteLook(layout));
  layout.favStyle = "accent";
  layout.favIcon = "bolt";
  EXPECT_FALSE(isDefaultFavouriteLook(layout));
}

}  // namespace
}  // namespace zevo::ui
