// The comparison form, the score of a track, the ranked list and the
// duration label, as tables.
#include "ui/shell/search/quick_search_ranking.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace zevo::ui {
namespace {

core::Track track(std::string source, std::string id, std::string title, std::string artist,
                  std::optional<std::string> artwork = std::nullopt, double duration = 0) {
  return core::Track{std::move(source),
                     std::move(id),
                     std::move(title),
                     std::move(artist),
                     std::move(artwork),
                     duration,
                     ""};
}

std::vector<std::string> ids(const std::vector<core::Track>& tracks) {
  std::vector<std::string> out;
  for (const auto& t : tracks) out.push_back(t.id);
  return out;
}

TEST(NormalizeSearchText, Table) {
  struct Case {
    std::string in, out;
  } cases[] = {
      {"", ""},
      {"   ", ""},
      {"Hello World", "hello world"},
      {"  AC/DC -- Back in Black!! ", "ac dc back in black"},
      {"Ёлка ЁЖ", "елка еж"},
      {"Тёмная ночь", "темная ночь"},
      {"Beyoncé", "beyoncé"},
      {"Beyonce\u0301", "beyoncé"},  // a separate accent joins its letter
      {"日本語 ＡＢＣ", "日本語 ａｂｃ"},
      {"track_01", "track 01"},
      {"a\tb\nc", "a b c"},
      {"🎵 Song 🎵", "song"},
      {"Ça va, Ärger?", "ça va ärger"},
      {std::string("bad \xFF byte"), "bad byte"},
  };
  for (const auto& c : cases) EXPECT_EQ(normalizeSearchText(c.in), c.out) << c.in;
}

TEST(QuickResultScore, Table) {
  const auto night = track("sc", "1", "Night Drive", "Neon Rider");
  const auto untitled = track("sc", "2", "", "Neon Rider");
  const auto noArtist = track("sc", "3", "Night Drive", "");
  const auto deep = track("sc", "4", "Sunset Boulevard Nights", "The Midnight");
  const auto shortTitle = track("sc", "5", "Ok", "Dj Ok");
  struct Case {
    std::string query;
    const core::Track* t;
    int score;
  } cases[] = {
      // Short queries (under six characters): prefixes of the title's and
      // the artist's words.
      {"", &night, 0},
      {"!!", &night, 0},
      {"n", &night, 90},
      {"ni", &night, 90},
      {"dr", &night, 76},  // the title's second word
      {"ne", &night, 72},  // the artist only
      {"ri", &night, 64},  // a word of the artist
      {"xy", &night, 0},
      {"dr", &noArtist, 76},
      {"ri", &noArtist, 0},  // no artist: no artist rules
      {"night", &night, 90},
      {"drive", &night, 76},
      {"neon", &night, 72},
      {"ni", &untitled, 0},      // no title: 0
      {"OK", &shortTitle, 100},  // a two-letter title equal to the query
      {"dj", &shortTitle, 72},
      // Long queries: artist and title together.
      {"Night Drive", &night, 100},
      {"NIGHT-drive!", &night, 100},
      {"Neon Rider Night Drive", &night, 95},
      {"neon rider, night drive", &night, 95},
      {"Night Drive — Neon Rider", &night, 95},
      {"night dr", &night, 80},       // the title starts with it
      {"neon rider ni", &night, 80},  // artist and title start with it
      {"rider night", &night, 75},    // every word starts a word, one in the title
      {"rider neon", &night, 0},      // no word of the title
      {"night x drive", &night, 75},  // one-letter words do not count
      {"oulevard", &deep, 65},        // inside the title, eight letters or more
      {"oulevar", &deep, 0},          // seven letters: not searched inside
      {"midnight sun", &deep, 75},
      {"the midnight sunset", &deep, 80},
  };
  for (const auto& c : cases)
    EXPECT_EQ(quickResultScore(c.query, *c.t), c.score) << "\"" << c.query << "\"";
}

TEST(RankQuickResults, DropsWeakMatchesAndDuplicatesAndKeepsFive) {
  struct Case {
    std::string name, query;
    std::vector<core::Track> pool;
    std::vector<std::string> expected;
  } cases[] = {
      {"empty query", "  !! ", {track("sc", "1", "Song", "A")}, {}},
      {"weak matches never shown",
       "song",
       {track("sc", "1", "Other", "Song Maker"), track("sc", "2", "A Song", "X"),
        track("sc", "3", "Nope", "Z")},
       {"2", "1"}},  // 76, then 72; "Nope" scores 0
      {"same key twice",
       "song",
       {track("sc", "1", "Song", "A"), track("sc", "1", "Song (live)", "A")},
       {"1"}},
      {"same title and artist from another source keeps the first",
       "song",
       {track("youtube", "y", "Song", "Band"), track("soundcloud", "s", "SONG!", "band")},
       {"y"}},
      {"artist and title in either order",
       "night drive",
       {track("sc", "weak", "Drive", "Night"), track("sc", "good", "Night Drive", "x")},
       {"good", "weak"}},
      {"score first, then title prefix, artwork, duration",
       "neo",
       {track("sc", "artistOnly", "Zed", "Neon"), track("sc", "word", "Big Neon", "X"),
        track("sc", "dur", "Neo Tokyo", "X", std::nullopt, 200), track("sc", "plain", "Neo", "Y"),
        track("sc", "art", "Neon Lights", "X", "https://i/a.jpg"),
        track("sc", "both", "Neon Nights", "X", "https://i/b.jpg", 180)},
       {"plain", "both", "art", "dur", "word"}},
      {"at most five",
       "a",
       {track("s", "1", "A1", ""), track("s", "2", "A2", ""), track("s", "3", "A3", ""),
        track("s", "4", "A4", ""), track("s", "5", "A5", ""), track("s", "6", "A6", "")},
       {"1", "2", "3", "4", "5"}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ids(rankQuickResults(c.query, c.pool)), c.expected) << c.name;
}

TEST(FormatTrackDuration, Table) {
  struct Case {
    double seconds;
    std::string out;
  } cases[] = {
      {0, ""},
      {0.4, ""},
      {0.5, "0:01"},
      {-3, ""},
      {std::numeric_limits<double>::quiet_NaN(), ""},
      {std::numeric_limits<double>::infinity(), ""},
      {1, "0:01"},
      {59.4, "0:59"},
      {59.6, "1:00"},
      {61, "1:01"},
      {600, "10:00"},
      {3725, "62:05"},
      {36000, "600:00"},
  };
  for (const auto& c : cases) EXPECT_EQ(formatTrackDuration(c.seconds), c.out) << c.seconds;
}

}  // namespace
}  // namespace zevo::ui
