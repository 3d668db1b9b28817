// The LRCLIB request sequence against a loopback server playing LRCLIB with
// saved answers.
#include "core/components/lyrics/lrclib.h"

#include <gtest/gtest.h>

#include "core/components/lyrics/tests/lyrics_test_data.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_server.h"

using namespace zevo::core;
using namespace zevo::core::lyrics;
using zevo::test::Reply;
using zevo::test::TestServer;

namespace {

using zevo::lyrics_test::a;
using zevo::lyrics_test::fixture_text;

// Each test talks to its own server, so the log holds just the requests of that test and can be
// compared as a whole.
class LrclibTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The variable must be set before make_lyrics_http runs, because the address is expected in
    // the User-Agent of each request. It is given with a trailing slash, which the expected header
    // no longer has.
    zevo::test::EnvGuard service(kServiceUrlEnv, "https://music.example.test/");
    auto http = make_lyrics_http();
    ASSERT_TRUE(http);
    endpoint_ = {server_.url("/api"), *http};
    // Unscripted routes answer as LRCLIB does when nothing matches.
    server_.route("GET", "/api/get", Reply::json(R"({"code":404,"name":"TrackNotFound"})", 404));
    server_.route("GET", "/api/search", Reply::json("[]"));
  }

  // The outcome carries the list of lyrics and a complete flag. An empty list with the flag set
  // means "really none"; with the flag unset it means that some request failed.
  Result<LrclibOutcome> fetch(std::string_view title, std::optional<std::string> artist,
                              std::optional<double> duration, unsigned variant = 0) {
    return fetch_lrclib(endpoint_, title, artist, duration, variant);
  }

  // Targets include the query string and keep the order of arrival, so one comparison checks the
  // sequence, the parameters and their encoding.
  std::vector<std::string> targets() const {
    std::vector<std::string> out;
    for (const auto& r : server_.requests()) out.push_back(r.target);
    return out;
  }

  TestServer server_;
  LrclibEndpoint endpoint_;
};

}  // namespace

TEST_F(LrclibTest, NothingFoundSendsGetThenEverySearch) {
  auto got = fetch("Song", a("Band"), 187.5);
  ASSERT_TRUE(got) << got.error().report();
  EXPECT_TRUE(got->lyrics.empty());
  EXPECT_TRUE(got->complete);
  // The order goes from narrow to wide: exact match, title with artist, free text, title alone.
  // The duration 187.5 is sent as 188.
  EXPECT_EQ(targets(), (std::vector<std::string>{
                           "/api/get?track_name=Song&artist_name=Band&duration=188",
                           "/api/search?track_name=Song&artist_name=Band",
                           "/api/search?q=Band+Song",
                           "/api/search?track_name=Song",
                       }));
  for (const auto& r : server_.requests()) {
    EXPECT_EQ(r.header("User-Agent"), "RedaDarur/1.4 (https://music.example.test)");
    EXPECT_EQ(r.method, "GET");
    EXPECT_EQ(r.body, "");
  }
}

TEST_F(LrclibTest, DurationRoundsHalfAwayFromZero) {
  ASSERT_TRUE(fetch("Song", a("Band"), 187.4));
  // 187.4 going down to 187 shows that the value is rounded to the nearest second and not always
  // upwards.
  EXPECT_EQ(server_.requests().front().query_param("duration"), "187");
}

TEST_F(LrclibTest, ExactMatchWithSyncedLinesStopsAtOnce) {
  server_.route("GET", "/api/get", Reply::json(fixture_text("get_song.json")));
  auto got = fetch("Song", a("Band"), 187.5);
  ASSERT_TRUE(got);
  ASSERT_EQ(got->lyrics.size(), 1u);
  EXPECT_EQ(got->lyrics[0].synced.size(), 5u);
  EXPECT_EQ(got->lyrics[0].synced[0], (LrcLine{10.2, "Morning comes over the hill"}));
  EXPECT_EQ(server_.request_count(), 1u);

  // Another variant needs the whole list: every search is still sent and
  // the exact match competes with the search results.
  server_.clear_log();
  server_.route("GET", "/api/search", Reply::json(fixture_text("search_plain_only.json")));
  auto all = fetch("Song", a("Band"), 187.5, 1);
  ASSERT_TRUE(all);
  // One exact request plus three searches: the exact match no longer ends the sequence.
  EXPECT_EQ(server_.request_count(), 4u);
  // The three searches all return the same saved answer, yet its lyrics appear once, so repeated
  // results are merged. The entry with timed lines is placed before the plain one.
  ASSERT_EQ(all->lyrics.size(), 2u);
  EXPECT_FALSE(all->lyrics[0].synced.empty());
  EXPECT_EQ(all->lyrics[1].plain, "Only words here\nNo timing at all");
}

TEST_F(LrclibTest, ConvincingSearchResultStopsTheSearches) {
  server_.route("GET", "/api/search", Reply::json(fixture_text("search_song.json")));
  auto got = fetch("Song", a("Band"), 187.5);
  ASSERT_TRUE(got);
  EXPECT_EQ(server_.request_count(), 2u);  // the exact match, then one search
  ASSERT_FALSE(got->lyrics.empty());
  EXPECT_EQ(got->lyrics[0].synced.size(), 5u);
}

TEST_F(LrclibTest, NoArtistSearchesTitleFormsWithoutGet) {
  auto got = fetch("Ёлка (Remix)", std::nullopt, 200.0);
  ASSERT_TRUE(got);
  // Without an artist there is no exact request, even though the duration is usable. The forms
  // tried are the title as given, the title with Ё turned into е, the title without its bracket,
  // and a search by track name.
  EXPECT_EQ(targets(), (std::vector<std::string>{
                           "/api/search?q=%D0%81%D0%BB%D0%BA%D0%B0+%28Remix%29",
                           "/api/search?q=%D0%B5%D0%BB%D0%BA%D0%B0+%28Remix%29",
                           "/api/search?q=%D0%81%D0%BB%D0%BA%D0%B0",
                           "/api/search?track_name=%D0%81%D0%BB%D0%BA%D0%B0+%28Remix%29",
                       }));
  EXPECT_EQ(server_.requests()[0].query_param("q"), "Ёлка (Remix)");
}

TEST_F(LrclibTest, NoGetWithoutAUsableDurationOrForOtherTempos) {
  // Zero, negative and missing durations rule out the exact request, and so does a sped-up or
  // slowed title with a normal duration. The log is never cleared, so the loop checks the requests
  // of all five calls.
  ASSERT_TRUE(fetch("Song", a("Band"), 0.0));
  ASSERT_TRUE(fetch("Song", a("Band"), -3.0));
  ASSERT_TRUE(fetch("Song", a("Band"), std::nullopt));
  ASSERT_TRUE(fetch("Song (Sped Up)", a("Band"), 150.0));
  ASSERT_TRUE(fetch("Song (Slowed)", a("Band"), 250.0));
  for (const auto& r : server_.requests()) EXPECT_EQ(r.path, "/api/search") << r.target;
}

TEST_F(LrclibTest, EmptyPrimaryTitleSendsNothing) {
  auto got = fetch(" - | — ", a("Band"), 200.0);
  ASSERT_TRUE(got);
  EXPECT_TRUE(got->lyrics.empty());
  // Having nothing to ask still counts as a complete answer, which is what lets the lookup
  // remember it.
  EXPECT_TRUE(got->complete);
  EXPECT_EQ(server_.request_count(), 0u);
}

TEST_F(LrclibTest, EveryRequestFailingFailsWithTheLastStatus) {
  server_.route("GET", "/api/get", Reply::status_only(500));
  server_.route("GET", "/api/search", Reply::status_only(500));
  auto got = fetch("Song", a("Band"), 187.5);
  ASSERT_FALSE(got);
  EXPECT_EQ(got.error().report(), "LRCLIB: HTTP 500 Internal Server Error");
  EXPECT_EQ(server_.request_count(), 4u);  // no retries

  // The exact request still fails with 500 and the searches now with 503, so the reported status
  // has to come from the last request, not the first.
  server_.route("GET", "/api/search", Reply::status_only(503));
  got = fetch("Song", a("Band"), 187.5);
  ASSERT_FALSE(got);
  EXPECT_EQ(got.error().report(), "LRCLIB: HTTP 503 Service Unavailable");
}

TEST_F(LrclibTest, AFailedSearchMakesTheOutcomeIncomplete) {
  // The exact match answers "none", every search fails: nothing found, but
  // the answer must not be remembered as "no lyrics".
  server_.route("GET", "/api/search", Reply::status_only(502));
  auto got = fetch("Song", a("Band"), 187.5);
  ASSERT_TRUE(got);
  EXPECT_TRUE(got->lyrics.empty());
  // The 404 of the exact request is an answer, which is why the call succeeds at all; the flag is
  // the only trace of the failed searches.
  EXPECT_FALSE(got->complete);
}

TEST_F(LrclibTest, UndecodableExactMatchIsAFailureAndTheSearchesGoOn) {
  // The status is 200 and the JSON is well formed, but a null track name does not decode. That
  // counts as a failed request, so the outcome stays incomplete even though a search finds lyrics.
  server_.route("GET", "/api/get", Reply::json(R"({"trackName":null})"));
  server_.route("GET", "/api/search", Reply::json(fixture_text("search_plain_only.json")));
  auto got = fetch("Song", a("Band"), 187.5);
  ASSERT_TRUE(got);
  EXPECT_EQ(server_.request_count(), 4u);
  ASSERT_EQ(got->lyrics.size(), 1u);
  EXPECT_FALSE(got->complete);

  // Now no request gives a readable answer: the exact match does not decode and the searches
  // return HTML. With nothing usable left, the whole call fails.
  server_.route("GET", "/api/search", Reply::text(200, "<html>busy</html>", "text/html"));
  auto bad = fetch("Song", a("Band"), 187.5);
  ASSERT_FALSE(bad);
  EXPECT_NE(bad.error().report().find("error decoding response body"), std::string::npos)
      << bad.error().report();
}

TEST_F(LrclibTest, OneBadElementSpoilsOnlyThatAnswer) {
  // Only the first search gets the list with the bad element; the later ones get an empty list. No
  // duration is given, so the three requests are all searches.
  int calls = 0;
  server_.route("GET", "/api/search", [&](const zevo::test::RecordedRequest&) {
    return ++calls == 1 ? Reply::json(fixture_text("search_bad_item.json")) : Reply::json("[]");
  });
  auto got = fetch("Song", a("Band"), std::nullopt);
  ASSERT_TRUE(got);
  EXPECT_TRUE(got->lyrics.empty());  // the good element of the bad answer never counts
  EXPECT_FALSE(got->complete);
  EXPECT_EQ(server_.request_count(), 3u);
}

TEST_F(LrclibTest, TransportFailureCarriesTheClientsDescription) {
  LrclibEndpoint dead = endpoint_;
  {
    // The address is taken while this server is running. The server is destroyed at the end of the
    // block, so nothing listens there when the request is sent.
    TestServer gone;
    dead.api_base = gone.url("/api");
  }
  auto got = fetch_lrclib(dead, "Song", a("Band"), 187.5, 0);
  ASSERT_FALSE(got);
  EXPECT_NE(got.error().display().find("error sending request"), std::string::npos)
      << got.error().report();
}

TEST(LrclibSettings, AddressAndUserAgent) {
  {
    zevo::test::EnvGuard url(kLrclibUrlEnv, std::nullopt);
    EXPECT_EQ(lrclib_api_base(), "https://lrclib.net/api");
  }
  {
    zevo::test::EnvGuard url(kLrclibUrlEnv, "http://127.0.0.1:9/");
    // The trailing slash is dropped before "/api" is added, otherwise the path would contain a
    // double slash.
    EXPECT_EQ(lrclib_api_base(), "http://127.0.0.1:9/api");
  }
  zevo::test::EnvGuard none(kServiceUrlEnv, std::nullopt);
  // Without a service address the bracketed part is left out entirely.
  EXPECT_EQ(lrclib_user_agent(), "RedaDarur/1.4");
}

TEST(FormEncode, Rules) {
  // These are the rules for form data, not for general URL escaping: a space becomes "+", "*"
  // stays as it is and "~" is escaped. Text outside ASCII is escaped byte by byte, so ё gives two
  // groups.
  EXPECT_EQ(form_encode({{"q", "a b*-._~!/&="}, {"k y", "ё"}}),
            "q=a+b*-._%7E%21%2F%26%3D&k+y=%D1%91");
  EXPECT_EQ(form_encode({}), "");
}
