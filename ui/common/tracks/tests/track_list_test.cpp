/*
 * Lays out track lists in a bare UI root, drives them with fake pointers and checks callbacks,
 * selection marks, pixels and golden pictures. ListHarness rebuilds its view whenever its
 * TrackSelection notifies; ReorderHarness records the orders handed to onReorder. Long presses and
 * auto-scroll run on a virtual clock, which has to be in force before the root is built. Pointer
 * positions are computed from trackRowExtent, so a change of padding or gap in a layout must be
 * repeated in the arithmetic that aims at it.
 */
#include "ui/common/tracks/track_list.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <set>

#include "tests/support/png_compare.h"
#include "tests/support/temp_dir.h"
#include "toolkit/async/clock.h"
#include "toolkit/ui/foundation/cairo_handles.h"
#include "toolkit/ui/overlays/navigator.h"
#include "toolkit/ui/overlays/overlay.h"
#include "toolkit/ui/tests/golden.h"
#include "toolkit/ui/tests/pump.h"
#include "toolkit/ui/widgets/ui_root.h"
#include "toolkit/ui/widgets/views.h"
#include "ui/common/artwork/tests/artwork_fixture.h"
#include "ui/common/dialogs/layout_metrics.h"
#include "ui/common/theme_colors/tests/theme_fixture.h"
#include "ui/common/tracks/track_menu.h"

namespace zevo::ui::testing_fixture {
// Must match the definition in palette_fixture.cpp in name, namespace and parameters, or the test
// does not link.
TrackListPalette violetTrackList();
}

using namespace zevo::ui;
namespace kit = zevo::kit;
using zevo::core::Track;

namespace {

// Five rows that differ where rows can differ: with and without a picture, without an artist,
// without a duration, with an overlong title. The ids a to e let a test read an order as a word,
// and "u-b" is the address ListHarness marks as playing.
std::vector<Track> sample() {
  return {
      {"youtube", "a", "Midnight City", "M83", std::string("https://c/midnight.png"), 243.4, "u-a"},
      {"soundcloud", "b", "Холодный свет", "Артист", std::nullopt, 61, "u-b"},
      {"bandcamp", "c", "Roygbiv", "", std::nullopt, 0, "u-c"},
      {"local", "d", "Very long title that will not fit on one line at all", "Someone",
       std::nullopt, 3600, "u-d"},
      {"youtube", "e", "Fifth", "Band", std::nullopt, 5, "u-e"}};
}

// The rows' artwork comes from memory: loaded before the first frame.
struct Covers {
  // `images` refers to the two members above it, so they must be declared, and thus built, first.
  kit::ImageCache memory{20, 8u << 20};
  zevo::ui::testing::FakeCovers covers;
  ArtworkImages images{memory, covers.source()};
  Covers() {
    // Registered before the load, since the fake covers answer 404 for an address they do not
    // hold.
    covers.files["https://c/midnight.png"] = zevo::ui::testing::fixturePng(160, 160, 0.3, 0.2, 0.7);
    kit::block_on(images.load(SizedArtworkImage("https://c/midnight.png", 52, 1)));
  }
};

// Shared by every list of this file, so no test reaches the app's cover cache.
ArtworkImages& testImages() {
  // Created on first use and kept until the process ends, so it outlives the lists that point to
  // it.
  static Covers* c = new Covers();
  return c->images;
}

// The callbacks hold `this`, so a harness must stay where it was built. The clock and its override
// come before the root and outlive it, while the subscription comes after it and ends first, so no
// rebuild can reach a root that is gone.
struct ListHarness {
  zevo::kit::VirtualClock clock;
  zevo::kit::ClockOverride use{clock};
  kit::UiRoot root;
  kit::Size size{420, 420};
  std::shared_ptr<TrackSelection> selection;
  std::vector<Track> tracks = sample();
  std::vector<int> taps;
  zevo::kit::Subscription sub;

  explicit ListHarness(bool withSelection) {
    if (withSelection) {
      // The supplier reads `tracks` anew on each call, so the selection follows later changes to
      // the list.
      selection = std::make_shared<TrackSelection>([this] { return tracks; });
      sub = selection->listen([this] { rebuild(); });
    }
    rebuild();
  }
  // The options take a copy of `tracks`, so a test that edits the list has to call this again
  // before the change shows.
  void rebuild() {
    TrackListOptions options;
    options.tracks = tracks;
    options.selection = selection;
    options.onTap = [this](int i) { taps.push_back(i); };
    options.playingUrl = "u-b";
    options.viewWidth = size.width;
    options.images = &testImages();
    root.setView(kit::colored(
        kit::Color::fromARGB(0xFF0B0B10),
        kit::align(kit::Alignment::topLeft(),
                   kit::padding(
                       10, kit::sizedBox(400, std::nullopt, trackListView(options, palette()))))));
  }
  static const TrackListPalette& palette() {
    static TrackListPalette p = zevo::ui::testing_fixture::violetTrackList();
    return p;
  }
  // Two frames 300 ms apart: the rows' 200 ms colour changes have settled.
  void frame() {
    root.beginFrame(kit::FrameTime(now += 16'000));
    kit::testing::pump(root, size);
    root.beginFrame(kit::FrameTime(now += 300'000));
    kit::testing::pump(root, size);
  }
  // Frame time in microseconds, separate from `clock`: frame() moves animations on but fires no
  // timers, so a long press needs clock.advance() as well.
  std::int64_t now = 1'000'000;
  // The centre of row i (rows of the fixed extent plus a 3 px gap, from y 10).
  kit::Offset rowCentre(int i) {
    // With an extent of 71 the step is 74, so row 2 covers y 158 to 229 and its centre is 10 + 148
    // + 37 - 1.5 = 193.5.
    double step = trackRowExtent(size.width, 1) + 3;
    return {200, 10 + i * step + step / 2 - 1.5};
  }
};

std::vector<bool> marks(const TrackSelection& s, const std::vector<Track>& list) {
  std::vector<bool> out;
  for (auto& t : list) out.push_back(s.isSelected(t));
  return out;
}

}  // namespace

// Seconds are rounded first and split afterwards: 243.4 becomes 243, or 4:03, and 59.6 becomes 60,
// or 1:00. There is no hour part. 0.9 gives nothing although it would round to 1, so a time below
// one second counts as unknown.
TEST(TrackTime, RoundedMinutesAndSeconds) {
  EXPECT_EQ(formatTrackTime(243.4), "4:03");
  EXPECT_EQ(formatTrackTime(59.6), "1:00");
  EXPECT_EQ(formatTrackTime(3600), "60:00");
  EXPECT_EQ(formatTrackTime(0.9), "");
  EXPECT_EQ(formatTrackTime(-5), "");
}

// The same tap has two meanings. With nothing to select it reports the row through onTap; once a
// row is selected it toggles the row under the pointer and onTap stays silent.
TEST(TrackList, TapPlaysWithoutSelectionAndTogglesWithOne) {
  ListHarness plain(false);
  plain.frame();
  kit::testing::FakePointer m(plain.root, 1, kit::PointerDeviceKind::mouse);
  m.tap(plain.rowCentre(2));
  EXPECT_EQ(plain.taps, (std::vector<int>{2}));

  ListHarness h(true);
  h.selection->toggle(h.tracks[0]);
  // The toggle has already rebuilt the view through the subscription; this lays the new rows out
  // before the tap looks for one.
  h.frame();
  kit::testing::FakePointer f(h.root, 1, kit::PointerDeviceKind::mouse);
  f.tap(h.rowCentre(3));
  h.frame();
  EXPECT_TRUE(h.taps.empty());
  EXPECT_EQ(marks(*h.selection, h.tracks), (std::vector<bool>{true, false, false, true, false}));
}

TEST(TrackList, LongPressDragSelectsTheRangeUnderThePointer) {
  ListHarness h(true);
  h.frame();
  kit::testing::FakePointer f(h.root, 1, kit::PointerDeviceKind::touch);
  f.down(h.rowCentre(1));
  // The long-press timer fires inside advance(), so the drag has begun before the next frame and
  // without any real waiting.
  h.clock.advance(std::chrono::milliseconds(520));
  EXPECT_TRUE(h.selection->dragging());
  h.frame();
  f.moveTo(h.rowCentre(2));
  f.moveTo(h.rowCentre(3));
  // Row 1, where the finger went down, is the anchor, and the range runs from it to the row under
  // the finger.
  EXPECT_EQ(marks(*h.selection, h.tracks), (std::vector<bool>{false, true, true, true, false}));
  f.moveTo(h.rowCentre(2));  // back: row 3 returns to unselected
  EXPECT_EQ(marks(*h.selection, h.tracks), (std::vector<bool>{false, true, true, false, false}));
  f.up();
  EXPECT_FALSE(h.selection->dragging());
}

TEST(TrackList, GoldenWithSelectionAndPlayingRow) {
  zevo::test::TempDir tmp;
  ListHarness h(true);
  h.selection->toggle(h.tracks[0]);
  // Two selected rows, 0 and 3, plus row 1, which is playing, put each row state in one picture.
  h.selection->toggle(h.tracks[3]);
  h.frame();
  kit::CairoSurface img(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 420, 420));
  kit::CairoContext cr(cairo_create(img.get()));
  h.root.render(cr.get(), h.size);
  auto golden = std::filesystem::path(ZEVO_SOURCE_DIR) /
                "ui/common/tracks/tests/golden/track_list_selection.png";
  EXPECT_TRUE(zevo::test::matches_golden(img.get(), golden, tmp.path(), {24, 200, {}}));

  // The second picture has no selection object at all, so only the playing row stands out.
  ListHarness plain(false);
  plain.frame();
  kit::CairoSurface img2(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 420, 420));
  kit::CairoContext cr2(cairo_create(img2.get()));
  plain.root.render(cr2.get(), plain.size);
  auto golden2 = std::filesystem::path(ZEVO_SOURCE_DIR) /
                 "ui/common/tracks/tests/golden/track_list_playing.png";
  EXPECT_TRUE(zevo::test::matches_golden(img2.get(), golden2, tmp.path(), {24, 200, {}}));
}

// A row's tile is the shared rounded artwork: the picture, or the note on
// the theme's primary container when the track has none or its picture
// cannot be loaded.
TEST(TrackList, RowsWithoutAPictureShowTheNoteOnThePrimaryContainer) {
  ListHarness h(false);
  h.tracks[2].artwork = "https://c/missing.png";  // the fake covers answer 404
  h.rebuild();
  // The failed load is reported through the main context and shows only in a later frame, so
  // several rounds of both are run.
  for (int i = 0; i < 10; ++i) {
    kit::drain_main_context();
    h.frame();
  }
  kit::CairoSurface img(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 420, 420));
  kit::CairoContext cr(cairo_create(img.get()));
  h.root.render(cr.get(), h.size);
  // The theme colour has channels from 0 to 1, while the surface gives bytes, hence the factor 255
  // and a tolerance of 3 steps per channel below.
  const kit::Color want = kit::Color::fromARGB(
      zevo::ui::testing_fixture::violetContext().theme.colors.primaryContainer.argb);
  // Pixels of the container colour in the band of row i.
  auto tilePixels = [&](int i) {
    // The band runs from the top of row i to the top of the next and so includes the gap.
    const double step = trackRowExtent(h.size.width, 1) + 3;
    int n = 0;
    for (int y = int(10 + i * step); y < int(10 + (i + 1) * step); ++y)
      for (int x = 0; x < 420; ++x) {
        const auto p = kit::testing::pixelAt(img.get(), x, y);
        if (std::abs(p.r - int(want.r * 255)) < 4 && std::abs(p.g - int(want.g * 255)) < 4 &&
            std::abs(p.b - int(want.b * 255)) < 4)
          ++n;
      }
    return n;
  };
  // A stray match or two is allowed in the picture. The rows with a note need over 900 pixels:
  // even a 44 px tile has 1936, which leaves room for the rounded corners and the note itself.
  EXPECT_LT(tilePixels(0), 20) << "the loaded picture";
  // Row 1 plays: its tile lies under the dark scrim.
  for (int i : {2, 3, 4}) EXPECT_GT(tilePixels(i), 900) << "row " << i;
}

namespace {

// Records each order given to onReorder but never feeds it back into the list, so every drag
// starts again from the original order.
struct ReorderHarness {
  kit::UiRoot root;
  kit::Size size{420, 420};
  std::vector<Track> tracks = sample();
  std::vector<std::vector<Track>> drops;
  explicit ReorderHarness(size_t count) {
    // Keeps the first `count` rows of the sample; a count above 5 would add empty tracks.
    tracks.resize(count);
    TrackListOptions options;
    options.tracks = tracks;
    options.images = &testImages();
    options.onReorder = [this](std::vector<Track> next) { drops.push_back(std::move(next)); };
    options.viewWidth = size.width;
    root.setView(kit::align(
        kit::Alignment::topLeft(),
        kit::padding(
            10, kit::sizedBox(400, std::nullopt, trackListView(options, ListHarness::palette())))));
    kit::testing::pump(root, size);
    kit::testing::pump(root, size);
  }
  double rowY(int i) {
    // The same arithmetic as ListHarness::rowCentre, because the padding and the gap are the same.
    double step = trackRowExtent(size.width, 1) + 3;
    return 10 + i * step + step / 2 - 1.5;
  }
  // The handle sits left of the menu box: 6 + 40 + 2 + 16 px from the right.
  double handleX() { return 10 + 400 - 6 - 40 - 2 - 16; }
  // Presses the handle of one row, moves to the centre of another in ten equal steps of 10 ms, and
  // releases there. The steps give the list a movement to follow instead of a single jump.
  void drag(int from, int to) {
    kit::testing::FakePointer m(root, 1, kit::PointerDeviceKind::mouse);
    m.down({handleX(), rowY(from)});
    double y = rowY(from);
    const double target = rowY(to);
    for (int k = 1; k <= 10; ++k) {
      m.wait(10);
      m.moveTo({handleX(), y + (target - y) * k / 10});
    }
    m.up();
    kit::testing::pump(root, size);
  }
  // Joins the ids of drop k into one word; at() throws if that drop never happened.
  std::string order(size_t k) {
    std::string out;
    for (auto& t : drops.at(k)) out += t.id;
    return out;
  }
};

}  // namespace

TEST(TrackListReorder, HandleDragsRowOntoAnotherRow) {
  ReorderHarness h(5);
  h.drag(3, 1);
  ASSERT_EQ(h.drops.size(), 1u);
  EXPECT_EQ(h.order(0), "adbce");  // fourth onto second: second
  // The list still shows abcde here, so row 1 is b again, and moving it to fourth place gives
  // acdbe.
  h.drag(1, 3);
  EXPECT_EQ(h.order(1), "acdbe");  // second onto fourth: fourth
  h.drag(4, 0);
  EXPECT_EQ(h.order(2), "eabcd");  // onto the first: first
  h.drag(2, 2);                    // onto itself: nothing
  EXPECT_EQ(h.drops.size(), 3u);
}

TEST(TrackListReorder, HandleOnlyWithTwoOrMoreTracks) {
  auto handles = [](ReorderHarness& h) {
    int n = 0;
    std::function<void(kit::RenderNode*)> walk = [&](kit::RenderNode* node) {
      // Handles are recognised by their box of 32 by 48 alone, so a change of that size must be
      // made here too.
      if (node->size() == kit::Size{32, 48}) ++n;
      for (auto& c : node->children()) walk(c.get());
    };
    walk(h.root.renderRoot());
    return n;
  };
  ReorderHarness one(1);
  EXPECT_EQ(handles(one), 0);
  ReorderHarness two(2);
  EXPECT_GT(handles(two), 0);
}

namespace {

std::vector<Track> many(int n) {
  std::vector<Track> out;
  for (int i = 0; i < n; ++i)
    out.push_back({"youtube", "t" + std::to_string(i), "Track " + std::to_string(i), "Artist",
                   std::nullopt, 120, "u" + std::to_string(i)});
  return out;
}

}  // namespace

TEST(TrackList, LazyRowsAutoScrollUnderAStillFinger) {
  zevo::kit::VirtualClock clock;
  zevo::kit::ClockOverride use{clock};
  kit::UiRoot root;
  const kit::Size size{420, 400};
  const std::vector<Track> tracks = many(60);
  auto selection = std::make_shared<TrackSelection>([&] { return tracks; });
  auto scroll = std::make_shared<kit::ScrollController>();
  std::set<int> built;
  TrackListOptions opts;
  opts.tracks = tracks;
  opts.selection = selection;
  opts.lazy = true;
  opts.scrollController = scroll;
  opts.onTap = [](int) {};
  opts.viewWidth = size.width;
  // Called for each row as it is built, which makes `built` the record of how lazy the list is.
  opts.rowWrapper = [&](int i, kit::ViewPtr row) {
    built.insert(i);
    return row;
  };
  root.setView(trackListView(opts, ListHarness::palette()));
  kit::testing::pump(root, size);
  kit::testing::pump(root, size);
  EXPECT_LT(built.size(), 20u);  // only the rows in view (and the cache band) of 60
  EXPECT_FALSE(built.count(59));

  const double step = trackRowExtent(size.width, 1) + 3;
  kit::testing::FakePointer f(root, 1, kit::PointerDeviceKind::touch);
  // There is no padding in this test, so row 1 starts at y = step, and 1.5 steps is its middle.
  f.down({200, step * 1.5});
  clock.advance(std::chrono::milliseconds(520));
  ASSERT_TRUE(selection->dragging());
  kit::testing::pump(root, size);
  f.moveTo({200, 390});  // 10 px above the bottom edge: full speed
  // Already at full speed when the finger arrives, with no tick needed first.
  EXPECT_EQ(selection->autoScrollSpeedNow(), 19);
  // Each round is one 16 ms tick of 19 px, 380 px in all. The pump in between lays out the newly
  // exposed rows, so that the next tick can find the one under the finger.
  for (int k = 0; k < 20; ++k) {
    clock.advance(std::chrono::milliseconds(16));
    kit::testing::pump(root, size);
  }
  EXPECT_DOUBLE_EQ(scroll->pixels(), 20 * 19);
  // The finger's place in the content is the scroll offset plus 390. With a step of 74 that is 770
  // / 74, so row 10, and rows 1 to 10 must be selected.
  const int under = int(std::floor((scroll->pixels() + 390) / step));
  for (int i = 0; i < 60; ++i)
    EXPECT_EQ(selection->isSelected(tracks[size_t(i)]), i >= 1 && i <= under) << i;
  EXPECT_TRUE(built.count(under));  // rows scrolled into view were built on demand
  f.up();
  EXPECT_FALSE(selection->dragging());
  // Time for several more ticks, had the timer been left running.
  clock.advance(std::chrono::milliseconds(100));
  EXPECT_DOUBLE_EQ(scroll->pixels(), 20 * 19);  // lifting the finger stops it
}

TEST(TrackListReorder, FloatingRowAndDropBarWhileDragging) {
  zevo::test::TempDir tmp;
  kit::UiRoot root;
  const kit::Size size{420, 420};
  std::vector<Track> tracks = sample();
  std::vector<std::vector<Track>> drops;
  TrackListOptions opts;
  opts.tracks = tracks;
  opts.images = &testImages();
  opts.onReorder = [&](std::vector<Track> next) { drops.push_back(std::move(next)); };
  opts.viewWidth = size.width;
  opts.onTap = [](int) {};
  // Unlike ReorderHarness, this test puts the list in an overlay entry, and it takes its picture
  // while the button is still down.
  auto page = std::make_shared<kit::OverlayEntry>([&](kit::BuildContext&) {
    return kit::colored(
        kit::Color::fromARGB(0xFF0B0B10),
        kit::align(kit::Alignment::topLeft(),
                   kit::padding(10, kit::sizedBox(400, std::nullopt,
                                                  trackListView(opts, ListHarness::palette())))));
  });
  root.setView(kit::overlay({page}));
  kit::testing::pump(root, size);
  const double step = trackRowExtent(size.width, 1) + 3;
  const double handleX = 10 + 400 - 6 - 40 - 2 - 16;
  kit::testing::FakePointer m(root, 1, kit::PointerDeviceKind::mouse);
  m.down({handleX, 10 + 3 * step + step / 2});
  for (int k = 1; k <= 10; ++k) {
    m.wait(10);
    // Ends two steps and 8 px above the start, which is still inside row 1. With a step of 74 that
    // is y 113, in a row from 84 to 155.
    m.moveTo({handleX, 10 + 3 * step + step / 2 - k * 2 * step / 10 - 8});
  }
  kit::CairoSurface img(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 420, 420));
  kit::CairoContext cr(cairo_create(img.get()));
  root.render(cr.get(), size);
  auto golden = std::filesystem::path(ZEVO_SOURCE_DIR) /
                "ui/common/tracks/tests/golden/track_list_reorder_drag.png";
  EXPECT_TRUE(zevo::test::matches_golden(img.get(), golden, tmp.path(), {24, 200, {}}));
  m.up();
  kit::testing::pump(root, size);
  // The drop is reported once, on release; d lands in second place.
  ASSERT_EQ(drops.size(), 1u);
  std::string order;
  for (auto& t : drops[0]) order += t.id;
  EXPECT_EQ(order, "adbce");
}

// The menu keeps a fixed order: the two queue entries, then the caller's extra actions, then
// removal. Removal appears only when onRemove is set, and its label can be replaced.
TEST(TrackListMenu, EntriesAndTheSheetFromTheMenuButton) {
  TrackMenuRequest r;
  r.track = sample()[0];
  auto labels = [](const TrackMenuRequest& req) {
    std::vector<std::string> out;
    for (auto& e : trackMenuEntries(req)) out.push_back(e.label);
    return out;
  };
  using L = std::vector<std::string>;
  EXPECT_EQ(labels(r), (L{"Включить следующим", "Добавить в очередь"}));
  r.extraActions.push_back({"timer", "Таймер сна", [] {}});
  r.onRemove = [] {};
  EXPECT_EQ(labels(r),
            (L{"Включить следующим", "Добавить в очередь", "Таймер сна", "Убрать из плейлиста"}));
  r.removeLabel = "Убрать из любимого";
  EXPECT_TRUE(trackMenuEntries(r).back().destructive);
  EXPECT_EQ(trackMenuEntries(r).back().label, "Убрать из любимого");

  // The menu button opens the sheet; its removal entry carries the row.
  kit::UiRoot root;
  const kit::Size size{420, 600};
  // Filled in when the builder runs, so it is valid only after the first pump.
  kit::NavigatorState* nav = nullptr;
  std::vector<int> removed;
  TrackListOptions opts;
  opts.tracks = sample();
  opts.images = &testImages();
  opts.onRemove = [&](int i) { removed.push_back(i); };
  opts.viewWidth = size.width;
  opts.onTap = [](int) {};
  root.setView(kit::navigator([&](kit::BuildContext& ctx) {
    nav = kit::navigatorOf(ctx);
    return kit::align(kit::Alignment::topLeft(),
                      kit::padding(10, kit::sizedBox(400, std::nullopt,
                                                     trackListView(opts, ListHarness::palette()))));
  }));
  kit::testing::pump(root, size);
  ASSERT_NE(nav, nullptr);
  const double step = trackRowExtent(size.width, 1) + 3;
  kit::testing::FakePointer m(root, 1, kit::PointerDeviceKind::mouse);
  // The centre of the menu box: 40 px wide, from x 364 to 404, in row 2.
  m.tap({10 + 400 - 6 - 20, 10 + 2 * step + step / 2});
  kit::testing::pump(root, size);
  // The page itself and the sheet above it.
  EXPECT_EQ(nav->routes().size(), 2u);
}

// Widths below 380 or heights below 560 are compact; 380 by 560 exactly is not.
TEST(TrackRows, CompactButtonStyleAndFloatingWidth) {
  struct Case {
    double w, h;
    int density;
  } cases[] = {{800, 800, 0}, {379, 800, -2}, {800, 559, -2}, {380, 560, 0}};
  for (const Case& c : cases) {
    LayoutMetrics m;
    m.size = {c.w, c.h};
    CompactButtonStyle s = compactButtonStyle(m, 40);
    EXPECT_EQ(s.density, c.density) << c.w << "x" << c.h;
    EXPECT_EQ(s.minSize, 40);
    EXPECT_EQ(s.maxSize, 40);
    EXPECT_EQ(s.padding, 0);
  }
  // The width less a margin on both sides, held between 200 and 680: 1000 - 32 is cut to 680, 500
  // - 40 stays 460, and 200 - 32 = 168 is raised to 200.
  EXPECT_EQ(floatingRowWidth(1000, 16), 680);
  EXPECT_EQ(floatingRowWidth(500, 20), 460);
  EXPECT_EQ(floatingRowWidth(200, 16), 200);
}
