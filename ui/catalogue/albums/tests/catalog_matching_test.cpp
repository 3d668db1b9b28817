// Outside track lists matched to playable tracks on a virtual clock: the
// window of 30, the album-wide pool and the per-track workers, the match
// memory, the acceptance rule, the dominant source and the 2.6 s and 7 s
// limits.
#include <gtest/gtest.h>

#include "ui/catalogue/albums/tests/resolver_fixture.h"

namespace zevo::ui {
namespace {

using namespace std::chrono_literals;
using test::makeTrack;

// Runs matchCatalogAlbum on made-up albums and checks which tracks end up in the result and which
// searches were needed for it. The albums hold "Track 0", "Track 1" and so on, each 200 s long,
// and offer() scripts what a provider returns for such a title. match() starts the task and moves
// the virtual clock until it is done, so delays and limits cost no real time. Beside the result,
// the tests read the fake's searchLog and searchCalls. The match memory outlasts a single call, so
// a test that matches twice has to clear it or count on it.
CatalogAlbum catalogAlbum(int count, const std::string& artist = "Nova Fields") {
  CatalogAlbum a;
  a.source = "itunes";
  a.id = "77";
  a.title = "Night Atlas";
  a.artist = artist;
  a.kind = "album";
  for (int i = 0; i < count; ++i) a.tracks.push_back({"Track " + std::to_string(i), artist, 200});
  return a;
}

class CatalogMatchingTest : public test::ResolverTest {
 protected:
  // The memory is shared by the whole process, and the tests use the same titles again and again.
  // A match left from another test would replace a search expected here.
  CatalogMatchingTest() { playableMatches().clear(); }
  // A playable answer for one catalogue track on a provider.
  void offer(const std::string& provider, const std::string& title, const std::string& id,
             double duration = 200) {
    // The key must equal the provider and query the matcher sends, artist first. The artist is
    // fixed, so offers only reach albums made with catalogAlbum's default artist.
    native_.searches[provider + ":Nova Fields " + title].push_back(
        makeTrack(provider, id, title, "Nova Fields", duration));
  }
  std::optional<AlbumInfo> match(CatalogAlbum album, Track asked) {
    auto f = kit::start(search_.matchCatalogAlbum(std::move(album), std::move(asked)));
    // 40 steps of 250 ms make 10 s of virtual time, which is past the 7 s limit of the whole
    // stage, so even a match whose searches hang comes to its end.
    for (int i = 0; i < 40 && !f.ready(); ++i) advance(250ms);
    return await(std::move(f));
  }
  // Its empty title equals no catalogue track, so an album matched for it has to be accepted by
  // the number of matches alone.
  const Track placeholder_ = makeTrack("", "", "", "");
};

// With 45 tracks and "Track 39" asked, the last possible window of 30 starts at 45 - 30 = 15 and
// covers 15 to 44. "Track 19" lies within the first 30, so that window covers 0 to 29.
TEST_F(CatalogMatchingTest, TheWindowFollowsTheAskedTrack) {
  auto late = catalogAlbum(45);
  match(late, makeTrack("", "", "Track 39"));
  // With an empty log the zero count for "Track 14" would hold without proving anything.
  ASSERT_FALSE(native_.searchLog.empty());
  EXPECT_EQ(
      std::count_if(native_.searchLog.begin(), native_.searchLog.end(),
                    [](const std::string& q) { return q == "soundcloud:Nova Fields Track 14"; }),
      0);
  EXPECT_EQ(std::count(native_.searchLog.begin(), native_.searchLog.end(),
                       "soundcloud:Nova Fields Track 15"),
            1);
  EXPECT_EQ(std::count(native_.searchLog.begin(), native_.searchLog.end(),
                       "soundcloud:Nova Fields Track 44"),
            1);
  native_.searchLog.clear();
  match(late, makeTrack("", "", "Track 19"));
  EXPECT_EQ(std::count(native_.searchLog.begin(), native_.searchLog.end(),
                       "soundcloud:Nova Fields Track 0"),
            1);
  EXPECT_EQ(std::count(native_.searchLog.begin(), native_.searchLog.end(),
                       "soundcloud:Nova Fields Track 30"),
            0);
}

// The titles differ in case and by "(free dl)", the artist is the uploader and the lengths are 199
// and 200 s, yet the asked track fills the only slot without a search.
TEST_F(CatalogMatchingTest, AOneTrackAlbumTakesThePlayableAskedTrack) {
  CatalogAlbum single = catalogAlbum(1);
  single.tracks[0].title = "Paper Moon";
  auto album =
      match(single, makeTrack("soundcloud", "up1", "paper moon (free dl)", "uploader", 199));
  ASSERT_TRUE(album);
  ASSERT_EQ(album->tracks.size(), 1u);
  EXPECT_EQ(album->tracks[0].id, "up1");
  EXPECT_EQ(album->id, "itunes:77");
  EXPECT_EQ(native_.searchCalls, 0);
}

TEST_F(CatalogMatchingTest, AcceptanceNeedsTwoTracksOrTheAskedOne) {
  offer("soundcloud", "Track 2", "s2");
  EXPECT_FALSE(match(catalogAlbum(5), placeholder_))
      << "5 in the window, one match, not the asked track";
  // Without this the second match could take "Track 2" from memory. Cleared, it has to find the
  // track through the same offer again.
  playableMatches().clear();
  auto small = match(catalogAlbum(3), placeholder_);
  ASSERT_TRUE(small) << "a window under 4 tracks takes one match";
  EXPECT_EQ(small->tracks.size(), 1u);
  EXPECT_EQ(small->tracks[0].title, "Track 2");
  EXPECT_EQ(small->source, "soundcloud");
}

// Of 8 tracks, 0 to 2 play from YouTube and 3 to 5 from SoundCloud. Track 6 leads to the id s5
// already used and track 7 only to a clip, which leaves 6.
TEST_F(CatalogMatchingTest, SourcesDuplicatesClipsAndTheMemory) {
  for (int i = 0; i < 3; ++i)
    offer("youtube", "Track " + std::to_string(i), "y" + std::to_string(i));
  for (int i = 3; i < 6; ++i)
    offer("soundcloud", "Track " + std::to_string(i), "s" + std::to_string(i));
  offer("soundcloud", "Track 6", "s5");  // the same playable track as Track 5
  offer("soundcloud", "Track 7", "clip", 30);
  auto album = match(catalogAlbum(8), placeholder_);
  ASSERT_TRUE(album);
  EXPECT_EQ(album->tracks.size(), 6u)
      << "Track 6 repeats a track; a 30 s clip never matches a 200 s song";
  EXPECT_EQ(album->source, "soundcloud") << "3 and 3: SoundCloud";
  EXPECT_EQ(album->tracks[0].title, "Track 0");
  // searchCalls keeps adding up, so the second match is measured by the difference. Its bound of 5
  // is one album-wide search plus two searches for each of the two tracks left out.
  const int searches = native_.searchCalls;
  auto again = match(catalogAlbum(8), placeholder_);
  ASSERT_TRUE(again);
  EXPECT_EQ(again->tracks.size(), 6u);
  // The matched tracks come from memory; only the ones that found nothing
  // are searched again.
  EXPECT_LE(native_.searchCalls - searches, 1 + 2 * 2);
}

TEST_F(CatalogMatchingTest, ThePoolServesTracksWithoutSearches) {
  std::vector<Track> pool;
  for (int i = 0; i < 4; ++i)
    pool.push_back(makeTrack("soundcloud", "p" + std::to_string(i), "Track " + std::to_string(i),
                             "Nova Fields", 200));
  // This key holds the album's title instead of a track's, so it answers the search for the whole
  // album. All four tracks are in that answer, and none needs a search of its own.
  native_.searches["soundcloud:Nova Fields Night Atlas"] = pool;
  auto album = match(catalogAlbum(4), placeholder_);
  ASSERT_TRUE(album);
  EXPECT_EQ(album->tracks.size(), 4u);
  EXPECT_EQ(native_.searchCalls, 1) << "the album-wide search alone";
}

TEST_F(CatalogMatchingTest, ProviderSearchesEndAfter2600msAndTheStageAfter7s) {
  // The delay is longer than both limits, so whatever finishes below was ended by its limit and
  // not by an answer.
  native_.searchDelay = 10s;
  auto f = kit::start(search_.quickProviderSearch("q", "soundcloud"));
  advance(2599ms);
  EXPECT_FALSE(f.ready());
  advance(1ms);
  EXPECT_TRUE(await(std::move(f)).empty());

  // Every search hangs: the album is made from what was found by 7 s.
  auto m = kit::start(search_.matchCatalogAlbum(catalogAlbum(8), placeholder_));
  // The limit counts from the start of this match: the clock already stands at 2.6 s, and the
  // stage still lasts its full 7 s. Nothing was found by then, so there is no album.
  advance(6999ms);
  EXPECT_FALSE(m.ready());
  advance(1ms);
  EXPECT_FALSE(await(std::move(m)));
}

}  // namespace
}  // namespace zevo::ui
