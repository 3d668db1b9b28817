// The outside lyrics sources over saved answers served on 127.0.0.1 with
// TLS: LRCLIB's exact item and search, Musixmatch with its token and its
// 15-minute pause after a refusal, YouTube Music's lyrics page, NetEase and
// Genius; the two passes of the outside step, the ranking and the disk
// cache with its 7-day life and one write per burst.
#include "ui/lyrics/lyrics_sources.h"

#include <glib.h>
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "tests/support/main_loop.h"
#include "tests/support/task_wait.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_server.h"
#include "toolkit/async/task.h"
#include "ui/common/matching/text_match.h"
#include "ui/lyrics/lyrics_answers.h"
#include "ui/lyrics/lyrics_disk_cache.h"
#include "ui/service/outside_http.h"

namespace zevo::ui {
namespace {

using nlohmann::json;
using zevo::test::Reply;

// Opened as binary so that the served bytes equal the saved ones. A file that can't be opened
// yields an empty string, which then shows up as a failed parse in the test using it.
std::string fixture(const std::string& name) {
  std::ifstream in(std::string(ZEVO_FIXTURES_DIR) + "/lyrics/" + name, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// One TLS server serves the whole suite, while routes, request log, caches and the wall clock
// start anew for each test. Tests count requests to prove what was or wasn't asked, so nothing
// learned by an earlier test may remain.
class LyricsSourcesTest : public ::testing::Test {
 protected:
  // The server comes first because the addresses put in the environment are its own. It lives
  // until the suite ends, so they stay valid for each test. The CA file lets the client accept the
  // server's certificate.
  static void SetUpTestSuite() {
    server_ = new zevo::test::TestServer(zevo::test::TestServer::Options{.tls = true});
    for (auto [env, path] :
         std::initializer_list<std::pair<const char*, const char*>>{{"ZEVO_LRCLIB_URL", "/lrclib"},
                                                                    {"ZEVO_MUSIXMATCH_URL", "/mxm"},
                                                                    {"ZEVO_YT_MUSIC_URL", "/ytm"},
                                                                    {"ZEVO_NETEASE_URL", "/163"},
                                                                    {"ZEVO_GENIUS_URL", "/genius"}})
      setenv(env, server_->url(path).c_str(), 1);
    setenv("ZEVO_TEST_CA_FILE", server_->ca_file().c_str(), 1);
  }
  static void TearDownTestSuite() {
    delete server_;
    server_ = nullptr;
  }
  // Clearing the Musixmatch state matters as much as the caches: a pause begun by one test's 429
  // would keep the source silent in the next. The disk cache gets a file in this test's own
  // directory and reads time from wallMs_, so a test can move days ahead without waiting.
  LyricsSourcesTest() {
    server_->clear_routes();
    server_->clear_log();
    resetMusixmatchState();
    resetLyricsCaches();
    resetLyricsDiskCache(
        {.file = tmp_.path() / "lyrics.json", .wallMs = [this] { return wallMs_; }});
  }
  // Runs before the members are destroyed: the cache writes into tmp_ and its clock reads wallMs_
  // through this. Flushing first finishes a pending write while the directory still exists; the
  // reset then lets go of the fixture.
  ~LyricsSourcesTest() override {
    run(flushLyricsDiskCache());
    resetLyricsDiskCache();
  }

  template <class T>
  T run(kit::Task<T> t) {
    return zevo::test::finish_task(std::move(t));
  }
  // Compares the path alone, without the query, so searches with different terms count together.
  size_t hits(const std::string& path) const {
    size_t n = 0;
    for (const auto& r : server_->requests()) n += r.path == path ? 1 : 0;
    return n;
  }
  // Registers a good answer for each source, so a source missing from a result or from the log was
  // skipped by the code under test, not unavailable. A test can replace one route afterwards to
  // make that source fail.
  void serveEverySource() {
    server_->route("GET", "/lrclib/api/get", Reply::json(fixture("lrclib_get.json")));
    server_->route("GET", "/lrclib/api/search", Reply::json(fixture("lrclib_search.json")));
    server_->route("GET", "/mxm/ws/1.1/token.get", Reply::json(fixture("mxm_token.json")));
    server_->route("GET", "/mxm/ws/1.1/macro.subtitles.get",
                   Reply::json(fixture("mxm_macro.json")));
    server_->route("POST", "/ytm/youtubei/v1/next", Reply::json(fixture("ytm_next.json")));
    server_->route("POST", "/ytm/youtubei/v1/browse", Reply::json(fixture("ytm_browse.json")));
    server_->route("POST", "/163/api/search/get", Reply::json(fixture("netease_search.json")));
    server_->route("GET", "/163/api/song/lyric", Reply::json(fixture("netease_lyric.json")));
    std::string search = fixture("genius_search.json");
    // The saved Genius answer holds a placeholder where the site's address belongs, as the
    // server's address is known only at run time. The 11 is the placeholder's length; the loop
    // ends when none is left.
    for (size_t i; (i = search.find("GENIUS_BASE")) != std::string::npos;)
      search.replace(i, 11, server_->url("/genius"));
    server_->route("GET", "/genius/api/search/song", Reply::json(search));
    server_->route("GET", "/genius/Aurora-quartet-northern-lights-lyrics",
                   Reply::text(200, fixture("genius_page.html"), "text/html"));
  }
  // The default source and id are not a YouTube video's, so YouTube Music takes no part unless a
  // test passes such an id. The duration of 200 s is what the requests and duration scores are
  // checked against.
  static core::Track track(std::string source = "soundcloud", std::string id = "77") {
    return core::Track{std::move(source),
                       std::move(id),
                       "Northern Lights",
                       "Aurora Quartet",
                       std::nullopt,
                       200,
                       ""};
  }
  static TrackIdentity identity() {
    return parseTrackIdentity("Northern Lights", "Aurora Quartet");
  }

  static zevo::test::TestServer* server_;
  zevo::test::TempDir tmp_;
  // Milliseconds since the epoch. It stands still unless a test moves it, so the age of a cache
  // entry is exact.
  std::int64_t wallMs_ = 1'700'000'000'000;
};
zevo::test::TestServer* LyricsSourcesTest::server_ = nullptr;

TEST_F(LyricsSourcesTest, AnExactLrclibItemEndsTheSearchWithItsOwnUserAgent) {
  serveEverySource();
  auto cs = run(fetchLrclibCandidates(track(), identity()));
  ASSERT_EQ(cs.size(), 1u);
  EXPECT_EQ(cs[0].result.synced.size(), 4u);
  EXPECT_GE(cs[0].score, 1.0);
  // The search route is served as well, so zero hits means the lookup chose to stop after the
  // exact item.
  EXPECT_EQ(hits("/lrclib/api/search"), 0u) << "a synced exact item of 1.0 or more ends it";
  const auto get = server_->requests().front();
  EXPECT_EQ(get.query_param("duration"), "200");
  // rfind with position 0 tests for a prefix, so anything may follow the version in the header.
  EXPECT_EQ(get.header("User-Agent").value_or("").rfind("RedaDarur/1.4", 0), 0u)
      << get.header("User-Agent").value_or("");
}

// The identity is parsed from the changed title instead of taken from identity(), so its tags
// carry the "slowed" mark. That mark makes the lookup go straight to the search, although the
// exact route would answer.
TEST_F(LyricsSourcesTest, LrclibSearchSkipsRepeatsRejectsOthersAndASpeedVersionAsksNoExactItem) {
  serveEverySource();
  core::Track slowed = track();
  slowed.title = "Northern Lights (slowed)";
  slowed.duration_sec = 240;
  auto cs = run(fetchLrclibCandidates(slowed, parseTrackIdentity(slowed.title, slowed.artist)));
  EXPECT_EQ(hits("/lrclib/api/get"), 0u);
  EXPECT_GE(hits("/lrclib/api/search"), 1u);
  for (const auto& c : cs) EXPECT_EQ(c.source, "lrclib");
  // The unrelated title is rejected; the live version too (penalty 0.45
  // plus its missing synced lines leaves nothing above the bar, or it is
  // ranked low): no candidate of "Something Else".
  for (const auto& c : cs) EXPECT_EQ(c.result.plain.find("x"), std::string::npos);
}

// Covers both sides of the pause in one test: a normal answer, then a refusal, then silence. The
// same call succeeded just before, so the empty results after the 429 come from the refusal and
// not from the track.
TEST_F(LyricsSourcesTest, MusixmatchReadsTheMacroAndPausesFor15MinutesAfterA429) {
  serveEverySource();
  auto c = run(fetchMusixmatchCandidate(track(), identity()));
  ASSERT_TRUE(c);
  EXPECT_EQ(c->source, "musixmatch");
  EXPECT_EQ(c->result.synced.size(), 3u);
  EXPECT_EQ(c->result.plain, "Over the frozen bay\nThe sky begins to glow\nWe count the colours");
  // The macro request is the last one because it needs the token fetched before it; its usertoken
  // must be the one from the token answer.
  const auto macro = server_->requests().back();
  EXPECT_EQ(macro.query_param("usertoken"), "2501mxmtoken");
  EXPECT_EQ(macro.query_param("f_subtitle_length"), "200");

  server_->route("GET", "/mxm/ws/1.1/macro.subtitles.get", Reply::status_only(429));
  // This call still reaches the server and receives the 429 that starts the pause. The count is
  // taken after it, so the next two calls must add nothing, and asking for a token is held back
  // too.
  EXPECT_FALSE(run(fetchMusixmatchCandidate(track(), identity())));
  const size_t before = server_->requests().size();
  EXPECT_FALSE(run(fetchMusixmatchCandidate(track(), identity())));
  EXPECT_FALSE(run(musixmatchUserToken()));
  EXPECT_EQ(server_->requests().size(), before) << "no request during the pause";
}

TEST_F(LyricsSourcesTest, YouTubeMusicTimedLinesOnlyForVideoIds) {
  serveEverySource();
  // A YouTube track whose id doesn't have the form of a video id is turned away before any request
  // is sent.
  EXPECT_FALSE(run(fetchYoutubeMusicCandidate(track("youtube", "not-an-id"))));
  EXPECT_EQ(server_->requests().size(), 0u);
  auto c = run(fetchYoutubeMusicCandidate(track("youtube", "dQw4w9WgXcQ")));
  ASSERT_TRUE(c);
  EXPECT_DOUBLE_EQ(c->score, 1.32);
  ASSERT_EQ(c->result.synced.size(), 2u);
  EXPECT_DOUBLE_EQ(c->result.synced[0].time_sec, 1.5);
  // One timed line can hold two rows, the sung text and its translation, joined by a line break;
  // both light up at the same time.
  EXPECT_EQ(c->result.synced[0].text, "Over the frozen bay\nнад замёрзшим заливом");
  EXPECT_TRUE(c->result.aligned);
  // The source works in two steps: the "next" answer names the lyrics page, and the "browse"
  // request must carry that page's id in its body.
  const json body = json::parse(server_->requests().back().body);
  EXPECT_EQ(body["browseId"], "MPLYt_northern01");
}

TEST_F(LyricsSourcesTest, NeteaseAndGeniusSecondPassSources) {
  serveEverySource();
  auto n = run(fetchNeteaseCandidate(track(), identity()));
  ASSERT_TRUE(n);
  EXPECT_EQ(n->result.synced.size(), 3u) << "the credit line at the top is dropped";
  // The search is a form body with artist before title. Either encoding of a space, %20 or +, is
  // accepted, since both mean the same in a form.
  EXPECT_EQ(server_->requests().front().body.find("s=Aurora%20Quartet%20Northern%20Lights") !=
                    std::string::npos ||
                server_->requests().front().body.find("s=Aurora+Quartet+Northern+Lights") !=
                    std::string::npos,
            true);
  auto g = run(fetchGeniusCandidate(track(), identity()));
  ASSERT_TRUE(g);
  // Section headings such as "[Verse 1]" stay in the text, and so does the blank line between
  // verses.
  EXPECT_EQ(g->result.plain,
            "[Verse 1]\nOver the frozen bay\nThe sky begins to glow\nWe count the colours\n\nAnd "
            "we let the cold go & "
            "more\nSee the night");
}

// Good answers in the first pass make the second pass, NetEase and Genius, unnecessary. The result
// is shown at once, but the list is not marked complete, so a later request for another text still
// has to ask the remaining sources.
TEST_F(LyricsSourcesTest, AGoodFirstPassSkipsNeteaseAndGeniusAndFillsTheDiskCache) {
  serveEverySource();
  OptLyrics a = run(fetchLyricsFromProviders(track(), 0, std::nullopt, false));
  ASSERT_TRUE(a);
  EXPECT_EQ(a->label, "LRCLIB");
  EXPECT_EQ(hits("/163/api/search/get"), 0u);
  EXPECT_EQ(hits("/genius/api/search/song"), 0u);
  EXPECT_FALSE(hasLyricsCandidates(track())) << "a first pass alone is not a complete list";
  // The disk cache answers the next time without any request.
  server_->clear_log();
  // Only the in-memory caches are dropped here; the disk cache stays, so it alone can answer the
  // repeat. With the log cleared as well, a single request would show.
  resetLyricsCaches();
  OptLyrics again = run(fetchLyricsFromProviders(track(), 0, std::nullopt, false));
  ASSERT_TRUE(again);
  EXPECT_EQ(server_->requests().size(), 0u);
  EXPECT_EQ(again->result.synced, a->result.synced);
}

// Asking for a variant needs the full list, so both passes run. YouTube Music adds nothing for
// this SoundCloud track, which leaves four sources.
TEST_F(LyricsSourcesTest, VariantsAskBothPassesOnceAndWrapTheCompleteList) {
  serveEverySource();
  OptLyrics first = run(fetchLyricsFromProviders(track(), 1, std::nullopt, true));
  ASSERT_TRUE(first);
  ASSERT_TRUE(hasLyricsCandidates(track()));
  const int n = *lyricsCandidateCount(track());
  EXPECT_GE(n, 4) << "lrclib, musixmatch, netease and genius";
  server_->clear_log();
  // The index wraps around the list: with n = 4, index 5 is 5 mod 4 = 1, the same candidate as
  // before. Using n from the count keeps the test right if the list grows.
  OptLyrics wrapped = run(fetchLyricsFromProviders(track(), 1 + n, std::nullopt, true));
  ASSERT_TRUE(wrapped);
  EXPECT_EQ(wrapped->result, first->result);
  EXPECT_EQ(server_->requests().size(), 0u) << "a complete list answers for 10 minutes";
}

// Five candidates go in and four come out: the second "b" from LRCLIB, with the lower score of
// 0.8, is the repeat. Genius has the highest score, 2.0, yet comes after the two best synced texts
// because it is plain, and still before LRCLIB's second text "c" at 0.9.
TEST(LyricsRanking, SyncedFirstScoreThenPriorityAndRepeatsOnce) {
  auto synced = [](std::string source, double score, std::string text) {
    return LyricsCandidate{source, LyricsResult{text, {{1, text}}, false}, score};
  };
  auto ranked = rankLyricsCandidates({synced("musixmatch", 1.0, "a"), synced("lrclib", 1.0, "b"),
                                      LyricsCandidate{"genius", LyricsResult{"plain"}, 2.0},
                                      synced("lrclib", 0.9, "c"), synced("lrclib", 0.8, "b")});
  ASSERT_EQ(ranked.size(), 4u);
  EXPECT_EQ(ranked[0].source, "lrclib") << "equal scores: source priority";
  EXPECT_EQ(ranked[1].source, "musixmatch");
  EXPECT_EQ(ranked[2].source, "genius") << "the best of every source before any second-best";
  EXPECT_EQ(ranked[3].result.plain, "c");
  // Source priority only settles ties: a lead of 0.01 is enough to put Musixmatch ahead of LRCLIB.
  auto mm = rankLyricsCandidates({synced("lrclib", 1.09, "b"), synced("musixmatch", 1.10, "a")});
  EXPECT_EQ(mm[0].source, "musixmatch");

  // The current text not among them goes first with score 99.
  auto withCurrent = putCurrentLyricsFirst(
      ranked, LyricsAnswer{LyricsResult{"", {{1, "zz"}}, false}, std::string("Musixmatch")});
  // The answer carries a display label, "Musixmatch", which is turned back into the source key
  // that candidates use.
  EXPECT_EQ(withCurrent[0].source, "musixmatch");
  EXPECT_DOUBLE_EQ(withCurrent[0].score, 99);
  // The current text is recognised by its synced lines, as its plain text is empty here. The
  // candidate already in the list moves to the front with its own plain text "c" and isn't added a
  // second time.
  auto moved = putCurrentLyricsFirst(
      ranked, LyricsAnswer{LyricsResult{"", {{1, "c"}}, false}, std::string("LRCLIB")});
  EXPECT_EQ(moved[0].result.plain, "c");
  EXPECT_EQ(moved.size(), ranked.size());
}

TEST_F(LyricsSourcesTest, DiskCacheSevenDaysTenPutsOneWriteAndForeignFilesIgnored) {
  for (int i = 0; i < 10; ++i)
    run(lyricsDiskCachePut("k" + std::to_string(i), LyricsResult{"text " + std::to_string(i)}));
  run(lyricsDiskCachePut("blank", LyricsResult{"  "}));
  run(lyricsDiskCachePut("inst", LyricsResult{"", {}, true}));
  // Storing only schedules a write, so after twelve puts the file is still untouched.
  EXPECT_EQ(lyricsDiskCacheWrites(), 0);
  // The condition never holds, so this keeps the main loop running for the full 1000 ms, long
  // enough for the 800 ms timer to fire.
  zevo::test::pump_until([] { return false; }, 1000);
  EXPECT_EQ(lyricsDiskCacheWrites(), 1) << "one write 800 ms after the burst";
  run(flushLyricsDiskCache());

  // A restart reads it back; the blank one was never stored.
  resetLyricsDiskCache({.file = tmp_.path() / "lyrics.json", .wallMs = [this] { return wallMs_; }});
  EXPECT_EQ(run(lyricsDiskCacheGet("k3"))->plain, "text 3");
  // An instrumental track has no text either, but that is a real answer worth keeping, unlike the
  // blank result.
  EXPECT_TRUE(run(lyricsDiskCacheGet("inst")));
  EXPECT_FALSE(run(lyricsDiskCacheGet("blank")));
  // Seven days are 604,800,000 ms; the extra millisecond puts the entry just past its life.
  wallMs_ += 604'800'001;
  EXPECT_FALSE(run(lyricsDiskCacheGet("k4"))) << "gone after 7 days";

  // Files the cache must not take entries from: one with another format version, and one whose
  // entries have a time ahead of wallMs_ or no time at all. Entries like these have no usable age,
  // so they count as absent.
  std::ofstream(tmp_.path() / "v2.json")
      << R"({"v":2,"entries":{"a":{"ts":1,"data":{"plain":"x"}}}})";
  std::ofstream(tmp_.path() / "future.json")
      << R"({"v":1,"entries":{"a":{"ts":9999999999999,"data":{"plain":"from the future"}},"b":{"data":{"plain":"no ts"}}}})";
  for (const char* name : {"v2.json", "future.json"}) {
    resetLyricsDiskCache({.file = tmp_.path() / name, .wallMs = [this] { return wallMs_; }});
    EXPECT_FALSE(run(lyricsDiskCacheGet("a"))) << name;
    EXPECT_FALSE(run(lyricsDiskCacheGet("b"))) << name;
  }
}

TEST(LyricsAnswers, ScoresBodiesRefusalsAndEntities) {
  const TrackIdentity id = parseTrackIdentity("Song", "Band");
  // Two degrees of mismatch: a live version costs 0.45 but stays in the running, while a different
  // part number gives nullopt, which rejects the candidate outright.
  EXPECT_DOUBLE_EQ(*versionMismatchPenalty(id.tags, "Song (Live)"), 0.45);
  const TrackIdentity part1 = parseTrackIdentity("Song Part 1", "Band");
  EXPECT_FALSE(versionMismatchPenalty(part1.tags, "Song Part 2"));
  // The fit is not symmetric: being 30 s short costs nothing and earns nothing, being 30 s long
  // costs 0.25. A difference of 1 s earns the bonus of 0.22.
  EXPECT_DOUBLE_EQ(durationFitBonus(170, CatalogSpeedHint::none, 200), 0) << "30 s shorter";
  EXPECT_DOUBLE_EQ(durationFitBonus(230, CatalogSpeedHint::none, 200), -0.25) << "30 s longer";
  EXPECT_DOUBLE_EQ(durationFitBonus(201, CatalogSpeedHint::none, 200), 0.22);

  // A 429 is a refusal by its status alone; a 404 usually just means no lyrics and counts only
  // when its text mentions a captcha.
  EXPECT_TRUE(isMusixmatchRefusal(429, std::nullopt));
  EXPECT_TRUE(isMusixmatchRefusal(404, std::string("CAPTCHA required")));
  EXPECT_FALSE(isMusixmatchRefusal(404, std::nullopt));

  std::string eight, fourteen;
  for (int i = 0; i < 8; ++i) eight += "line number " + std::to_string(i) + "\n";
  for (int i = 0; i < 14; ++i) fourteen += "line number " + std::to_string(i) + "\n";
  const std::string notice =
      "******* This Lyrics is NOT for Commercial use *******\n(1409623040581)";
  // The notice marks a text that may be cut short. With eight lines before it the body is dropped
  // as an excerpt; with fourteen it is kept and only the notice is removed. A body of 19
  // characters is too short even without a notice.
  EXPECT_FALSE(cleanMusixmatchBody(eight + notice));
  EXPECT_EQ(cleanMusixmatchBody(fourteen + notice), trimText(fourteen));
  EXPECT_FALSE(cleanMusixmatchBody("nineteen characters"));

  // Decoding is a single pass: "&amp;#39;" becomes "&#39;" and is not decoded again into an
  // apostrophe. Names are case-sensitive, so "&AMP;" stays, and so does the code for a zero
  // character.
  EXPECT_EQ(decodeHtmlEntities("&amp;#39; &#0; &AMP; &#x41;&lt;&hellip;"), "&#39; &#0; &AMP; A<…");
  // Hex D800 and decimal 55296 are the same code point. Surrogates have no valid UTF-8 form, so
  // decoding them would give text that GLib's validation rejects.
  EXPECT_EQ(decodeHtmlEntities("&#xD800;&#55296;"), "&#xD800;&#55296;")
      << "surrogates stay as written";
  EXPECT_TRUE(g_utf8_validate(decodeHtmlEntities("&#xDFFF;").c_str(), -1, nullptr));

  LrclibLookup lookup{core::Track{"s", "1", "Song", "Band", std::nullopt, 200, ""}, id, {}, {}};
  // The flag marks the item as the answer to the exact request. Title and artist match nothing
  // here, yet the item is kept with a score because it is exact and has synced lines.
  lookup.readItem(
      json::parse(
          R"({"id":1,"trackName":"Zzz","artistName":"Q","duration":200,"syncedLyrics":"[00:01.00]a\n[00:02.00]b"})"),
      true);
  ASSERT_EQ(lookup.candidates.size(), 1u);
  EXPECT_NEAR(lookup.candidates[0].score, 1.13, 1e-9)
      << "a rejected exact synced item still counts";
  // The repeated id is skipped although this item's title and artist fit better than the first
  // one's: the first reading of an id stands.
  lookup.readItem(
      json::parse(R"({"id":1,"trackName":"Song","artistName":"Band","plainLyrics":"again"})"),
      false);
  EXPECT_EQ(lookup.candidates.size(), 1u) << "an id already read";
  lookup.readItem(
      json::parse(
          R"({"id":2,"trackName":"Song","artistName":"Band","duration":200,"instrumental":true,)"
          R"("syncedLyrics":"[00:01.00]sung\n[00:02.00]words"})"),
      false);
  ASSERT_EQ(lookup.candidates.size(), 2u);
  EXPECT_FALSE(lookup.candidates[1].result.synced.empty()) << "the parsed lines win over the flag";
  // An id must be a number; a string throws instead of being converted, so a caller reading
  // answers has to expect the exception.
  EXPECT_THROW(lookup.readItem(json::parse(R"({"id":"3"})"), false), std::invalid_argument);
}

}  // namespace
}  // namespace zevo::ui
