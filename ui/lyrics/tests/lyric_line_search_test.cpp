// Finding a song by a remembered line: lyric words, the line matcher's
// thresholds and ties, and the search over the top YouTube results and
// the service with its memo (one search per query in any case, hits kept,
// "nothing" for 60 s, failures not kept, 64 queries) on the virtual clock.
#include "ui/lyrics/lyric_line_search.h"

#include <gtest/gtest.h>

#include <set>
#include <stdexcept>

#include "ui/lyrics/tests/lyrics_fixture.h"

namespace zevo::ui::testing {
namespace {

// Repeated words are kept, so a query such as "la la la la" still counts as four words and passes
// the minimum length for a search.
TEST(LyricsWords, FoldsCaseAndYoAndBreaksOnEverythingButLettersDigitsAndApostrophes) {
  const struct {
    const char* text;
    std::vector<std::string> words;
  } cases[] = {
      {"Ёлки и ёжики", {"елки", "и", "ежики"}},
      {"Don't stop... BELIEVING!", {"don't", "stop", "believing"}},
      {"rock-n-roll", {"rock", "n", "roll"}},
      {"  99 problems,\tbut\nlyrics  ", {"99", "problems", "but", "lyrics"}},
      {"la la la", {"la", "la", "la"}},
      {"", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(lyricsWords(c.text), c.words) << c.text;
}

// The score is the share of the query's words found in one line or in two neighbouring ones. For
// "left to say the river" the first line alone holds 3 of 5 words, 0.6, and fails; joined with the
// next by a space it holds all five. The answer is the lyrics' own text, trimmed and in its own
// case, not the query's.
TEST(MatchLyricLine, QuotesTheBestLineOrPairAboveThreeQuarters) {
  const std::string lyrics =
      "Walking down the empty street\n"
      "  under a silver moon tonight  \n"
      "\n"
      "nothing else is left to say\n"
      "the river carries us away\n"
      "far from here we run\n"
      "and we never look back";
  const struct {
    const char* query;
    std::optional<std::string> line;
  } cases[] = {
      {"silver moon tonight", std::nullopt},  // three words: never
      {"under a silver moon", "under a silver moon tonight"},
      {"under a golden moon", "under a silver moon tonight"},  // 3 of 4 = 0.75
      {"under a golden sun", std::nullopt},                    // 2 of 4
      {"left to say the river", "nothing else is left to say the river carries us away"},
      {"Walking DOWN the empty", "Walking down the empty street"},
      // Spread over lines that are not neighbours.
      {"walking street river carries", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(matchLyricLine(lyrics, c.query), c.line) << c.query;
  // A tie goes to the shorter: the line beats the pair holding it.
  EXPECT_EQ(matchLyricLine("we never look back\nwe never look back again", "we never look back"),
            "we never look back");
}

// Sets up a fake catalogue where each search returns the same four songs, three of them with
// lyrics. The callbacks record their calls and read the flags when they run, so a test can change
// signedIn or a failure flag after the constructor has configured everything.
class LyricLineSearchTest : public LyricsTest {
 protected:
  LyricLineSearchTest() {
    core_.engine["First"] = syncedLyrics({{1, "a quiet song about the sea"}});
    core_.engine["Second"] = syncedLyrics({{1, "the night is young and so are we"}});
    core_.engine["Third"] = {"plain words of the third song\nwe are walking home", {}, false};
    LyricsCore c = core_.core();
    // The fixture's lookup is copied into `inner` before c.lookup is replaced, so the wrapper
    // calls the old function and not itself. The title is recorded before it is moved away.
    c.lookup = [inner = c.lookup, this](std::string title, std::string artist, double d) {
      fetched.insert(title);
      return inner(std::move(title), std::move(artist), d);
    };
    c.searchProvider = [this](std::string provider,
                              std::string query) -> kit::Task<std::vector<core::Track>> {
      // Recorded before the possible throw, so failed searches count too.
      searches.push_back(provider + ":" + query);
      if (searchFails) throw std::runtime_error("offline");
      // The delay keeps a search in flight for 100 ms of virtual time, so that further calls can
      // join it.
      co_await kit::delay(std::chrono::milliseconds(100));
      co_return std::vector<core::Track>{song("First"), song("Second"), song("Third"),
                                         song("Fourth")};
    };
    c.signedIn = [this] { return signedIn; };
    c.serviceGet = [this](std::string path) -> kit::Task<nlohmann::json> {
      paths.push_back(path);
      if (serviceFails) throw std::runtime_error("503");
      co_return serviceAnswer;
    };
    c.trackFromJson = [](nlohmann::json map) -> kit::Task<std::optional<core::Track>> {
      co_return song(map.value("title", ""));
    };
    configureLyrics(c);
  }
  LyricHit search(const std::string& q) {
    return await([](kit::Future<LyricHit> f) -> kit::Task<LyricHit> {
      co_return co_await std::move(f);
    }(lyricLineSearches(q)));
  }

  // A set of titles, so repeated lookups of one song do not show; `searches` and `paths` keep each
  // call and can be counted.
  std::set<std::string> fetched;
  std::vector<std::string> searches, paths;
  bool signedIn = false, searchFails = false, serviceFails = false;
  nlohmann::json serviceAnswer = nlohmann::json::object();
};

TEST_F(LyricLineSearchTest, TheFirstResultThatQuotesTheLineWinsWithoutAskingFurther) {
  // Signed in on purpose: signed out, `paths` would be empty anyway and would prove nothing about
  // a local hit sparing the service.
  signedIn = true;
  LyricHit hit = search("A quiet song about");
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->first.title, "First");
  EXPECT_EQ(hit->second, "a quiet song about the sea");
  EXPECT_EQ(searches, (std::vector<std::string>{"youtube:A quiet song about"}));
  EXPECT_EQ(fetched, (std::set<std::string>{"First"})) << "the other two are not fetched";
  EXPECT_TRUE(paths.empty()) << "nor is the service asked";
  // The third result's plain text counts too; a fourth is never looked at.
  hit = search("we are walking home");
  // The second song holds only "we" and "are", 2 of 4 words, so the search goes on to the third.
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->first.title, "Third");
  EXPECT_FALSE(fetched.count("Fourth"));
}

TEST_F(LyricLineSearchTest, TheServiceAnswersSignedInOnly) {
  serviceAnswer = {
      {"hit", {{"track", {{"title", "From the service"}}}, {"line", "  la la la la  "}}}};
  EXPECT_FALSE(search("la la la la"));
  EXPECT_TRUE(paths.empty()) << "signed out: the local check only";

  signedIn = true;
  // The signed-out search left a remembered "nothing" for this query, which would answer the next
  // call without asking the service.
  resetLyricLineSearches();
  LyricHit hit = search("la la la la");
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->first.title, "From the service");
  EXPECT_EQ(hit->second, "la la la la");
  // The query goes into the path percent-encoded, each space as %20.
  EXPECT_EQ(paths, (std::vector<std::string>{"/api/music/lyric-hit?q=la%20la%20la%20la"}));

  // Answers without a track object or a line give nothing.
  const nlohmann::json empty[] = {
      nlohmann::json::object(),
      {{"hit", nullptr}},
      {{"hit", {{"track", "First"}, {"line", "x"}}}},
      {{"hit", {{"track", {{"title", "T"}}}, {"line", "   "}}}},
  };
  for (const auto& answer : empty) {
    // Without the reset the hit found above would be returned from the memo, and the loop would
    // never reach its malformed answers.
    resetLyricLineSearches();
    serviceAnswer = answer;
    EXPECT_FALSE(search("la la la la")) << answer.dump();
  }
}

// The first two calls are made before anything is awaited, so the second finds the first still in
// flight. Its outer spaces and letter case do not matter, and the third call joins them as well,
// which leaves one recorded search for three callers.
TEST_F(LyricLineSearchTest, OneSearchPerQueryInAnyCaseAndNothingIsKeptForAMinute) {
  kit::Future<LyricHit> a = lyricLineSearches("Nothing Matches These Words");
  kit::Future<LyricHit> b = lyricLineSearches("  nothing matches these words ");
  EXPECT_FALSE(search("NOTHING MATCHES THESE WORDS"));
  EXPECT_TRUE(a.ready());
  EXPECT_TRUE(b.ready());
  EXPECT_EQ(searches.size(), 1u);
  // Three lyric words start nothing.
  EXPECT_FALSE(search("only three words"));
  EXPECT_EQ(searches.size(), 1u);
  // "Nothing" is kept for 60 s, then the query is searched again.
  clock_.advance(std::chrono::seconds(50));
  // Reading the remembered "nothing" at 50 s must not renew it. If it did, the entry would be only
  // 15 s old at the next step and no second search would run.
  search("nothing matches these words");
  EXPECT_EQ(searches.size(), 1u);
  clock_.advance(std::chrono::seconds(15));
  search("nothing matches these words");
  EXPECT_EQ(searches.size(), 2u);
  // A hit stays however long.
  search("a quiet song about");
  clock_.advance(std::chrono::hours(3));
  EXPECT_TRUE(search("a quiet song about"));
  // The three are the first search, the one after the minute ran out, and the one that found the
  // hit; the call three hours later added none.
  EXPECT_EQ(searches.size(), 3u);
}

TEST_F(LyricLineSearchTest, AFailedSearchIsNotKeptAndTheMemoHoldsSixtyFourQueries) {
  signedIn = true;
  searchFails = true;
  serviceFails = true;
  // Both the search and the service throw here, yet the caller gets an empty hit and no exception.
  EXPECT_FALSE(search("a quiet song about"));
  searchFails = false;
  serviceFails = false;
  EXPECT_TRUE(search("a quiet song about")) << "the failure was not kept";
  // One failed search and one repeated after it.
  EXPECT_EQ(searches.size(), 2u);
  // 64 more queries push the hit out.
  for (int i = 0; i < 64; ++i) search("unknown words number " + std::to_string(i));
  const std::size_t before = searches.size();
  search("a quiet song about");
  // A hit does not expire with time, so a new search here shows that it was pushed out by the 64
  // later queries.
  EXPECT_EQ(searches.size(), before + 1);
}

}  // namespace
}  // namespace zevo::ui::testing
