// The SoundCloud provider's lookups through the real client against saved
// answers: exact request paths and queries, and what each answer becomes.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "core/components/provider-soundcloud/soundcloud_provider.h"
#include "core/components/provider-soundcloud/tests/sc_test_support.h"

namespace zevo::test {
namespace {

using core::ProviderError;
using core::ProviderTrack;
using core::soundcloud::SoundCloudProvider;

// The base class is built before this member, so `client` is ready when the provider takes it. The
// tool paths stay empty, as the lookups tested here go through the API.
struct ProviderEnv : ScEnv {
  SoundCloudProvider provider{
      core::soundcloud::SoundCloudOptions{client, {}, std::chrono::milliseconds(5000)}};

  // Query of the only request to `path`, without the client id.
  std::string query_of(std::string_view path) const {
    // Cuts the client id off the end, which also checks that it comes last: "limit=50&client_id=X"
    // gives "limit=50", and a query with nothing but the id gives an empty string. Tests with a
    // second call to the same path must clear the log first.
    auto reqs = requests_to(path);
    EXPECT_EQ(reqs.size(), 1u) << path;
    // The expectation above does not stop the test, so an empty list has to leave here before
    // reqs[0] is read.
    if (reqs.empty()) return {};
    std::string q = reqs[0].query;
    std::string tail = std::string("client_id=") + kClientId;
    EXPECT_TRUE(q.ends_with(tail)) << q;
    q.resize(q.size() - tail.size());
    if (!q.empty() && q.back() == '&') q.pop_back();
    return q;
  }
};

// Keeps order and duplicates, so comparing the result checks the sequence and any removal of
// repeats.
std::vector<std::string> ids(const std::vector<ProviderTrack>& tracks) {
  std::vector<std::string> out;
  for (const auto& t : tracks) out.push_back(t.external_id);
  return out;
}

TEST(ScProvider, SearchAsksTwentyFiveTracksAndReadsEveryTrackRecord) {
  ProviderEnv env;
  env.json_route("/search/tracks", "search_tracks.json");
  auto found = env.provider.search("night drive");
  ASSERT_TRUE(found) << found.error().display();
  EXPECT_EQ(env.query_of("/search/tracks"), "q=night%20drive&limit=25");
  EXPECT_EQ(ids(*found), (std::vector<std::string>{"1001", "1002", "1003", "1004"}));

  const ProviderTrack& t = (*found)[0];
  EXPECT_EQ(t.provider_id, "soundcloud");
  EXPECT_EQ(t.title, "Night Drive");
  EXPECT_EQ(t.artist, "Neon Rider");  // the publisher's artist before the uploader
  EXPECT_EQ(t.album, "Midnight");
  EXPECT_EQ(t.artwork_url, "https://i1.sndcdn.com/artworks-000111-abcdef-t500x500.jpg");
  EXPECT_DOUBLE_EQ(t.duration_sec.value_or(0), 201.5);
  EXPECT_EQ(t.permalink_url, "https://soundcloud.com/neon-rider/night-drive");
  // No artwork of its own: the uploader's avatar; the full length of a preview.
  EXPECT_EQ((*found)[1].artwork_url, "https://i1.sndcdn.com/avatars-000502-t500x500.jpg");
  EXPECT_DOUBLE_EQ((*found)[1].duration_sec.value_or(0), 187.0);
  // Text outside ASCII must come through the JSON reader and the track record as unchanged UTF-8.
  EXPECT_EQ((*found)[3].artist, "Кино Фан");
}

// A search without hits and a failed search must stay distinguishable: an answer that lacks
// "collection" is a success with no tracks, while HTTP 500 is an error that keeps the client's
// kind and text.
TEST(ScProvider, SearchWithoutCollectionIsEmptyAndAFailureKeepsItsKind) {
  ProviderEnv env;
  env.server.route("GET", "/search/tracks", Reply::json(R"({"total_results":0})"));
  auto none = env.provider.search("zzzz");
  ASSERT_TRUE(none);
  EXPECT_TRUE(none->empty());
  // Setting a route again for the same path replaces the earlier answer, so the same query now
  // fails.
  env.server.route("GET", "/search/tracks", Reply::status_only(500));
  auto failed = env.provider.search("zzzz");
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().display(), "network error: SoundCloud: HTTP 500");
}

TEST(ScProvider, ChartsAskTrendingAllMusicFifty) {
  ProviderEnv env;
  env.json_route("/charts", "charts.json");
  auto charts = env.provider.charts();
  ASSERT_TRUE(charts) << charts.error().display();
  // The colons inside the genre value are sent as %3A.
  EXPECT_EQ(env.query_of("/charts"),
            "kind=trending&genre=soundcloud%3Agenres%3Aall-music&limit=50");
  EXPECT_EQ(ids(*charts), (std::vector<std::string>{"2001", "2002"}));
  EXPECT_EQ((*charts)[1].artist, "Runner Up");
}

TEST(ScProvider, RelatedOfAnIdAndOfALinkResolvedFirst) {
  ProviderEnv env;
  env.json_route("/tracks/1001/related", "related.json");
  auto related = env.provider.related("1001");
  ASSERT_TRUE(related) << related.error().display();
  // Track 1001, the one asked about, stays in its own related list; the provider does not filter
  // it out.
  EXPECT_EQ(ids(*related), (std::vector<std::string>{"1001", "3001", "3002"}));

  // The first call has already asked for the related path once. Without clearing, the count of one
  // below would see both calls.
  env.server.clear_log();
  env.server.route("GET", "/resolve",
                   Reply::json(R"({"kind":"track","id":1001,"title":"Night Drive"})"));
  auto by_link = env.provider.related("https://soundcloud.com/neon-rider/night-drive");
  ASSERT_TRUE(by_link) << by_link.error().display();
  // The whole link travels as one parameter value, so its colon and slashes are encoded. The id
  // 1001 from the answer then goes into the related path.
  EXPECT_EQ(env.query_of("/resolve"),
            "url=https%3A%2F%2Fsoundcloud.com%2Fneon-rider%2Fnight-drive");
  EXPECT_EQ(env.requests_to("/tracks/1001/related").size(), 1u);

  // Anything else is refused before a request.
  env.server.clear_log();
  // An accepted id becomes part of the request path, so only digits or a SoundCloud link may pass.
  // The cases are a text that looks like a command option, digits with a letter after them, a link
  // to another host and a path step.
  for (const char* bad : {"-o/tmp/x", "12a", "https://evil.example/a/b", "../1"}) {
    auto r = env.provider.related(bad);
    ASSERT_FALSE(r) << bad;
    EXPECT_EQ(r.error().display(), "not found: bad soundcloud id") << bad;
  }
  EXPECT_EQ(env.server.request_count(), 0u);
}

TEST(ScProvider, TrackDetailsReadsOneTrackObject) {
  ProviderEnv env;
  // Takes one record out of the saved search answer, so track details are tested on the same
  // object shape that a search returns.
  auto search = nlohmann::json::parse(sc_fixture(env.server, "search_tracks.json"));
  env.server.route("GET", "/tracks/1001", Reply::json(search["collection"][0].dump()));
  auto t = env.provider.track_details("1001");
  ASSERT_TRUE(t) << t.error().display();
  EXPECT_EQ(t->title, "Night Drive");
  env.server.route("GET", "/tracks/1009", Reply::status_only(404));
  auto gone = env.provider.track_details("1009");
  ASSERT_FALSE(gone);
  EXPECT_EQ(gone.error().kind, ProviderError::Kind::NotFound);
}

// The limit of 8 is what is asked for, not a promised count: the saved answer yields two texts and
// both are passed on in order.
TEST(ScProvider, SuggestionsAskEightQueriesAndKeepTheirOutputs) {
  ProviderEnv env;
  env.json_route("/search/queries", "queries.json");
  auto s = env.provider.suggestions("night");
  ASSERT_TRUE(s) << s.error().display();
  EXPECT_EQ(env.query_of("/search/queries"), "q=night&limit=8");
  EXPECT_EQ(*s, (std::vector<std::string>{"night drive", "night drive remix"}));
}

TEST(ScProvider, ArtistPageByNameMatchesTheUserAndKeepsPlayableTracksOnce) {
  ProviderEnv env;
  env.json_route("/search/users", "users_search.json");
  env.json_route("/users/501/toptracks", "user_toptracks.json");
  env.json_route("/users/501/tracks", "user_tracks.json");
  // The name is given in lower case and still matches "Neon Rider", so case does not matter. The
  // matched user's id, 501, then leads to the two track requests, whose answers are merged.
  auto page = env.provider.artist_page("neon rider", std::nullopt);
  ASSERT_TRUE(page) << page.error().display();
  EXPECT_EQ(env.query_of("/search/users"), "q=neon%20rider&limit=10");
  EXPECT_EQ(env.query_of("/users/501/toptracks"), "limit=50");
  EXPECT_EQ(env.query_of("/users/501/tracks"), "limit=50");
  EXPECT_EQ(page->name, "Neon Rider");
  EXPECT_EQ(page->avatar_url, "https://i1.sndcdn.com/avatars-000501-abc-t500x500.jpg");
  EXPECT_EQ(page->subtitle, "12873");
  // The preview and the encrypted-only track are left out, 1001 comes once.
  EXPECT_EQ(ids(page->tracks), (std::vector<std::string>{"1001", "1007"}));
}

// With an id the user is fetched directly: the name "whatever" is not used, no user search is
// sent, and the page takes its name from the answer. A user without tracks still gives a page, not
// an error.
TEST(ScProvider, ArtistPageByIdAndItsMisses) {
  ProviderEnv env;
  env.server.route("GET", "/users/501",
                   Reply::json(R"({"kind":"user","id":501,"username":"Neon Rider"})"));
  env.server.route("GET", "/users/501/toptracks", Reply::json(R"({"collection":[]})"));
  env.server.route("GET", "/users/501/tracks", Reply::json(R"({"collection":[]})"));
  auto page = env.provider.artist_page("whatever", std::string("501"));
  ASSERT_TRUE(page) << page.error().display();
  EXPECT_EQ(page->name, "Neon Rider");
  EXPECT_TRUE(page->tracks.empty());
  EXPECT_TRUE(env.requests_to("/search/users").empty());

  env.server.route("GET", "/users/404", Reply::status_only(404));
  auto missing = env.provider.artist_page("x", std::string("404"));
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().kind, ProviderError::Kind::NotFound);
  EXPECT_TRUE(missing.error().text.starts_with("SoundCloud: ")) << missing.error().text;

  // The search does return a user, but under another name. The provider must report that nobody
  // was found instead of taking the first hit.
  env.server.route("GET", "/search/users",
                   Reply::json(R"({"collection":[{"id":9,"username":"Somebody Else"}]})"));
  auto nobody = env.provider.artist_page("Neon Rider", std::nullopt);
  ASSERT_FALSE(nobody);
  EXPECT_EQ(nobody.error().display(), "not found: SoundCloud: no artist named Neon Rider");
}

// Makes n comments one second apart, in milliseconds: comments(200, 200000) runs from 200000 to
// 399000.
nlohmann::json comments(size_t n, double first_ms) {
  auto list = nlohmann::json::array();
  for (size_t i = 0; i < n; ++i)
    list.push_back({{"kind", "comment"}, {"id", i}, {"timestamp", first_ms + 1000.0 * i}});
  return list;
}

TEST(ScProvider, CommentTimesFromAtMostThreePagesOfTwoHundred) {
  ProviderEnv env;
  // Each page is full and carries a next link, so nothing in the answers ends the paging; only the
  // provider's cap of three pages does.
  env.server.route("GET", "/tracks/1001/comments", [&](const RecordedRequest& r) {
    auto offset = r.query_param("offset").value_or("?");
    nlohmann::json page;
    // Offset 0 starts at 0 ms, 200 at 200000 ms, and anything else at 400000 ms, so the three
    // pages join into one unbroken row of seconds.
    page["collection"] = comments(200, offset == "0" ? 0 : offset == "200" ? 200000 : 400000);
    page["next_href"] = env.server.url("/tracks/1001/comments?cursor=x");
    return Reply::json(page.dump());
  });
  auto data = env.provider.heatmap_data("1001");
  ASSERT_TRUE(data) << data.error().display();
  auto reqs = env.requests_to("/tracks/1001/comments");
  ASSERT_EQ(reqs.size(), 3u);
  // The next link carries a cursor, but the requests count the offset up by the page size instead.
  // The link serves only as a sign that more comments exist.
  const char* offsets[] = {"0", "200", "400"};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(reqs[i].query_param("offset"), offsets[i]);
    EXPECT_EQ(reqs[i].query_param("limit"), "200");
    EXPECT_EQ(reqs[i].query_param("threaded"), "0");
    EXPECT_EQ(reqs[i].query_param("filter_replies"), "1");
  }
  // Three pages of 200 give 600 times. The last is 400000 + 199 * 1000 = 599000 ms, which is 599.0
  // seconds.
  ASSERT_EQ(data->comment_times_sec.size(), 600u);
  EXPECT_DOUBLE_EQ(data->comment_times_sec[1], 1.0);
  EXPECT_DOUBLE_EQ(data->comment_times_sec[599], 599.0);
  EXPECT_TRUE(data->markers.empty());
}

// Track 7 gives a full page whose next link is null, so page size alone must not trigger another
// request. Track 8 gives two entries and no link; the entry without a timestamp is skipped and
// 1500 ms becomes 1.5.
TEST(ScProvider, CommentPagingStopsAtAShortPageOrWithoutNextLink) {
  ProviderEnv env;
  env.server.route("GET", "/tracks/7/comments", [&](const RecordedRequest&) {
    nlohmann::json page;
    page["collection"] = comments(200, 0);
    page["next_href"] = nullptr;
    return Reply::json(page.dump());
  });
  env.server.route("GET", "/tracks/8/comments",
                   Reply::json(R"({"collection":[{"timestamp":1500},{"body":"no time"}]})"));
  auto full_no_next = env.provider.heatmap_data("7");
  ASSERT_TRUE(full_no_next);
  EXPECT_EQ(env.requests_to("/tracks/7/comments").size(), 1u);
  auto short_page = env.provider.heatmap_data("8");
  ASSERT_TRUE(short_page);
  EXPECT_EQ(short_page->comment_times_sec, (std::vector<double>{1.5}));
}

}  // namespace
}  // namespace zevo::test
