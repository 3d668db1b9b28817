// The library page's rules over plain lists: the grid's columns, the tile
// and track filter in both languages, the track results, the offline marks
// and the count and duration texts.
#include "ui/library/library_data.h"

#include <gtest/gtest.h>

#include "ui/base/i18n/translate.h"
#include "ui/common/tracks/track_list.h"

namespace zevo::ui {
namespace {

// Checks the library's list functions on hand-built values, with no page or clock behind them.
// track() builds single rows, and sample() joins them into a snapshot with two favourites and two
// playlists that overlap on one track. The filter, root tile, result and count tests start from
// that snapshot, while the grid, offline and text tests make their own input. Tests that switch
// the process-wide interface language run on the LibraryTexts fixture, so a language set in one
// doesn't leak into the next.
core::Track track(std::string source, std::string id, std::string title, std::string artist,
                  double duration = 0) {
  core::Track t;
  t.source = std::move(source);
  t.id = std::move(id);
  t.title = std::move(title);
  t.artist = std::move(artist);
  t.duration_sec = duration;
  return t;
}

class LibraryTexts : public ::testing::Test {
 protected:
  // Runs after a failed ASSERT too, so Russian is back even when a test stops halfway in English.
  void TearDown() override { i18n::uiLanguage().set("ru"); }
};

LibrarySnapshot sample() {
  LibrarySnapshot s;
  // soundcloud:1 is a favourite and sits in both playlists, while bandcamp:3 is in "a" alone; the
  // filter, result and count tests depend on this overlap.
  s.favourites = {track("soundcloud", "1", "Night Drive", "Dawn Patrol"),
                  track("youtube", "2", "Северное сияние", "Аврора")};
  core::Playlist a{"a",
                   "Дорога домой",
                   {track("soundcloud", "1", "Night Drive", "Dawn Patrol"),
                    track("bandcamp", "3", "Morning", "Kettle")}};
  core::Playlist b{"b", "Focus", {track("soundcloud", "1", "Night Drive", "Dawn Patrol")}};
  s.playlists = {a, b};
  // Comes after the playlists are assigned, because it takes no argument and has only the snapshot
  // itself to work from.
  s.indexPlaylists();
  return s;
}

TEST(LibraryGridTest, ColumnsFollowTheAvailableWidth) {
  struct Case {
    double width;
    int columns;
  };
  for (const Case& c :
       std::vector<Case>{{200, 1}, {0, 1}, {316, 2}, {2000, 9}, {1236, 6}, {1e6, 12}, {NAN, 1}}) {
    SCOPED_TRACE(c.width);
    const LibraryGrid g = libraryGrid(c.width, 1);
    EXPECT_EQ(g.columns, c.columns);
    // The usable width is the given one less 44, but at least 120: 316 leaves 272, while 0 and NAN
    // both end at 120.
    const double w = std::max(120.0, (std::isfinite(c.width) ? c.width : 0) - 44);
    // Cells and the gaps between them fill that width exactly, n columns having n - 1 gaps. At 1e6
    // the count stops at 12, so the cells stretch instead.
    EXPECT_NEAR(g.cellWidth * g.columns + (g.columns - 1) * kLibraryGridSpacing, w, 1e-6);
    EXPECT_NEAR(g.cellHeight, g.cellWidth + 46 + 16, 1e-6);
  }
  // The second argument scales only the 46 part of the height: 46 * 0.1 = 4.6. Scaling the 16 as
  // well would give 6.2.
  EXPECT_NEAR(libraryGrid(2000, 1.1).cellHeight - libraryGrid(2000, 1).cellHeight, 4.6, 1e-6);
}

TEST_F(LibraryTexts, TileMatchesQueryInBothLanguages) {
  const LibrarySnapshot s = sample();
  struct Case {
    const char* lang;
    const char* query;
    const char* id;
    bool match;
  };
  // A tile matches by its own name or by its tracks: "kettle" finds "a" through an artist, but not
  // "b". The Russian favourites name matches only in Russian, while "fav" matches there too. An id
  // outside the snapshot doesn't match.
  const std::vector<Case> cases = {
      {"ru", "", "__fav__", true},         {"ru", "люб", "__fav__", true},
      {"ru", "fav", "__fav__", true},      {"ru", "любимые", "__fav__", true},
      {"en", "любимые", "__fav__", false}, {"en", "favourite", "__fav__", true},
      {"ru", "аврора", "__fav__", true},   {"ru", "kettle", "__fav__", false},
      {"ru", "  ДОРОГА ", "a", true},      {"ru", "kettle", "a", true},
      {"ru", "kettle", "b", false},        {"ru", "focus", "b", true},
      {"ru", "focus", "missing", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.lang) + " " + c.query + " " + c.id);
    i18n::uiLanguage().set(c.lang);
    EXPECT_EQ(tileMatchesQuery(c.id, libraryQuery(c.query), s), c.match);
  }
}

TEST(LibraryRootTiles, UnknownPlaylistsLeaveAndAnEmptyOrderShowsFavouritesFirst) {
  const LibrarySnapshot s = sample();
  EXPECT_EQ(rootTileIds({}, s, ""), (std::vector<std::string>{"__fav__", "a", "b"}));
  EXPECT_EQ(rootTileIds({"b", "gone", "__fav__", "a"}, s, ""),
            (std::vector<std::string>{"b", "__fav__", "a"}));
  // A query filters the favourites tile out like the others; without one it stays even for an
  // empty library.
  EXPECT_EQ(rootTileIds({}, s, "zzz"), std::vector<std::string>{});
  EXPECT_EQ(rootTileIds({}, LibrarySnapshot{}, ""), std::vector<std::string>{"__fav__"});
}

TEST(LibraryTrackResultsTest, ATrackInFavouritesAndTwoPlaylistsIsListedOnceAtItsFavouritesPlace) {
  const LibrarySnapshot s = sample();
  const auto r = libraryTrackResults(s, libraryQuery("n"));
  // ASSERT, because the lines below index both entries.
  ASSERT_EQ(r.size(), 2u);
  EXPECT_EQ(r[0].key(), "soundcloud:1");
  EXPECT_EQ(r[1].key(), "bandcamp:3");
  // Cyrillic text is lower-cased too.
  ASSERT_EQ(libraryTrackResults(s, libraryQuery("СИЯНИЕ")).size(), 1u);
  // An empty query lists no tracks, whereas the tile filter lets it match.
  EXPECT_TRUE(libraryTrackResults(s, "").empty());
}

TEST(LibraryOfflineMarks, LocalTracksAreSkippedAndNeverCountAlone) {
  core::Track local = track("local", "/m/a.mp3", "A", "B");
  core::Track sc = track("soundcloud", "9", "C", "D");
  const std::set<std::string> downloaded = {"soundcloud:9"};
  EXPECT_FALSE(tracksOffline({}, downloaded));
  EXPECT_FALSE(tracksOffline({local}, downloaded));
  // The local track is passed over and the remaining one is downloaded, so the list counts as
  // offline.
  EXPECT_TRUE(tracksOffline({local, sc}, downloaded));
  EXPECT_FALSE(tracksOffline({sc, track("youtube", "x", "", "")}, downloaded));
  LibrarySnapshot s;
  s.favourites = {sc};
  s.playlists = {{"p", "P", {local}}, {"q", "Q", {local, sc}}};
  EXPECT_EQ(offlineCollections(s, downloaded), (std::set<std::string>{"__fav__", "q"}));
}

TEST(LibraryCountsTest, FavouritesFirstThenPlaylistsInTheCoresOrder) {
  const auto counts = libraryCounts(sample());
  EXPECT_EQ(counts,
            (std::vector<std::pair<std::string, long long>>{{"__fav__", 2}, {"a", 2}, {"b", 1}}));
}

TEST_F(LibraryTexts, CountAndDurationTexts) {
  i18n::uiLanguage().set("ru");
  // The last digit picks the form (21 as 1, 22 as 2), except that endings 11 to 14 take "треков",
  // hence 111 and 112.
  for (auto [n, text] : std::vector<std::pair<long long, const char*>>{{1, "1 трек"},
                                                                       {21, "21 трек"},
                                                                       {2, "2 трека"},
                                                                       {3, "3 трека"},
                                                                       {4, "4 трека"},
                                                                       {22, "22 трека"},
                                                                       {0, "0 треков"},
                                                                       {5, "5 треков"},
                                                                       {11, "11 треков"},
                                                                       {12, "12 треков"},
                                                                       {14, "14 треков"},
                                                                       {111, "111 треков"},
                                                                       {112, "112 треков"}})
    EXPECT_EQ(trackCountLabel(n), text);
  auto tracksOf = [](std::vector<double> ds) {
    std::vector<core::Track> out;
    for (double d : ds) out.push_back(track("x", "1", "", "", d));
    return out;
  };
  // 3800.4 s is 63.34 minutes, shown as 1 h 3 min.
  EXPECT_EQ(totalDurationText(tracksOf({200.4, 0, 3600})), "1 ч 3 мин");
  // 59.67 minutes round to 60 before the split into hours, so the text is never "60 мин".
  EXPECT_EQ(totalDurationText(tracksOf({3580})), "1 ч 0 мин");
  EXPECT_EQ(totalDurationText(tracksOf({59.5})), "1 мин");
  EXPECT_EQ(totalDurationText(tracksOf({29})), "0 мин");
  // The negative and NAN lengths don't spoil the sum, and the 0.4 s left gives an empty text,
  // unlike 29 s, which gives "0 мин".
  EXPECT_EQ(totalDurationText(tracksOf({0.4, -5, NAN})), "");
  i18n::uiLanguage().set("en");
  EXPECT_EQ(trackCountLabel(1), "1 track");
  EXPECT_EQ(trackCountLabel(0), "0 tracks");
  EXPECT_EQ(trackCountLabel(2), "2 tracks");
  EXPECT_EQ(totalDurationText(tracksOf({200.4, 0, 3600})), "1 h 3 min");
}

}  // namespace
}  // namespace zevo::ui
