/*
 * Checks the text rules that decide whether a found track is the wanted recording. Titles are
 * reduced to compact keys, artists are split into names, and Cyrillic is transliterated so that
 * both spellings can meet. Scoring combines these with the difference in duration, ranking orders
 * what scoring accepts, and the last step turns one candidate into a score or a refusal. The tests
 * follow the same path, so a change to a key rule can also move the scores further down.
 */
#include "core/components/import/match_text.h"

#include <gtest/gtest.h>

namespace zevo::core::import {
namespace {

// A duration of 0 means unknown and neither earns nor costs points; an empty artist can match only
// through the title.
Track cand(std::string title, std::string artist = "", double duration = 0, std::string id = "x") {
  Track t;
  t.source = "youtube";
  t.id = std::move(id);
  t.title = std::move(title);
  t.artist = std::move(artist);
  t.duration_sec = duration;
  return t;
}

TEST(CompactKey, LowersDropsPunctuationAndFoldsYo) {
  EXPECT_EQ(compact_text_key("Don't Stop, Ёлка 2"), "dontstopелка2");
  // Greek is lowered too but keeps its accents; of the letters tested, only `ё` is folded, to `е`.
  EXPECT_EQ(compact_text_key("ΆΛΦΑ βήτα"), "άλφαβήτα");
  EXPECT_EQ(compact_text_key("東京 ラブ!"), "東京ラブ");
  EXPECT_EQ(compact_text_key("  ...  "), "");
}

TEST(NormalizeTitle, Table) {
  // Two rows are easy to misread. `Name - Lively` loses its tail although `Lively` is no version
  // mark as a whole word, and in `Song) Demo (Take 2)` the brackets do not enclose a removable
  // tail, so only the punctuation goes.
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"Song (Live) [2011 Remaster]", "song"},
      {"Track - Radio Edit", "track"},
      {"Name feat. Guest", "name"},
      {"Name - Lively", "name"},
      {"Song) Demo (Take 2)", "songdemotake2"},
      {"(Intro)", ""},
      {"Группа крови (Remastered)", "группакрови"},
  };
  for (const auto& c : cases) EXPECT_EQ(normalize_import_title(c.in), c.out) << c.in;
}

TEST(SplitArtists, Table) {
  using V = std::vector<std::string>;
  EXPECT_EQ(split_artist_names("Artist A feat. Artist B & C"), (V{"artist a", "artist b", "c"}));
  // The `x` that separates names in `A x B` must stand alone; inside a word it splits nothing.
  EXPECT_EQ(split_artist_names("Felix"), (V{"felix"}));
  EXPECT_EQ(split_artist_names("A x B and C"), (V{"a", "b", "c"}));
  EXPECT_EQ(split_artist_names("Кино и Гость / Zed"), (V{"кино", "гость", "zed"}));
  // Repeated names are kept, so the result is not a set.
  EXPECT_EQ(split_artist_names("A, A"), (V{"a", "a"}));
  EXPECT_EQ(split_artist_names(" & / "), V{});
}

TEST(Transliterate, LowerCaseOnly) {
  EXPECT_EQ(transliterate_cyrillic("кино"), "kino");
  // The hard sign disappears, `щ` becomes four letters and `ё` a plain `e`.
  EXPECT_EQ(transliterate_cyrillic("щёлкъ-юля"), "shchelk-yulya");
  // Capitals pass through untouched, so text has to be lowered before this call.
  EXPECT_EQ(transliterate_cyrillic("Кино"), "Кino");
  EXPECT_EQ(transliterate_cyrillic("abc"), "abc");
}

TEST(Score, Table) {
  // An equal title gives 3 points and a partial one 1, a matching artist 3, a close duration 2,
  // and one far too long takes off 3. So 200 against 201 seconds gives 3 + 3 + 2 = 8, and 290
  // against 200 gives 3. An artist such as `&` holds no names, so it neither adds points nor
  // rejects. The uploader row finds the artist inside the title: 1 + 3 = 4.
  struct Case {
    Track c;
    const char* title;
    const char* artist;
    double duration;
    bool accepted;
    int score;
  } cases[] = {
      {cand("Song", "Artist", 200), "Song", "Artist", 201, true, 8},
      {cand("Song (Sped Up)", "Artist"), "Song", "Artist", 0, false, 0},
      {cand("Song (Sped Up)", "Artist"), "Song (sped up)", "Artist", 0, true, 6},
      {cand("Discover", "Artist"), "Disco", "", 0, false, 0},  // "cover" is a plain substring
      {cand("Song", "Someone"), "Song", "&", 0, true, 3},
      {cand("Song Extended", "Someone"), "Song", "/", 0, true, 1},
      {cand("Song Extended", "Someone", 100), "Song", "/", 104, true, 3},
      {cand("Группа крови", "Kino"), "Группа крови", "Кино", 0, true, 6},
      {cand("Artist - Song", "SomeUploaderChannel"), "Song", "Artist", 0, true, 4},
      {cand("Name Extended Mix", "A"), "Name", "A", 0, true, 4},
      {cand("Song", "Artist", 30), "Song", "Artist", 200, false, 0},
      {cand("Song", "Artist", 30), "Song", "Artist", 50, true, 6},
      {cand("Song", "Artist", 290), "Song", "Artist", 200, true, 3},
      {cand("Song", "Other"), "Song", "Artist", 0, false, 0},
      {cand("Other", "Artist"), "Song", "Artist", 0, false, 0},
      {cand("Song", "Artist"), "", "Artist", 0, false, 0},
      {cand("Song", "Artist"), "(Intro)", "Artist", 0, false, 0},
      {cand("Ля", "A"), "Ля ля", "A", 0, true, 4},      // W of 8 bytes contains C
      {cand("Ля ля", "A"), "Ля", "A", 0, true, 4},      // C contains W
      {cand("Ляля ля", "A"), "Ляля", "A", 0, true, 4},
      {cand("Ля", "A"), "Ляля", "A", 0, true, 4},       // W 8 bytes contains C
      {cand("Ля", "A"), "Лял", "A", 0, true, 4},        // W of 6 bytes contains C
  };
  for (const auto& c : cases) {
    auto s = score_import_candidate(c.c, c.title, c.artist, c.duration);
    EXPECT_EQ(s.accepted, c.accepted) << c.c.title << " / " << c.title;
    // The score of a rejected candidate is not compared; the 0 in those rows only fills the field.
    if (c.accepted && s.accepted) {
      EXPECT_EQ(s.score, c.score) << c.c.title << " / " << c.title;
    }
  }
}

TEST(Score, ShortCyrillicWantedTitleIsNeverTestedForContainingTheCandidate) {
  // W = "ля" (4 bytes) contains C = "л", but only titles of 6 bytes or more
  // are tested that way; the transliterations "lya" and "l" fail the same test.
  EXPECT_FALSE(score_import_candidate(cand("Л", "A"), "Ля", "A", 0).accepted);
}

TEST(Rank, KeepsThreeOrMoreBestFirstStable) {
  std::vector<Track> in = {
      cand("Song Extended", "Artist", 0, "partial"),        // 1 + 3 = 4
      cand("Song", "Artist", 290, "far"),                  // 3 + 3 - 3 = 3
      cand("Song", "Artist", 201, "best"),                 // 8
      cand("Song Extended", "", 0, "partial-no-artist"),   // rejected (artist)
      cand("Song", "Artist", 0, "exact-a"),                // 6
      cand("Song", "Artist", 0, "exact-b"),                // 6
      cand("Song (Karaoke)", "Artist", 200, "karaoke"),    // rejected
  };
  auto out = rank_import_candidates(in, "Song", "Artist", 200);
  std::vector<std::string> ids;
  for (auto& t : out) ids.push_back(t.id);
  // The two candidates with 6 points keep their input order, and `far` stays in with exactly 3,
  // the lowest score that is kept.
  EXPECT_EQ(ids, (std::vector<std::string>{"best", "exact-a", "exact-b", "partial", "far"}));
}

TEST(Rank, PartialTitleWithoutArtistNeedsCloseDuration) {
  // Both titles are partial and worth 1 point, and `&` adds none. Only `b`, 2 seconds off, gets
  // the 2 points for duration that lift it to 3.
  std::vector<Track> in = {cand("Song Live Edit", "", 0, "a"), cand("Song Live Edit", "", 102, "b")};
  auto out = rank_import_candidates(in, "Song", "&", 100);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].id, "b");
}

TEST(AcceptMatch, RefusesTheSeedAndScoresBelowThree) {
  Track seed = cand("Song", "Artist", 200, "abc");
  // The seed itself, by exact source and id, is never its own match.
  EXPECT_EQ(accept_match_candidate(seed.source, "abc", "Song", "Artist", 200, seed), std::nullopt);
  // The same song elsewhere is taken with its score.
  EXPECT_EQ(accept_match_candidate(seed.source, "xyz", "Song", "Artist", 200, seed), 8);
  // A partial title without the artist scores 1 (below 3); a karaoke version is rejected.
  EXPECT_EQ(accept_match_candidate("youtube", "xyz", "Song", "Other", 0, cand("Song Extended", "", 0, "p")),
            std::nullopt);
  EXPECT_EQ(accept_match_candidate("youtube", "xyz", "Song", "Artist", 200,
                                   cand("Song (Karaoke)", "Artist", 200, "k")),
            std::nullopt);
}

}  // namespace
}  // namespace zevo::core::import
