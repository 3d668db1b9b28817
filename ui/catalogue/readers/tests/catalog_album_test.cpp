// Catalogue album readers over saved answers, playable-match scores, the
// day-long match memory and the Track a match becomes.
#include "ui/catalogue/readers/catalog_album.h"

#include <gtest/gtest.h>

#include "toolkit/async/clock.h"
#include "ui/catalogue/readers/tests/fixture_json.h"

namespace zevo::ui {
namespace {

// Builds the playable candidate that the match tests score or remember. The address is made from
// t.id because the id parameter has already been moved from by then.
Track playable(std::string source, std::string id, std::string title, std::string artist,
               double duration) {
  Track t;
  t.source = std::move(source);
  t.id = std::move(id);
  t.title = std::move(title);
  t.artist = std::move(artist);
  t.duration_sec = duration;
  t.url = "http://127.0.0.1:1/t/" + t.id;
  return t;
}

TEST(CatalogAlbum, ItunesLookupInDiscOrder) {
  // The lookup number goes in as an integer and comes back as the text id "5102", the form the
  // album keys use.
  auto a = parseItunesAlbumLookup(5102, test::catalogueFixture("itunes_lookup.json"));
  ASSERT_TRUE(a);
  EXPECT_EQ(a->source, "itunes");
  EXPECT_EQ(a->id, "5102");
  EXPECT_EQ(a->title, "Night Atlas");
  EXPECT_EQ(a->artist, "Nova Fields");
  EXPECT_EQ(a->artwork, "https://is1-ssl.mzstatic.com/image/thumb/Music/ef/01/600x600bb.jpg");
  EXPECT_EQ(a->year, 2021);
  // A fatal check, because the lines below index up to tracks[3] and would read past the end of a
  // shorter list.
  ASSERT_EQ(a->tracks.size(), 4u) << "the music video is no song";
  EXPECT_EQ(a->tracks[0].title, "Night Atlas");
  EXPECT_EQ(a->tracks[0].artist, "Nova Fields") << "the album artist fills an empty one";
  EXPECT_EQ(a->tracks[1].title, "Paper Moon");
  EXPECT_EQ(a->tracks[2].title, "Glass River");
  EXPECT_EQ(a->tracks[2].duration, std::nullopt);
  EXPECT_EQ(a->tracks[3].title, "Coda") << "disc 2 after disc 1";
  EXPECT_EQ(a->kind, "ep");
}

TEST(CatalogAlbum, ItunesEdgeCases) {
  // A collection with no songs gives no album at all, not an album with an empty list.
  EXPECT_FALSE(parseItunesAlbumLookup(
      1, Json::parse(R"({"results":[{"wrapperType":"collection","collectionName":"A"}]})")));
  // The first result carries no wrapperType and is still taken as the album. Its " - Single"
  // ending is cut from the title and decides the kind, so "Song - Single" becomes the title "Song"
  // of kind "single".
  auto firstAsCollection = parseItunesAlbumLookup(
      1, Json::parse(R"({"results":[{"collectionName":"Song - Single","artistName":"X"},
                                    {"wrapperType":"track","trackName":"Song"}]})"));
  ASSERT_TRUE(firstAsCollection);
  EXPECT_EQ(firstAsCollection->title, "Song");
  EXPECT_EQ(firstAsCollection->kind, "single");
  EXPECT_FALSE(parseItunesAlbumLookup(1, Json::parse(R"({"results":[]})")));
  // Never more than 200 tracks from one answer.
  Json many = {
      {"results", Json::array({{{"wrapperType", "collection"}, {"collectionName", "Big"}}})}};
  for (int i = 0; i < 500; ++i)
    many["results"].push_back(
        {{"wrapperType", "track"}, {"trackName", "T" + std::to_string(i)}, {"trackNumber", i}});
  EXPECT_EQ(parseItunesAlbumLookup(1, many)->tracks.size(), kMaxAlbumTracks);
}

TEST(CatalogAlbum, DeezerAlbum) {
  auto a = parseDeezerAlbum(4002, test::catalogueFixture("deezer_album.json"));
  ASSERT_TRUE(a);
  EXPECT_EQ(a->artwork,
            "https://e-cdns-images.dzcdn.net/images/cover/aa11/1000x1000-000000-80-0-0.jpg");
  ASSERT_EQ(a->tracks.size(), 3u);
  EXPECT_EQ(a->tracks[2].artist, "Nova Fields");
  EXPECT_EQ(a->tracks[2].duration, std::nullopt);
  EXPECT_EQ(a->kind, "album");
  // The error object wins even though the title and the track list beside it would be readable. In
  // the next case data is text where a list is expected, which also gives none and does not throw.
  EXPECT_FALSE(parseDeezerAlbum(
      1, Json::parse(R"({"error":{"code":800},"title":"X","tracks":{"data":[{"title":"a"}]}})")));
  EXPECT_FALSE(parseDeezerAlbum(1, Json::parse(R"({"title":"X","tracks":{"data":"no"}})")));
}

TEST(CatalogAlbum, Year) {
  // The year is looked for anywhere in the text, at the start of a date or between words. 1899 is
  // refused and 2099 accepted, so a four-digit number alone is not enough.
  EXPECT_EQ(parseYear("2019-05-03T07:00:00Z"), 2019);
  EXPECT_EQ(parseYear("Remaster 1899"), std::nullopt);
  EXPECT_EQ(parseYear(""), std::nullopt);
  EXPECT_EQ(parseYear("Album 2099 edition"), 2099);
}

TEST(CatalogAlbum, PlayableScores) {
  // The same 30-second candidate is refused for this 180-second song and accepted for the
  // 60-second one below, so the clip rule depends on the song's length and not on 30 seconds
  // alone.
  const CatalogTrack song{"Paper Moon", "Nova Fields", 180};
  EXPECT_FALSE(scorePlayableMatch(song, playable("youtube", "c", "Paper Moon", "Nova Fields", 30)))
      << "a clip is no match";
  EXPECT_TRUE(scorePlayableMatch({"Paper Moon", "Nova Fields", 60},
                                 playable("youtube", "c", "Paper Moon", "Nova Fields", 30)));
  const auto yt = playable("youtube", "y", "Paper Moon", "Nova Fields", 180);
  const auto sc = playable("soundcloud", "s", "Paper Moon", "Nova Fields", 180);
  // The SoundCloud candidate is listed first, so YouTube can only win by its score and not by its
  // place in the list. The score is compared with a tolerance because it is a sum of doubles.
  auto best = bestPlayableMatch(song, {sc, yt}, 1.75);
  ASSERT_TRUE(best);
  EXPECT_EQ(best->second.source, "youtube");
  EXPECT_NEAR(best->first, 2.85 + 0.04, 1e-9);
  // The last argument is the lowest score taken. The other candidate won above with 2.89, so this
  // one cannot reach 3.0 and nothing is returned.
  EXPECT_FALSE(bestPlayableMatch(song, {sc}, 3.0));
  // The index counts from zero, and the added "(Official Video)" does not stop the title from
  // matching.
  EXPECT_EQ(matchAlbumTrackIndex({{"Intro", "", {}}, {"Paper Moon", "", {}}},
                                 "Paper Moon (Official Video)"),
            1);
  EXPECT_EQ(matchAlbumTrackIndex({{"Intro", "", {}}}, "Paper Moon"), std::nullopt);
}

TEST(CatalogAlbum, MatchMemoryLifetimeAndBound) {
  PlayableMatches m;
  const auto t = playable("youtube", "y", "Paper Moon", "Nova Fields", 180);
  m.remember("Nova Fields", "Paper Moon", t, 1000);
  // The key ignores case. An entry is still good at exactly its full lifetime and gone one
  // millisecond later, and the lookup that finds it expired is what removes it, hence the size
  // check after it.
  EXPECT_TRUE(m.cached("nova fields", "PAPER MOON", 1000 + PlayableMatches::kLifetimeMs));
  EXPECT_FALSE(m.cached("Nova Fields", "Paper Moon", 1000 + PlayableMatches::kLifetimeMs + 1));
  EXPECT_EQ(m.size(), 0u) << "an expired entry is removed";
  // An empty artist and a title of punctuation leave nothing to build a key from. If such a key
  // were stored, unrelated tracks without usable names would share one match.
  m.remember("", "!!", t, 0);
  EXPECT_EQ(m.size(), 0u) << "the empty key is never stored";
  // The keys run from T0 to T1024, all with the same time, so the order of insertion decides which
  // one leaves. T0 is dropped and T1 stays.
  for (int i = 0; i < 1025; ++i) m.remember("A", "T" + std::to_string(i), t, 5);
  EXPECT_EQ(m.size(), PlayableMatches::kCapacity);
  EXPECT_FALSE(m.cached("A", "T0", 5)) << "the 1025th key drops the oldest";
  EXPECT_TRUE(m.cached("A", "T1", 5));
  m.remember("B", "Early", t, 100);
  EXPECT_FALSE(m.cached("B", "Early", 50)) << "a time ahead of now counts as expired";
}

TEST(CatalogAlbum, AdoptCatalogMetadata) {
  // The match starts with an upload title, an uploader as artist and a duration of 0, so each
  // field taken from the catalogue shows. The url must stay that of the match, since it is what
  // gets played.
  Track matched = playable("soundcloud", "s1", "paper moon (upload)", "uploader", 0);
  matched.artwork = "https://i1.sndcdn.com/a-t500x500.jpg";
  const CatalogTrack song{"Paper Moon", "Nova Fields", 213};
  Track t = adoptCatalogMetadata(song, matched, std::string("https://example.com/cover.jpg"));
  EXPECT_EQ(t.artwork, matched.artwork) << "an artwork off the allow-list is not taken";
  EXPECT_EQ(t.title, "Paper Moon");
  EXPECT_EQ(t.artist, "Nova Fields");
  EXPECT_EQ(t.duration_sec, 213);
  EXPECT_EQ(t.url, matched.url);
  // A blank catalogue artist and a missing duration do not overwrite the match: "uploader" and 0
  // remain. The artwork is replaced this time because its host is on the allow-list.
  t = adoptCatalogMetadata({"Paper Moon", " ", {}}, matched,
                           std::string("https://is1-ssl.mzstatic.com/a/600x600bb.jpg"));
  EXPECT_EQ(t.artist, "uploader");
  EXPECT_EQ(t.artwork, "https://is1-ssl.mzstatic.com/a/600x600bb.jpg");
  EXPECT_EQ(t.duration_sec, 0);
}

TEST(CatalogAlbum, Keys) {
  AlbumInfo a;
  a.source = "youtube";
  // The spaces around the id are there to be trimmed. The checks below then remove one source of
  // the key after another: first the id, then artist and title folded to "novafields|nightatlas",
  // and last the track that was asked for.
  a.id = " MPREb_x ";
  a.title = "Night Atlas";
  a.artist = "Nova Fields";
  Track asked = playable("youtube", "v", "t", "a", 0);
  EXPECT_EQ(albumInfoKey(a, asked), "alb:youtube:MPREb_x");
  a.id = "";
  EXPECT_EQ(albumInfoKey(a, asked), "alb:youtube:novafields|nightatlas");
  // This title folds to nothing, and the artist alone is not used as a key, since all albums of
  // that artist would then share it.
  a.title = "!!!";
  EXPECT_EQ(albumInfoKey(a, asked), "alb:id:youtube:v");
  // A numeric id is written as text. In the next line a title of dots gives no usable key, so the
  // caller's fallback is used after "alb:".
  EXPECT_EQ(albumEntryKey(Json::parse(R"({"id":42,"source":"deezer"})"), "k"), "alb:deezer:42");
  EXPECT_EQ(albumEntryKey(Json::parse(R"({"title":"..."})"), "id:x:y"), "alb:id:x:y");
}

}  // namespace
}  // namespace zevo::ui
