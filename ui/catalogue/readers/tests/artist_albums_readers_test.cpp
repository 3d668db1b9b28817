// An artist's releases from saved service, Deezer and iTunes answers: keys,
// kinds, years, the merge by title key and the order.
#include "ui/catalogue/readers/artist_albums_readers.h"

#include <gtest/gtest.h>

#include "ui/catalogue/readers/tests/fixture_json.h"

namespace zevo::ui {
namespace {

using test::catalogueFixture;

// The key ignores case, spaces and the slash, and treats Ё as е.
TEST(ArtistAlbums, ArtistKey) {
  EXPECT_EQ(catalogueArtistKey(" AC/DC "), "acdc");
  EXPECT_EQ(catalogueArtistKey("Ёлка"), catalogueArtistKey("елка"));
  EXPECT_EQ(catalogueArtistKey("Beyoncé"), "beyonc") << "an accented letter is dropped";
  EXPECT_NE(catalogueArtistKey("Beyoncé"), catalogueArtistKey("Beyonce"));
}

TEST(ArtistAlbums, ServiceEntries) {
  auto list = parseServiceAlbums(catalogueFixture("service_artist_albums.json"));
  // Stops the test on a wrong size, since the indexed reads below would otherwise go past the end
  // of the list.
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[0].key, "svc-1");
  EXPECT_EQ(list[0].id, "4002");
  EXPECT_FALSE(list[0].custom);
  EXPECT_FALSE(list[0].album);
  EXPECT_EQ(list[1].source, "custom");
  EXPECT_TRUE(list[1].custom);
  EXPECT_EQ(list[1].kind, "ep");
  EXPECT_EQ(list[1].year, 2019);
  // The custom entry's key is its source joined to the title in lower case without spaces, whereas
  // the first entry has the key "svc-1".
  EXPECT_EQ(list[1].key, "custom:fanfavourites");
  ASSERT_TRUE(list[1].album);
  EXPECT_EQ(list[2].source, "itunes");
  EXPECT_EQ(list[2].id, "5101");
  EXPECT_EQ(list[2].kind, "single");
}

// A kind comes from both title and track count, and a missing count or date must not drop the
// entry: all four stay, with the year left empty where the date is too short.
TEST(ArtistAlbums, ItunesKindsYearsAndArtistFilter) {
  auto list = readItunesArtistAlbums(catalogueFixture("itunes_album_search.json"), "Nova Fields");
  ASSERT_EQ(list.size(), 4u);
  EXPECT_EQ(list[0].kind, "album");
  EXPECT_EQ(list[0].artwork, "https://is1-ssl.mzstatic.com/image/thumb/Music/ef/01/600x600bb.jpg");
  EXPECT_EQ(list[0].year, 2021);
  EXPECT_EQ(list[1].kind, "single") << "\"- Single\" with 5 tracks";
  EXPECT_EQ(list[2].kind, "ep");
  EXPECT_EQ(list[2].year, std::nullopt) << "a date of fewer than 4 characters";
  EXPECT_EQ(list[3].kind, "album") << "no track count";
  EXPECT_EQ(list[3].year, 2019);
}

// The artist is searched in lower case to show that names are compared by key, not by spelling.
TEST(ArtistAlbums, DeezerArtistAndAlbums) {
  auto artist = pickDeezerArtist(catalogueFixture("deezer_artist_search.json"), "nova fields");
  ASSERT_TRUE(artist);
  EXPECT_EQ(artist->id, 79) << "most fans among the same key; wrong-typed entries skipped";
  auto list = readDeezerArtistAlbums(catalogueFixture("deezer_artist_albums.json"), "Nova Fields");
  ASSERT_EQ(list.size(), 3u)
      << "compile, a repeated title key, a text id and an emoji title are left out";
  EXPECT_EQ(list[0].key, "deezer:4002");
  EXPECT_EQ(list[1].kind, "single");
  EXPECT_EQ(list[2].title, "Old Tapes");
  EXPECT_EQ(list[2].year, std::nullopt) << "1899 gives no year";
}

TEST(ArtistAlbums, CombineOrdersAndCuts) {
  auto service = parseServiceAlbums(catalogueFixture("service_artist_albums.json"));
  auto deezer =
      readDeezerArtistAlbums(catalogueFixture("deezer_artist_albums.json"), "Nova Fields");
  auto itunes = readItunesArtistAlbums(catalogueFixture("itunes_album_search.json"), "Nova Fields");
  // Three service and three Deezer entries give four releases, so two Deezer entries fold into
  // service ones with the same title. The order is custom, album, EP, single.
  auto list = combineArtistAlbums(service, deezer, &itunes);
  ASSERT_EQ(list.size(), 4u) << "iTunes is not used once the others gave something";
  EXPECT_EQ(list[0].title, "Fan Favourites") << "custom first";
  EXPECT_EQ(list[1].key, "svc-1");
  EXPECT_EQ(list[2].title, "Old Tapes") << "EPs after albums";
  EXPECT_EQ(list[3].title, "Paper Moon");
  EXPECT_EQ(list[3].source, "itunes") << "the service's entry came first";
  // With both other lists empty, all four iTunes releases are used.
  EXPECT_EQ(combineArtistAlbums({}, {}, &itunes).size(), 4u);
  // Forty releases with different titles, so none merge, and years rising from 0 to 39. The input
  // is oldest first, so finding 39 at the front shows that the result is ordered newest first and
  // not left as given. The null pointer stands for no iTunes list.
  std::vector<ArtistAlbum> many;
  for (int i = 0; i < 40; ++i)
    many.push_back({.key = std::to_string(i), .title = "T" + std::to_string(i), .year = i});
  auto cut = combineArtistAlbums(many, {}, nullptr);
  ASSERT_EQ(cut.size(), kMaxArtistAlbums);
  EXPECT_EQ(cut[0].year, 39);
}

}  // namespace
}  // namespace zevo::ui
