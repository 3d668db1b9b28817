// The statistics tile grid: metrics by width and text scale, the packing
// with its widening pass, the stored layouts and section orders (a repeat
// keeps its first place), and the grid drawn headless: a tap in edit mode
// changes a size, a drag moves a tile, both reported as a new layout.
#include "ui/profile/showcase_grid.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/main_loop.h"
#include "tests/support/png_compare.h"
#include "tests/support/temp_dir.h"
#include "toolkit/async/clock.h"
#include "toolkit/ui/foundation/cairo_handles.h"
#include "toolkit/ui/overlays/navigator.h"
#include "toolkit/ui/tests/pump.h"
#include "toolkit/ui/widgets/ui_root.h"
#include "toolkit/ui/widgets/views.h"
#include "ui/base/i18n/translate.h"
#include "ui/base/memory_profile.h"
#include "ui/base/tests/source_tree_fonts.h"
#include "ui/common/theme_colors/app_theme.h"
#include "ui/profile/tests/headless_window.h"
#include "ui/shell/frame/app_theme_scope.h"

namespace zevo::ui {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

// The columns go from two to three to four as the width grows, while the row height does not
// simply follow: 270 has taller rows (119) than 300 (112) or 500 (104). A text scale of 1.1 at 500
// raises the rows from 104 to 124 and leaves columns and gap alone.
TEST(ShowcaseGridRules, MetricsFollowTheWidthAndTheTextScale) {
  struct Case {
    double width, scale;
    int columns;
    double gap, rowHeight;
  } cases[] = {
      {500, 1.0, 2, 10, 104}, {500, 1.1, 2, 10, 124}, {300, 1.0, 2, 8, 112},
      {320, 1.0, 2, 10, 112}, {270, 1.0, 2, 8, 119},  {700, 1.0, 3, 10, 112},
      {900, 1.0, 4, 10, 112}, {860, 1.0, 4, 10, 112}, {599, 1.0, 2, 10, 104},
  };
  for (const Case& c : cases) {
    const ShowcaseGridMetrics m = showcaseGridMetrics(c.width, c.scale);
    EXPECT_EQ(m.columns, c.columns) << c.width << " " << c.scale;
    EXPECT_EQ(m.gap, c.gap) << c.width << " " << c.scale;
    EXPECT_EQ(m.rowHeight, c.rowHeight) << c.width << " " << c.scale;
    // The columns share what the gaps leave: at 270 that is (270 − 8) / 2 = 131, at 900 (900 − 30)
    // / 4 = 217.5. At 700 the division by three isn't exact, hence the comparison with a
    // tolerance.
    EXPECT_DOUBLE_EQ(m.columnWidth, (c.width - (c.columns - 1) * c.gap) / c.columns);
  }
}

// Enough data for all five tiles of the default layout to appear; tests that want fewer tiles take
// some of it away.
ProfileStats fullStats() {
  ProfileStats s;
  s.hours = 12.5;
  s.plays = 340;
  s.topArtists = {{"Mono", 40}};
  s.weekHours = std::vector<double>{1, 2, 0, 0, 3, 1, 0.5};
  s.dayParts = std::vector<double>{0.1, 0.2, 0.2, 0.5};
  return s;
}

// The packer places whatever ids it is given, so tiles without data are filtered out first, in the
// layout's order.
std::vector<std::string> visibleOf(const ProfileStats& s, const StatsTilesLayout& l) {
  std::vector<std::string> out;
  for (const auto& id : l.order)
    if (showcaseHasDataFor(id, s)) out.push_back(id);
  return out;
}

TEST(ShowcaseGridRules, PackingAtNineHundredWidensTheLastRow) {
  const StatsTilesLayout l = StatsTilesLayout::defaults();
  const auto visible = visibleOf(fullStats(), l);
  // Four columns of (900 − 30) / 4 = 217.5, rows of 112, gaps of 10.
  const double c = 217.5, H = 112, g = 10;
  // Each tile has two frames, one for edit mode and one for view mode, and they differ for the
  // library tile alone. With the numbers above, listened is 445 × 234, the week starts at (455,
  // 122) and the library at (0, 244), 445 wide while editing and 900 otherwise.
  struct Frame {
    const char* id;
    kit::Rect edit, view;
  } expected[] = {
      {"listened", kit::Rect::fromLTWH(0, 0, 2 * c + g, 2 * H + g),
       kit::Rect::fromLTWH(0, 0, 2 * c + g, 2 * H + g)},
      {"top", kit::Rect::fromLTWH(2 * (c + g), 0, c, H), kit::Rect::fromLTWH(2 * (c + g), 0, c, H)},
      {"dayparts", kit::Rect::fromLTWH(3 * (c + g), 0, c, H),
       kit::Rect::fromLTWH(3 * (c + g), 0, c, H)},
      {"week", kit::Rect::fromLTWH(2 * (c + g), H + g, 2 * c + g, H),
       kit::Rect::fromLTWH(2 * (c + g), H + g, 2 * c + g, H)},
      {"library", kit::Rect::fromLTWH(0, 2 * (H + g), 2 * c + g, H),
       kit::Rect::fromLTWH(0, 2 * (H + g), 900, H)},
  };
  // The last argument is the edit mode. There the empty cells beside the library stay empty, so a
  // tile is drawn at the size that was chosen for it.
  const PackedGrid edit = packShowcaseTiles(visible, l, 900, 1.0, true);
  const PackedGrid view = packShowcaseTiles(visible, l, 900, 1.0, false);
  ASSERT_EQ(edit.tiles.size(), 5u);
  ASSERT_EQ(view.tiles.size(), 5u);
  for (std::size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(edit.tiles[i].id, expected[i].id);
    EXPECT_EQ(edit.tiles[i].frame, expected[i].edit) << expected[i].id;
    EXPECT_EQ(view.tiles[i].frame, expected[i].view) << expected[i].id;
    EXPECT_EQ(view.tiles[i].size, edit.tiles[i].size) << "a widened tile keeps its size";
  }
  // Three rows and the two gaps between them: 336 + 20 = 356. No gap follows the last row.
  EXPECT_EQ(view.height, 3 * H + 2 * g);
  // With no tiles the height is plain zero; counting rows and gaps as above would give −10.
  EXPECT_EQ(packShowcaseTiles({}, l, 900, 1.0, false).height, 0);
}

// At 500 there are two columns of (500 − 10) / 2 = 245 and rows of 104, so a row starts every 114.
// The library needs both columns and can't sit beside dayparts, which leaves the small tile alone
// in its row.
TEST(ShowcaseGridRules, TwoColumnsWidenALoneSmallTileOnlyInViewMode) {
  ProfileStats s = fullStats();
  s.topArtists.clear();
  s.weekHours = std::vector<double>(6, 1.0);  // six values: no week tile
  const StatsTilesLayout l = StatsTilesLayout::defaults();
  const auto visible = visibleOf(s, l);
  EXPECT_EQ(visible, (std::vector<std::string>{"listened", "dayparts", "library"}));
  const PackedGrid view = packShowcaseTiles(visible, l, 500, 1.0, false);
  const PackedGrid edit = packShowcaseTiles(visible, l, 500, 1.0, true);
  // listened rows 0–1; dayparts alone in row 2; library in row 3.
  EXPECT_EQ(view.tiles[0].frame, kit::Rect::fromLTWH(0, 0, 500, 218));
  // Editing keeps the tile at one column, 245; viewing stretches it over the empty cell to 500.
  // Its top is 2 × 114 = 228 in both modes, since widening moves no tile to another row.
  EXPECT_EQ(edit.tiles[1].frame, kit::Rect::fromLTWH(0, 228, 245, 104));
  EXPECT_EQ(view.tiles[1].frame, kit::Rect::fromLTWH(0, 228, 500, 104));
  EXPECT_EQ(view.tiles[2].frame, kit::Rect::fromLTWH(0, 342, 500, 104));
}

// Stored JSON may hold anything, and reading it has to end in a usable layout: bad parts are
// skipped one by one and the good ones beside them are kept.
TEST(ShowcaseGridRules, StoredLayoutsAndOrders) {
  struct Case {
    const char* json;
    std::vector<std::string> order;
    std::map<std::string, TileSize> changed;  // sizes other than the defaults
  } cases[] = {
      {"null", StatsTilesLayout::defaults().order, {}},
      {R"([1,2])", StatsTilesLayout::defaults().order, {}},
      {R"({"order":[]})", StatsTilesLayout::defaults().order, {}},
      {R"({"order":["week","nope",3,"top","week"]})", {"week", "top"}, {}},
      {R"({"order":"week","sizes":{"top":"l","week":"x","extra":"w","library":7}})",
       StatsTilesLayout::defaults().order,
       {{"top", TileSize::l}, {"extra", TileSize::w}}},
  };
  // An order that is missing, empty or not a list falls back to the default one. A usable order is
  // taken as it is: "week" and "top" stay just two, and the tiles it leaves out are not added
  // back.
  for (const Case& c : cases) {
    const StatsTilesLayout l = StatsTilesLayout::fromJson(Json::parse(c.json));
    EXPECT_EQ(l.order, c.order) << c.json;
    std::map<std::string, TileSize> sizes = StatsTilesLayout::defaults().sizes;
    // The whole map is compared, so a size that was not stored, or was stored as "x" or 7, has to
    // come out as the default.
    for (const auto& [k, v] : c.changed) sizes[k] = v;
    EXPECT_EQ(l.sizes, sizes) << c.json;
  }
  const StatsTilesLayout round = StatsTilesLayout::fromJson(
      Json::parse(R"({"order":["top","listened"],"sizes":{"top":"w"}})"));
  // Goes through text and back, so the layout must survive being written as well as being read.
  EXPECT_EQ(StatsTilesLayout::fromJson(Json::parse(round.toJson().dump())), round);

  EXPECT_EQ(ProfileBlockLayout::fromJson(Json::parse(R"(["stats",1,"showcase","stats"])")).order,
            (std::vector<std::string>{"stats", "showcase"}));
  // Unlike the tiles, the sections have no default order of their own: unusable JSON gives an
  // empty list, and sectionOrder then keeps the sections as they were handed in.
  EXPECT_TRUE(ProfileBlockLayout::fromJson(Json::parse(R"({"a":1})")).order.empty());

  const std::vector<std::string> all{"showcase", "stats", "playlists"};
  struct Sections {
    std::vector<std::string> present, blockOrder, shown;
  } sections[] = {
      {all, {"playlists", "showcase"}, {"playlists", "showcase", "stats"}},
      {all, {}, all},
      {{"showcase", "playlists"}, {"stats", "bogus"}, {"showcase", "playlists"}},
      {all, {"stats", "stats", "showcase"}, {"stats", "showcase", "playlists"}},
  };
  // Stored sections come first, then the remaining present ones in their usual order, so a section
  // unknown to an old stored order still shows. Stored names that aren't present are passed over:
  // {"stats", "bogus"} changes nothing when only showcase and playlists are there.
  for (const Sections& s : sections) EXPECT_EQ(sectionOrder(s.present, s.blockOrder), s.shown);

  // The sizes go round in a circle, so repeated taps reach each of them and come back to the
  // first.
  EXPECT_EQ(nextTileSize(TileSize::s), TileSize::w);
  EXPECT_EQ(nextTileSize(TileSize::w), TileSize::l);
  EXPECT_EQ(nextTileSize(TileSize::l), TileSize::s);
  // The label reads columns × rows: a `w` tile is two columns wide and one row high.
  EXPECT_STREQ(tileSizeLabel(TileSize::w), "2×1");
}

class ShowcaseGridTest : public ::testing::Test, public testing::HeadlessWindow {
 protected:
  static void SetUpTestSuite() { registerSourceTreeFonts(); }
  ShowcaseGridTest() {
    i18n::uiLanguage().set("ru");
    setTestBinding(true);
  }
  // The tree goes first, while `reported_`, which its callbacks write to, still exists; the test
  // binding is switched off only after that last frame.
  ~ShowcaseGridTest() override {
    root.setView(kit::sizedBox(0, 0));
    frames(1);
    setTestBinding(false);
  }
  // Takes a function and not a finished view, because the builder calls it whenever it builds.
  // What it captures must therefore outlive this call.
  void show(double width, std::function<kit::ViewPtr()> grid) {
    // The window is wider than the grid by the padding of 20 on either side, so a grid of 900 gets
    // a window of 940.
    size_ = {width + 40, 900};
    ThemeContext theme;
    theme.theme = selectAppTheme("violet", "obsidian_violet", std::nullopt);
    theme.presetId = "obsidian_violet";
    const kit::Color surface = kit::Color::fromARGB(theme.theme.colors.surface.argb);
    root.setView(kit::keyed(
        kit::Key(std::int64_t(++shown_)),
        provideAppTheme(theme, kit::navigator([grid, surface](kit::BuildContext&) {
                          return kit::colored(
                              surface,
                              kit::padding(20, kit::align(kit::Alignment::topLeft(),
                                                          kit::builder([grid](kit::BuildContext&) {
                                                            return grid();
                                                          }))));
                        }))));
    frames(10);
  }
  fs::path golden(const std::string& name) {
    return fs::path(ZEVO_SOURCE_DIR) / "ui/profile/tests/golden" / (name + ".png");
  }

  // Every layout the grid reports, in order; the length shows when a report came, not just what
  // was in it.
  std::vector<StatsTilesLayout> reported_;
  int shown_ = 0;
};

TEST_F(ShowcaseGridTest, EditModeTapsChangeSizesAndDragsMoveTiles) {
  show(900, [this] {
    ShowcaseGridOptions o;
    o.stats = fullStats();
    o.editing = true;
    // The new layout is only recorded and not passed back in the options, so whatever a later
    // report remembers comes from the grid's own state.
    o.onLayoutChanged = [this](StatsTilesLayout l) { reported_.push_back(l); };
    return kit::sizedBox(900, std::nullopt, showcaseGrid(o));
  });
  const kit::Rect top = boundsOf(kit::Key("tile_box_top"));
  ASSERT_GT(top.width(), 100);
  mouse_.wait(500);
  mouse_.tap(centre(top));
  frames(10);
  // An assertion that stops the test, since back() on an empty vector is undefined.
  ASSERT_EQ(reported_.size(), 1u);
  // The tap takes the tile one step along the circle of sizes, from `s` to `w`, and leaves the
  // order alone.
  EXPECT_EQ(reported_.back().sizeOf("top"), TileSize::w);
  EXPECT_EQ(reported_.back().order, StatsTilesLayout::defaults().order);

  // listened dragged onto the week tile takes the week's place.
  const kit::Rect listened = boundsOf(kit::Key("tile_box_listened"));
  // Both places are read after the tap, because the wider top tile has made the grid pack its
  // tiles anew.
  const kit::Rect week = boundsOf(kit::Key("tile_box_week"));
  mouse_.wait(500);
  mouse_.down(centre(listened));
  // The pointer sets off in small steps with time and a frame between them, so the press is taken
  // for a drag and not for a tap. The targets are counted from the centre measured before the
  // press, whatever the tile does meanwhile.
  for (double dx : {8.0, 16.0, 24.0}) {
    mouse_.wait(16);
    mouse_.moveTo({centre(listened).x + dx, centre(listened).y});
    frames(1);
  }
  mouse_.wait(16);
  mouse_.moveTo(centre(week));
  frames(2);
  EXPECT_EQ(reported_.size(), 1u) << "nothing is reported while dragging";
  mouse_.up();
  frames(10);
  ASSERT_EQ(reported_.size(), 2u);
  // The week stood at index 3. Taking listened out of the front moves the week to 2, and listened
  // goes in at 3, the index the week had, so it ends up behind it.
  EXPECT_EQ(reported_.back().order,
            (std::vector<std::string>{"top", "dayparts", "week", "listened", "library"}));
  EXPECT_EQ(reported_.back().sizeOf("top"), TileSize::w) << "the new size stays";
}

TEST_F(ShowcaseGridTest, DrawnAtThreeWidthsInViewAndEditMode) {
  zevo::test::TempDir tmp;
  zevo::test::PngCompareOptions o;
  o.channel_tolerance = 24;
  o.max_differing_pixels = std::size_t(size_.width * size_.height * 0.004);
  // One width for each number of columns: two, three and four.
  for (double width : {500.0, 700.0, 900.0}) {
    // Both modes go into one picture from the same data, so they differ only by what editing
    // changes; at 900 the library fills its row in the upper grid and not in the lower one. The
    // width is captured by value because the builder runs later.
    show(width, [width] {
      ShowcaseGridOptions view;
      view.stats = fullStats();
      view.playlistCount = 3;
      ShowcaseGridOptions edit = view;
      edit.editing = true;
      return kit::sizedBox(
          width, std::nullopt,
          kit::column({showcaseGrid(view), kit::sizedBox(std::nullopt, 24), showcaseGrid(edit)},
                      {.crossAxisAlignment = kit::CrossAxisAlignment::stretch,
                       .mainAxisSize = kit::MainAxisSize::min}));
    });
    const std::string name = "showcase_grid_" + std::to_string(int(width));
    EXPECT_TRUE(zevo::test::matches_golden(frames(1).get(), golden(name), tmp.path(), o)) << name;
  }
}

}  // namespace
}  // namespace zevo::ui
