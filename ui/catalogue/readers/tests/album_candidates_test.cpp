// Album candidates from saved iTunes and Deezer song searches, the album
// name's bonus, and the merge of both catalogues.
#include "ui/catalogue/readers/album_candidates.h"

#include <gtest/gtest.h>

#include "ui/catalogue/readers/tests/fixture_json.h"

namespace zevo::ui {
namespace {

using test::catalogueFixture;

// Both songs of one collection must fold into a single candidate that keeps the higher score. The
// expected scores are a shared 2.85 for the song match plus the album name's part: 0.34 for the
// full album, -0.32 for the single.
TEST(AlbumCandidates, ItunesOnePerCollectionBestFirst) {
  const TrackIdentity id = parseTrackIdentity("Paper Moon", "Nova Fields");
  auto list = parseItunesSongSearch(catalogueFixture("itunes_song_search.json"), "US", id,
                                    "Paper Moon", 213, false);
  ASSERT_EQ(list.size(), 2u) << "the karaoke song scores no match; the entry without id is skipped";
  EXPECT_EQ(list[0].title, "Night Atlas") << "a full album beats the single";
  EXPECT_EQ(list[0].itunesId, 5102);
  EXPECT_EQ(list[0].country, "US");
  EXPECT_EQ(list[0].trackCount, 11);
  EXPECT_NEAR(list[0].score, 2.85 + 0.34, 1e-9) << "the better of the collection's two songs";
  EXPECT_EQ(list[1].title, "Paper Moon - Single");
  EXPECT_NEAR(list[1].score, 2.85 - 0.32, 1e-9);
}

// Here the name parts are 0.1 and -0.14, the values the score table below expects when the track
// count is unknown. That difference alone puts 4002 before 4001.
TEST(AlbumCandidates, DeezerNeedsNumericAlbumIdAndTitle) {
  const TrackIdentity id = parseTrackIdentity("Paper Moon", "Nova Fields");
  auto list = parseDeezerSongSearch(catalogueFixture("deezer_song_search.json"), id, "Paper Moon",
                                    213, false);
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].deezerId, 4002);
  EXPECT_NEAR(list[0].score, 2.85 + 0.1, 1e-9);
  EXPECT_EQ(list[1].deezerId, 4001);
  EXPECT_NEAR(list[1].score, 2.85 - 0.14, 1e-9) << "named after the track";
}

// Covers a missing list, an object where a list belongs, entries that are not objects, and a root
// that is an array or a string. Both readers must return an empty list for each, without throwing.
TEST(AlbumCandidates, MalformedAnswersGiveNothing) {
  const TrackIdentity id = parseTrackIdentity("Song", "Artist");
  for (const char* text :
       {R"({})", R"({"results":{}})", R"({"results":[1,"x",null]})", R"([1])", R"("x")"}) {
    const Json j = Json::parse(text);
    EXPECT_TRUE(parseItunesSongSearch(j, "US", id, "Song", 200, false).empty()) << text;
    EXPECT_TRUE(parseDeezerSongSearch(j, id, "Song", 200, false).empty()) << text;
  }
}

// Expected values are written as sums so that each deduction stays visible: "Greatest Hits
// (Deluxe)" is 0.34 - 0.48 - 0.02 = -0.16. The reference matters too: "Live at the Hall" loses
// 0.45 for "Song" but nothing for "Song Live", and "Film Soundtrack" loses 0.35 for "Song" but
// nothing for "Ghost".
TEST(AlbumCandidates, AlbumNameScoreTable) {
  struct Case {
    const char* reference;
    const char* album;
    std::optional<int64_t> count;
    double expected;
  };
  const Case cases[] = {
      {"Song", "Neutral Name", 12, 0.34},
      {"Song", "Thing - Single", 5, -0.2},
      {"Song", "Thing - Single", 1, -0.32},
      {"Song", "Greatest Hits (Deluxe)", 12, 0.34 - 0.48 - 0.02},
      {"Song Live", "Live at the Hall", 12, 0.34},
      {"Song", "Live at the Hall", 12, 0.34 - 0.45},
      {"Ghost", "Film Soundtrack", 12, 0.34},
      {"Song", "Film Soundtrack", 12, 0.34 - 0.35},
      {"Song", "Song", std::nullopt, -0.14},
      {"Song", "Other Album", std::nullopt, 0.1},
      {"Song", "Anniversary Super Deluxe", 20, 0.34 - 0.04},
  };
  for (const auto& c : cases)
    EXPECT_NEAR(
        albumNameScore(c.reference, parseTrackIdentity(c.reference, "").title, c.album, c.count),
        c.expected, 1e-9)
        << c.album;
}

TEST(AlbumCandidates, MergeJoinsCatalogues) {
  // The initializers are positional: score, artist, title, iTunes id, country, Deezer id, track
  // count.
  AlbumCandidate itunes{2.0, "Nova Fields", "Night Atlas", 5102, "US", std::nullopt, 11};
  AlbumCandidate deezer{2.5,  "Nova Fields", "Night Atlas (Deluxe)", std::nullopt, std::nullopt,
                        4002, std::nullopt};
  std::vector<AlbumCandidate> all = {itunes,
                                     deezer,
                                     {1.0, "A", "Alpha", 1, {}, {}, {}},
                                     {1.1, "B", "Beta", 2, {}, {}, {}},
                                     {1.2, "C", "Gamma", 3, {}, {}, {}}};
  auto merged = mergeAlbumCandidates(all, false);
  // Five candidates become four when the two "Night Atlas" entries join, and the lowest, "Alpha"
  // with 1.0, is then cut.
  ASSERT_EQ(merged.size(), 3u);
  EXPECT_EQ(merged[0].deezerId, 4002);
  EXPECT_EQ(merged[0].itunesId, 5102);
  EXPECT_EQ(merged[0].trackCount, 11);
  // The joined entry takes the higher of 2.0 and 2.5 and gains 0.08 for being in both catalogues,
  // while its ids and track count are gathered from both sides.
  EXPECT_NEAR(merged[0].score, 2.5 + 0.08, 1e-9);
  EXPECT_EQ(merged[1].title, "Gamma");
  EXPECT_EQ(merged[2].title, "Beta");

  // With the last argument true the Cyrillic spelling supplies title and artist, even though the
  // Latin entry scores higher (2.0 against 1.5).
  auto cyr = mergeAlbumCandidates(
      {{2.0, "Zvezda", "Zvezda", 1, {}, {}, {}}, {1.5, "Звезда", "Звезда", {}, {}, 9, {}}}, true);
  ASSERT_EQ(cyr.size(), 1u);
  EXPECT_EQ(cyr[0].title, "Звезда");
  EXPECT_EQ(cyr[0].artist, "Звезда");
}

}  // namespace
}  // namespace zevo::ui
