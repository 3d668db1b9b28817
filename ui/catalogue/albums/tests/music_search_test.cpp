// MusicSearch over HTTPS to a loopback server replaying saved answers: the
// catalogue retries, the visitor data, and the two album roads (the "next"
// road of a YouTube track, the iTunes/Deezer candidate road).
#include "ui/catalogue/albums/music_search.h"

#include <gtest/gtest.h>

#include "tests/support/main_loop.h"
#include "tests/support/task_wait.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_server.h"
#include "toolkit/async/task.h"
#include "ui/catalogue/albums/tests/album_fakes.h"
#include "ui/catalogue/readers/tests/fixture_json.h"

namespace zevo::ui {
namespace {

using test::catalogueFixtureText;
using test::makeTrack;
using zevo::test::EnvGuard;
using zevo::test::Reply;

// Checks MusicSearch from the single request up to a whole album search, with saved catalogue
// answers served by a local TLS server. The environment guards point the catalogue addresses at
// that server, and each test routes just the paths it needs. The first tests call getJson and
// musicApiRequest directly to fix the rules for retries and visitor data. The last two run
// findAlbum and let one road answer while the other is not needed or cannot work. hits() counts
// the recorded requests, since a retry or a skipped step often shows only there. The guards and
// the HTTP client must be in place before the search is built.
class MusicSearchTest : public ::testing::Test {
 protected:
  MusicSearchTest()
      : ca_("ZEVO_TEST_CA_FILE", server_.ca_file().string()),
        itunes_("ZEVO_ITUNES_URL", server_.url("/itunes")),
        deezer_("ZEVO_DEEZER_URL", server_.url("/deezer")),
        music_("ZEVO_YT_MUSIC_URL", server_.url("/ytm")),
        http_(std::make_unique<OutsideHttp>()),
        search_(std::make_unique<MusicSearch>(*http_, native_)) {
    // The match memory is shared beyond this fixture, so a track matched by an earlier test could
    // otherwise take a slot in the album checked here.
    playableMatches().clear();
  }
  ~MusicSearchTest() override {
    // The search is destroyed while the server and the fake still exist. The loop then runs for
    // its whole limit, as the condition never becomes true, to let queued callbacks finish.
    search_.reset();
    zevo::test::pump_until([] { return false; }, 20);
  }
  template <class T>
  T run(kit::Task<T> t) {
    return zevo::test::finish_task(std::move(t));
  }
  static Reply fixture(const std::string& name) { return Reply::json(catalogueFixtureText(name)); }
  size_t hits(const std::string& path) const {
    size_t n = 0;
    for (const auto& r : server_.requests()) n += r.path == path ? 1 : 0;
    return n;
  }

  // The server is declared first because the guards below take their addresses from it, and it is
  // therefore also the last to be destroyed.
  zevo::test::TestServer server_{zevo::test::TestServer::Options{.tls = true}};
  EnvGuard ca_, itunes_, deezer_, music_;
  test::FakeNative native_;
  std::unique_ptr<OutsideHttp> http_;
  std::unique_ptr<MusicSearch> search_;
};

TEST_F(MusicSearchTest, CatalogueAnswersAreTriedTwiceOnlyAfter5xx) {
  server_.route("GET", "/itunes/flaky", Reply::status_only(503));
  // The 503 is permanent, so the call gives up after its second try and returns nothing instead of
  // going on.
  auto first = run(search_->getJson(server_.url("/itunes/flaky")));
  EXPECT_FALSE(first);
  EXPECT_EQ(hits("/itunes/flaky"), 2u);
  server_.route("GET", "/itunes/missing", Reply::status_only(404));
  EXPECT_FALSE(run(search_->getJson(server_.url("/itunes/missing"))));
  EXPECT_EQ(hits("/itunes/missing"), 1u) << "a 404 is not tried again";
  int n = 0;
  // The first request gets a 503 and later ones a good answer. The value read below can therefore
  // only come from the second try.
  server_.route("GET", "/itunes/recovers", [&n](const zevo::test::RecordedRequest&) {
    return ++n == 1 ? Reply::status_only(503) : Reply::json(R"({"second":true})");
  });
  auto second = run(search_->getJson(server_.url("/itunes/recovers")));
  ASSERT_TRUE(second);
  EXPECT_EQ((*second)["second"], true);
  // The answer is valid JSON with status 200, but callers look up fields by name, so an array is
  // treated as no answer.
  server_.route("GET", "/itunes/list", Reply::json("[1,2]"));
  EXPECT_FALSE(run(search_->getJson(server_.url("/itunes/list")))) << "not an object";
  server_.route("GET", "/itunes/hop", Reply::redirect(302, "http://127.0.0.1:1/x"));
  EXPECT_FALSE(run(search_->getJson(server_.url("/itunes/hop")))) << "https never turns into http";
}

TEST_F(MusicSearchTest, VisitorDataIsTheLongestQuotedTokenAndRenewedAfter403) {
  server_.route("GET", "/ytm/sw.js_data", fixture("ytm_sw_data.txt"));
  int posts = 0;
  std::vector<std::string> visitors;
  // The handler notes the visitor header of each post before it answers, including the one it
  // refuses with a 403.
  server_.route("POST", "/ytm/youtubei/v1/search", [&](const zevo::test::RecordedRequest& r) {
    visitors.push_back(r.header("X-Goog-Visitor-Id").value_or(""));
    return ++posts == 1 ? Reply::status_only(403) : Reply::json(R"({"ok":1})");
  });
  auto answer = run(search_->musicApiRequest("search", Json{{"query", "q"}}));
  ASSERT_TRUE(answer);
  // The size is asserted before visitors[0] is read. Two entries also show that the request was
  // sent once more after the 403, and not more often.
  ASSERT_EQ(visitors.size(), 2u);
  EXPECT_EQ(visitors[0], "CgtWaXNpdG9yMTIzNDU2Nzg5MCiAgICA");
  // The order is visitor data, a refused post, visitor data again, then the post that succeeds.
  // Keeping the old data would leave this count at 1.
  EXPECT_EQ(hits("/ytm/sw.js_data"), 2u) << "the 403 dropped the visitor data";
  // The last recorded request is the successful post. Its body shows that the caller's own fields
  // are kept beside the client context added to them.
  const auto posted = server_.requests().back();
  EXPECT_EQ(posted.header("Origin"), server_.url("/ytm"));
  const Json body = Json::parse(posted.body);
  EXPECT_EQ(body["context"]["client"]["clientName"], "WEB_REMIX");
  EXPECT_EQ(body["query"], "q");
}

TEST_F(MusicSearchTest, NoVisitorDataMeansNoRequest) {
  // Two quoted strings are present and neither is accepted as visitor data, not even "Cgshort",
  // which begins like the token expected in the test above but has only 7 characters.
  server_.route("GET", "/ytm/sw.js_data", Reply::text(200, R"(["nothing", "Cgshort"])"));
  server_.route("POST", "/ytm/youtubei/v1/next", Reply::json("{}"));
  EXPECT_FALSE(run(search_->musicApiRequest("next", Json::object())));
  // The data is looked for twice before the call gives up. The post is never sent, although its
  // route would have answered.
  EXPECT_EQ(hits("/ytm/sw.js_data"), 2u);
  EXPECT_EQ(hits("/ytm/youtubei/v1/next"), 0u);
}

// The "next" answer links the album and "browse" delivers its page. With three tracks it is more
// than a single, so the search ends there without the other roads.
TEST_F(MusicSearchTest, AYouTubeTrackFindsItsAlbumThroughNext) {
  server_.route("GET", "/ytm/sw.js_data", fixture("ytm_sw_data.txt"));
  server_.route("POST", "/ytm/youtubei/v1/next", fixture("ytm_next.json"));
  server_.route("POST", "/ytm/youtubei/v1/browse", fixture("ytm_browse_album.json"));
  auto album = run(
      search_->findAlbum(makeTrack("youtube", "paperMoon01", "Paper Moon", "Nova Fields", 214)));
  ASSERT_TRUE(album);
  EXPECT_EQ(album->id, "MPREb_atlas0001");
  EXPECT_EQ(album->source, "youtube");
  EXPECT_EQ(album->title, "Night Atlas");
  EXPECT_EQ(album->artist, "Nova Fields");
  EXPECT_EQ(album->year, 2021);
  EXPECT_EQ(album->artwork, "https://lh3.googleusercontent.com/atlas=w800-h800-l90-rj");
  // The size is asserted because the lines below read tracks[1] and tracks[2].
  ASSERT_EQ(album->tracks.size(), 3u) << "a repeated video and the second shelf are left out";
  EXPECT_EQ(album->tracks[1].id, "paperMoon01");
  EXPECT_EQ(album->tracks[1].duration_sec, 214) << "the row's duration when the core knows none";
  EXPECT_EQ(album->tracks[2].id, "glassRiver1");
  EXPECT_EQ(album->tracks[2].artist, "Nova Fields, Tessa Vale");
  // The index counts from zero and points at the asked video, paperMoon01, which is tracks[1].
  EXPECT_EQ(album->index, 1);
  EXPECT_EQ(album->kind, "album");
  EXPECT_EQ(hits("/ytm/youtubei/v1/search"), 0u) << "no song search was needed";
  for (const auto& r : server_.requests()) {
    if (r.path == "/ytm/youtubei/v1/browse") {
      EXPECT_EQ(Json::parse(r.body)["browseId"], "MPREb_atlas0001");
    }
  }
}

TEST_F(MusicSearchTest, TheCandidateRoadMatchesACatalogueAlbum) {
  // Without visitor data no YouTube Music request can be sent, so the album has to come from the
  // iTunes and Deezer candidates.
  server_.route("GET", "/ytm/sw.js_data", Reply::status_only(404));
  server_.route("GET", "/itunes/search", fixture("itunes_song_search.json"));
  server_.route("GET", "/itunes/lookup", fixture("itunes_lookup.json"));
  server_.route("GET", "/deezer/search", fixture("deezer_song_search.json"));
  server_.route("GET", "/deezer/album/4002", fixture("deezer_album.json"));
  // The fake answers for four titles, each asked with "Nova Fields" in front. A catalogue song
  // credited to more artists is searched under another text, so the "Glass River" entry is not
  // reached. The length 0 stands for unknown and does not prevent a match.
  for (const char* title : {"Night Atlas", "Paper Moon", "Glass River", "Coda"})
    native_.searches[std::string("soundcloud:Nova Fields ") + title] = {
        makeTrack("soundcloud", std::string("sc-") + title, title, "Nova Fields", 0)};
  auto album =
      run(search_->findAlbum(makeTrack("soundcloud", "sc-up", "Paper Moon", "Nova Fields", 213)));
  ASSERT_TRUE(album);
  // The id joins the catalogue and its album number, while source names the provider most of the
  // tracks play from.
  EXPECT_EQ(album->id, "itunes:5102");
  EXPECT_EQ(album->title, "Night Atlas");
  EXPECT_EQ(album->source, "soundcloud");
  ASSERT_EQ(album->tracks.size(), 3u) << "nothing was found for the featuring credit's song";
  // The fake offers "sc-Paper Moon" for this title as well, but the track the user asked for takes
  // the slot.
  EXPECT_EQ(album->tracks[1].id, "sc-up") << "the asked track plays its own slot";
  EXPECT_EQ(album->tracks[1].title, "Paper Moon");
  EXPECT_EQ(album->tracks[2].title, "Coda");
  EXPECT_EQ(album->tracks[2].id, "sc-Coda");
  EXPECT_EQ(album->index, 1);
  EXPECT_EQ(album->artwork, "https://is1-ssl.mzstatic.com/image/thumb/Music/ef/01/600x600bb.jpg");
  // The requests are kept in a local so that the iterator found and the end it is compared with
  // belong to the same container.
  const auto lookups = server_.requests();
  auto lookup = std::find_if(lookups.begin(), lookups.end(),
                             [](const auto& r) { return r.path == "/itunes/lookup"; });
  // Asserted before lookup is dereferenced below. The id and country then show which candidate was
  // fetched, the same 5102 as in the album's id.
  ASSERT_NE(lookup, lookups.end());
  EXPECT_EQ(lookup->query_param("id"), "5102");
  EXPECT_EQ(lookup->query_param("country"), "US");
  EXPECT_EQ(hits("/deezer/album/4002"), 0u) << "iTunes answered first";
}

}  // namespace
}  // namespace zevo::ui
