// Resolution of imported entries against scripted YouTube and SoundCloud
// providers, through the registry and the stream proxy's resolve_stream.
#include "core/components/import/import_resolution.h"

#include <gtest/gtest.h>

#include <atomic>

#include "core/components/import/tests/manual_clock.h"
#include "tests/support/fake_provider.h"

namespace zevo::core::import {
namespace {

using test::FakeProvider;

// Ids unique within the process: resolved streams are cached by source and id.
std::string uid(const std::string& base) {
  static std::atomic<int> n{0};
  return base + "-" + std::to_string(n++);
}

// Runs lookups against two fake providers in the real registry. The registry, the match limits and
// the YouTube failure counter outlive a single test, so they are set on the way in and put back on
// the way out.
class Resolution : public ::testing::Test {
 protected:
  void SetUp() override {
    yt = std::make_shared<FakeProvider>("youtube");
    sc = std::make_shared<FakeProvider>("soundcloud");
    install_providers({sc, yt});
    set_match_backend({});
    set_match_limits({});
    // Without this, failures left by an earlier test could start a pause and make the next test
    // skip YouTube.
    reset_youtube_pacing();
  }
  void TearDown() override {
    install_providers({});
    set_match_limits({});
    reset_youtube_pacing();
  }
  // A track that the provider also can stream (or not).
  ProviderTrack playable(FakeProvider& p, std::string id, std::string title, std::string artist, double dur = 0,
                         bool streams = true) {
    // With `streams` false the track still turns up in searches but has no stream scripted, which
    // is how a found yet unplayable track is made.
    if (streams) p.set_stream(id, FakeProvider::ranged("http://127.0.0.1:1/" + id));
    return FakeProvider::track(p.id(), std::move(id), std::move(title), std::move(artist), dur);
  }

  // Installs itself on construction, before SetUp, and is removed after TearDown, so pauses are
  // measured on stepped time for the whole test.
  testing::ManualClock clock;
  std::shared_ptr<FakeProvider> yt, sc;
};

TEST_F(Resolution, YoutubeRankedPlayableTrackWins) {
  const auto karaoke = uid("k"), good = uid("g");
  // The scripted query shows how search text is built: the first artist name in lower case, then
  // the title as given. `Artist A & Artist B` with `Song` becomes `artist a Song`.
  yt->set_search("artist a Song", std::vector{playable(*yt, karaoke, "Song (Karaoke)", "Artist A", 200),
                                               playable(*yt, good, "Song", "Artist A", 201)});
  auto r = match_imported_track("Song", "Artist A & Artist B", 200);
  // Two levels are checked: the outer value says that the lookup ran without error, the inner one
  // that it found a track.
  ASSERT_TRUE(r && *r);
  EXPECT_EQ((*r)->id, good);
  EXPECT_EQ((*r)->source, "youtube");
  EXPECT_EQ(sc->calls("search"), 0);
  // Only one stream was asked for, so the karaoke version was thrown out by scoring before any
  // stream lookup, although it came first in the results.
  EXPECT_EQ(yt->arguments("stream_source"), std::vector<std::string>{good});
}

TEST_F(Resolution, EmptyTitleAndArtistAskNobody) {
  auto r = match_imported_track("", "", 100);
  ASSERT_TRUE(r);
  EXPECT_FALSE(*r);
  EXPECT_EQ(yt->calls("search") + sc->calls("search"), 0);
  // A blank title and an artist made only of a separator leave no words to search for, just like
  // two empty strings.
  EXPECT_EQ(resolve_imported_track(" ", "&", 0), std::nullopt);
}

TEST_F(Resolution, EmptyTitleWithArtistSearchesButRejectsAll) {
  yt->set_search("artist", std::vector{playable(*yt, uid("a"), "Artist", "Artist")});
  sc->set_search("*", std::vector<ProviderTrack>{});
  auto r = match_imported_track("", "Artist", 0);
  ASSERT_TRUE(r);
  EXPECT_FALSE(*r);
  // With no title the query is the bare artist name, without a trailing space. The candidate is
  // then rejected because an empty wanted title matches nothing.
  EXPECT_EQ(yt->arguments("search"), std::vector<std::string>{"artist"});
}

TEST_F(Resolution, TwoYoutubeFailuresPauseYoutubeForNinetySeconds) {
  yt->set_search("*", std::unexpected(FakeProvider::network("yt down")));
  sc->set_search("*", std::vector<ProviderTrack>{});
  // The lookup still succeeds, since SoundCloud answered, even if with an empty list.
  ASSERT_TRUE(match_imported_track("One", "", 0));
  EXPECT_FALSE(youtube_paused());  // the first failure in a row only counts
  ASSERT_TRUE(match_imported_track("Two", "", 0));
  EXPECT_TRUE(youtube_paused());
  EXPECT_EQ(youtube_consecutive_failures(), 2u);

  ASSERT_TRUE(match_imported_track("Three", "", 0));
  EXPECT_EQ(yt->calls("search"), 2);  // skipped
  EXPECT_EQ(sc->calls("search"), 3);

  // 89 seconds into the 90 second pause YouTube must still be skipped; two more make 91, and it is
  // asked again.
  clock.advance(std::chrono::seconds(89));
  ASSERT_TRUE(match_imported_track("Four", "", 0));
  EXPECT_EQ(yt->calls("search"), 2);

  clock.advance(std::chrono::seconds(2));
  ASSERT_TRUE(match_imported_track("Five", "", 0));
  EXPECT_EQ(yt->calls("search"), 3);
  // The counter was not reset by the end of the pause: the next pause starts at once.
  EXPECT_TRUE(youtube_paused());
}

TEST_F(Resolution, ErrorOnlyWhenYoutubeFailedAndSoundcloudFailed) {
  auto limits = match_limits();
  // The limit of 100 ms lies well below the 400 ms latency set next, so the search runs out of
  // time before its empty answer arrives.
  limits.youtube_search = std::chrono::milliseconds(100);
  set_match_limits(limits);
  yt->set_latency("search", std::chrono::milliseconds(400));
  yt->set_search("*", std::vector<ProviderTrack>{});
  sc->set_search("*", std::unexpected(FakeProvider::network("sc down")));
  auto r = match_imported_track("Song", "", 0);
  ASSERT_FALSE(r);
  // Both providers failed, and the YouTube error is the one reported.
  EXPECT_EQ(r.error().display(), "youtube search timeout");

  // YouTube answers with nothing usable: a SoundCloud error gives nothing.
  yt->set_latency("search", std::chrono::milliseconds(0));
  reset_youtube_pacing();
  auto r2 = match_imported_track("Song", "", 0);
  ASSERT_TRUE(r2);
  EXPECT_FALSE(*r2);
}

TEST_F(Resolution, OnlyTheFirstThreeYoutubeTracksAreTried) {
  std::vector<ProviderTrack> five;
  // Only the fourth and fifth tracks can stream, so a fourth attempt would wrongly give a YouTube
  // result.
  for (int i = 0; i < 5; ++i) five.push_back(playable(*yt, uid("y"), "Song", "A", 0, i >= 3));
  yt->set_search("a Song", five);
  const auto sc_id = uid("s");
  sc->set_search("a Song", std::vector{playable(*sc, sc_id, "Song", "A")});
  auto r = match_imported_track("Song", "A", 0);
  ASSERT_TRUE(r && *r);
  EXPECT_EQ((*r)->source, "soundcloud");
  EXPECT_EQ((*r)->id, sc_id);
  EXPECT_EQ(yt->calls("stream_source"), 3);
  // Three dead streams within one lookup count as a single failure, so one bad song cannot start
  // the pause by itself.
  EXPECT_EQ(youtube_consecutive_failures(), 1u);
}

TEST_F(Resolution, SoundcloudTriesSixAndLatinRetryKeepsCyrillicScoring) {
  yt->set_search("*", std::vector<ProviderTrack>{});
  // An empty answer for the Cyrillic artist leads to a second query in which only the artist is
  // transliterated; the title stays Cyrillic in both.
  sc->set_search("кино Группа крови", std::vector<ProviderTrack>{});
  const auto id = uid("kino");
  sc->set_search("kino Группа крови", std::vector{playable(*sc, id, "Группа крови", "Kino", 285)});
  auto r = match_imported_track("Группа крови", "Кино", 286);
  ASSERT_TRUE(r && *r);
  EXPECT_EQ((*r)->id, id);
  EXPECT_EQ(sc->arguments("search"), (std::vector<std::string>{"кино Группа крови", "kino Группа крови"}));

  std::vector<ProviderTrack> seven;
  // Just the seventh track can stream, one past the six that are tried.
  for (int i = 0; i < 7; ++i) seven.push_back(playable(*sc, uid("s"), "Tune", "B", 0, i == 6));
  sc->set_search("b Tune", seven);
  auto none = match_imported_track("Tune", "B", 0);
  ASSERT_TRUE(none);
  EXPECT_FALSE(*none);
  // One stream lookup comes from the first half of the test, six from this half.
  EXPECT_EQ(sc->calls("stream_source"), 1 + 6);
}

TEST_F(Resolution, AcrossProvidersLeavesOutTheSeedAndSurvivesYoutubeErrors) {
  const auto seed = uid("seed");
  // Against a wanted 100 seconds, `s1` scores 3 + 3 + 2 = 8, `s2` with no duration 6, and `y2`,
  // 200 seconds off, 3 + 3 - 3 = 3, which gives the order expected below. The seed is left out by
  // source and id, and the remix is rejected.
  yt->set_search("a Song", std::vector{FakeProvider::track("youtube", seed, "Song", "A", 100),
                                       FakeProvider::track("youtube", "y2", "Song", "A", 300),
                                       FakeProvider::track("youtube", "y3", "Song (Remix)", "A", 100)});
  sc->set_search("a Song", std::vector{FakeProvider::track("soundcloud", "s1", "Song", "A", 100),
                                       FakeProvider::track("soundcloud", "s2", "Song", "A", 0)});
  auto out = match_across_providers("Song", "A", "youtube", seed, 100);
  std::vector<std::string> keys;
  for (auto& t : out) keys.push_back(t.key());
  EXPECT_EQ(keys, (std::vector<std::string>{"soundcloud:s1", "soundcloud:s2", "youtube:y2"}));
  // This lookup ranks only and resolves no streams, so its results are not known to be playable.
  EXPECT_EQ(yt->calls("stream_source") + sc->calls("stream_source"), 0);

  yt->set_search("a Song", std::unexpected(FakeProvider::network("down")));
  out = match_across_providers("Song", "A", "youtube", seed, 100);
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0].key(), "soundcloud:s1");
  // A failed search here does not feed the counter that pauses YouTube.
  EXPECT_EQ(youtube_consecutive_failures(), 0u);
}

}  // namespace
}  // namespace zevo::core::import
