// The album resolver on a virtual clock: shared lookups, the lifetimes of
// hits and misses, forced lookups, the retry, the prefetch of the playing
// track, the service's album answers and the catalogue step's limit.
#include <gtest/gtest.h>

#include "tests/support/test_server.h"
#include "toolkit/async/combinators.h"
#include "toolkit/net/http_types.h"
#include "ui/catalogue/albums/tests/resolver_fixture.h"

namespace zevo::ui {
namespace {

using namespace std::chrono_literals;
using test::makeTrack;
using test::serviceAlbum;
using zevo::test::Reply;

// Adds to the shared fixture one track to ask about and one scripted album that holds it, so that
// most tests need to set only delays and errors.
class AlbumResolverTest : public test::ResolverTest {
 protected:
  // The script ignores which track was asked and returns the same album each time. It captures the
  // ids by copy, since it runs long after this call has returned. With the default ids, song_ (v2)
  // sits at index 1.
  void answerAlbum(std::vector<std::string> ids = {"v1", "v2", "v3"}) {
    sources_.resolve = [ids](const Track&) { return serviceAlbum("Night Atlas", ids); };
  }
  const Track song_ = makeTrack("youtube", "v2", "Song v2", "Nova Fields", 200);
};

// The hit is stored at 100 ms on the clock. 29 min 59 s later it still answers, and one second
// more, at exactly 30 min, it no longer does: the end of the lifetime is exclusive.
TEST_F(AlbumResolverTest, EqualLookupsShareOneRequestAndHitsLiveThirtyMinutes) {
  answerAlbum();
  // Keeps the first request open while the second lookup starts. Without the delay the second
  // could be answered from memory, and the count of one would prove nothing about sharing.
  sources_.resolveDelay = 100ms;
  auto a = resolver_.lookup(song_);
  auto b = resolver_.lookup(song_);
  advance(100ms);
  auto first = await(std::move(a)), second = await(std::move(b));
  ASSERT_TRUE(first);
  EXPECT_EQ(sources_.resolveCalls, 1);
  EXPECT_EQ(first->title, "Night Atlas");
  EXPECT_EQ(first->index, 1) << "the asked track's place";
  EXPECT_EQ(second, first);
  // Another track of the album is answered from memory, with its own index.
  auto other = resolver_.cachedFor(first->tracks[2]);
  ASSERT_TRUE(other);
  EXPECT_EQ(other->index, 2);
  // The lookups below are awaited without moving the clock, so the script has to answer without a
  // delay from here on.
  sources_.resolveDelay = 0ms;
  advance(29min + 59s);
  EXPECT_TRUE(await(resolver_.lookup(song_)));
  EXPECT_EQ(sources_.resolveCalls, 1);
  advance(1s);
  EXPECT_FALSE(resolver_.cachedFor(song_)) << "a hit lives 30 min";
  EXPECT_TRUE(await(resolver_.lookup(song_)));
  EXPECT_EQ(sources_.resolveCalls, 2);
}

// With no script set, the service answers an empty object, which counts as a miss. 4999 ms later
// the miss still answers; at 5000 ms the service is asked again.
TEST_F(AlbumResolverTest, AMissIsAnsweredForFiveSeconds) {
  EXPECT_FALSE(await(resolver_.lookup(song_)));
  EXPECT_EQ(sources_.resolveCalls, 1);
  EXPECT_EQ(sources_.musicAlbumCalls, 0) << "signed out: the album endpoint is never asked";
  advance(4999ms);
  EXPECT_FALSE(await(resolver_.lookup(song_)));
  EXPECT_EQ(sources_.resolveCalls, 1);
  advance(1ms);
  EXPECT_FALSE(await(resolver_.lookup(song_)));
  EXPECT_EQ(sources_.resolveCalls, 2);
}

TEST_F(AlbumResolverTest, ForcedLookupsRunApart) {
  answerAlbum();
  EXPECT_TRUE(await(resolver_.lookup(song_)));
  // Set only after the first lookup, which is the one that fills the memory and makes request
  // number one.
  sources_.resolveDelay = 50ms;
  auto normal = resolver_.lookup(song_);  // a live hit: no request
  auto forced = resolver_.lookup(song_, true);
  auto forcedAgain = resolver_.lookup(song_, true);
  // Checked before the clock moves: a forced lookup under way must not make an ordinary one wait
  // when memory can answer it.
  EXPECT_TRUE(normal.ready());
  advance(50ms);
  EXPECT_TRUE(await(std::move(forced)));
  EXPECT_TRUE(await(std::move(forcedAgain)));
  EXPECT_EQ(sources_.resolveCalls, 2) << "the two forced lookups share one request";
}

// A retry repeats the whole lookup, not just the endpoint that failed, so resolveCalls also counts
// the attempts. Signing in is needed because the album endpoint, which throws here, is not asked
// otherwise.
TEST_F(AlbumResolverTest, OneRetryAfter250msOn503AndNoneOnNotFound) {
  sources_.signedInFlag = true;
  int calls = 0;
  sources_.musicAlbum = [&](const Track&) -> Json {
    if (++calls == 1) throw ApiException("http_503");
    return serviceAlbum("Night Atlas", {"v1", "v2"});
  };
  auto pending = resolver_.lookup(song_);
  // The clock may move only once the failing call has been made, because the 250 ms run from that
  // failure.
  ASSERT_TRUE(waitFor([&] { return sources_.musicAlbumCalls == 1; }));
  advance(249ms);
  EXPECT_EQ(sources_.resolveCalls, 1) << "no second attempt before 250 ms";
  advance(1ms);
  auto album = await(std::move(pending));
  ASSERT_TRUE(album);
  EXPECT_EQ(sources_.resolveCalls, 2);
  EXPECT_EQ(sources_.musicAlbumCalls, 2);

  // A track not asked about before, so neither the album found above nor its keys can answer for
  // it.
  const Track missing = makeTrack("youtube", "gone", "Gone", "Nobody");
  // A definite "not found" is an answer and is stored as a miss, whereas a 503 says nothing about
  // the album and must leave no entry behind.
  sources_.musicAlbum = [](const Track&) -> Json { throw ApiException("not_found"); };
  EXPECT_FALSE(await(resolver_.lookup(missing)));
  EXPECT_EQ(sources_.musicAlbumCalls, 3) << "no retry";
  EXPECT_TRUE(resolver_.hasFreshEntry(albumLookupKey(missing))) << "remembered as a miss";

  // Two 503s: the second attempt's failure answers none and stores nothing.
  const Track flaky = makeTrack("youtube", "flaky", "Flaky", "Nobody");
  sources_.musicAlbum = [](const Track&) -> Json { throw ApiException("http_503"); };
  auto gaveUp = resolver_.lookup(flaky);
  // Two album calls came from the first track and one from the missing one, so the fourth is this
  // track's first attempt and the fifth its retry.
  ASSERT_TRUE(waitFor([&] { return sources_.musicAlbumCalls == 4; }));
  advance(250ms);
  EXPECT_FALSE(await(std::move(gaveUp)));
  EXPECT_EQ(sources_.musicAlbumCalls, 5);
  EXPECT_FALSE(resolver_.hasFreshEntry(albumLookupKey(flaky)));
}

TEST_F(AlbumResolverTest, ClearingTheMemoryForgetsTheUsersAnswersAndWhatIsStillRunning) {
  // "w1" is in the list so that the later lookups of `other` find their own track in the same
  // album.
  answerAlbum({"v1", "v2", "w1"});
  ASSERT_TRUE(await(resolver_.lookup(song_)));
  sources_.artistAlbums = [](const std::string&) {
    return Json::parse(R"({"albums": [{"id": "svc-1", "title": "Night Atlas"}]})");
  };
  // Fills the artist memo as well; the second request counted below shows that one clearing
  // empties both memories.
  ASSERT_EQ(await(resolver_.loadArtistAlbums("Nova Fields")).size(), 1u);
  resolver_.clearMemory();
  EXPECT_FALSE(resolver_.cachedFor(song_));
  EXPECT_EQ(resolver_.memoryEntries(), 0u);
  await(resolver_.loadArtistAlbums("Nova Fields"));
  EXPECT_EQ(sources_.artistCalls, 2) << "the artist's list is asked again";

  // A lookup on its way when the memory is cleared answers its caller and
  // keeps nothing.
  const Track other = makeTrack("youtube", "w1", "Other", "Nova Fields", 180);
  sources_.resolveDelay = 100ms;
  auto running = resolver_.lookup(other);
  // Makes sure the request is really under way before the clearing. Clearing earlier would test
  // only a lookup that starts on an empty memory.
  ASSERT_TRUE(waitFor([&] { return sources_.resolveCalls == 2; }));
  resolver_.clearMemory();
  advance(100ms);
  EXPECT_TRUE(await(std::move(running)));
  // Storing the late answer would bring back, after the clearing, something asked for before it.
  EXPECT_EQ(resolver_.memoryEntries(), 0u);

  // The same question asked after the clearing does not join the one still
  // running.
  running = resolver_.lookup(other);
  ASSERT_TRUE(waitFor([&] { return sources_.resolveCalls == 3; }));
  resolver_.clearMemory();
  auto asked = resolver_.lookup(other);
  // Joining the older lookup would leave the count at three; the fourth request shows that the
  // clearing also cut the link to running lookups.
  EXPECT_TRUE(waitFor([&] { return sources_.resolveCalls == 4; }));
  advance(100ms);
  EXPECT_TRUE(await(std::move(running)));
  EXPECT_TRUE(await(std::move(asked)));
  // Both requests are released by the same 100 ms step, so the older one's end must neither store
  // its own answer nor spoil the newer one's entry.
  EXPECT_TRUE(resolver_.cachedFor(other)) << "the new lookup's answer is kept";
}

TEST_F(AlbumResolverTest, NothingToLookUpGivesNoneAtOnce) {
  // No source, no id and a title of blanks leave nothing to ask with. The future is ready without
  // the loop turning, and no miss has to be fetched first.
  auto f = resolver_.lookup(makeTrack("", "", "  "));
  EXPECT_TRUE(f.ready());
  EXPECT_FALSE(await(std::move(f)));
  resolver_.prefetchFor(makeTrack("", "", " "));
  EXPECT_FALSE(resolver_.prefetchScheduled());
  EXPECT_EQ(sources_.resolveCalls, 0);
}

// The wait is 1.2 s. Each of the five tracks is replaced after 1 s, 200 ms before its lookup would
// be due, so none gets asked about.
TEST_F(AlbumResolverTest, PrefetchWaitsForTheTrackToStayCurrent) {
  answerAlbum();
  for (int i = 0; i < 5; ++i) {
    resolver_.prefetchFor(
        makeTrack("youtube", "t" + std::to_string(i), "Song " + std::to_string(i), "A"));
    advance(1s);
  }
  EXPECT_EQ(sources_.resolveCalls, 0) << "tracks changing every second are never looked up";
  resolver_.prefetchFor(song_);
  advance(600ms);
  resolver_.prefetchFor(song_);  // the same track keeps its schedule
  advance(600ms);
  // 600 ms + 600 ms reaches the 1.2 s counted from the first call. Had the repeated call restarted
  // the wait, the lookup would be due only at 1.8 s and this would fail, as the clock stands still
  // here.
  ASSERT_TRUE(waitFor([&] { return resolver_.cachedFor(song_).has_value(); }));
  EXPECT_EQ(sources_.resolveCalls, 1);
  resolver_.prefetchFor(song_);
  EXPECT_FALSE(resolver_.prefetchScheduled()) << "a cached album is not looked up again";
  resolver_.prefetchFor(makeTrack("youtube", "x", "Other", "A"));
  EXPECT_TRUE(resolver_.prefetchScheduled());
  resolver_.prefetchFor(std::nullopt);
  EXPECT_FALSE(resolver_.prefetchScheduled()) << "stop cancels";
  // Longer than the 1.2 s wait, so a schedule that survived the cancelling would show up as a
  // second request.
  advance(2s);
  EXPECT_EQ(sources_.resolveCalls, 1);
}

// Keys k0 to k128 make 129, one over the limit, so just the oldest, k0, goes. Misses take up
// places like hits do, and since the clock stands still none of them expires during the loop.
TEST_F(AlbumResolverTest, TheMemoryKeepsTheNewest128Keys) {
  for (int i = 0; i < 129; ++i) resolver_.remember("k" + std::to_string(i), std::nullopt);
  EXPECT_EQ(resolver_.memoryEntries(), AlbumResolver::kMaxEntries);
  EXPECT_FALSE(resolver_.hasFreshEntry("k0"));
  EXPECT_TRUE(resolver_.hasFreshEntry("k1"));
}

// Text fields are tidied: the title is trimmed, "EP " becomes "ep", the year "2021" becomes a
// number and an unknown kind falls back to "album". seed_index counts in the service's list, so it
// has to be mapped onto the tracks that are kept.
TEST_F(AlbumResolverTest, ServiceAlbumAnswers) {
  native_.invalid = {"bad"};
  Json album = {
      {"title", " Night Atlas "},
      {"kind", "EP "},
      {"seed_index", 1},
      {"year", "2021"},
      {"tracks",
       Json::array(
           {{{"source", "youtube"}, {"id", "v1"}, {"title", "One"}},
            {{"source", "youtube"}, {"id", "bad"}, {"title", "Two"}},
            {{"source", "youtube"}, {"id", "v3"}, {"title", 3}},
            {{"source", "youtube"}, {"id", "v4"}, {"title", "Four"}, {"duration_sec", 99}}})}};
  auto a = await(resolver_.albumFromServiceJson(album, song_));
  ASSERT_TRUE(a);
  EXPECT_EQ(a->kind, "ep");
  EXPECT_EQ(a->year, 2021);
  EXPECT_EQ(a->title, "Night Atlas");
  // Entry 1 is "bad", which was dropped. The index stays empty rather than sliding on to a
  // neighbour that happens to take its place.
  EXPECT_EQ(a->index, std::nullopt) << "the seed entry did not convert";
  ASSERT_EQ(a->tracks.size(), 2u) << "a failed conversion and a wrong-typed title drop out";
  // The fake link answer has a duration of 0 for v4, so the 99 can come only from the service's
  // entry.
  EXPECT_EQ(a->tracks[1].duration_sec, 99);
  EXPECT_EQ(a->source, "youtube");
  album["kind"] = "compilation";
  album["seed_index"] = 3;
  a = await(resolver_.albumFromServiceJson(album, song_));
  EXPECT_EQ(a->kind, "album");
  // Entry 3 of the service's list is v4. With entries 1 and 2 dropped it is the second track kept,
  // hence index 1.
  EXPECT_EQ(a->index, 1);
}

TEST_F(AlbumResolverTest, CustomAlbums) {
  // Every entry converts: one track is enough, and no search is made.
  auto whole = await(resolver_.customAlbumFromJson(
      {{"title", "Single"},
       {"tracks", Json::array({{{"source", "youtube"}, {"id", "v9"}, {"title", "Only"}}})}},
      std::nullopt));
  ASSERT_TRUE(whole);
  // The JSON has no id, so one is made from the lower-cased title.
  EXPECT_EQ(whole->id, "custom:single");
  EXPECT_EQ(whole->tracks.size(), 1u);
  EXPECT_EQ(native_.searchCalls, 0);
  // One entry does not convert and nothing matches it: the converted ones.
  native_.invalid = {"bad"};
  // "bad" fails to convert and "Three" has neither source nor id, so both can be found only by
  // searching. The fake has no search results, and the album is still returned with the one track
  // that converted.
  auto partial = await(resolver_.customAlbumFromJson(
      {{"title", "Mixed"},
       {"tracks", Json::array({{{"source", "youtube"}, {"id", "v1"}, {"title", "One"}},
                               {{"source", "youtube"}, {"id", "bad"}, {"title", "Two"}},
                               {{"title", "Three"}}})}},
      song_));
  ASSERT_TRUE(partial);
  ASSERT_EQ(partial->tracks.size(), 1u);
  EXPECT_EQ(partial->tracks[0].id, "v1");
  EXPECT_GT(native_.searchCalls, 0) << "the unresolved entries were searched";
}

TEST_F(AlbumResolverTest, TheCatalogueStepEndsAfter14Seconds) {
  // The finder sleeps 60 s, far beyond the limit, so an end at 14 s can come only from the limit.
  // The lambda captures nothing, which leaves its suspended coroutine independent of the closure's
  // lifetime.
  AlbumResolver slow{
      sources_, search_, cache_,
      AlbumResolver::Options{.testEnvironment = [] { return false; },
                             .findAlbum = [](Track) -> kit::Task<std::optional<AlbumInfo>> {
                               co_await kit::delay(60s);
                               co_return std::nullopt;
                             }}};
  auto f = kit::start(slow.findInCatalogues(song_, false, AlbumResolver::kCatalogueLimit));
  // The condition is never true and the result is ignored: the call just turns the loop, so that
  // the step has set its timers before the clock moves. Timers set after the advance would fall
  // due later than 14 s.
  waitFor([] { return false; }, 20);
  advance(13999ms);
  EXPECT_FALSE(f.ready());
  advance(1ms);
  EXPECT_FALSE(await(std::move(f)));
}

TEST_F(AlbumResolverTest, RetryableErrors) {
  // Taking the error by its own type matters: std::make_exception_ptr copies the static type, so a
  // base-class parameter would slice it.
  auto err = [](auto e) { return std::make_exception_ptr(e); };
  for (const char* code :
       {"network", "timeout", "http_408", "http_503", "bad_gateway", "read_timeout_x"})
    EXPECT_TRUE(isRetryableError(err(ApiException(code)))) << code;
  // "http_5xx" carries no status number, so the prefix alone does not make a code retryable.
  for (const char* code : {"not_found", "http_404", "cancelled", "http_5xx", "forbidden"})
    EXPECT_FALSE(isRetryableError(err(ApiException(code)))) << code;
  EXPECT_TRUE(isRetryableError(err(kit::TimeoutError())));
  EXPECT_TRUE(
      isRetryableError(err(kit::net::HttpError(kit::net::HttpError::Kind::connect, "refused"))));
  EXPECT_FALSE(
      isRetryableError(err(kit::net::HttpError(kit::net::HttpError::Kind::cancelled, "stop"))));
  EXPECT_TRUE(isRetryableError(err(std::runtime_error("operation timed out"))));
  // Cancelling wins over the words "timed out": work that was stopped on purpose must not start
  // again.
  EXPECT_FALSE(isRetryableError(err(std::runtime_error("cancelled: timed out"))));
  // Codes are compared without regard to case or surrounding blanks.
  EXPECT_TRUE(isNotFoundError(err(ApiException(" HTTP_404 "))));
}

// The key is source:id, artist and title, lower-cased, with runs of blanks made one and "ё" folded
// to "е". When the source is empty, the id is left out too, since an id means nothing without its
// source.
TEST_F(AlbumResolverTest, LookupKeys) {
  EXPECT_EQ(albumLookupKey(makeTrack("youtube", "v", "  Ёлка   Song ", "A  B")),
            "youtube:v|a b|елка song");
  EXPECT_EQ(albumLookupKey(makeTrack("", "v", "T", "A")), "|a|t");
  ArtistAlbum album{.key = "deezer:5", .source = "deezer", .id = "5", .title = "X"};
  EXPECT_EQ(albumCatalogKey(album), "catalog|deezer:5|deezer:5");
}

}  // namespace
}  // namespace zevo::ui

namespace zevo::ui {
namespace {

class ArtistAlbumsTest : public test::ResolverTest {};

// "night atlas!" repeats "Night Atlas" once case and punctuation are ignored, and its different
// year does not save it. The entry with an empty id is still listed.
TEST_F(ArtistAlbumsTest, ServiceAlbumsInKindOrderMemoisedForThirtyMinutes) {
  sources_.artistAlbums = [](const std::string&) {
    return Json::parse(R"({"albums": [
      {"id": "svc-1", "source": "deezer", "catalog_id": "4002", "title": "Night Atlas", "year": 2021},
      {"id": "svc-2", "source": "itunes", "catalog_id": "5101", "title": "Paper Moon", "kind": "single"},
      {"id": "", "source": "custom", "title": "Fan Favourites", "kind": "EP ", "year": "2019"},
      {"id": "svc-4", "source": "itunes", "catalog_id": "5102", "title": "night atlas!", "year": 2022}]})");
  };
  auto albums = await(resolver_.loadArtistAlbums("  Nova Fields "));
  std::vector<std::string> titles;
  for (const ArtistAlbum& a : albums) titles.push_back(a.title);
  // Custom first, then albums (the repeated title dropped), then singles;
  // Deezer and iTunes, unreachable here, add nothing.
  EXPECT_EQ(titles, (std::vector<std::string>{"Fan Favourites", "Night Atlas", "Paper Moon"}));
  EXPECT_EQ(sources_.artistCalls, 1);

  // The first call had blanks around the name. One request for both shows that the memo goes by
  // the tidied name.
  await(resolver_.loadArtistAlbums("Nova Fields"));
  EXPECT_EQ(sources_.artistCalls, 1) << "answered from memory";
  advance(std::chrono::minutes(31));
  await(resolver_.loadArtistAlbums("Nova Fields"));
  EXPECT_EQ(sources_.artistCalls, 2);
}

// Both names are turned away before any request. A failing service gives an empty list instead of
// an exception, so the caller needs no handler for it.
TEST_F(ArtistAlbumsTest, ANameWithoutLettersOrAFailingServiceGivesNothing) {
  EXPECT_TRUE(await(resolver_.loadArtistAlbums("  ")).empty());
  EXPECT_TRUE(await(resolver_.loadArtistAlbums("!!!")).empty());
  EXPECT_EQ(sources_.artistCalls, 0);
  sources_.artistAlbums = [](const std::string&) -> Json { throw std::runtime_error("http_503"); };
  EXPECT_TRUE(await(resolver_.loadArtistAlbums("Nova Fields")).empty());
  EXPECT_EQ(sources_.artistCalls, 1);
  // Nothing found is not remembered: the next page asks again.
  EXPECT_TRUE(await(resolver_.loadArtistAlbums("Nova Fields")).empty());
  EXPECT_EQ(sources_.artistCalls, 2);
}

// Deezer and iTunes on a loopback server: iTunes only when the service and
// Deezer found nothing.
TEST_F(ArtistAlbumsTest, ITunesIsAskedOnlyWhenTheServiceAndDeezerFindNothing) {
  zevo::test::TestServer outside;
  outside.route("GET", "/deezer/search/artist",
                Reply::json(R"({"data":[{"id":79,"name":"Nova Fields","nb_fan":10}]})"));
  // Deezer knows the artist but lists no albums, so in both halves of the test it finds nothing
  // and the service's answer decides whether iTunes is asked.
  outside.route("GET", "/deezer/artist/79/albums", Reply::json(R"({"data":[]})"));
  outside.route("GET", "/itunes/search",
                Reply::json(R"({"results":[{"collectionId":5102,"collectionName":"Night Atlas",
                  "artistName":"Nova Fields","trackCount":9,"releaseDate":"2021-03-01"}]})"));
  zevo::test::EnvGuard itunes("ZEVO_ITUNES_URL", outside.url("/itunes"));
  zevo::test::EnvGuard deezer("ZEVO_DEEZER_URL", outside.url("/deezer"));
  auto itunesCalls = [&] {
    size_t n = 0;
    for (const auto& r : outside.requests()) n += r.path == "/itunes/search" ? 1 : 0;
    return n;
  };
  sources_.artistAlbums = [](const std::string&) {
    return Json::parse(R"({"albums":[{"id":"svc-1","source":"custom","title":"Fan Favourites"}]})");
  };
  auto withService = await(resolver_.loadArtistAlbums("Nova Fields"));
  ASSERT_EQ(withService.size(), 1u);
  EXPECT_EQ(itunesCalls(), 0u);
  EXPECT_EQ(outside.requests().size(), 2u) << "Deezer's artist search and its album list";

  sources_.artistAlbums = [](const std::string&) { return Json::parse(R"({"albums":[]})"); };
  // The first list is still in memory and would answer the second load, so iTunes would never be
  // reached without this.
  resolver_.clearArtistAlbums();
  auto fromItunes = await(resolver_.loadArtistAlbums("Nova Fields"));
  ASSERT_EQ(fromItunes.size(), 1u);
  EXPECT_EQ(fromItunes[0].key, "itunes:5102");
  // Taken from the release date "2021-03-01".
  EXPECT_EQ(fromItunes[0].year, 2021);
  EXPECT_EQ(itunesCalls(), 1u);
}

TEST_F(ArtistAlbumsTest, OpeningAListedRelease) {
  ArtistAlbum deezer;
  deezer.key = "deezer:x1";
  deezer.source = "deezer";
  deezer.id = "x1";
  deezer.title = "Night Atlas";
  EXPECT_FALSE(await(resolver_.resolve(deezer))) << "an id that is no number opens nothing";

  // The title repeats the id asked for, so the checks below can tell a fetched album from one the
  // release carried itself.
  sources_.albumById = [](const std::string& id) {
    return test::serviceAlbum("Fetched " + id, {"v1", "v2"});
  };
  ArtistAlbum custom;
  custom.key = "svc-7";
  custom.source = "custom";
  custom.id = "svc-7";
  custom.title = "Fan Favourites";
  custom.custom = true;
  auto fetched = await(resolver_.resolve(custom));
  ASSERT_TRUE(fetched);
  EXPECT_EQ(fetched->title, "Fetched svc-7");
  EXPECT_EQ(sources_.albumByIdCalls, 1) << "without album data the service is asked";

  // A new id keeps the album already fetched for svc-7 from answering here.
  ArtistAlbum carried = custom;
  carried.key = carried.id = "svc-8";
  // serviceAlbum wraps its result in "album" as the endpoint does; a release carries just the
  // inner object.
  carried.album = test::serviceAlbum("Carried", {"v3"})["album"];
  auto own = await(resolver_.resolve(carried));
  ASSERT_TRUE(own);
  EXPECT_EQ(own->title, "Carried");
  EXPECT_EQ(sources_.albumByIdCalls, 1) << "its own data answers";
  auto forced = await(resolver_.resolve(carried, true));
  ASSERT_TRUE(forced);
  EXPECT_EQ(forced->title, "Fetched svc-8");
  EXPECT_EQ(sources_.albumByIdCalls, 2) << "forced, the service is asked even with data";

  // Unlike a track's, a release's miss is not answered from memory.
  sources_.albumById = [](const std::string&) { return Json::object(); };
  ArtistAlbum missing = custom;
  missing.key = missing.id = "svc-9";
  EXPECT_FALSE(await(resolver_.resolve(missing)));
  EXPECT_FALSE(await(resolver_.resolve(missing)));
  // Two requests came from the fetches above and one from each of these two misses.
  EXPECT_EQ(sources_.albumByIdCalls, 4);
}

}  // namespace
}  // namespace zevo::ui
