// The Spotify and Yandex Music readers against saved answers on a loopback
// server.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "core/components/import/import_readers.h"
#include "core/components/import/tests/manual_clock.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_server.h"

namespace zevo::core::import {
namespace {

using test::fixture;
using test::Reply;
using test::TestServer;

std::string read_fixture(const char* name) { return test::read_file(fixture(std::string("import/") + name)); }

// Lets a test compare the number, order and text of the entries in one assertion.
std::vector<std::string> titles(const ImportPreview& p) {
  std::vector<std::string> out;
  for (auto& e : p.entries) out.push_back(e.title);
  return out;
}

// Each test has its own server here, at its own address. This works because the endpoints are read
// again for every fetch; were they stored on first use, later tests would ask a server that is
// gone.
class Readers : public ::testing::Test {
 protected:
  TestServer server;
  // The guards use server.url(), so they must be declared after the server, as members are built
  // in the order of declaration. This base has no closing slash on purpose: the Referer checked
  // below ends in one, so the reader has to add it.
  test::EnvGuard spotify{"ZEVO_SPOTIFY_WEB_BASE", server.url("/sp")};
  test::EnvGuard api{"ZEVO_YANDEX_MUSIC_API_BASE", server.url("/api/")};
  test::EnvGuard site{"ZEVO_YANDEX_MUSIC_SITE_BASE", server.url("/site/")};
  // Adds up the pauses the readers ask for, so tests can check the waiting time exactly.
  testing::ManualClock clock;
};

TEST_F(Readers, SpotifyPlaylistEntriesAndRequestHeaders) {
  server.route("GET", "/sp/embed/playlist/p1", Reply::text(200, read_fixture("spotify_playlist_embed.html"), "text/html"));
  auto r = fetch_spotify_list("playlist", "p1");
  ASSERT_TRUE(r) << r.error().display();
  EXPECT_EQ(r->source, "spotify");
  EXPECT_EQ(r->name, "Road Trip");
  ASSERT_EQ(titles(*r), (std::vector<std::string>{"Highway Song", "Night Drive", "Named Only", "Millis"}));
  EXPECT_EQ(r->entries[0].artist, "Band A, Band B");
  EXPECT_DOUBLE_EQ(r->entries[0].duration_sec, 215);
  EXPECT_EQ(r->entries[1].artist, "Solo, Guest");
  EXPECT_DOUBLE_EQ(r->entries[1].duration_sec, 183.5);
  EXPECT_EQ(r->entries[2].artist, "");
  EXPECT_DOUBLE_EQ(r->entries[2].duration_sec, 0);  // "duration" as a text wins over duration_ms
  EXPECT_DOUBLE_EQ(r->entries[3].duration_sec, -1);
  // Spotify gives only titles and artists to search by, so no entry may claim a playable match.
  for (auto& e : r->entries) EXPECT_FALSE(e.matched);

  auto log = server.requests();
  // A usable first answer ends the work: there is no second attempt and, as checked at the end, no
  // pause.
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].target, "/sp/embed/playlist/p1");
  EXPECT_NE(log[0].header("User-Agent")->find("Windows"), std::string::npos);
  EXPECT_EQ(log[0].header("Accept"), "text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8");
  EXPECT_EQ(log[0].header("Accept-Language"), "en-US,en;q=0.9");
  EXPECT_EQ(log[0].header("Referer"), server.url("/sp/"));
  EXPECT_EQ(clock.slept_ms(), 0);
}

TEST_F(Readers, SpotifyTrackPageFoundBySearchWithSingleQuotes) {
  server.route("GET", "/sp/embed/track/t1", Reply::text(200, read_fixture("spotify_track_embed.html"), "text/html"));
  auto r = fetch_spotify_list("track", "t1");
  ASSERT_TRUE(r) << r.error().display();
  EXPECT_EQ(r->name, "Spotify");  // a blank "name" wins over "title"
  ASSERT_EQ(r->entries.size(), 1u);
  // The entry of a track page takes its title from the same name, so the fallback shows up in both
  // places.
  EXPECT_EQ(r->entries[0].title, "Spotify");
  EXPECT_EQ(r->entries[0].artist, "Singer, Feat");
  EXPECT_DOUBLE_EQ(r->entries[0].duration_sec, 200);
}

TEST_F(Readers, SpotifyFailureTexts) {
  // Holds the answers to the first and the second attempt, and the text the user should get after
  // both.
  struct Case {
    Reply first, second;
    const char* error;
  };
  const std::string empty_list = R"(<script id="__NEXT_DATA__">{"props":{"pageProps":{"state":{"data":{"entity":{"name":"E","trackList":[]}}}}}}</script>)";
  // The mixed cases fix which failure wins. A 403 followed by a 404 counts as blocked, as does a
  // 503 followed by a page without data, so one sign of blocking outweighs a later answer. Only
  // when neither attempt shows blocking is the list reported as closed, which includes a readable
  // page with an empty track list.
  Case cases[] = {
      {Reply::status_only(429), Reply::status_only(429), kSpotifyBlocked},
      {Reply::status_only(403), Reply::status_only(404), kSpotifyBlocked},
      {Reply::status_only(404), Reply::status_only(404), kListClosed},
      {Reply::text(200, read_fixture("spotify_not_found_embed.html")),
       Reply::text(200, read_fixture("spotify_not_found_embed.html")), kListClosed},
      {Reply::text(200, empty_list), Reply::text(200, empty_list), kListClosed},
      {Reply::text(200, R"(<script id="__NEXT_DATA__">{"props":{"pageProps":{"statusCode":503}}}</script>)"),
       Reply::text(200, "<html>no data</html>"), kSpotifyBlocked},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.error);
    server.clear_log();
    server.route("GET", "/sp/embed/playlist/x", [&](const test::RecordedRequest& req) {
      // The attempts differ by the query string: the first sends none, the second adds
      // utm_source=generator.
      return req.query.empty() ? c.first : c.second;
    });
    auto r = fetch_spotify_list("playlist", "x");
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().display(), c.error);
    auto log = server.requests();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[1].target, "/sp/embed/playlist/x?utm_source=generator");
    // The second attempt also shows another browser identity than the first, which names Windows.
    EXPECT_NE(log[1].header("User-Agent")->find("Macintosh"), std::string::npos);
  }
  // There is one pause of 650 ms between the two attempts of each case, so six cases add up to
  // 3900 ms. A changed number of cases needs a changed factor.
  EXPECT_EQ(clock.slept_ms(), 650 * 6);
}

TEST_F(Readers, SpotifyTransportFailures) {
  // Attempt 1 dropped, attempt 2 answers: the preview of attempt 2.
  server.route("GET", "/sp/embed/album/a", [&](const test::RecordedRequest& req) {
    // A dropped connection gives no status at all, and must lead to the second attempt just like a
    // bad status does.
    return req.query.empty() ? Reply::dropped()
                             : Reply::text(200, read_fixture("spotify_playlist_embed.html"));
  });
  auto ok = fetch_spotify_list("album", "a");
  ASSERT_TRUE(ok) << ok.error().display();
  EXPECT_EQ(ok->name, "Road Trip");

  server.route("GET", "/sp/embed/album/b", Reply::dropped());
  auto bad = fetch_spotify_list("album", "b");
  ASSERT_FALSE(bad);
  // When neither attempt gets an answer, the transport error itself is shown, since nothing is
  // known about the list.
  EXPECT_TRUE(bad.error().display().starts_with("error sending request")) << bad.error().display();
}

TEST_F(Readers, YandexAlbumFromVolumesAndRequestHeaders) {
  server.route("GET", "/api/albums/42/with-tracks", Reply::json(read_fixture("yandex_album.json")));
  // Dropping "iframe" and "en" leaves album, 42, track, 9. The first two choose the album and the
  // rest is ignored.
  auto r = fetch_yandex_list({"iframe", "album", "42", "en", "track", "9"});
  ASSERT_TRUE(r) << r.error().display();
  EXPECT_EQ(r->source, "yandex");
  EXPECT_EQ(r->name, "Album Title");
  // The album comes as volumes, which are read one after another into a flat list. An item without
  // a usable title leaves no gap or placeholder.
  ASSERT_EQ(titles(*r), (std::vector<std::string>{"One", "Two", "Four"}));
  EXPECT_EQ(r->entries[0].artist, "A, B");
  EXPECT_DOUBLE_EQ(r->entries[0].duration_sec, 183.5);
  // An artist with an empty name still counts as the first one, so the separator is written before
  // "C".
  EXPECT_EQ(r->entries[1].artist, ", C");
  EXPECT_DOUBLE_EQ(r->entries[1].duration_sec, 0);
  auto log = server.requests();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].header("X-Yandex-Music-Client"), "YandexMusicAndroid/24023621");
  EXPECT_EQ(log[0].header("Accept"), "application/json");
  EXPECT_EQ(log[0].header("Accept-Language"), "ru-RU,ru;q=0.9");
}

TEST_F(Readers, YandexSecondAttemptAndSiteFallback) {
  int api_calls = 0;
  server.route("GET", "/api/users/me/playlists/3", [&](const test::RecordedRequest&) {
    // The failed answer is readable JSON without a result, so it is kept aside while the second
    // attempt runs. The reader goes by the body and does not look at the 404 status.
    return ++api_calls == 1 ? Reply::json(read_fixture("yandex_error.json"), 404)
                            : Reply::json(R"({"result":{"title":"Second","tracks":[{"track":{"title":"S"}}]}})");
  });
  auto r = fetch_yandex_list({"users", "me", "playlists", "3"});
  ASSERT_TRUE(r) << r.error().display();
  EXPECT_EQ(r->name, "Second");
  auto log = server.requests();
  ASSERT_EQ(log.size(), 2u);
  // The app identity belongs to the first attempt alone; the second one poses as a mobile browser.
  EXPECT_FALSE(log[1].header("X-Yandex-Music-Client"));
  EXPECT_NE(log[1].header("User-Agent")->find("Android"), std::string::npos);
  EXPECT_EQ(clock.slept_ms(), 900);

  server.clear_log();
  server.route("GET", "/api/users/me/playlists/4", Reply::json(read_fixture("yandex_error.json"), 404));
  server.route("GET", "/site/handlers/playlist.jsx", Reply::json(read_fixture("yandex_site_playlist.json")));
  // The singular "playlist" is accepted after a user as well, and the API is still asked under
  // "playlists".
  auto site = fetch_yandex_list({"users", "me", "playlist", "4"});
  ASSERT_TRUE(site) << site.error().display();
  // The title in this answer is a string, so it is used even though it is empty. The default name
  // is only for a title that is absent or of another type.
  EXPECT_EQ(site->name, "");
  // One item has its track inside a "track" member and the other is the track itself; both forms
  // are read.
  ASSERT_EQ(titles(*site), (std::vector<std::string>{"Wrapped", "Bare"}));
  EXPECT_EQ(site->entries[0].artist, "Кино");
  log = server.requests();
  // Two API attempts and then one site request. The site is asked only after both attempts have
  // brought no result.
  ASSERT_EQ(log.size(), 3u);
  EXPECT_EQ(log[2].target, "/site/handlers/playlist.jsx?owner=me&kinds=4");
  EXPECT_EQ(log[2].header("Referer"), server.url("/site/"));
  EXPECT_EQ(log[2].header("X-Retpath-Y"), server.url("/site/"));
  EXPECT_NE(log[2].header("Accept"), "application/json");  // none of its own
}

TEST_F(Readers, YandexFailures) {
  // The request count is checked along with the error: zero proves that a bad address was refused
  // before anything was sent.
  struct Case {
    std::vector<std::string> segs;
    const char* error;
    size_t requests;
  } cases[] = {
      {{"users", "me", "playlists"}, kNeedYandexList, 0},
      {{}, kNeedYandexList, 0},
      {{"ALBUM", "1"}, kNeedYandexList, 0},
      {{"album", ".."}, kNeedYandexList, 0},
      {{"users", "..", "playlists", "1"}, kNeedYandexList, 0},
      {{"playlist", "closed"}, kListClosed, 2},   // no site fallback for shared lists
      {{"album", "garbage"}, kYandexSilent, 2},
      {{"album", "empty"}, kYandexNoTracks, 1},
  };
  // Readable JSON without a result means a closed list, while the page that is not JSON counts as
  // silence. In the third route the result is there but its only title is blank, so one request is
  // enough and the list is reported as having no tracks.
  server.route("GET", "/api/playlist/closed", Reply::json(read_fixture("yandex_error.json")));
  server.route("GET", "/api/albums/garbage/with-tracks", Reply::text(200, "<html>"));
  server.route("GET", "/api/albums/empty/with-tracks", Reply::json(R"({"result":{"tracks":[{"title":" "}]}})"));
  for (auto& c : cases) {
    SCOPED_TRACE(c.error);
    server.clear_log();
    auto r = fetch_yandex_list(c.segs);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().display(), c.error);
    EXPECT_EQ(server.request_count(), c.requests);
  }
  // Both API attempts and the site fail in transport: the API's failure.
  server.route("GET", "/api/users/a/playlists/1", Reply::dropped());
  server.route("GET", "/site/handlers/playlist.jsx", Reply::dropped());
  auto r = fetch_yandex_list({"users", "a", "playlists", "1"});
  ASSERT_FALSE(r);
  // The error names the API path although the site request failed last, because the site's own
  // failure is not recorded.
  EXPECT_NE(r.error().display().find("/api/users/a/playlists/1"), std::string::npos) << r.error().display();
}

TEST_F(Readers, YandexItemBudget) {
  nlohmann::json tracks = nlohmann::json::array();
  // Three of the first 1000 items have blank titles, the last of them at the very edge of the
  // budget.
  for (int i = 0; i < 1200; ++i)
    tracks.push_back({{"title", (i == 3 || i == 500 || i == 999) ? " " : "T" + std::to_string(i)}});
  server.route("GET", "/api/playlist/big", Reply::json(nlohmann::json{{"result", {{"tracks", tracks}}}}.dump()));
  auto r = fetch_yandex_list({"playlist", "big"});
  ASSERT_TRUE(r);
  EXPECT_EQ(r->name, "Яндекс Музыка");
  // Blank items use up budget too, so 1000 items looked at give 997 entries. The last is T998,
  // since item 999 is blank and later ones are not reached. Were only entries counted, the list
  // would run on to T1002.
  EXPECT_EQ(r->entries.size(), 997u);
  EXPECT_EQ(r->entries.back().title, "T998");
}

}  // namespace
}  // namespace zevo::core::import
