// The album search's roads against small YouTube Music, iTunes and Deezer
// answers built in the test (each shows one case): the race between the
// roads, the rows the song search skips, the title-only retry of a
// SoundCloud upload, the artists of an album page, what the album search
// accepts, and which catalogue a candidate's album is fetched from.
#include <gtest/gtest.h>

#include <map>
#include <mutex>

#include "tests/support/main_loop.h"
#include "tests/support/task_wait.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_server.h"
#include "ui/catalogue/albums/music_search.h"
#include "ui/catalogue/albums/tests/album_fakes.h"

namespace zevo::ui {
namespace {

using test::makeTrack;
using zevo::test::EnvGuard;
using zevo::test::RecordedRequest;
using zevo::test::Reply;

// Each test scripts the server's answers, runs one MusicSearch call to its end, then checks both
// the album it returns and the requests the server recorded. The helpers build the nested JSON
// from the inside out: runs go into columns, columns into rows, and rows into a search answer or
// an album page. The fixture's handler picks an answer from searches, pages or nexts by a key
// taken from the request body. A search that leads to an album therefore needs a chain of scripts,
// where the album id in one answer is the key of the next. A missing link shows up as an empty
// answer, not as an error.
constexpr const char* kSongParams = "EgWKAQIIAWoKEAkQBRAKEAMQBA%3D%3D";
// These two values are the first half of a search script's key, so they must equal the params
// MusicSearch sends. If either side changes alone, no script is found and the search sees an empty
// object.
constexpr const char* kAlbumParams = "EgWKAQIYAWoKEAkQAxAEEAoQBQ%3D%3D";

// The items stay an array even when there is only one, since the readers expect a list of text
// pieces under "runs".
Json runs(std::initializer_list<Json> items) {
  return Json{{"runs", Json(items)}};
}
Json run(const std::string& text) {
  return Json{{"text", text}};
}
Json linkedRun(const std::string& text, const std::string& browseId) {
  return Json{{"text", text},
              {"navigationEndpoint", {{"browseEndpoint", {{"browseId", browseId}}}}}};
}
Json column(Json text) {
  return Json{{"musicResponsiveListItemFlexColumnRenderer", {{"text", std::move(text)}}}};
}

// A song-search or album-search row: its title column, a subtitle column
// (none when empty) and an album link in the subtitle when given.
Json searchRow(const std::string& video, const std::string& title, const std::string& subtitle,
               const std::string& albumId = {}) {
  // The link is a run of its own after the plain text, so "Nova Fields • 3:30" with an album id
  // becomes three runs: the text, a separator and the linked word "Album".
  Json sub = Json::array({run(subtitle)});
  if (!albumId.empty()) {
    sub.push_back(run(" • "));
    sub.push_back(linkedRun("Album", albumId));
  }
  Json row{{"flexColumns", Json::array({column(runs({run(title)})), column(Json{{"runs", sub}})})}};
  // Album rows pass an empty video and get no playlistItemData at all, which leaves the album link
  // as the only id in the row.
  if (!video.empty()) row["playlistItemData"] = {{"videoId", video}};
  return Json{{"musicResponsiveListItemRenderer", row}};
}
Json searchAnswer(std::vector<Json> rows) {
  return Json{{"contents", {{"musicShelfRenderer", {{"contents", rows}}}}}};
}

struct PageRow {
  std::string video, title, artist;  // an empty artist: no artist column
};
// An album page: its header (an empty artist: no artist in the header) and
// one shelf of rows.
Json browsePage(const std::string& title, const std::string& artist,
                const std::vector<PageRow>& rows) {
  Json header{{"title", runs({run(title)})}, {"subtitle", runs({run("Album • 2020")})}};
  if (!artist.empty()) header["straplineTextOne"] = runs({run(artist)});
  Json contents = Json::array();
  for (const PageRow& r : rows) {
    Json columns = Json::array({column(runs({run(r.title)}))});
    // The column is left out, not added with empty text, so a test can make the reader look
    // elsewhere for the row's artist.
    if (!r.artist.empty()) columns.push_back(column(runs({run(r.artist)})));
    contents.push_back(
        {{"musicResponsiveListItemRenderer",
          {{"playlistItemData", {{"videoId", r.video}}},
           {"flexColumns", columns},
           {"fixedColumns", Json::array({Json{{"musicResponsiveListItemFixedColumnRenderer",
                                               {{"text", runs({run("3:30")})}}}}})}}}});
  }
  return Json{{"header", {{"musicResponsiveHeaderRenderer", header}}},
              {"contents", {{"musicShelfRenderer", {{"contents", contents}}}}}};
}
// A "next" answer whose entry for the video links its album (none: no link).
Json nextAnswer(const std::string& video, const std::string& albumId = {}) {
  // The title "x" equals none of the asked songs, so a test that finds its album through this
  // entry cannot owe it to the title.
  Json entry{{"videoId", video}, {"title", runs({run("x")})}};
  if (!albumId.empty()) entry["longBylineText"] = runs({linkedRun("Album", albumId)});
  return Json{{"contents", Json::array({Json{{"playlistPanelVideoRenderer", entry}}})}};
}

class AlbumRoadsTest : public ::testing::Test {
 protected:
  // The initialisers depend on the member order: the server must exist before its addresses go
  // into the environment, and the guards must be set before OutsideHttp and MusicSearch are built.
  AlbumRoadsTest()
      : ca_("ZEVO_TEST_CA_FILE", server_.ca_file().string()),
        itunes_("ZEVO_ITUNES_URL", server_.url("/itunes")),
        deezer_("ZEVO_DEEZER_URL", server_.url("/deezer")),
        music_("ZEVO_YT_MUSIC_URL", server_.url("/ytm")),
        http_(std::make_unique<OutsideHttp>()),
        search_(std::make_unique<MusicSearch>(*http_, native_)) {
    // The match memory lives outside the fixture, so matches left by an earlier test could
    // otherwise answer for this one.
    playableMatches().clear();
    // MusicSearch needs visitor data before it posts to YouTube Music. Without this route no
    // scripted answer would ever be asked for.
    server_.route("GET", "/ytm/sw.js_data", Reply::text(200, R"(["CgtWaXNpdG9yMTIzNDU2"])"));
    // Every YouTube Music answer comes from the scripts below; anything not
    // scripted answers an empty object.
    for (const char* endpoint : {"search", "browse", "next"}) {
      const std::string name = endpoint;
      // The name is captured by value because the handler runs on later requests, when the loop
      // and its local string are gone.
      server_.route("POST", "/ytm/youtubei/v1/" + name, [this, name](const RecordedRequest& r) {
        const Json body = Json::parse(r.body);
        // The song and album searches share one endpoint, so their key joins params and query, for
        // instance kSongParams, a bar, then "Nova Fields Paper Moon". Browse and next are keyed by
        // the bare id.
        std::string key;
        if (name == "search") key = body.value("params", "") + "|" + body.value("query", "");
        if (name == "browse") key = body.value("browseId", "");
        if (name == "next") key = body.value("videoId", "");
        std::lock_guard lock(scriptsMutex_);
        auto& answers = name == "search" ? searches : name == "browse" ? pages : nexts;
        auto it = answers.find(key);
        return Reply::json(it == answers.end() ? "{}" : it->second.dump());
      });
    }
    // One body serves both catalogues as "nothing found": "results" is the list read from iTunes
    // and "data" the one from Deezer. A test that wants a candidate routes the same path again
    // with its own answer.
    for (const char* path : {"/itunes/search", "/deezer/search", "/itunes/lookup"})
      server_.route("GET", path, Reply::json(R"({"results":[],"data":[]})"));
  }
  ~AlbumRoadsTest() override {
    // The search goes first, then the main loop runs for the whole limit because the condition
    // never holds. Callbacks still queued can so finish while the server, the fake and the HTTP
    // client exist.
    search_.reset();
    zevo::test::pump_until([] { return false; }, 20);
  }
  template <class T>
  T await(kit::Task<T> t) {
    // The longer limit leaves time for searches that go through several requests one after
    // another, such as search, next and browse.
    return zevo::test::finish_task(std::move(t), 20000);
  }
  // Both kinds of YouTube Music search arrive at the same path, so a count for that path covers
  // them together.
  std::vector<RecordedRequest> requestsTo(const std::string& path) const {
    std::vector<RecordedRequest> out;
    for (const auto& r : server_.requests())
      if (r.path == path) out.push_back(r);
    return out;
  }
  static std::string song(const std::string& query) {
    return std::string(kSongParams) + "|" + query;
  }
  static std::string albums(const std::string& query) {
    return std::string(kAlbumParams) + "|" + query;
  }

  // Members are destroyed from the last to the first. MusicSearch holds http_ and native_ by
  // reference and must stay below them, and the server stays on top to outlive everything that
  // sends it requests.
  zevo::test::TestServer server_{zevo::test::TestServer::Options{.tls = true}};
  EnvGuard ca_, itunes_, deezer_, music_;
  test::FakeNative native_;
  std::unique_ptr<OutsideHttp> http_;
  std::unique_ptr<MusicSearch> search_;
  // Written by the test between searches, read by the server's thread.
  std::mutex scriptsMutex_;
  // The handler reads these under scriptsMutex_. A test that changes them after its first request
  // has to take the lock as well.
  std::map<std::string, Json> searches, pages, nexts;
};

// The album found through "next" has only two tracks, which does not end the search. The other
// roads still run, and when they bring nothing the two-track release is returned after all.
TEST_F(AlbumRoadsTest, ASingleFromNextIsTheResultWhenBothRoadsFindNothing) {
  nexts["askedVideo1"] = nextAnswer("askedVideo1", "MPREb_single1");
  pages["MPREb_single1"] =
      browsePage("Paper Moon", "Nova Fields",
                 {{"askedVideo1", "Paper Moon", "Nova Fields"},
                  {"bSideVideo1", "Paper Moon (Instrumental)", "Nova Fields"}});
  auto album = await(
      search_->findAlbum(makeTrack("youtube", "askedVideo1", "Paper Moon", "Nova Fields", 210)));
  ASSERT_TRUE(album);
  EXPECT_EQ(album->id, "MPREb_single1");
  EXPECT_EQ(album->tracks.size(), 2u);
  // Exactly one also shows that no album search was posted: the empty iTunes and Deezer answers
  // gave no candidate to look up.
  EXPECT_EQ(requestsTo("/ytm/youtubei/v1/search").size(), 1u) << "the song search ran and failed";
}

// The asked track comes from SoundCloud, so it has no YouTube video id to start from and only the
// two roads described below can find an album.
TEST_F(AlbumRoadsTest, OfTwoRoadsTheAlbumOfMoreThanTwoTracksWins) {
  // The song-search road finds a 2-track release, the candidate road (an
  // iTunes candidate looked up as an album on YouTube Music) a 3-track one.
  searches[song("Nova Fields Paper Moon")] =
      searchAnswer({searchRow("paperMoon01", "Paper Moon", "Nova Fields • 3:30", "MPREb_small01")});
  pages["MPREb_small01"] = browsePage(
      "Paper Moon", "Nova Fields",
      {{"paperMoon01", "Paper Moon", "Nova Fields"}, {"paperMoon02", "Paper Moon (Edit)", ""}});
  // The candidate fits the asked song in title, artist and length: 210000 ms are the 210 s passed
  // to makeTrack. Its collectionName gives the second half of the album query scripted next.
  server_.route("GET", "/itunes/search",
                Reply::json(R"({"results":[{"collectionId":77,"trackName":"Paper Moon",
                  "artistName":"Nova Fields","collectionName":"Night Atlas","trackCount":3,
                  "trackTimeMillis":210000}]})"));
  searches[albums("Nova Fields Night Atlas")] =
      searchAnswer({searchRow("", "Night Atlas", "Album • Nova Fields", "MPREb_big0001")});
  // The page lists the asked song among its three tracks, so it is accepted as that song's album
  // and not only for its title.
  pages["MPREb_big0001"] = browsePage("Night Atlas", "Nova Fields",
                                      {{"atlasVid001", "Night Atlas", ""},
                                       {"paperMoon01", "Paper Moon", ""},
                                       {"glassRiver1", "Glass River", ""}});
  auto album =
      await(search_->findAlbum(makeTrack("soundcloud", "sc-1", "Paper Moon", "Nova Fields", 210)));
  ASSERT_TRUE(album);
  EXPECT_EQ(album->id, "MPREb_big0001");
  EXPECT_EQ(album->tracks.size(), 3u);
}

// Neither row carries an album link, so the road has to ask "next" for a row's video. For the
// asked video that answer is already known to hold no album, and asking again would waste a
// request.
TEST_F(AlbumRoadsTest, TheSongSearchSkipsTheAskedVideoWithoutAnAlbum) {
  // "next" knows no album of the asked video; the song search lists the
  // asked video first (no album) and another upload whose "next" does.
  nexts["askedVideo1"] = nextAnswer("askedVideo1");
  searches[song("Nova Fields Paper Moon")] =
      searchAnswer({searchRow("askedVideo1", "Paper Moon", "Nova Fields • 3:30"),
                    searchRow("otherVideo1", "Paper Moon", "Nova Fields • 3:31")});
  nexts["otherVideo1"] = nextAnswer("otherVideo1", "MPREb_atlas001");
  pages["MPREb_atlas001"] = browsePage("Night Atlas", "Nova Fields",
                                       {{"atlasVid001", "Night Atlas", ""},
                                        {"otherVideo1", "Paper Moon", ""},
                                        {"glassRiver1", "Glass River", ""}});
  auto album = await(
      search_->findAlbum(makeTrack("youtube", "askedVideo1", "Paper Moon", "Nova Fields", 210)));
  ASSERT_TRUE(album);
  EXPECT_EQ(album->id, "MPREb_atlas001");
  std::vector<std::string> asked;
  for (const auto& r : requestsTo("/ytm/youtubei/v1/next"))
    asked.push_back(Json::parse(r.body).value("videoId", ""));
  // The one request for the asked video comes from the first step of findAlbum. A second would
  // mean that the song search did not skip its row.
  EXPECT_EQ(std::count(asked.begin(), asked.end(), "askedVideo1"), 1)
      << "the asked video is not asked again from the song search";
  EXPECT_EQ(std::count(asked.begin(), asked.end(), "otherVideo1"), 1);
}

TEST_F(AlbumRoadsTest, ASoundCloudUploadIsSearchedAgainByItsTitleAlone) {
  struct Case {
    const char* title;
    bool retried;
  };
  // One word can be too short to be searched alone: "Moonlight" with 9 letters is not retried,
  // "Moonlighters" with 12 is. "Paper Moon Night" shows that a title of several words is retried
  // too.
  const Case cases[] = {{"Paper Moon Night", true}, {"Moonlight", false}, {"Moonlighters", true}};
  for (const Case& c : cases) {
    // The log is cleared for each case, otherwise the counts below would include the requests of
    // the titles before it.
    server_.clear_log();
    // The fixture's empty catalogue answers make the first search fail, which is what brings the
    // retry into play. The uploader "nightdrive" stands in the artist's place there.
    auto none = await(
        search_->findAlbumCandidates(parseTrackIdentity(c.title, "nightdrive"),
                                     makeTrack("soundcloud", "sc-9", c.title, "nightdrive", 200)));
    EXPECT_TRUE(none.empty()) << c.title;
    std::vector<std::string> deezer, itunes;
    for (const auto& r : requestsTo("/deezer/search"))
      deezer.push_back(r.query_param("q").value_or(""));
    for (const auto& r : requestsTo("/itunes/search"))
      itunes.push_back(r.query_param("term").value_or(""));
    // The title must reach both catalogues exactly once and without the uploader's name, so a
    // retry sent to only one of them does not count.
    const bool titleAlone = std::count(deezer.begin(), deezer.end(), c.title) == 1 &&
                            std::count(itunes.begin(), itunes.end(), c.title) == 1;
    EXPECT_EQ(titleAlone, c.retried) << c.title;
    // A retried title makes two Deezer requests, the first search and the title alone. "Moonlight"
    // stops after the first.
    EXPECT_EQ(deezer.size(), c.retried ? 2u : 1u) << c.title;
  }
}

// The three pages together fix the order for the album artist: the page header, then the first
// artist found in a row, then the artist of the asked track. A row without an artist takes the
// album's.
TEST_F(AlbumRoadsTest, RowArtistsFallBackToTheAlbumArtistThenToTheAskedTrack) {
  const Track asked = makeTrack("youtube", "rowVideo001", "One", "Asked Artist", 200);
  // browsePage builds a Json while albumFromBrowsePage is given an OrderedJson, so the page goes
  // through its text form.
  auto withHeader = await(search_->albumFromBrowsePage(
      "MPREb_header1",
      OrderedJson::parse(browsePage("Split", "Header Artist",
                                    {{"rowVideo001", "One", ""}, {"rowVideo002", "Two", "Guest"}})
                             .dump()),
      asked));
  ASSERT_TRUE(withHeader);
  // The header wins although the second row names "Guest", and that row still keeps its own
  // artist.
  EXPECT_EQ(withHeader->artist, "Header Artist");
  EXPECT_EQ(withHeader->tracks[0].artist, "Header Artist") << "no artist column";
  EXPECT_EQ(withHeader->tracks[1].artist, "Guest");

  auto bare = await(search_->albumFromBrowsePage(
      "MPREb_bare001",
      OrderedJson::parse(
          browsePage("Bare", "", {{"rowVideo001", "One", ""}, {"rowVideo002", "Two", ""}}).dump()),
      asked));
  ASSERT_TRUE(bare);
  // Neither the header nor a row names an artist here, so "Asked Artist" is the last resort.
  EXPECT_EQ(bare->artist, "Asked Artist");

  auto fromRows = await(search_->albumFromBrowsePage(
      "MPREb_rows001",
      OrderedJson::parse(
          browsePage("Rows", "", {{"rowVideo001", "One", ""}, {"rowVideo002", "Two", "Row Artist"}})
              .dump()),
      asked));
  ASSERT_TRUE(fromRows);
  EXPECT_EQ(fromRows->artist, "Row Artist");
  EXPECT_EQ(fromRows->tracks[0].artist, "Row Artist") << "the first row artist fills the others";
}

TEST_F(AlbumRoadsTest, TheAlbumSearchAcceptsAnAlbumWithoutTheAskedTrackOnlyOnAClearMatch) {
  struct Case {
    const char* name;
    std::string pageTitle, pageArtist;
    std::vector<PageRow> rows;
    bool accepted;
  };
  // The first three pages lack the asked video, and the second and third each break one condition
  // of the first: enough tracks, or the right artist. The last has one track and a different
  // title, yet holding askedVid001 is enough.
  const std::vector<Case> cases = {
      {"title, artist and two tracks",
       "Night Atlas",
       "Nova Fields",
       {{"atlasVid001", "Intro", ""}, {"atlasVid002", "Outro", ""}},
       true},
      {"one track", "Night Atlas", "Nova Fields", {{"atlasVid001", "Intro", ""}}, false},
      {"another artist",
       "Night Atlas",
       "Tessa Vale",
       {{"atlasVid001", "Intro", ""}, {"atlasVid002", "Outro", ""}},
       false},
      {"holds the asked track",
       "Night Atlas (Live)",
       "Nova Fields",
       {{"askedVid001", "Paper Moon", ""}},
       true},
  };
  AlbumCandidate candidate;
  candidate.title = "Night Atlas";
  candidate.artist = "Nova Fields";
  const Track asked = makeTrack("youtube", "askedVid001", "Paper Moon", "Nova Fields", 210);
  // The search row is the same in every case and names Nova Fields, so a refusal can only come
  // from what the browsed page says.
  searches[albums("Nova Fields Night Atlas")] =
      searchAnswer({searchRow("", "Night Atlas", "Album • Nova Fields", "MPREb_case001")});
  for (const Case& c : cases) {
    {
      // The server's thread has been running since the fixture was built and reads this map while
      // it answers, so the page is swapped under the lock.
      std::lock_guard lock(scriptsMutex_);
      pages["MPREb_case001"] = browsePage(c.pageTitle, c.pageArtist, c.rows);
    }
    auto album = await(search_->searchAlbumOnMusicApi(
        candidate, parseTrackIdentity(asked.title, asked.artist), asked));
    EXPECT_EQ(album.has_value(), c.accepted) << c.name;
  }
}

TEST_F(AlbumRoadsTest, ACandidateIsFetchedFromTheCatalogueItNames) {
  server_.route("GET", "/deezer/album/4002",
                Reply::json(R"({"title":"Night Atlas","artist":{"name":"Nova Fields"},
                  "tracks":{"data":[{"title":"Paper Moon","duration":210}]}})"));
  // A lookup answer mixes both kinds of entry in one list: the collection entry gives the album's
  // title and artist, the track entry its song.
  server_.route(
      "GET", "/itunes/lookup",
      Reply::json(R"({"results":[{"wrapperType":"collection","collectionName":"Night Atlas",
                  "artistName":"Nova Fields"},{"wrapperType":"track","trackName":"Paper Moon"}]})"));
  // Each candidate carries the id of one catalogue only, so there is just one place its album can
  // come from.
  AlbumCandidate deezerOnly;
  deezerOnly.deezerId = 4002;
  AlbumCandidate itunesOnly;
  itunesOnly.itunesId = 5102;
  itunesOnly.country = "US";
  // The flag must not change the outcome: with a single id to go by, the same catalogue answers
  // for both values and the other receives no request.
  for (bool cyrillic : {false, true}) {
    server_.clear_log();
    auto a = await(search_->fetchCandidateAlbum(deezerOnly, cyrillic));
    ASSERT_TRUE(a);
    EXPECT_EQ(a->source, "deezer");
    EXPECT_TRUE(requestsTo("/itunes/lookup").empty());
    // The Deezer fetch just above is still in the log. Without clearing it the last check of the
    // loop would count that request.
    server_.clear_log();
    auto b = await(search_->fetchCandidateAlbum(itunesOnly, cyrillic));
    ASSERT_TRUE(b);
    EXPECT_EQ(b->source, "itunes");
    EXPECT_EQ(requestsTo("/deezer/album/4002").size(), 0u);
  }
}

}  // namespace
}  // namespace zevo::ui
