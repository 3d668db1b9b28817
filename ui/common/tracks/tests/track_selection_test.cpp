/*
 * Exercises selection, auto-scroll, reordering and the row helpers without building a widget. A
 * TrackSelection reads its list from a supplier, and a drag is fed either rows (beginDragAt,
 * extendDragTo) or pointer positions with a fake hit test (beginDrag, updateDrag). The row where a
 * drag starts flips, and its new state spreads over the range up to the current row; rows that
 * drop out of the range get their earlier state back. Scroll ticks come from a virtual clock, so
 * they happen only when a test advances it.
 */
#include "ui/common/tracks/track_selection.h"

#include <gtest/gtest.h>

#include <chrono>

#include "toolkit/async/clock.h"

using namespace zevo::ui;
using zevo::core::Track;
using namespace std::chrono_literals;

namespace {

// The ids are t0, t1 and so on; the reorder test strips the letter to read an order as digits.
std::vector<Track> tracks(int n) {
  std::vector<Track> out;
  for (int i = 0; i < n; ++i)
    out.push_back({"youtube", "t" + std::to_string(i), "Title", "Artist", std::nullopt, 60, ""});
  return out;
}

std::vector<bool> marks(const TrackSelection& s, const std::vector<Track>& list) {
  std::vector<bool> out;
  for (auto& t : list) out.push_back(s.isSelected(t));
  return out;
}

}  // namespace

TEST(TrackSelection, DragSelectsRangeAndRestoresRowsLeftBehind) {
  auto list = tracks(6);
  TrackSelection s([&] { return list; });
  s.toggle(list[4]);  // selected before the drag
  int notes = 0;
  auto sub = s.listen([&] { ++notes; });
  s.beginDragAt(list[1]);
  EXPECT_TRUE(s.extendDragTo(list[3], list));
  // The anchor is row 1, and row 4 is on from before the drag. Later, when the range shrinks to
  // 1..2, row 4 must stay on while 3 and 5 go off.
  EXPECT_EQ(marks(s, list), (std::vector<bool>{false, true, true, true, true, false}));
  EXPECT_FALSE(s.extendDragTo(list[3], list));  // same row again: nothing
  EXPECT_TRUE(s.extendDragTo(list[5], list));
  EXPECT_EQ(marks(s, list), (std::vector<bool>{false, true, true, true, true, true}));
  EXPECT_TRUE(s.extendDragTo(list[2], list));  // back towards the anchor
  EXPECT_EQ(marks(s, list), (std::vector<bool>{false, true, true, false, true, false}));
  EXPECT_TRUE(s.extendDragTo(list[0], list));  // and past it upwards
  EXPECT_EQ(marks(s, list), (std::vector<bool>{true, true, false, false, true, false}));
  s.endDrag();
  EXPECT_FALSE(s.dragging());
  // One for the start and one for each of the four moves that changed the range. The repeated row
  // and endDrag add none.
  EXPECT_EQ(notes, 5);
}

TEST(TrackSelection, DragFromSelectedRowDeselects) {
  auto list = tracks(5);
  TrackSelection s([&] { return list; });
  for (auto& t : list) s.toggle(t);
  // Row 3 was selected, so the drag starts by clearing it and then clears the whole range 1 to 3.
  s.beginDragAt(list[3]);
  s.extendDragTo(list[1], list);
  EXPECT_EQ(marks(s, list), (std::vector<bool>{true, false, false, false, true}));
}

TEST(TrackSelection, SelectAllBecomesKeysBeforeRemovingTheRange) {
  std::vector<Track> list;
  TrackSelection s([&] { return list; });
  s.selectAll();  // on the empty list: the flag, and later tracks count
  EXPECT_TRUE(s.selectAllActive());
  list = tracks(4);
  EXPECT_EQ(s.selectedCount(), 4);
  // Starting on a row that "select all" covers has to clear just that row, which a flag cannot
  // express. The flag is turned into the keys of all four tracks first, so three remain here and
  // two after the next move.
  s.beginDragAt(list[0]);
  EXPECT_FALSE(s.selectAllActive());
  s.extendDragTo(list[1], list);
  EXPECT_EQ(marks(s, list), (std::vector<bool>{false, false, true, true}));
  EXPECT_EQ(s.selected().size(), 2u);
}

TEST(TrackSelection, SelectAllCountAndClear) {
  auto list = tracks(120);
  TrackSelection s([&] { return list; });
  int notified = 0;
  auto sub = s.listen([&] { ++notified; });
  s.clear();  // nothing selected: nobody is told
  EXPECT_EQ(notified, 0);
  s.selectAll();
  // With tracks present their keys are stored at once; the flag is kept only for an empty list.
  EXPECT_FALSE(s.selectAllActive());
  EXPECT_EQ(s.selectedCount(), 120);
  EXPECT_EQ(s.selected().size(), 120u);
  EXPECT_TRUE(s.allSelected());
  s.toggle(list[5]);
  EXPECT_FALSE(s.allSelected());
  EXPECT_EQ(s.selectedCount(), 119);
  s.select(list[5]);
  s.select(list[5]);
  EXPECT_EQ(s.selectedCount(), 120);
  s.clear();
  EXPECT_FALSE(s.hasSelection());
  // The five calls since the empty clear() add up to five, although the second select leaves the
  // count at 120.
  EXPECT_EQ(notified, 5);
  // An empty list: the flag alone answers.
  std::vector<Track> none;
  TrackSelection e([&] { return none; });
  EXPECT_FALSE(e.allSelected());
  e.selectAll();
  EXPECT_TRUE(e.allSelected());
  EXPECT_EQ(e.selectedCount(), 0);
}

TEST(TrackSelection, RowMissingFromTheListChangesOnlyItself) {
  auto list = tracks(3);
  TrackSelection s;  // no supplier: the row's own list
  s.beginDragAt(list[0]);
  Track stranger{"soundcloud", "x", "", "", std::nullopt, 0, ""};
  // A row that is not in the list has no position, so there is no range to fill and the rows after
  // the anchor stay as they were.
  EXPECT_TRUE(s.extendDragTo(stranger, list));
  EXPECT_TRUE(s.isSelected(stranger));
  EXPECT_FALSE(s.isSelected(list[1]));
  // Without an anchor, extending starts the drag there.
  TrackSelection fresh;
  EXPECT_TRUE(fresh.extendDragTo(list[2], list));
  EXPECT_TRUE(fresh.dragging());
  EXPECT_TRUE(fresh.isSelected(list[2]));
}

// The bottom zone is 132 px deep and the speed is 14.5 * t * t + 4.5, with t = depth into the zone
// / 110, held between 0.15 and 1. At 780 the depth is 112, so t is 1 and the speed 19. At 669 it
// is 1, so t is 0.15 and the speed 4.82625. The top zone is 88 px deep and gives negative speeds.
TEST(AutoScroll, EdgeZonesAndSpeeds) {
  struct Case {
    double y, top, bottom, speed;
  } cases[] = {
      {780, 0, 0, 19.0},      // 20 px above the bottom edge
      {660, 0, 0, 0.0},       // 140 px above: still
      {669, 0, 0, 4.82625},   // just inside the zone: the 0.15 floor
      {0, 0, 0, -19.0},       // top edge
      {87, 0, 0, -4.82625},   // just inside the top zone
      {100, 24, 0, -4.82625},  // the top zone follows the padding (24 + 88 = 112)
      {120, 24, 0, 0.0},
      {700, 0, 40, 14.5 * (72.0 / 110) * (72.0 / 110) + 4.5},
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(autoScrollSpeed(c.y, 800, c.top, c.bottom), c.speed, 1e-9) << c.y;
  }
}

TEST(AutoScroll, TicksMoveTheScrollableAndStopAtTheEnd) {
  zevo::kit::VirtualClock clock;
  zevo::kit::ClockOverride use{clock};
  auto list = tracks(30);
  auto scroll = std::make_shared<zevo::kit::ScrollController>();
  // No view is attached, so the test sets the extents itself: 800 px visible and only 50 px left
  // to scroll.
  scroll->applyViewportDimension(800);
  scroll->applyContentDimensions(0, 50);
  TrackSelection s([&] { return list; });
  int hitTests = 0;
  DragOrigin origin;
  origin.scroll = scroll;
  origin.viewSize = {400, 800};
  // Answers with row 5 wherever the pointer is, as if that row had scrolled under the finger.
  origin.hitTest = [&](zevo::kit::Offset) {
    ++hitTests;
    return std::vector<TrackRowTag>{{&s, list[5], list}};
  };
  s.beginDrag(origin, list[2], {100, 780});
  EXPECT_TRUE(s.autoScrollRunning());
  EXPECT_EQ(s.autoScrollSpeedNow(), 19);
  // One tick: it scrolls 19 px and then runs the hit test once to extend the range.
  clock.advance(16ms);
  EXPECT_DOUBLE_EQ(scroll->pixels(), 19);
  EXPECT_EQ(hitTests, 1);
  EXPECT_EQ(marks(s, list)[4], true);  // rows 2..5 under the still finger
  // Three more ticks would reach 76, beyond the limit of 50.
  clock.advance(48ms);
  EXPECT_DOUBLE_EQ(scroll->pixels(), 50);  // clamped at the end
  EXPECT_TRUE(s.autoScrollRunning());      // waits without moving
  s.updateDrag({100, 400});                // out of the zone
  EXPECT_FALSE(s.autoScrollRunning());
  s.updateDrag({100, 790});
  EXPECT_TRUE(s.autoScrollRunning());
  s.endDrag();
  EXPECT_FALSE(s.autoScrollRunning());
  // A row outside any scrollable still drags, without scrolling.
  TrackSelection plain([&] { return list; });
  plain.beginDrag(DragOrigin{}, list[0], {100, 790});
  EXPECT_FALSE(plain.autoScrollRunning());
  EXPECT_TRUE(plain.isSelected(list[0]));
}

TEST(AutoScroll, FailingHitTestLeavesTheSelection) {
  auto list = tracks(3);
  TrackSelection s([&] { return list; });
  DragOrigin origin;
  // The exception must not escape from updateDrag, and the row selected at the start of the drag
  // has to survive it.
  origin.hitTest = [](zevo::kit::Offset) -> std::vector<TrackRowTag> { throw std::runtime_error("gone"); };
  s.beginDrag(origin, list[0], {0, 400});
  s.updateDrag({0, 420});
  EXPECT_EQ(marks(s, list), (std::vector<bool>{true, false, false}));
}

// The target is the row's final index: moving 3 to 1 takes it out and puts it back at place 1,
// giving 03124. The same index twice, or one outside 0 to 4, yields no list.
TEST(Reorder, MovesTheDraggedRowToTheDropRow) {
  auto list = tracks(5);
  auto ids = [](const std::optional<std::vector<Track>>& l) {
    std::string out;
    // Reads the optional unchecked, so it is used only where a list is expected.
    for (auto& t : *l) out += t.id.substr(1);
    return out;
  };
  EXPECT_EQ(ids(reorderedTracks(list, 3, 1)), "03124");
  EXPECT_EQ(ids(reorderedTracks(list, 1, 3)), "02314");
  EXPECT_EQ(ids(reorderedTracks(list, 4, 0)), "40123");
  EXPECT_FALSE(reorderedTracks(list, 2, 2));
  EXPECT_FALSE(reorderedTracks(list, -1, 2));
  EXPECT_FALSE(reorderedTracks(list, 1, 5));
}

TEST(TrackRows, GeometryExtentLabels) {
  TrackRowGeometry narrow = trackRowGeometry(300);
  EXPECT_EQ(narrow.artwork, 44);
  EXPECT_FALSE(narrow.showDuration);
  EXPECT_EQ(narrow.padLeft, 8);
  // 320 is the first width that gets the larger artwork; 300 is still narrow.
  EXPECT_EQ(trackRowGeometry(320).artwork, 48);
  EXPECT_EQ(trackRowGeometry(320).trailing, 36);
  TrackRowGeometry wide = trackRowGeometry(800);
  EXPECT_EQ(wide.artwork, 52);
  EXPECT_EQ(wide.trailing, 40);
  EXPECT_EQ(wide.gapAfterArtwork, 12);
  // (15 + 13) * 1.42 + 4 = 43.76 < 52, so the artwork decides: ceil(52 + 19).
  EXPECT_EQ(trackRowExtent(800, 1.0), 71);
  // At this text scale the text decides: 42 * 1.42 + 4 = 63.64 is more than 52, and with 19 added
  // it rounds up to 83.
  EXPECT_EQ(trackRowExtent(800, 1.5), std::ceil((28 * 1.5) * 1.42 + 4 + 19));
  EXPECT_EQ(sourceLabel("youtube"), "YouTube");
  EXPECT_EQ(sourceLabel("bandcamp"), "Bandcamp");
  // An unknown source falls back to this label rather than to an empty one.
  EXPECT_EQ(sourceLabel("whatever"), "SoundCloud");
  Track t{"bandcamp", "1", "T", "", std::nullopt, 0, ""};
  // Without an artist the separator goes too.
  EXPECT_EQ(trackMetaLine(t), "Bandcamp");
  t.artist = "Boards";
  EXPECT_EQ(trackMetaLine(t), "Boards · Bandcamp");
}
