// The statistics tiles: their number texts and rules, and all five tiles in
// the three sizes as PNGs in both languages.
#include "ui/stats/stats_tiles.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/png_compare.h"
#include "tests/support/temp_dir.h"
#include "toolkit/ui/foundation/cairo_handles.h"
#include "toolkit/ui/tests/pump.h"
#include "toolkit/ui/widgets/ui_root.h"
#include "toolkit/ui/widgets/views.h"
#include "ui/base/i18n/translate.h"
#include "ui/base/memory_profile.h"
#include "ui/base/tests/source_tree_fonts.h"
#include "ui/common/theme_colors/app_theme.h"
#include "ui/shell/frame/app_theme_scope.h"
#include "ui/stats/tests/stats_fixture.h"

namespace zevo::ui::testing {
namespace {

namespace fs = std::filesystem;
using StatsTileRules = StatsFixture;

// The same doubles go through both languages: the decimal mark changes (12,3 and 12.3) while the
// thousands separator, a thin space, stays. The decimals depend on the value too: 5.0 keeps its
// zero, 150.0 loses it, and 1234.56 is rounded to one digit, ending in 234,6.
TEST_F(StatsTileRules, NumberTexts) {
  const std::string t = "\u2009";
  struct Case {
    double v;
    bool integer;
    std::string ru, en;
  } cases[] = {
      {1234, true, "1" + t + "234", "1" + t + "234"},
      {1234567, true, "1" + t + "234" + t + "567", "1" + t + "234" + t + "567"},
      {12.34, false, "12,3", "12.3"},
      {5.0, false, "5,0", "5.0"},
      {150.0, false, "150", "150"},
      {0.0, false, "0,0", "0.0"},
      {0, true, "0", "0"},
      {1234.56, false, "1" + t + "234,6", "1" + t + "234.6"},
  };
  // formatStatNumber takes no language argument, so the shared language must be set right before
  // each call.
  for (const Case& c : cases) {
    i18n::uiLanguage().set("ru");
    EXPECT_EQ(formatStatNumber(c.v, c.integer), c.ru) << c.v;
    i18n::uiLanguage().set("en");
    EXPECT_EQ(formatStatNumber(c.v, c.integer), c.en) << c.v;
  }
  // The loop leaves English set, and the hour texts below expect the Russian comma and unit.
  i18n::uiLanguage().set("ru");
  // The hours are cut to one decimal, not rounded: 0.96 gives 0 and ,9, and 12.96 gives 12 and ,9
  // rather than 13 and ,0. The text comes in two parts, with the decimal and the unit together in
  // the second.
  EXPECT_EQ(listenedHoursParts(0.96), std::make_pair(std::string("0"), std::string(",9 ч")));
  EXPECT_EQ(listenedHoursParts(1234.5), std::make_pair("1" + t + "234", std::string(",5 ч")));
  EXPECT_EQ(listenedHoursParts(7.0), std::make_pair(std::string("7"), std::string(",0 ч")));
  EXPECT_EQ(listenedHoursParts(12.96), std::make_pair(std::string("12"), std::string(",9 ч")));
}

TEST_F(StatsTileRules, DayPartsWeekDaysAndLabels) {
  // Each part is a share of the sum: in {0, 0, 1, 3} the sum is 4, so 1 becomes 25 and 3 becomes
  // 75.
  EXPECT_EQ(dayPartPercents({1, 1, 1, 1}), (std::vector<int>{25, 25, 25, 25}));
  // On a tie the earliest part wins.
  EXPECT_EQ(dominantPart({1, 1, 1, 1}), 0);
  EXPECT_EQ(dayPartPercents({0, 0, 1, 3}), (std::vector<int>{0, 0, 25, 75}));
  EXPECT_EQ(dominantPart({0, 0, 1, 3}), 3);
  // A zero sum must give zeros, not a division by it.
  EXPECT_EQ(dayPartPercents({0, 0, 0, 0}), (std::vector<int>{0, 0, 0, 0}));
  // A week without listening has no best day, which differs from index 0, a real answer.
  EXPECT_EQ(bestWeekDay({0, 0, 0, 0, 0, 0, 0}), std::nullopt);
  // The 3 stands at indexes 1 and 3; the first one is taken.
  EXPECT_EQ(bestWeekDay({1, 3, 0, 3, 0, 0, 0}), 1);
  // Another user's values carry no date: Monday first.
  EXPECT_EQ(weekTileLabels(std::nullopt),
            (std::vector<std::string>{"пн", "вт", "ср", "чт", "пт", "сб", "вс"}));
  // The own values end today (a Wednesday).
  EXPECT_EQ(weekTileLabels(kNoon),
            (std::vector<std::string>{"чт", "пт", "сб", "вс", "пн", "вт", "ср"}));
  i18n::uiLanguage().set("en");
  EXPECT_EQ(weekTileLabels(std::nullopt).front(), "mo");
  i18n::uiLanguage().set("ru");
}

// Draws the whole set of tiles off screen and compares it with a stored PNG. The test binding is
// on for the fixture's lifetime and is switched off again in the destructor, so it does not leak
// into other tests of the process.
class StatsTilesView : public ::testing::Test {
 protected:
  StatsTilesView() {
    registerSourceTreeFonts();
    setTestBinding(true);
  }
  ~StatsTilesView() override { setTestBinding(false); }
  // `cell` the grid's cell; measured: the tiles are given their boxes.
  ::testing::AssertionResult golden(const std::string& name, double cell = 168,
                                    bool measured = false) {
    StatsTileData d;
    d.hours = 128.46;
    d.plays = 2417;
    // One artist has an empty name, so the pictures also cover that case.
    d.topArtists = {
        {"Dawn Patrol", 312}, {"Кино", 201}, {"Low Tide", 96}, {"", 40}, {"Signal", 12}};
    d.tracksInLibrary = 1843;
    // The highest value, 3.5, occurs twice and one day is zero, so a tie and an empty day are both
    // drawn.
    d.weekHours = std::vector<double>{1.5, 0, 2.25, 3.5, 0.5, 3.5, 1};
    d.dayParts = std::vector<double>{1200, 3600, 5400, 9000};
    const double gap = 12;
    kit::Children rows;
    for (const char* id : {"listened", "top", "dayparts", "week", "library"}) {
      // The box is handed over only when measured; otherwise the tile gets the same space from
      // sizedBox but is not told its size. With ownTodayMs empty the week labels start on Monday,
      // whatever day the test runs.
      auto tile = [&](TileSize s, double w, double h) {
        return kit::sizedBox(w, h,
                             statsTile({.tileId = id,
                                        .size = s,
                                        .stats = d,
                                        .playlistCount = 14,
                                        .ownTodayMs = std::nullopt,
                                        .box = measured ? std::optional<kit::Size>(kit::Size{w, h})
                                                        : std::nullopt}));
      };
      // A wide tile spans two cells and the gap between them: 2 × 168 + 12 = 348. The large one is
      // that size both ways.
      rows.push_back(kit::padding(
          kit::EdgeInsets::only(0, 0, 0, gap),
          kit::row({tile(TileSize::s, cell, cell), kit::sizedBox(gap, std::nullopt),
                    tile(TileSize::w, 2 * cell + gap, cell), kit::sizedBox(gap, std::nullopt),
                    tile(TileSize::l, 2 * cell + gap, 2 * cell + gap)},
                   {.crossAxisAlignment = kit::CrossAxisAlignment::start})));
    }
    ThemeContext t;
    t.theme = selectAppTheme("violet", "obsidian_violet", std::nullopt);
    t.presetId = "obsidian_violet";
    // For a cell of 168 the width is 2 × 348 + 168 + 4 × 12 = 912: three tiles, two gaps between
    // them and a margin on each side. A change to the row above must be carried over here.
    const kit::Size size{2 * (2 * cell + gap) + cell + 4 * gap, 5 * (2 * cell + 2 * gap) + gap};
    kit::UiRoot root;
    root.setView(provideAppTheme(
        t, kit::colored(kit::Color::fromARGB(t.theme.colors.surface.argb),
                        kit::padding(gap, kit::column(std::move(rows),
                                                      {.crossAxisAlignment =
                                                           kit::CrossAxisAlignment::start})))));
    for (int i = 0; i < 3; ++i) kit::testing::pump(root, size);
    kit::CairoSurface img(
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(size.width), int(size.height)));
    kit::CairoContext cr(cairo_create(img.get()));
    root.render(cr.get(), size);
    return zevo::test::matches_golden(
        img.get(), fs::path(ZEVO_SOURCE_DIR) / "ui/stats/tests/golden" / (name + ".png"),
        dir_.path(), {24, 600, {}});
  }
  zevo::test::TempDir dir_;
};

TEST_F(StatsTilesView, EveryTileInEverySizeInBothLanguages) {
  // The language has to be set before golden(), which builds the tiles afresh on each call.
  i18n::uiLanguage().set("ru");
  EXPECT_TRUE(golden("tiles_ru"));
  i18n::uiLanguage().set("en");
  EXPECT_TRUE(golden("tiles_en"));
  // The language outlives the test, so it is put back to Russian for those that follow.
  i18n::uiLanguage().set("ru");
}

// Small cells: margins of 10, compact headers, figures drawn smaller
// rather than cut, smaller discs and avatars.
TEST_F(StatsTilesView, MeasuredInSmallCells) {
  i18n::uiLanguage().set("ru");
  EXPECT_TRUE(golden("tiles_measured_ru", 128, true));
  i18n::uiLanguage().set("en");
  EXPECT_TRUE(golden("tiles_measured_en", 128, true));
  i18n::uiLanguage().set("ru");
}

// The body is the box height less both margins, but at least 60: 140 − 2 × 10 = 120, while 70 − 2
// × 10 = 50 is raised to 60. The same 140 box in the phone window counts as measured only at the
// larger text scale; unmeasured, it keeps the margin of 14 and gets 140 − 28 = 112.
TEST(StatsTileLayout, MarginsHeaderAndDiscFollowTheBox) {
  struct Case {
    std::optional<kit::Size> box;
    kit::Size window;
    double textScale;
    bool measured;
    double margin, body;
    bool compact;
  };
  const kit::Size desktop{1280, 820}, phone{430, 900};
  const std::vector<Case> cases{
      {kit::Size{140, 140}, desktop, 1, true, 10, 120, true},
      {kit::Size{150, 150}, desktop, 1, true, 12, 126, true},
      {kit::Size{200, 200}, desktop, 1, true, 14, 172, false},
      {kit::Size{70, 70}, desktop, 1, true, 10, 60, true},
      {kit::Size{140, 140}, phone, 1, false, 14, 112, false},
      {kit::Size{140, 140}, phone, 1.1, true, 10, 120, true},
      {std::nullopt, desktop, 1, false, 14, 60, false},
  };
  for (const Case& c : cases) {
    const StatsTileMetrics m = statsTileMetrics(c.box, c.window, c.textScale);
    EXPECT_EQ(m.measured, c.measured);
    EXPECT_EQ(m.margin, c.margin);
    EXPECT_EQ(m.body, c.body);
    EXPECT_EQ(m.compactHeader, c.compact);
  }
  // Without a box the disc has fixed sizes, and its negative offsets push it past the tile's edge.
  const StatsTileMetrics fixed = statsTileMetrics(std::nullopt, desktop, 1);
  EXPECT_EQ(listenedDisc(TileSize::l, fixed).diameter, 172);
  EXPECT_TRUE(listenedDisc(TileSize::l, fixed).arm);
  EXPECT_EQ(listenedDisc(TileSize::w, fixed).right, -46);
  EXPECT_EQ(listenedDisc(TileSize::s, fixed).bottom, -34);
  // The smaller of two limits decides: 0.48 × 300 = 144 against 0.68 × 250 = 170.
  const StatsTileMetrics large = statsTileMetrics(kit::Size{300, 250}, desktop, 1);
  EXPECT_DOUBLE_EQ(listenedDisc(TileSize::l, large).diameter, 144);  // 0.48 × 300
  // Here the height decides, and its 68 is below the minimum, so 92 is used.
  const StatsTileMetrics flat = statsTileMetrics(kit::Size{400, 100}, desktop, 1);
  EXPECT_DOUBLE_EQ(listenedDisc(TileSize::l, flat).diameter, 92);  // 0.68 × 100, at least 92
  // In a measured tile the offset scales with the diameter, so the same share of the disc is cut
  // off at any size.
  const ListenedDisc wide =
      listenedDisc(TileSize::w, statsTileMetrics(kit::Size{300, 140}, desktop, 1));
  EXPECT_DOUBLE_EQ(wide.diameter, 132);
  EXPECT_DOUBLE_EQ(wide.right, -0.31 * 132);
  const ListenedDisc small =
      listenedDisc(TileSize::s, statsTileMetrics(kit::Size{100, 100}, desktop, 1));
  EXPECT_DOUBLE_EQ(small.diameter, 72);
  EXPECT_DOUBLE_EQ(small.bottom, -0.37 * 72);
}

}  // namespace
}  // namespace zevo::ui::testing
