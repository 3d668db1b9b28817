// The import preview end to end: pasted text to entries, through the real
// readers and the providers' request functions, against saved answers on a
// loopback TLS server.
#include "core/components/import/import_preview.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <nlohmann/json.hpp>

#include "core/components/import/import_link.h"
#include "core/components/import/import_readers.h"
#include "core/components/import/tests/manual_clock.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_server.h"

namespace zevo::core::import {
namespace {

using nlohmann::json;
using test::Reply;
using test::TestServer;

// Resolves names under the shared import/ fixture folder, so a saved answer can serve both this
// program and the reader tests.
std::string fixture_text(const char* name) { return test::read_file(test::fixture(std::string("import/") + name)); }

// One TLS server for the whole program: the HTTP clients and the providers'
// addresses are fixed on first use.
struct World {
  // The server must stay the first member: the constructor body builds every provider address from
  // its url().
  TestServer server{TestServer::Options{.tls = true}};
  test::TempDir tmp;
  World() {
    // The clients have to accept this server's certificate, so its CA file is put in the
    // environment before any of them exists. The provider addresses below share one host and
    // differ only by a path prefix, which lets a test tell from a logged path which provider was
    // asked.
    setenv("ZEVO_TEST_CA_FILE", server.ca_file().c_str(), 1);
    setenv("ZEVO_YT_WEB_URL", server.url("/yt").c_str(), 1);
    setenv("ZEVO_YT_MUSIC_URL", server.url("/ytm").c_str(), 1);
    setenv("ZEVO_SC_API_URL", server.url("/sc").c_str(), 1);
    setenv("ZEVO_SC_SITE_URL", server.url("/scsite").c_str(), 1);
    setenv("ZEVO_SPOTIFY_WEB_BASE", server.url("/sp/").c_str(), 1);
    setenv("ZEVO_YANDEX_MUSIC_API_BASE", server.url("/ya/").c_str(), 1);
    // Has to come before any SoundCloud request, because the cache file written below is looked up
    // under the temporary directory.
    setenv("TMPDIR", tmp.path().c_str(), 1);
    // The SoundCloud client id, as a private cache file of an earlier run.
    const auto dir = tmp.path() / ("zevo-sc-" + std::to_string(getuid()));
    mkdir(dir.c_str(), 0700);
    const auto file = dir / "client_id";
    // The unnamed stream is destroyed at the end of this statement, so the text is flushed and the
    // file closed before its mode is changed. The SoundCloud set test expects this same value back
    // as client_id.
    std::ofstream(file) << "a1B2c3D4e5F6g7H8i9J0kLmNoPqRsTuV";
    chmod(file.c_str(), 0600);
  }
};

World& world() {
  // Built by the first test that needs it and never deleted, so the server stays up until the
  // process ends and its destructor cannot run in the middle of static teardown. Tests must
  // therefore clean the shared server themselves, which SetUp does.
  static World* w = new World();
  return *w;
}

// A playlist row with the title in the first column and the fixed artist "Band" in the second. It
// has no duration column. The brace depth matters: nlohmann reads a list of string-led pairs as an
// object, so one more pair of braces is what makes "runs" an array holding one object.
json yt_row(const std::string& id, const std::string& title) {
  return {{"musicResponsiveListItemRenderer",
           {{"playlistItemData", {{"videoId", id}}},
            {"flexColumns",
             json::array({{{"musicResponsiveListItemFlexColumnRenderer", {{"text", {{"runs", {{{"text", title}}}}}}}}},
                          {{"musicResponsiveListItemFlexColumnRenderer", {{"text", {{"runs", {{{"text", "Band"}}}}}}}}}})}}}};
}

// A continuation page: `rows` fresh rows and, unless last, a token of the
// continuationCommand form.
std::string yt_page(int page, int rows, bool last, std::optional<json> token = std::nullopt) {
  // For example, yt_page(2, 2, false) holds ids p002r00000 and p002r00001, then the repeated
  // video, then the token "page-3".
  json items = json::array();
  for (int i = 0; i < rows; ++i) {
    // At the widest an int prints as 11 characters, so the id needs 1 + 11 + 1 + 11 and a
    // terminator, 25 bytes in all.
    char id[32];  // two ints at their widest
    // Page and row together make the id unique within a test, so a reader that drops repeated
    // videos must still keep all of these rows.
    snprintf(id, sizeof id, "p%03dr%05d", page, i);
    items.push_back(yt_row(id, "Song " + std::to_string(page) + "." + std::to_string(i)));
  }
  // After the saved first page this id is a duplicate and must vanish. In tests that start with a
  // generated page it is new once, and so adds exactly one entry to their totals.
  items.push_back(yt_row("vidAAAAAAA1", "First Song again"));  // a video seen before
  // The token is passed as JSON and not as a string, so that a test can put a value of the wrong
  // type in its place.
  json cont = token ? *token : json("page-" + std::to_string(page + 1));
  if (!last)
    items.push_back({{"continuationItemRenderer",
                      {{"continuationEndpoint", {{"continuationCommand", {{"token", cont}}}}}}}});
  return json{{"onResponseReceivedActions",
               {{{"appendContinuationItemsAction", {{"continuationItems", items}}}}}}}
      .dump();
}

// Gives each test an empty route table and an empty request log on the shared server. Without
// that, routes and requests of an earlier test would leak into the counts checked here.
class Preview : public ::testing::Test {
 protected:
  void SetUp() override {
    server().clear_routes();
    server().clear_log();
    // Routed for every test so that any YouTube link can be tried. Such a request does not disturb
    // the page counts, since browse_requests() filters by path.
    server().route("GET", "/yt/sw.js_data", Reply::text(200, fixture_text("yt_sw_js_data.txt")));
  }
  static TestServer& server() { return world().server; }
  // Copies the matching requests in the order of the log, so index 0 is the opening request and
  // later indexes are the continuations.
  std::vector<test::RecordedRequest> browse_requests() {
    std::vector<test::RecordedRequest> out;
    for (auto& r : server().requests())
      if (r.path == "/ytm/youtubei/v1/browse") out.push_back(r);
    return out;
  }
  testing::ManualClock clock;
};

TEST_F(Preview, YoutubePlaylistWithContinuations) {
  server().route("POST", "/ytm/youtubei/v1/browse", [](const test::RecordedRequest& req) {
    json body = json::parse(req.body);
    // The opening request carries a browseId, the later ones only a continuation token. The answer
    // to "page-2" hands out "page-3", and the answer to that has no token, so paging stops after
    // three requests.
    if (body.contains("browseId")) return Reply::json(fixture_text("yt_browse_first_page.json"));
    const std::string token = body["continuation"];
    if (token == "page-2") return Reply::json(yt_page(2, 2, false));
    return Reply::json(yt_page(3, 1, true));
  });
  // The link sits in running text: the bracket and full stop after it must not become part of the
  // address, and the extra si parameter must not reach the list id.
  auto p = preview_link("Listen: (https://music.youtube.com/playlist?list=PLmix1&si=x).");
  ASSERT_TRUE(p) << p.error().display();
  EXPECT_EQ(p->source, "youtube");
  EXPECT_EQ(p->name, "Imported Mix");
  std::vector<std::string> titles;
  for (auto& e : p->entries) titles.push_back(e.title);
  // Pages 2 and 3 both end with "First Song again", whose video id equals that of the first entry.
  // Its absence here shows that repeats are dropped by id and that the first title stays.
  EXPECT_EQ(titles, (std::vector<std::string>{"First Song", "Second Song", "Song 2.0", "Song 2.1", "Song 3.0"}));
  // A YouTube row already names its video, so the entry arrives matched and needs no search.
  ASSERT_TRUE(p->entries[0].matched);
  EXPECT_EQ(p->entries[0].matched->source, "youtube");
  EXPECT_EQ(p->entries[0].matched->id, "vidAAAAAAA1");
  EXPECT_EQ(p->entries[0].artist, "Band One");
  EXPECT_DOUBLE_EQ(p->entries[0].duration_sec, 201);

  auto log = browse_requests();
  ASSERT_EQ(log.size(), 3u);
  // The browse id is the list id behind a "VL" prefix: PLmix1 becomes VLPLmix1.
  EXPECT_EQ(json::parse(log[0].body)["browseId"], "VLPLmix1");
  EXPECT_EQ(json::parse(log[0].body)["context"]["client"]["visitorData"], "CgtWaXNpdG9yMTIzNDU%3D");
  EXPECT_EQ(json::parse(log[1].body)["continuation"], "page-2");
  EXPECT_EQ(json::parse(log[2].body)["continuation"], "page-3");
}

TEST_F(Preview, YoutubeLimitsOfPagesAndItems) {
  // Endless pages of one fresh row: exactly 40 answers are read.
  server().route("POST", "/ytm/youtubei/v1/browse", [](const test::RecordedRequest& req) {
    json body = json::parse(req.body);
    if (body.contains("browseId")) return Reply::json(yt_page(1, 1, false));
    std::string token = body["continuation"];
    // The prefix "page-" is five characters long, so "page-7" gives 7. The answer is then page 7,
    // whose token is "page-8", and the chain would go on for ever without a limit in the reader.
    return Reply::json(yt_page(std::stoi(token.substr(5)), 1, false));
  });
  auto p = preview_link("https://www.youtube.com/playlist?list=VL");
  ASSERT_TRUE(p) << p.error().display();
  EXPECT_EQ(browse_requests().size(), 40u);
  // A list id that already starts with "VL" gets no second prefix.
  EXPECT_EQ(json::parse(browse_requests()[0].body)["browseId"], "VL");
  EXPECT_EQ(p->entries.size(), 41u);  // 40 fresh rows and the repeated one
  // Generated pages carry no list title, so the name falls back to the provider's own.
  EXPECT_EQ(p->name, "YouTube");

  // 300 fresh rows a page: the fourth page passes 1000, no request follows it.
  server().clear_log();
  server().route("POST", "/ytm/youtubei/v1/browse", [](const test::RecordedRequest& req) {
    json body = json::parse(req.body);
    // The opening request has no token to read a number from, so it counts as page 1.
    int page = body.contains("browseId") ? 1 : std::stoi(body["continuation"].get<std::string>().substr(5));
    return Reply::json(yt_page(page, 300, false));
  });
  p = preview_link("https://youtu.be/x?list=PLbig");
  ASSERT_TRUE(p) << p.error().display();
  // The first page gives 301 entries, its 300 rows and the repeated video. The next two bring the
  // total to 601 and 901, still below the limit, so a fourth is needed. That one would make 1201,
  // and the list is cut to exactly 1000.
  EXPECT_EQ(browse_requests().size(), 4u);
  EXPECT_EQ(p->entries.size(), 1000u);

  // A token that is a number ends the paging.
  server().clear_log();
  // The same answer is given to every request, so if the number were taken for a token, a second
  // request would show up in the log.
  server().route("POST", "/ytm/youtubei/v1/browse", Reply::json(yt_page(1, 2, false, json(17))));
  p = preview_link("https://www.youtube.com/playlist?list=PLnum");
  ASSERT_TRUE(p);
  EXPECT_EQ(browse_requests().size(), 1u);
  // Two fresh rows and the video that is new here: the entries read before the bad token are kept.
  EXPECT_EQ(p->entries.size(), 3u);
}

TEST_F(Preview, YoutubeFailures) {
  // A watch address without a list parameter is refused, while the youtu.be address with one is
  // accepted in the test above.
  auto no_list = preview_link("https://www.youtube.com/watch?v=abc");
  ASSERT_FALSE(no_list);
  EXPECT_EQ(no_list.error().display(), kNeedYoutubeList);

  server().route("POST", "/ytm/youtubei/v1/browse", [](const test::RecordedRequest& req) {
    json body = json::parse(req.body);
    // The first page succeeds and only the continuation fails. The expected result is an error, so
    // a list broken off half way must not pass for a complete one.
    if (body.contains("browseId")) return Reply::json(yt_page(1, 1, false));
    return Reply::status_only(500);
  });
  auto broken = preview_link("https://www.youtube.com/playlist?list=PLx");
  ASSERT_FALSE(broken);
  EXPECT_NE(broken.error().display().find("500"), std::string::npos) << broken.error().display();
}

TEST_F(Preview, SoundcloudSetWithStubBatches) {
  server().route("GET", "/sc/resolve", [](const test::RecordedRequest& req) {
    // Answers depend on the exact address. The link below uses the mobile host, so it reaches the
    // saved set only if the host is rewritten to soundcloud.com before the request; otherwise it
    // would get the "comment" answer.
    const auto url = req.query_param("url").value_or("");
    if (url == "https://soundcloud.com/dj/sets/night") return Reply::json(fixture_text("sc_resolve_set.json"));
    if (url == "https://soundcloud.com/some-user") return Reply::json(fixture_text("sc_resolve_user.json"));
    return Reply::json(R"({"kind":"comment"})");
  });
  server().route("GET", "/sc/tracks", Reply::json(fixture_text("sc_tracks_batch.json")));
  auto p = preview_link("https://m.soundcloud.com/dj/sets/night");
  ASSERT_TRUE(p) << p.error().display();
  EXPECT_EQ(p->source, "soundcloud");
  EXPECT_EQ(p->name, "Night Set");
  std::vector<std::string> titles;
  for (auto& e : p->entries) titles.push_back(e.title);
  // The two stubs come back from a separate request and still stand in their places in the set,
  // between the full tracks.
  EXPECT_EQ(titles, (std::vector<std::string>{"Full One", "Stub Two", "Snippet", "Stub Four"}));
  EXPECT_TRUE(p->entries[0].matched);
  EXPECT_TRUE(p->entries[1].matched);
  // This artist is known only after the batch answer has been merged into the stub.
  EXPECT_EQ(p->entries[1].artist, "Real Two");
  EXPECT_FALSE(p->entries[2].matched);  // a preview only
  EXPECT_FALSE(p->entries[3].matched);  // nothing to play
  int batches = 0;
  for (auto& r : server().requests())
    if (r.path == "/sc/tracks") {
      ++batches;
      // Just the ids of the stubs are asked for, both in a single request. Tracks that came whole
      // with the set are not fetched again.
      EXPECT_EQ(r.query_param("ids"), "12,14");
      EXPECT_EQ(r.query_param("client_id"), "a1B2c3D4e5F6g7H8i9J0kLmNoPqRsTuV");
    }
  EXPECT_EQ(batches, 1);

  // The address resolves to a kind that holds no list, and the error names the link so that the
  // user can see which one was meant.
  auto other = preview_link("https://soundcloud.com/dj/comment");
  ASSERT_FALSE(other);
  EXPECT_NE(other.error().display().find("https://soundcloud.com/dj/comment"), std::string::npos);

  // The www host is refused, unlike the mobile host above.
  auto www = preview_link("https://www.soundcloud.com/dj/sets/night");
  ASSERT_FALSE(www);
  EXPECT_EQ(www.error().display(), kBadSoundcloudLink);
}

TEST_F(Preview, SoundcloudBigSetStubsFetchedFiftyAtATimeInSetOrder) {
  json tracks = json::array();
  for (int i = 0; i < 1200; ++i) {
    // Even ids come with a title and odd ids without one, which makes every second element a stub
    // to be fetched.
    if (i % 2 == 0)
      tracks.push_back({{"kind", "track"}, {"id", i}, {"title", "T" + std::to_string(i)}});
    else
      tracks.push_back({{"kind", "track"}, {"id", i}});
  }
  server().route("GET", "/sc/resolve",
                 Reply::json(json{{"kind", "playlist"}, {"title", "Big"}, {"tracks", tracks}}.dump()));
  // Atomic because the handler may run on a thread of the server while the test reads the count.
  std::atomic<int> batches{0};
  server().route("GET", "/sc/tracks", [&](const test::RecordedRequest& req) {
    ++batches;
    std::vector<int> ids;
    std::string list = req.query_param("ids").value_or("");
    for (size_t at = 0; at < list.size();) {
      size_t comma = list.find(',', at);
      // For the last id comma is npos, and the huge length that results is clamped by substr to
      // the rest of the string.
      ids.push_back(std::stoi(list.substr(at, comma - at)));
      at = comma == std::string::npos ? list.size() : comma + 1;
    }
    EXPECT_LE(ids.size(), 50u);
    // The stubs are the odd ids in rising order, so the first batch holds 1 to 99 and the second
    // 101 to 199. Failing on 101 loses exactly that second batch.
    if (std::find(ids.begin(), ids.end(), 101) != ids.end()) return Reply::status_only(500);  // this batch is lost
    json out = json::array();
    // Reversed on purpose: the reader has to place the answers by id and cannot rely on their
    // position.
    for (auto it = ids.rbegin(); it != ids.rend(); ++it)  // answered in another order
      out.push_back({{"kind", "track"}, {"id", *it}, {"title", "T" + std::to_string(*it)}});
    return Reply::json(out.dump());
  });
  auto p = preview_link("https://soundcloud.com/dj/sets/big");
  ASSERT_TRUE(p) << p.error().display();
  // At 50 ids a request, 500 stubs take 10 requests. The lost batch is counted once, so it is not
  // tried again.
  EXPECT_EQ(batches.load(), 10);  // 500 stubs among the first 1000 elements
  // Of the first 1000 elements only the 50 stubs of the failed batch are missing. One failed batch
  // costs its own tracks and not the whole set.
  ASSERT_EQ(p->entries.size(), 950u);
  int last = -1;
  for (auto& e : p->entries) {
    const int id = std::stoi(e.title.substr(1));
    // Strictly rising ids prove the set order and the absence of duplicates in one check.
    EXPECT_GT(id, last);
    EXPECT_LT(id, 1000);
    EXPECT_FALSE(id % 2 == 1 && id >= 100 && id < 200) << id;  // the lost batch
    last = id;
  }
}

TEST_F(Preview, SoundcloudLikesAreCutAtTwoHundred) {
  server().route("GET", "/sc/resolve", Reply::json(fixture_text("sc_resolve_user.json")));
  json collection = json::array();
  // The server offers 250 likes although the request asks for at most 200, so the cut seen below
  // must be made by the reader itself.
  for (int i = 0; i < 250; ++i)
    collection.push_back({{"track", {{"kind", "track"}, {"id", 1000 + i}, {"title", "Liked " + std::to_string(i)}}}});
  server().route("GET", "/sc/users/77/likes", Reply::json(json{{"collection", collection}}.dump()));
  server().route("GET", "/sc/users/77/tracks", Reply::json(R"({"collection":[]})"));
  auto p = preview_link("https://soundcloud.com/some-user/likes/");
  ASSERT_TRUE(p) << p.error().display();
  EXPECT_EQ(p->name, "Лайки Some User");
  EXPECT_EQ(p->entries.size(), 200u);
  bool asked = false;
  for (auto& r : server().requests())
    if (r.path == "/sc/resolve") {
      // The "/likes/" ending, with its slash, is taken off before the user is resolved; it only
      // selects which of the user's lists is read.
      EXPECT_EQ(r.query_param("url"), "https://soundcloud.com/some-user");
      asked = true;
    } else if (r.path == "/sc/users/77/likes") {
      EXPECT_EQ(r.query_param("limit"), "200");
    }
  // The checks in the loop run only for requests that were logged, so this flag keeps the test
  // from passing when none was sent.
  EXPECT_TRUE(asked);

  // Without the ending the same user link leads to the uploaded tracks. That list is empty here,
  // which is an error and not an empty preview.
  auto tracks = preview_link("https://soundcloud.com/some-user");
  ASSERT_FALSE(tracks);
  EXPECT_EQ(tracks.error().display(), kNoTracksInLink);
}

TEST_F(Preview, SpotifyAndYandexLinksReachTheirReaders) {
  server().route("GET", "/sp/embed/album/alb1", Reply::text(200, fixture_text("spotify_playlist_embed.html")));
  // The URI form has no host or path; its kind and id lead to the same embed address as a web link
  // would.
  auto sp = preview_link("spotify:album:alb1");
  ASSERT_TRUE(sp) << sp.error().display();
  EXPECT_EQ(sp->name, "Road Trip");

  auto artist = preview_link("https://open.spotify.com/artist/x");
  ASSERT_FALSE(artist);
  EXPECT_EQ(artist.error().display(), kNeedSpotifyList);

  // The id becomes part of a request path, so ".." must be refused before it can point elsewhere.
  auto dots = preview_link("https://open.spotify.com/playlist/..");
  ASSERT_FALSE(dots);
  EXPECT_EQ(dots.error().display(), kNeedSpotifyList);

  server().route("GET", "/ya/albums/42/with-tracks", Reply::json(fixture_text("yandex_album.json")));
  // The link names one track inside an album, yet the whole album is previewed: what follows the
  // album id is ignored.
  auto ya = preview_link("https://yandex.ru/music/album/42/track/7");
  ASSERT_TRUE(ya) << ya.error().display();
  EXPECT_EQ(ya->source, "yandex");
  EXPECT_EQ(ya->entries.size(), 3u);
}

TEST_F(Preview, SpotifyShortLinksFollowOnlySpotifyHostsAndFourHops) {
  // Adds the test server to the hosts that may be requested. Without it the first address itself
  // would be off the list.
  const std::string_view loopback[] = {"127.0.0.1"};
  server().route("GET", "/s1", Reply::redirect(301, server().url("/s2")));
  server().route("GET", "/s2", Reply::redirect(302, "https://open.spotify.com/playlist/abc?si=1"));
  auto ok = resolve_spotify_short_link(server().url("/s1"), loopback);
  ASSERT_TRUE(ok) << ok.error().display();
  // The Spotify web address is the goal of the chain. It is returned as soon as a redirect names
  // it and is not requested, hence two requests for two redirects.
  EXPECT_EQ(*ok, "https://open.spotify.com/playlist/abc?si=1");
  EXPECT_EQ(server().request_count(), 2u);
  EXPECT_NE(server().requests()[0].header("User-Agent")->find("Windows"), std::string::npos);

  // The web host only after a fifth redirect: the fifth request is never sent.
  server().clear_log();
  // Addresses h1 to h4 each point to the next one, and only h5 points to the web host.
  for (int i = 1; i <= 5; ++i)
    server().route("GET", "/h" + std::to_string(i),
                   Reply::redirect(302, i < 5 ? server().url("/h" + std::to_string(i + 1))
                                              : "https://open.spotify.com/playlist/late"));
  auto late = resolve_spotify_short_link(server().url("/h1"), loopback);
  ASSERT_TRUE(late);
  // After four requests the walk stops with the address that the fourth answer named. This is a
  // success value, so a caller must still check what kind of address it got.
  EXPECT_EQ(*late, server().url("/h5"));
  EXPECT_EQ(server().request_count(), 4u);

  // Another site in the chain is not followed.
  server().clear_log();
  server().route("GET", "/x1", Reply::redirect(302, "https://tracker.example/next"));
  auto away = resolve_spotify_short_link(server().url("/x1"), loopback);
  ASSERT_TRUE(away);
  // A refused redirect is no error either: the result is the last address that was allowed, here
  // the starting one.
  EXPECT_EQ(*away, server().url("/x1"));
  EXPECT_EQ(server().request_count(), 1u);
}

TEST_F(Preview, SoundcloudShortLinkLocation) {
  server().route("GET", "/on1", Reply::redirect(302, "https://soundcloud.com/a/sets/b?si=abc&utm=1"));
  server().route("GET", "/on2", Reply::status_only(200));
  auto a = resolve_soundcloud_short_link(server().url("/on1"));
  ASSERT_TRUE(a);
  // The query of the target is cut off, so sharing parameters do not travel on to the resolve
  // request.
  EXPECT_EQ(*a, "https://soundcloud.com/a/sets/b");
  auto b = resolve_soundcloud_short_link(server().url("/on2"));
  ASSERT_TRUE(b);
  // An answer without a redirect gives an empty string and not an error, so callers have to test
  // for both.
  EXPECT_EQ(*b, "");
}

}  // namespace
}  // namespace zevo::core::import
