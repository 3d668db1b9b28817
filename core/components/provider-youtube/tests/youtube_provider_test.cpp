/*
 * Checks the provider's searches and metadata calls against a local HTTP server, looking at both
 * the parsed result and the requests that were sent. The visitor id is fetched before the first
 * InnerTube request and then kept, so the first entry in a fresh log is that fetch and the call
 * under test follows it. Tests replace the default routes to force errors, sometimes halfway
 * through, which affects only the requests sent from then on. The last tests cover HTTPS, the
 * endpoint settings read from the environment and the factory.
 */
#include "core/components/provider-youtube/youtube_provider.h"

#include <fmt/core.h>
#include <gtest/gtest.h>

#include "core/components/provider-youtube/tests/youtube_test_server.h"
#include "core/components/provider-youtube/yt_json.h"

namespace zevo::core::youtube {
namespace {

using namespace testing;
using nlohmann::json;
using zevo::test::Reply;
using zevo::test::TestServer;

// Keeps order and duplicates, so comparing the result also checks the ranking and that nothing
// appears twice.
std::vector<std::string> ids_of(const std::vector<ProviderTrack>& tracks) {
  std::vector<std::string> ids;
  for (const auto& t : tracks) ids.push_back(t.external_id);
  return ids;
}

class YouTubeProviderTest : public ::testing::Test {
 protected:
  // Default answers for each test's own server. A later `route` call for the same method and path
  // overrides them.
  void SetUp() override { serve_youtube_sites(server); }
  TestServer server;
};

TEST_F(YouTubeProviderTest, SearchSendsTheMusicWebRequest) {
  auto yt = provider_for(server);
  auto found = yt->search("never gonna");
  ASSERT_TRUE(found.has_value()) << found.error().text;
  EXPECT_EQ(ids_of(*found), (std::vector<std::string>{"dQw4w9WgXcQ", "fJ9rUzIMcZQ", "4fndeDfaWCg"}));

  auto log = server.requests();
  // One fetch of the visitor id, then the search itself.
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0].method, "GET");
  EXPECT_EQ(log[0].target, "/sw.js_data");
  EXPECT_EQ(log[0].header("User-Agent"), std::string(kDesktopUserAgent));

  const auto& s = log[1];
  EXPECT_EQ(s.method, "POST");
  EXPECT_EQ(s.path, "/music/youtubei/v1/search");
  EXPECT_EQ(s.query, "prettyPrint=false");
  // The same id has to be sent twice, in this header and in the body's client context.
  EXPECT_EQ(s.header("X-Goog-Visitor-Id"), kVisitor);
  EXPECT_EQ(s.header("X-YouTube-Client-Name"), "67");
  EXPECT_EQ(s.header("X-YouTube-Client-Version"), std::string(kMusicWebClient.version));
  EXPECT_EQ(s.header("User-Agent"), std::string(kDesktopUserAgent));
  EXPECT_EQ(s.header("Content-Type"), "application/json");
  // Comparing parsed JSON ignores key order and spacing, but an extra or absent field fails. The
  // doubled braces are fmt escapes for literal ones.
  EXPECT_EQ(body_of(s), json::parse(fmt::format(R"({{
      "context": {{"client": {{"clientName": "WEB_REMIX", "clientVersion": "{}", "hl": "en", "gl": "US",
                              "visitorData": "{}"}}}},
      "query": "never gonna", "params": "{}"}})",
                                                kMusicWebClient.version, kVisitor, kSongsFilter)));
}

TEST_F(YouTubeProviderTest, VisitorIdIsFetchedOnceAndAgainAfterForbidden) {
  auto yt = provider_for(server);
  ASSERT_TRUE(yt->search("a").has_value());
  ASSERT_TRUE(yt->search("b").has_value());
  EXPECT_EQ(server.request_count(), 3u);  // one sw.js_data for both searches

  // A 403 means a stale visitor id: fetched again, the search sent once more.
  std::atomic<int> calls{0};
  // The handler holds `calls` by reference, so no search may reach the server once the test body
  // has ended.
  server.route("POST", "/music/youtubei/v1/search", [&](const zevo::test::RecordedRequest&) {
    // `calls++` yields the value before the increment: 0 for the first search, which is refused,
    // and 1 for the repeat, which gets the normal answer.
    return calls++ == 0 ? Reply::status_only(403) : Reply::json(fixture_text("music_search_songs.json"));
  });
  // Drops the three earlier requests, so the list below starts with the refused search.
  server.clear_log();
  auto again = yt->search("c");
  ASSERT_TRUE(again.has_value()) << again.error().text;
  std::vector<std::string> paths;
  for (const auto& r : server.requests()) paths.push_back(r.path);
  EXPECT_EQ(paths, (std::vector<std::string>{"/music/youtubei/v1/search", "/sw.js_data", "/music/youtubei/v1/search"}));
}

TEST_F(YouTubeProviderTest, SearchFailuresAreNetworkErrors) {
  auto yt = provider_for(server);
  server.route("POST", "/music/youtubei/v1/search", Reply::status_only(500));
  auto r = yt->search("x");
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error().kind, ProviderError::Kind::Network);
  EXPECT_EQ(r.error().text, "InnerTube search answered 500 Internal Server Error");

  // Sent with a success status but cut off in the middle of the array, so the failure comes from
  // parsing and not from the HTTP status.
  server.route("POST", "/music/youtubei/v1/search", Reply::json("{\"contents\": [1, 2"));
  r = yt->search("x");
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error().text, "InnerTube search: malformed JSON");

  // The first provider already holds a visitor id and would not ask for one again, so this case
  // needs a new one.
  auto fresh = provider_for(server);
  server.route("GET", "/sw.js_data", Reply::text(200, ")]}'\n[[\"nothing\"]]"));
  r = fresh->search("x");
  ASSERT_FALSE(r.has_value());
  // Search gives up without a visitor id, while stream lookup carries on without it.
  EXPECT_EQ(r.error().text, "no visitor id in sw.js_data");
}

TEST_F(YouTubeProviderTest, TrackDetailsFromThePlayerAnswer) {
  server.route("POST", "/youtubei/v1/player", Reply::json(fixture_text("player_ok.json")));
  auto yt = provider_for(server);
  auto t = yt->track_details("dQw4w9WgXcQ");
  ASSERT_TRUE(t.has_value()) << t.error().text;
  EXPECT_EQ(t->title, "Never Gonna Give You Up");
  EXPECT_EQ(t->artist, "Rick Astley");  // the " - Topic" channel suffix is dropped
  EXPECT_EQ(t->duration_sec, 213);
  EXPECT_EQ(t->artwork_url, "https://i.ytimg.com/vi/dQw4w9WgXcQ/sddefault.jpg");
  auto log = server.requests();
  ASSERT_EQ(log.back().path, "/youtubei/v1/player");
  auto body = body_of(log.back());
  EXPECT_EQ(body["videoId"], "dQw4w9WgXcQ");
  // Details are asked for with the WEB client, not with the ANDROID_VR and IOS profiles that the
  // stream lookup uses on the same path.
  EXPECT_EQ(body["context"]["client"]["clientName"], "WEB");
  EXPECT_EQ(log.back().header("X-YouTube-Client-Name"), "1");
}

TEST_F(YouTubeProviderTest, RelatedAsksForTheTrackRadio) {
  auto yt = provider_for(server);
  auto r = yt->related("dQw4w9WgXcQ");
  ASSERT_TRUE(r.has_value()) << r.error().text;
  // The radio list begins with the very track that was asked for, and it is kept, so a caller that
  // wants only other tracks has to remove it.
  EXPECT_EQ(ids_of(*r), (std::vector<std::string>{"dQw4w9WgXcQ", "yPYZpwSpKmA", "djV11Xbc914", "Zi_XLOBDo_Y"}));
  auto log = server.requests();
  ASSERT_EQ(log.back().path, "/music/youtubei/v1/next");
  auto body = body_of(log.back());
  EXPECT_EQ(body["videoId"], "dQw4w9WgXcQ");
  // The radio's playlist id is the prefix "RDAMVM" followed by the video id.
  EXPECT_EQ(body["playlistId"], "RDAMVMdQw4w9WgXcQ");
  EXPECT_EQ(body["isAudioOnly"], true);
  EXPECT_EQ(body["context"]["client"]["clientName"], "WEB_REMIX");
}

TEST_F(YouTubeProviderTest, HeatmapMarkersFromTheWebNextAnswer) {
  auto yt = provider_for(server);
  auto h = yt->heatmap_data("dQw4w9WgXcQ");
  ASSERT_TRUE(h.has_value()) << h.error().text;
  ASSERT_EQ(h->markers.size(), 3u);  // the chapter list is no heatmap
  EXPECT_DOUBLE_EQ(h->markers[1].start_sec, 2.13);
  EXPECT_DOUBLE_EQ(h->markers[1].length_sec, 2.13);
  EXPECT_DOUBLE_EQ(h->markers[1].intensity, 0.25);
  EXPECT_DOUBLE_EQ(h->markers[2].intensity, 0.5);

  auto log = server.requests();
  const auto& next = log.back();
  // The same "next" call as for related tracks, but sent to the web site's path with the WEB
  // client and without a playlist id, since the heatmap is read from that answer.
  EXPECT_EQ(next.path, "/youtubei/v1/next");
  EXPECT_EQ(next.query, "prettyPrint=false");
  EXPECT_EQ(next.header("User-Agent"), std::string(kDesktopUserAgent));
  EXPECT_EQ(next.header("X-Goog-Visitor-Id"), kVisitor);
  EXPECT_EQ(body_of(next), json::parse(fmt::format(R"({{
      "context": {{"client": {{"clientName": "WEB", "clientVersion": "{}", "hl": "en", "gl": "US",
                              "visitorData": "{}"}}}},
      "videoId": "dQw4w9WgXcQ"}})",
                                                   kWebClient.version, kVisitor)));
}

TEST(ReplayMarkers, OlderHeatMarkerRenderers) {
  auto v = json::parse(R"({"heatMarkers": [
      {"heatMarkerRenderer": {"timeRangeStartMillis": 0, "markerDurationMillis": 1000, "heatMarkerIntensityScoreNormalized": 0.1}},
      {"heatMarkerRenderer": {"timeRangeStartMillis": 1000, "markerDurationMillis": 1000, "heatMarkerIntensityScoreNormalized": 1}}]})");
  auto m = replay_markers(v);
  ASSERT_EQ(m.size(), 2u);
  // Times arrive in milliseconds and come out in seconds: 1000 becomes 1.0.
  EXPECT_DOUBLE_EQ(m[1].start_sec, 1.0);
  // The intensity is written as the integer 1 in the JSON and must still be read as a
  // floating-point value.
  EXPECT_DOUBLE_EQ(m[1].intensity, 1.0);
  // An answer without markers gives an empty list, not an error.
  EXPECT_TRUE(replay_markers(json::parse(R"({"contents": {}})")).empty());
}

TEST_F(YouTubeProviderTest, ArtistPageByNameSearchesThenBrowses) {
  auto yt = provider_for(server);
  // Without an id the name has to be turned into one first, by a search limited to artists.
  auto page = yt->artist_page("Queen", std::nullopt);
  ASSERT_TRUE(page.has_value()) << page.error().text;
  EXPECT_EQ(page->name, "Queen");
  EXPECT_EQ(page->subtitle, "23.1M");
  EXPECT_EQ(page->avatar_url, "https://lh3.googleusercontent.com/queenbanner=w2880-h2880-l90-rj");
  EXPECT_EQ(ids_of(page->tracks), (std::vector<std::string>{"fJ9rUzIMcZQ", "HgzGwKwLmgM", "-tJYN-eG1zk"}));
  EXPECT_EQ(page->tracks[1].title, "Don't Stop Me Now");
  EXPECT_EQ(page->tracks[1].artist, "Queen");

  auto log = server.requests();
  // Visitor id, artist search and browse, in that order.
  ASSERT_EQ(log.size(), 3u);
  EXPECT_EQ(body_of(log[1])["params"], kArtistsFilter);
  EXPECT_EQ(body_of(log[1])["query"], "Queen");
  EXPECT_EQ(log[2].path, "/music/youtubei/v1/browse");
  // This id was not passed in: it comes out of the search answer and links the second request to
  // the third.
  EXPECT_EQ(body_of(log[2])["browseId"], "UCiMhD4jzUqG-IgPzUmmytRQ");
}

TEST_F(YouTubeProviderTest, ArtistPageByIdAndNotFound) {
  auto yt = provider_for(server);
  auto page = yt->artist_page("ignored", std::string("UCiMhD4jzUqG-IgPzUmmytRQ"));
  ASSERT_TRUE(page.has_value()) << page.error().text;
  EXPECT_EQ(page->tracks.size(), 3u);
  // With an id given the name plays no part, so no search may be sent.
  for (const auto& r : server.requests()) EXPECT_NE(r.path, "/music/youtubei/v1/search");

  // A well-formed browse answer that has an album shelf but no artist header. It counts as not
  // found even though the request succeeded.
  server.route("POST", "/music/youtubei/v1/browse", Reply::json(R"({"contents": {"sectionListRenderer": {"contents": [
      {"musicCarouselShelfRenderer": {"header": {"musicCarouselShelfBasicHeaderRenderer": {"title": {"runs": [{"text": "Albums"}]}}}}}]}}})"));
  auto missing = yt->artist_page("x", std::string("UCnobodyhere"));
  ASSERT_FALSE(missing.has_value());
  EXPECT_EQ(missing.error().kind, ProviderError::Kind::NotFound);
  EXPECT_EQ(missing.error().text, "YouTube Music: no artist page for UCnobodyhere");

  server.route("POST", "/music/youtubei/v1/search", Reply::json(R"({"contents": {}})"));
  auto none = yt->artist_page("Nobody", std::nullopt);
  ASSERT_FALSE(none.has_value());
  EXPECT_EQ(none.error().kind, ProviderError::Kind::NotFound);
  // The message names whatever was asked for: the artist's name here, the id in the case above.
  EXPECT_EQ(none.error().text, "YouTube Music: no artist named Nobody");

  // An id with a quote and slashes in it ends up as not found as well, not as a network error.
  auto bad = yt->artist_page("x", std::string("UC\"/../x"));
  ASSERT_FALSE(bad.has_value());
  EXPECT_EQ(bad.error().kind, ProviderError::Kind::NotFound);
}

// What the playlist import does with the provider's request functions:
// a browse of "VL" + id, then continuations, one seen set across pages.
TEST_F(YouTubeProviderTest, PlaylistPagesThroughTheMusicRequestFunctions) {
  // These free functions work without a provider, so the caller fetches the visitor id and passes
  // it along in the context of each request.
  auto visitor = fetch_visitor_id(youtube_http_client(), YouTubeEndpoints::all_at(server.base_url()));
  ASSERT_TRUE(visitor.has_value()) << visitor.error().text;
  auto ep = YouTubeEndpoints::all_at(server.base_url());
  auto first = innertube_music_request(youtube_http_client(), "browse",
                                       json{{"context", music_client_context(*visitor)}, {"browseId", "VLPLroadtrip1"}}, ep);
  ASSERT_TRUE(first.has_value()) << first.error().text;
  // The result points into the parsed answer, so `first` has to stay alive and unchanged while
  // `header` and `cont` are in use. It is null when the key occurs nowhere.
  const json* header = find_json_key(*first, "musicResponsiveHeaderRenderer");
  ASSERT_NE(header, nullptr);
  EXPECT_EQ(yt_text((*header)["title"]), "Road Trip Classics");

  std::vector<ProviderTrack> items;
  std::unordered_set<std::string> seen;
  // Adds to `items` and `seen` instead of replacing them, which lets the second call carry on from
  // the first.
  parse_yt_item(*first, items, seen);
  const json* cont = find_json_key(*first, "continuationCommand");
  ASSERT_NE(cont, nullptr);
  // Later pages send the token found in the previous answer in place of the browse id.
  auto second = innertube_music_request(
      youtube_http_client(), "browse",
      json{{"context", music_client_context(*visitor)}, {"continuation", (*cont)["token"]}}, ep);
  ASSERT_TRUE(second.has_value()) << second.error().text;
  parse_yt_item(*second, items, seen);
  EXPECT_EQ(ids_of(items), (std::vector<std::string>{"djV11Xbc914", "btPJPFnesV4", "1w7OgIMMRc4"}));
  // 5:56 as seconds: 5 * 60 + 56 = 356.
  EXPECT_EQ(items[2].duration_sec, 356);
  EXPECT_EQ(items[2].artist, "Guns N' Roses");

  auto log = server.requests();
  ASSERT_EQ(log.size(), 3u);
  EXPECT_EQ(body_of(log[2])["continuation"], "4qmFsgJhEiRWTFBMcm9hZHRyaXAx");
  // The caller put the visitor id only into the body's context, yet the header has to carry it
  // too.
  EXPECT_EQ(log[2].header("X-Goog-Visitor-Id"), kVisitor);
}

TEST_F(YouTubeProviderTest, BadIdsSendNothing) {
  auto yt = provider_for(server);
  // "abcdefghijk&list=1" begins with eleven acceptable characters and "ab cd ef gh" is exactly
  // eleven long, so checking only the start or only the length would let one of them through.
  for (const char* id : {"", "short", "abcdefghijk&list=1", "../../etc/passwd", "ab cd ef gh"}) {
    auto s = yt->stream_source(id);
    ASSERT_FALSE(s.has_value());
    EXPECT_EQ(s.error().text, "bad youtube id");
    EXPECT_FALSE(yt->related(id).has_value());
    EXPECT_FALSE(yt->track_details(id).has_value());
    EXPECT_FALSE(yt->heatmap_data(id).has_value());
  }
  // Zero also rules out the visitor id fetch, so the id is checked before any network work begins.
  EXPECT_EQ(server.request_count(), 0u);
  auto blank = yt->search("   ");
  // A blank query is a success with no results, unlike a bad id, which is an error.
  ASSERT_TRUE(blank.has_value());
  EXPECT_TRUE(blank->empty());
  EXPECT_EQ(server.request_count(), 0u);
}

TEST(YouTubeOverTls, SearchOnAnHttpsSite) {
  TestServer tls(TestServer::Options{.tls = true});
  serve_youtube_sites(tls);
  // Names the test server's own CA file, with which its certificate can be verified. It is set
  // before the provider exists and stays set until the search is done.
  zevo::test::EnvGuard ca("ZEVO_TEST_CA_FILE", tls.ca_file().string());
  auto yt = provider_for(tls);
  auto found = yt->search("never gonna");
  ASSERT_TRUE(found.has_value()) << found.error().text;
  EXPECT_EQ(found->size(), 3u);
}

TEST(YouTubeEndpointsEnv, OverridesAndDefaults) {
  using zevo::test::EnvGuard;
  {
    // Clears the variables for this block only, so values from the developer's environment cannot
    // hide the defaults. The guards end with the block, before the next group is set.
    EnvGuard a("ZEVO_YT_WEB_URL", std::nullopt), b("ZEVO_YT_MUSIC_URL", std::nullopt),
        c("ZEVO_YT_IMAGE_URL", std::nullopt), d("QUORVANE_YT_API_URL", std::nullopt),
        e("QUORVANE_API_URL", std::nullopt);
    auto ep = YouTubeEndpoints::from_environment();
    EXPECT_EQ(ep.web_base, "https://www.youtube.com");
    EXPECT_EQ(ep.music_base, "https://music.youtube.com");
    EXPECT_EQ(ep.image_base, "https://i.ytimg.com");
    EXPECT_EQ(ep.music_api_base, "http://127.0.0.1:8000/youtube");
  }
  {
    EnvGuard a("ZEVO_YT_WEB_URL", "http://127.0.0.1:1/"), b("QUORVANE_API_URL", "http://127.0.0.1:9000"),
        c("QUORVANE_YT_API_URL", std::nullopt);
    auto ep = YouTubeEndpoints::from_environment();
    // The slash at the end of the setting is removed, so that adding a path such as "/watch" does
    // not produce two in a row.
    EXPECT_EQ(ep.web_base, "http://127.0.0.1:1");
    // The general API address gets "/youtube" added to it.
    EXPECT_EQ(ep.music_api_base, "http://127.0.0.1:9000/youtube");
  }
  {
    // With both variables set, the YouTube-specific one wins and is used exactly as given, with
    // nothing added.
    EnvGuard a("QUORVANE_API_URL", "http://127.0.0.1:9000"), b("QUORVANE_YT_API_URL", "http://127.0.0.1:9100/yt");
    EXPECT_EQ(YouTubeEndpoints::from_environment().music_api_base, "http://127.0.0.1:9100/yt");
  }
}

TEST(YouTubeFactory, MakesTheRegisteredProvider) {
  zevo::test::TempDir dir;
  auto p = make_youtube_provider(dir.path());
  ASSERT_NE(p, nullptr);
  // The id is the lowercase form that code uses to name the provider, kept apart from the display
  // name, which differs only in its capitals.
  EXPECT_EQ(p->id(), "youtube");
  EXPECT_EQ(p->display_name(), "YouTube");
}

}  // namespace
}  // namespace zevo::core::youtube
