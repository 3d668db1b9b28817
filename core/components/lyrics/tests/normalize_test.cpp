/*
 * Checks how a raw title and artist are turned into the names used for searching.
 * lyrics_query_variants strips track numbers and version words, decides whether a dash separates
 * artist and title, and collects artist spellings, tags and tempo. The tests pair each accepted
 * split with similar titles that must stay whole, because a wrong split would search for the wrong
 * song. The last two tests cover the short pair form and the plausibility check for dashes.
 */
#include "core/components/lyrics/normalize.h"

#include <gtest/gtest.h>

#include "core/components/lyrics/tests/lyrics_test_data.h"

using namespace zevo::core::lyrics;

namespace {
const std::optional<std::string> kNone;
using zevo::lyrics_test::a;
}  // namespace

TEST(LyricsQueryVariants, TrackNumbers) {
  for (const char* t : {"01. Song", "#3) Song", "07 - Song"})
    EXPECT_EQ(lyrics_query_variants(t, a("Band")).title, "Song") << t;
  // The number stays when no space follows it, when it has three digits, or when only one letter
  // would be left as the title.
  for (const char* t : {"1.Song", "123. Song", "2. A"})
    EXPECT_EQ(lyrics_query_variants(t, a("Band")).title, t) << t;
}

TEST(LyricsQueryVariants, ArtistInTheTitle) {
  auto q = lyrics_query_variants("Artist - Song", kNone);
  EXPECT_EQ(q.artist, "Artist");
  EXPECT_EQ(q.title, "Song");
  // The list holds the spelling as written and then the cleaned one. Equal entries are not
  // removed, so the same name appears twice.
  EXPECT_EQ(q.artists, (std::vector<std::string>{"Artist", "Artist"}));
  EXPECT_TRUE(q.artist_from_title);
  EXPECT_EQ(q.alt_artist, "");

  auto topic = lyrics_query_variants("Artist (Official) - Song", a("Artist - Topic"));
  EXPECT_EQ(topic.artist, "Artist");
  // The bracketed name comes first as written, then cleaned, and last the given artist without its
  // "- Topic" suffix.
  EXPECT_EQ(topic.artists, (std::vector<std::string>{"Artist (Official)", "Artist", "Artist"}));
  EXPECT_EQ(topic.alt_artist, "Artist");

  auto three = lyrics_query_variants("Artist - Song - Remix", kNone);
  EXPECT_EQ(three.artist, "Artist");
  EXPECT_EQ(three.title, "Song - Remix");  // the tail is a bare word, kept with versions
}

// The part after the dash only describes a version, so it is cut off and the left part remains the
// title, not an artist.
TEST(LyricsQueryVariants, VersionTailIsNoSplit) {
  auto q = lyrics_query_variants("Song - Official Video", kNone);
  EXPECT_FALSE(q.artist_from_title);
  EXPECT_EQ(q.title, "Song");
  EXPECT_EQ(q.artist, "");
  EXPECT_TRUE(q.artists.empty());
}

TEST(LyricsQueryVariants, BareDashes) {
  auto em = lyrics_query_variants("Artist\u2014Song", a("Real Artist"));
  EXPECT_TRUE(em.artist_from_title);
  EXPECT_EQ(em.artist, "Artist");
  EXPECT_EQ(em.title, "Song");
  // Ordinary hyphenated words, place names, particles and a leading year must not be read as
  // "artist-title".
  for (const char* t : {"Hi-Fi", "Sci-Fi", "Hip-Hop", "Санкт-Петербург", "Ростов-на-Дону", "кто-то",
                        "как-нибудь", "1999-Party"})
    EXPECT_FALSE(lyrics_query_variants(t, kNone).artist_from_title) << t;
  auto hy = lyrics_query_variants("Artist-Song", kNone);
  EXPECT_TRUE(hy.artist_from_title);
  EXPECT_EQ(hy.artists, (std::vector<std::string>{"Artist", "Artist"}));
  // An em dash splits even when an artist is given, but a bare hyphen does not, since the known
  // artist makes that reading doubtful.
  EXPECT_FALSE(lyrics_query_variants("Artist-Song", a("Real Artist")).artist_from_title);
  // A noise channel lets the hyphen split, and is not an artist variant.
  auto noisy = lyrics_query_variants("Artist-Song", a("music_archive"));
  EXPECT_TRUE(noisy.artist_from_title);
  EXPECT_EQ(noisy.artists.size(), 2u);
}

TEST(LyricsQueryVariants, ArtistPrefix) {
  auto q = lyrics_query_variants("Artist: Song", a("Artist"));
  EXPECT_EQ(q.title, "Song");
  EXPECT_EQ(q.artist, "Artist");
  EXPECT_EQ(q.artists, (std::vector<std::string>{"Artist", "Artist"}));
  // The prefix is removed only when a separator follows it and a real title remains. "Artist : /"
  // would leave nothing but a slash, so the name stays and just the trailing slash goes.
  EXPECT_EQ(lyrics_query_variants("Artistic", a("Artist")).title, "Artistic");
  EXPECT_EQ(lyrics_query_variants("Artist", a("Artist")).title, "Artist");
  EXPECT_EQ(lyrics_query_variants("Artist : /", a("Artist")).title, "Artist :");
  EXPECT_EQ(lyrics_query_variants("ARTIST / Song", a("artist")).title, "Song");
}

TEST(LyricsQueryVariants, TagsComeFromTheRawPair) {
  auto q = lyrics_query_variants("Song (Live) 1.25x", a("Band"));
  // The tag and the speed are found even though such words are removed from titles, because they
  // are read before cleaning. 1.25x becomes 125 percent, which makes the tempo SpedUp.
  EXPECT_EQ(q.tags, (TagSet{"live"}));
  EXPECT_EQ(q.speed_percent, 125);
  EXPECT_EQ(q.tempo, TempoTag::SpedUp);
  EXPECT_EQ(lyrics_query_variants("", kNone).title, "");
}

TEST(NormalizeTitleArtist, ArtistFirst) {
  // The pair is artist first and title second, the reverse of the argument order.
  EXPECT_EQ(normalize_title_artist("Artist - Song", kNone),
            (std::pair<std::string, std::string>{"Artist", "Song"}));
  EXPECT_EQ(normalize_title_artist("Song", a("Band VEVO")),
            (std::pair<std::string, std::string>{"Band", "Song"}));
}

// Single letters, bare numbers, short word pairs and Russian particles are refused as halves of a
// split.
TEST(DashSplitPlausible, Table) {
  EXPECT_TRUE(dash_split_plausible("Artist", "Song"));
  EXPECT_FALSE(dash_split_plausible("A", "Song"));
  EXPECT_FALSE(dash_split_plausible("1999", "Song"));
  EXPECT_FALSE(dash_split_plausible("Hip", "Hop"));
  EXPECT_FALSE(dash_split_plausible("Ёлки по", "лесу"));
  EXPECT_FALSE(dash_split_plausible("Кто", "то"));
}
