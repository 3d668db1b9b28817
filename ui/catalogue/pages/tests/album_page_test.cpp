// The album page headless on fake sources: the cached album at once, the
// loading header with and without a release, not found and its ways out,
// quick retries, the saved copy and the save button.
#include "ui/catalogue/pages/album_page.h"

#include <gtest/gtest.h>

#include "ui/catalogue/pages/tests/page_fakes.h"

using namespace zevo::ui;
using namespace zevo::ui::testing;
namespace kit = zevo::kit;

namespace {

// The fixed fields give the eyebrow and the artist that the tests look for: kind "ep" and year
// 2019 become "EP · 2019". Title and tracks vary, as the saved copy is matched by them.
AlbumInfo album(std::string title, std::vector<zevo::core::Track> tracks) {
  AlbumInfo a;
  a.id = "9001";
  a.source = "soundcloud";
  a.title = std::move(title);
  a.artist = "Neon Rider";
  a.kind = "ep";
  a.year = 2019;
  a.tracks = std::move(tracks);
  return a;
}

// The page gets pointers to this harness's own nav and sources, so a harness must stay where it is
// while its page is shown. Fill `cached` and the fake's flags before open(), as the page reads
// them once it is shown.
struct AlbumHarness : AlbumLookupRoot {
  // Without a release the page knows just the track. A second call on the same harness gives the
  // page new inputs, which the retry test uses to overtake a running load.
  void open(zevo::core::Track seed, std::optional<ArtistAlbum> release = std::nullopt) {
    show(albumPage({.nav = &nav,
                    .track = std::move(seed),
                    .release = std::move(release),
                    .sources = &sources}));
  }
};

zevo::core::Track seed() {
  return track("soundcloud", "1001", "Night Drive", "Neon Rider");
}

}  // namespace

TEST(AlbumPage, ACachedAlbumShowsAtOnceWithItsEyebrowAndMeta) {
  AlbumHarness h;
  // The lengths add up to 25 seconds, yet the meta line below says 1 minute: a short album is not
  // shown as 0 minutes.
  h.cached = album("Midnight", {track("soundcloud", "1", "One", "Neon Rider", 10),
                                track("soundcloud", "2", "Two", "Neon Rider", 15)});
  h.open(seed());
  // A cache hit must not start a lookup as well.
  EXPECT_TRUE(h.lookups.empty());
  EXPECT_TRUE(h.shows("EP · 2019"));
  EXPECT_TRUE(h.shows("Midnight"));
  EXPECT_TRUE(h.shows("2 трека · 1 мин"));
  EXPECT_TRUE(h.shows("Сохранить как плейлист"));
  // Tapping a row queues the album from that row, counted from zero, so the second track gives
  // "queue 1".
  ASSERT_TRUE(h.tap("Two"));
  EXPECT_EQ(h.fake.player.calls, (std::vector<std::string>{"queue 1"}));
}

TEST(AlbumPage, LoadingShowsTheReleaseTitleOrAPlaceholder) {
  AlbumHarness withRelease;
  ArtistAlbum r;
  r.key = "itunes:9001";
  r.source = "itunes";
  r.id = "9001";
  // The title is expected as it stands, with its " - Single" ending, while the album loads.
  r.title = "Midnight - Single";
  r.artist = "Neon Rider";
  withRelease.open(seed(), r);
  // The kind is not known before the album arrives, so the eyebrow is the general word and not
  // "EP" or "Single".
  EXPECT_TRUE(withRelease.shows("АЛЬБОМ"));
  EXPECT_TRUE(withRelease.shows("Midnight - Single"));

  AlbumHarness trackOnly;
  trackOnly.open(seed());
  EXPECT_TRUE(trackOnly.shows("АЛЬБОМ"));
  // The seed's title names a track, so it must not stand in as the album's title.
  EXPECT_FALSE(trackOnly.shows("Night Drive"));
  EXPECT_TRUE(trackOnly.shows("Neon Rider"));  // the artist link
}

TEST(AlbumPage, NotFoundOffersTheArtistTheSearchAndARetry) {
  AlbumHarness h;
  h.open(seed());
  // The index counts lookups in the order they were started; nullopt is the answer for "no such
  // album".
  h.answer(0, std::nullopt);
  EXPECT_TRUE(h.shows("Альбом не найден"));
  EXPECT_TRUE(h.shows("Открыть исполнителя"));
  ASSERT_TRUE(h.tap("Найти в поиске"));
  EXPECT_EQ(h.nav.searchQuery, "Neon Rider Night Drive");
  EXPECT_EQ(h.nav.tab, DesktopNavTab::search);

  AlbumHarness noArtist;
  zevo::core::Track bare = seed();
  // An artist of blanks counts as none: the link to the artist goes, and the query is "Night
  // Drive" without leading blanks.
  bare.artist = "  ";
  noArtist.open(bare);
  noArtist.answer(0, std::nullopt);
  EXPECT_FALSE(noArtist.shows("Открыть исполнителя"));
  ASSERT_TRUE(noArtist.tap("Найти в поиске"));
  EXPECT_EQ(noArtist.nav.searchQuery, "Night Drive");
}

TEST(AlbumPage, RetriesForceTheLookupAndOnlyTheLatestLoadApplies) {
  AlbumHarness h;
  h.open(seed());
  h.answer(0, std::nullopt);
  ASSERT_TRUE(h.tap("Повторить"));
  ASSERT_EQ(h.lookups.size(), 2u);
  // The first load may use what is stored, the retry must not: forced is false, then true.
  EXPECT_EQ(h.forced, (std::vector<bool>{false, true}));
  EXPECT_FALSE(h.shows("Альбом не найден"));  // loading again
  // New inputs while that retry runs: its late answer is dropped.
  h.open(track("soundcloud", "2002", "Other", "Neon Rider"));
  // Lookup 1, the retry, is still open here; lookup 2 belongs to the new inputs.
  ASSERT_EQ(h.lookups.size(), 3u);
  // The newer lookup is answered first and the older one after it. In the other order the test
  // would pass even if late answers were applied.
  h.answer(2, album("Second", {track("soundcloud", "1", "One")}));
  EXPECT_TRUE(h.shows("Second"));
  h.answer(1, album("First", {track("soundcloud", "1", "One")}));
  EXPECT_TRUE(h.shows("Second"));
  EXPECT_FALSE(h.shows("First"));
}

TEST(AlbumPage, ASavedCopyShowsSavedAndOpensTheLibrary) {
  AlbumHarness h;
  const std::vector<zevo::core::Track> tracks{track("soundcloud", "1", "One"),
                                              track("soundcloud", "2", "Two")};
  // p1 has the right title but its tracks reversed; p2 has blanks around the title and the tracks
  // in album order. The page must choose p2, so titles are compared trimmed and track order
  // counts. As p1 comes first, a match by title alone would open the wrong playlist.
  h.fake.playlists = {{"p1", "Midnight", {tracks[1], tracks[0]}}, {"p2", " Midnight ", tracks}};
  h.cached = album("Midnight", tracks);
  h.open(seed());
  EXPECT_TRUE(h.shows("Сохранено · Открыть"));
  ASSERT_TRUE(h.tap("Сохранено · Открыть"));
  EXPECT_EQ(h.nav.tab, DesktopNavTab::library);
  EXPECT_EQ(h.nav.collectionId, std::optional<std::string>("p2"));
  EXPECT_EQ(h.fake.count("create"), 0);
}

TEST(AlbumPage, SavingCreatesThePlaylistAndAFailureSaysSo) {
  AlbumHarness h;
  h.cached = album("Midnight", {track("soundcloud", "1", "One"), track("soundcloud", "2", "Two")});
  h.open(seed());
  ASSERT_TRUE(h.tap("Сохранить как плейлист"));
  EXPECT_EQ(h.fake.count("create Midnight"), 1);
  // Both tracks go into the playlist just created, whose id in the fake is "new-" and the title.
  EXPECT_EQ(h.fake.count("add new-Midnight 2"), 1);
  EXPECT_EQ(h.fake.count("notice Плейлист «Midnight» сохранён в медиатеку"), 1);
  EXPECT_EQ(h.fake.syncs, 1);
  // The button changes on the open page, without a new open().
  EXPECT_TRUE(h.shows("Сохранено · Открыть"));
  // The notice's "Открыть" opens the new playlist in the library.
  ASSERT_EQ(h.fake.noticeActions.size(), 1u);
  EXPECT_EQ(h.fake.noticeActions[0].first, "Открыть");
  // Runs the notice's action by hand, as a click on it would.
  h.fake.noticeActions[0].second();
  EXPECT_EQ(h.nav.tab, DesktopNavTab::library);
  EXPECT_EQ(h.nav.collectionId, std::optional<std::string>("new-Midnight"));

  AlbumHarness failing;
  // Makes the fake refuse the save; the album is the same as above, so the outcome differs by this
  // flag alone.
  failing.fake.failToggle = true;
  failing.cached = h.cached;
  failing.open(seed());
  ASSERT_TRUE(failing.tap("Сохранить как плейлист"));
  EXPECT_EQ(failing.fake.count("notice Не получилось сохранить"), 1);
  EXPECT_TRUE(failing.shows("Сохранить как плейлист"));  // enabled again
}

// The library refusing the tracks for want of space: the notice says so and
// the button stays to try again.
TEST(AlbumPage, ASaveOnAFullDiskSaysWhy) {
  AlbumHarness h;
  h.fake.diskFull = true;
  h.cached = album("Midnight", {track("soundcloud", "1", "One")});
  h.open(seed());
  ASSERT_TRUE(h.tap("Сохранить как плейлист"));
  EXPECT_EQ(h.fake.count("notice Не хватает места на диске"), 1);
  // The general failure text must not appear beside the specific one.
  EXPECT_EQ(h.fake.count("notice Не получилось сохранить"), 0);
  EXPECT_TRUE(h.shows("Сохранить как плейлист"));
}

TEST(AlbumPage, AnAlbumWithoutTracks) {
  AlbumHarness h;
  h.cached = album("Empty", {});
  h.open(seed());
  EXPECT_TRUE(h.shows("0 треков"));
  EXPECT_TRUE(h.shows("В альбоме нет треков"));
  // The button is there and takes the tap, but with no tracks no playlist is created.
  ASSERT_TRUE(h.tap("Сохранить как плейлист"));
  EXPECT_EQ(h.fake.count("create"), 0);
}
