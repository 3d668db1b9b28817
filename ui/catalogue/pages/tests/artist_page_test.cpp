// The artist page headless on fake sources: the provider fallback, the
// follow button and its rollback, quick source switches, the releases and
// the rows' links.
#include "ui/catalogue/pages/artist_page.h"

#include <gtest/gtest.h>

#include "ui/catalogue/pages/tests/page_fakes.h"

using namespace zevo::ui;
using namespace zevo::ui::testing;
namespace kit = zevo::kit;

namespace {

// `name` is the name the provider answers with, which may differ from the one asked for.
// `followers` is the raw count as text: "2500000" is shown as "2,5 млн подписчиков".
zevo::core::ArtistInfo artist(std::string name, std::vector<zevo::core::Track> tracks,
                              std::optional<std::string> followers = std::nullopt) {
  zevo::core::ArtistInfo a;
  a.name = std::move(name);
  a.subtitle = std::move(followers);
  a.tracks = std::move(tracks);
  return a;
}

// A year of 0 means unknown, and the card then shows the kind alone. The key joins source and id,
// so id "1" gives "itunes:1".
ArtistAlbum release(std::string id, std::string title, std::string kind, int year) {
  ArtistAlbum a;
  a.key = "itunes:" + id;
  a.source = "itunes";
  a.id = id;
  a.title = std::move(title);
  a.artist = "Molchat Doma";
  a.kind = std::move(kind);
  a.year = year;
  return a;
}

// The release loader captures `this`, so a harness must not be copied or moved. Set `albums` and
// the fake's answers before open().
struct ArtistHarness : PageRoot {
  FakeSources fake;
  // Must stay below `fake`: members are initialised in the order they are declared, and this one
  // is built from it.
  PageSources sources = fake.sources();
  std::vector<std::string> albumAsks;
  std::vector<ArtistAlbum> albums;

  ArtistHarness() {
    sources.loadArtistAlbums = [this](std::string name) -> kit::Task<std::vector<ArtistAlbum>> {
      // Names are noted as the loader's body runs, so albumAsks holds the order in which lookups
      // began to run, not the order in which the page asked for them.
      albumAsks.push_back(name);
      co_return albums;
    };
  }
  // Without a source the page may go on to another provider when the first has no tracks; with one
  // it must not.
  void open(std::string name, std::optional<std::string> source) {
    show(artistPage({.nav = &nav,
                     .artistName = std::move(name),
                     .source = std::move(source),
                     .sources = &sources}));
  }
};

}  // namespace

TEST(ArtistPage, WithoutASourceFallsBackToYouTubeTracks) {
  ArtistHarness h;
  // SoundCloud knows the artist but has no tracks. That is enough to go on to YouTube, whose
  // answer then supplies the tracks and the followers.
  h.fake.artists["soundcloud|Molchat Doma"] = artist("Molchat Doma", {});
  h.fake.artists["youtube|Molchat Doma"] =
      artist("Molchat Doma", {track("youtube", "1", "Судно", "Molchat Doma")}, "2500000");
  h.open("Molchat Doma", std::nullopt);
  // Each provider is asked once; the fallback does not repeat the first question.
  EXPECT_EQ(h.fake.count("artist soundcloud|Molchat Doma"), 1);
  EXPECT_EQ(h.fake.count("artist youtube|Molchat Doma"), 1);
  EXPECT_TRUE(h.shows("Судно"));
  EXPECT_TRUE(h.shows("2,5 млн подписчиков"));
  EXPECT_TRUE(h.shows("Популярные треки"));
  // The row's artist is the shown name: plain text, so a tap on it plays
  // the row instead of opening an artist.
  ASSERT_TRUE(h.tap("Molchat Doma", {0, 0}, 1));
  EXPECT_EQ(h.nav.tab, zevo::ui::DesktopNavTab::home);
  EXPECT_EQ(h.fake.player.calls, (std::vector<std::string>{"queue 0"}));
}

TEST(ArtistPage, ASourceHintNeverFallsBackAndOffersTheSearch) {
  ArtistHarness h;
  h.fake.artists["soundcloud|Molchat Doma"] = artist("Molchat Doma", {});
  // YouTube has a track here so that a fallback would have something to find. The count of 0 below
  // shows that it was not even asked.
  h.fake.artists["youtube|Molchat Doma"] =
      artist("Molchat Doma", {track("youtube", "1", "Судно", "Molchat Doma")});
  h.open("Molchat Doma", std::string("bandcamp"));
  EXPECT_EQ(h.fake.count("artist youtube"), 0);
  EXPECT_TRUE(h.shows("Треков этого артиста не нашлось"));
  ASSERT_TRUE(h.tap("Искать «Molchat Doma»"));
  EXPECT_EQ(h.nav.searchQuery, "Molchat Doma");
  EXPECT_EQ(h.nav.tab, zevo::ui::DesktopNavTab::search);
}

TEST(ArtistPage, NoAnswerAtAllIsNotFound) {
  ArtistHarness h;
  // The fake has no entry for this name, so no provider answers. The page then leaves out the
  // tracks section instead of showing it empty.
  h.open("Nobody", std::nullopt);
  EXPECT_TRUE(h.shows("Артист не найден"));
  EXPECT_FALSE(h.shows("Популярные треки"));
}

TEST(ArtistPage, OnlyTheLatestOfQuickSourceSwitchesApplies) {
  ArtistHarness h;
  h.fake.artists["soundcloud|Kino"] =
      artist("Kino", {track("soundcloud", "s", "SC track", "Kino")});
  h.fake.artists["youtube|Kino"] = artist("Kino", {track("youtube", "y", "YT track", "Kino")});
  // Nothing is held yet, so the first SoundCloud load finishes before the switches begin.
  h.open("Kino", std::string("soundcloud"));
  ASSERT_TRUE(h.shows("SC track"));
  // Set after the first load, so that the answers to both switches wait until they are released by
  // name.
  h.fake.hold = {"artist youtube|Kino", "artist soundcloud|Kino"};
  ASSERT_TRUE(h.tap("YouTube"));
  ASSERT_TRUE(h.tap("SoundCloud"));
  // The YouTube answer arrives last but belongs to the older switch.
  h.fake.release("artist soundcloud|Kino");
  // Frames run between the two releases so that the first answer is applied before the second one
  // arrives.
  h.frames();
  h.fake.release("artist youtube|Kino");
  h.frames();
  EXPECT_TRUE(h.shows("SC track"));
  // This is the check that matters: "SC track" was on screen before the switches too, but "YT
  // track" could come only from the outdated answer.
  EXPECT_FALSE(h.shows("YT track"));
}

TEST(ArtistPage, FollowShowsAtOnceAndGoesBackWhenItFails) {
  ArtistHarness h;
  h.fake.artists["soundcloud|Kino"] = artist("Kino", {track("soundcloud", "s", "Звезда", "Kino")});
  // The stored follow has another source, blanks around the name and a small letter, and it still
  // counts for "Kino" on SoundCloud.
  h.fake.followed = {{"youtube", " kino ", std::nullopt}};
  h.open("Kino", std::string("soundcloud"));
  EXPECT_TRUE(h.shows("Вы подписаны"));  // names only, any source

  // Set after open(), so the first reading of the follows works and just the change fails.
  h.fake.failToggle = true;
  h.fake.hold = {"follow"};
  ASSERT_TRUE(h.tap("Вы подписаны"));
  // The request is still held, so the button has changed ahead of the answer.
  EXPECT_TRUE(h.shows("Подписаться"));
  // The request carries the page's source, soundcloud, and not the youtube of the stored follow.
  EXPECT_EQ(h.fake.count("unfollow soundcloud|Kino"), 1);
  h.fake.release("follow");
  h.frames();
  // The failure brings the earlier state back.
  EXPECT_TRUE(h.shows("Вы подписаны"));
}

TEST(ArtistPage, SignedOutHasNoFollowButtonAndNeverReadsTheFollows) {
  ArtistHarness h;
  // Must be set before open(), as the page is expected not to ask for follows at all, rather than
  // to ask and hide the button.
  h.fake.signedIn = false;
  h.fake.artists["soundcloud|Kino"] = artist("Kino", {track("soundcloud", "s", "Звезда", "Kino")});
  h.open("Kino", std::string("soundcloud"));
  EXPECT_FALSE(h.shows("Подписаться"));
  EXPECT_FALSE(h.shows("Вы подписаны"));
  EXPECT_EQ(h.fake.count("followed"), 0);
}

TEST(ArtistPage, ReleasesAndASecondLookupOnlyForAnotherName) {
  ArtistHarness h;
  // The key is the name asked for and "KINO" is the name answered. They differ in case alone, so
  // the releases already asked for under "kino" serve for both.
  h.fake.artists["soundcloud|kino"] = artist("KINO", {track("soundcloud", "s", "Звезда", "Кино")});
  h.open("kino", std::string("soundcloud"));
  // Letter case only: no second lookup; the list stays empty.
  EXPECT_EQ(h.albumAsks, (std::vector<std::string>{"kino"}));
  EXPECT_FALSE(h.shows("Альбомы"));

  ArtistHarness other;
  other.fake.artists["soundcloud|kino band"] =
      artist("Кино", {track("soundcloud", "s", "Звезда", "Кино"),
                      track("soundcloud", "f", "Feat", "Цой & Каспарян")});
  // The two releases cover both forms of the card: year and kind as "1988 · Альбом", and kind
  // alone when the year is 0.
  other.albums = {release("1", "Группа крови", "album", 1988), release("2", "Звезда", "single", 0)};
  other.open("kino band", std::string("soundcloud"));
  // Another name: a second lookup, started as the answer came in.
  EXPECT_EQ(other.albumAsks, (std::vector<std::string>{"Кино", "kino band"}));
  EXPECT_TRUE(other.shows("Альбомы"));
  EXPECT_TRUE(other.shows("1988 · Альбом"));
  EXPECT_TRUE(other.shows("Сингл"));
  // A row's artist other than the shown name is a link to that artist.
  ASSERT_TRUE(other.tap("Цой & Каспарян"));
  // The tap changes the navigation state, while the harness goes on showing the same page. That is
  // why the release card below can still be tapped.
  EXPECT_EQ(other.nav.tab, zevo::ui::DesktopNavTab::artist);
  EXPECT_EQ(other.nav.artistName, std::optional<std::string>("Цой & Каспарян"));
  // The row's source goes along as the seed, so the next artist page can start from the provider
  // the track came from.
  EXPECT_EQ(other.nav.artistSeed->source, "soundcloud");
  // A release card opens the album page with the release's seed track.
  ASSERT_TRUE(other.tap("Группа крови"));
  EXPECT_EQ(other.nav.tab, zevo::ui::DesktopNavTab::album);
  EXPECT_TRUE(other.nav.albumTrack.has_value());
  EXPECT_EQ(other.nav.albumTrack->title, "Группа крови");
}

TEST(ArtistPage, TheThirteenthRowHasNoEntrance) {
  ArtistHarness h;
  std::vector<zevo::core::Track> many;
  // Titles carry the zero-based row number, so "T12" is the thirteenth row and must queue index
  // 12.
  for (int i = 0; i < 14; ++i)
    many.push_back(track("soundcloud", std::to_string(i), "T" + std::to_string(i), "Kino"));
  h.fake.artists["soundcloud|Kino"] = artist("Kino", many);
  h.open("Kino", std::string("soundcloud"));
  // The fourteenth row is there too: the limit on entrances does not shorten the list.
  EXPECT_TRUE(h.shows("T13"));
  // A row without an entrance must still be drawn and take taps like the others.
  ASSERT_TRUE(h.tap("T12"));
  EXPECT_EQ(h.fake.player.calls, (std::vector<std::string>{"queue 12"}));
}
