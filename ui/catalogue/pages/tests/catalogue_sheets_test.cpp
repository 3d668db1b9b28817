// The pushed artist and album pages headless on fake sources, and the
// openers that push them where no shell is around: the album's views and
// loads, the saved copy and its notice action, the header's artist; the
// artist's lookups per source with the seed id, its failure texts, the
// follow state by name and its rollback, the releases and where they open.
#include <cairo.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/png_compare.h"
#include "tests/support/temp_dir.h"
#include "toolkit/ui/foundation/cairo_handles.h"
#include "toolkit/ui/rendering/render_paragraph.h"
#include "toolkit/ui/widgets/views.h"
#include "ui/base/app_ports.h"
#include "ui/base/i18n/translate.h"
#include "ui/base/tests/source_tree_fonts.h"
#include "ui/catalogue/albums/album_resolver.h"
#include "ui/catalogue/albums/catalogue_context.h"
#include "ui/catalogue/pages/artist_sheet.h"
#include "ui/catalogue/pages/catalogue_pages_mount.h"
#include "ui/catalogue/pages/catalogue_rows.h"
#include "ui/catalogue/pages/tests/page_fakes.h"
#include "ui/catalogue/pages/track_album_sheet.h"
#include "ui/common/theme_colors/tests/theme_fixture.h"
#include "ui/common/tracks/numbered_track_list.h"
#include "ui/common/tracks/track_list_palette.h"
#include "ui/player_screens/player_bar_actions.h"
#include "ui/shell/frame/app_theme_scope.h"
#include "ui/shell/frame/nav_scope.h"
#include "ui/shell/frame/shell_slots.h"

using namespace zevo::ui;
using namespace zevo::ui::testing;
namespace kit = zevo::kit;

namespace {

// No picture by default: the process's cover cache would fetch it.
AlbumInfo album(std::string title, std::vector<zevo::core::Track> tracks,
                std::optional<std::string> artwork = std::nullopt) {
  // The fixed fields show up in the checks: the kind "single" gives the header "СИНГЛ", and the
  // source "itunes" with the artist "Neon Rider" is what the header's artist link falls back to.
  AlbumInfo a;
  a.id = "9001";
  a.source = "itunes";
  a.title = std::move(title);
  a.artist = "Neon Rider";
  a.kind = "single";
  a.year = 0;
  a.artwork = std::move(artwork);
  a.tracks = std::move(tracks);
  return a;
}

// The track most album pages here are opened for. Its id "1001" and source come back in the
// recorded pushes, which tells a page's own track apart from one built out of the album.
zevo::core::Track seed() {
  return track("soundcloud", "1001", "Night Drive", "Neon Rider");
}

// Records what the openers push instead of pushing it.
struct PushRecorder {
  // Copied by the member initialiser, before the constructor body puts the recording openers in,
  // so it holds the openers that were there before. The lambdas keep `this`, so a recorder has to
  // stay where it was made until it is destroyed.
  PushedCataloguePages saved = pushedCataloguePages();
  std::vector<std::string> pushed;
  PushRecorder() {
    pushedCataloguePages().artistOf = [this](const zevo::core::Track& t) {
      pushed.push_back("artist " + t.source + "|" + t.id + "|" + t.artist);
    };
    pushedCataloguePages().albumOf = [this](const zevo::core::Track& t) {
      pushed.push_back("album " + t.source + "|" + t.id);
    };
  }
  // The openers are shared by the whole process. Without this the next test would call lambdas
  // that point into a dead recorder.
  ~PushRecorder() { pushedCataloguePages() = saved; }
};

// The app's navigator: keeps the pages pushed over the shell.
struct RecordingNavigator final : NavigatorPort {
  // Taken before the constructor installs this object as the app's navigator; the destructor puts
  // it back. Two of these in one scope work because they end in reverse order.
  NavigatorPort* saved = appPorts().navigator;
  std::vector<std::function<kit::ViewPtr()>> pages;
  RecordingNavigator() { appPorts().navigator = this; }
  ~RecordingNavigator() override { appPorts().navigator = saved; }
  bool ready() const override { return true; }
  void openSharedPlaylist(const std::string&) override {}
  void openProfileByHandle(const std::string&) override {}
  // Keeps the maker without running it: a test can count the pushes, but the pushed page is not
  // built.
  void pushPage(std::function<kit::ViewPtr()> make) override { pages.push_back(std::move(make)); }
};

// An album page whose lookups wait for the test: each one is noted in `lookups` and `forced`, and
// `answer(i, ...)` completes the one numbered i, in whatever order the test picks. An album put
// into `cached` before `open` is shown with no lookup at all.
struct AlbumSheetHarness : AlbumLookupRoot {
  std::vector<std::string> openedPlaylists;
  PushRecorder push;

  AlbumSheetHarness() {
    size = {720, 1400};
    // Stands in for the playlist page and notes the id it was asked for, so both ways to a
    // playlist, the notice's action and the page's button, end in `openedPlaylists`.
    sources.pushPlaylistPage = [this](std::string id) {
      openedPlaylists.push_back(id);
      return true;
    };
  }
  // The page gets a pointer to the harness's sources, so the harness must outlive it. A second
  // call on the same harness shows the page for another track while earlier lookups may still be
  // pending.
  void open(zevo::core::Track t, std::optional<ArtistAlbum> release = std::nullopt) {
    show(trackAlbumSheet(
        {.track = std::move(t), .release = std::move(release), .sources = &sources}));
  }
};

}  // namespace

TEST(TrackAlbumSheet, ACachedAlbumShowsItsHeaderAndNumberedRowsThatPlay) {
  AlbumSheetHarness h;
  // 10 s and 15 s make 25 s, yet the header reads "1 мин": a short album is not shown as zero
  // minutes. The second track's empty artist is there for the numbered rows.
  h.cached = album("Midnight", {track("soundcloud", "1", "One", "Neon Rider", 10),
                                track("soundcloud", "2", "Two", "", 15)});
  h.open(seed());
  EXPECT_TRUE(h.lookups.empty());
  EXPECT_TRUE(h.shows("СИНГЛ"));
  EXPECT_TRUE(h.shows("Midnight"));
  EXPECT_TRUE(h.shows("2 трека · 1 мин"));
  EXPECT_TRUE(h.shows("Сохранить как плейлист"));
  // The numbered list: the numbers and the times, the artist only where set.
  EXPECT_TRUE(h.shows("1"));
  EXPECT_TRUE(h.shows("2"));
  EXPECT_TRUE(h.shows("0:10"));
  // The number after "queue" is the starting row counted from 0, so the second row gives "queue
  // 1", while the play button starts at 0.
  ASSERT_TRUE(h.tap("Two"));
  EXPECT_EQ(h.fake.player.calls, (std::vector<std::string>{"queue 1"}));
  ASSERT_TRUE(h.tap("Слушать"));
  ASSERT_TRUE(h.tap("Вперемешку"));
  EXPECT_EQ(h.fake.player.calls,
            (std::vector<std::string>{"queue 1", "queue 0", "queue 0 shuffle"}));
}

TEST(TrackAlbumSheet, TracksWithTheirOwnPicturesAreListedWithThem) {
  // Rows get pictures of their own when a track's picture differs from the album's or, if the
  // album has none, when the tracks differ among themselves. With the album on 1.jpg, a second
  // track on 2.jpg counts; an empty string counts as no picture. With no album picture, two tracks
  // both on 2.jpg do not count, while 2.jpg and 3.jpg do.
  struct Case {
    std::optional<std::string> albumArt, first, second;
    bool own;
  } cases[] = {
      {"https://a/1.jpg", std::nullopt, std::nullopt, false},
      {"https://a/1.jpg", "https://a/1.jpg", "", false},
      {"https://a/1.jpg", "https://a/1.jpg", "https://a/2.jpg", true},
      {std::nullopt, "https://a/2.jpg", "https://a/2.jpg", false},
      {std::nullopt, "https://a/2.jpg", "https://a/3.jpg", true},
  };
  for (const Case& c : cases) {
    zevo::core::Track one = track("soundcloud", "1", "One"), two = track("soundcloud", "2", "Two");
    one.artwork = c.first;
    two.artwork = c.second;
    EXPECT_EQ(albumTracksHaveOwnArtwork(album("A", {one, two}, c.albumArt)), c.own)
        << c.albumArt.value_or("-") << " " << c.first.value_or("-") << " "
        << c.second.value_or("-");
  }
}

TEST(TrackAlbumSheet, TheArtworkSizeFollowsTheWindow) {
  // Both sides have to be large enough for 180. A width of 339 gives 148 although the height is
  // 900, and a height of 499 gives 148 although the width is 720.
  struct Case {
    double w, h, side;
  } cases[] = {{330, 480, 148}, {360, 600, 180}, {339, 900, 148}, {720, 900, 180}, {720, 499, 148}};
  for (const Case& c : cases)
    EXPECT_EQ(albumSheetArtworkSize(c.w, c.h), c.side) << c.w << "×" << c.h;
}

TEST(TrackAlbumSheet, NotFoundPlaysTheTrackAloneOpensItsArtistAndRetriesForced) {
  AlbumSheetHarness h;
  h.open(seed());
  // An empty answer means the lookup ran and found no album, which is a different state from one
  // still pending.
  h.answer(0, std::nullopt);
  EXPECT_TRUE(h.shows("Альбом не найден"));
  ASSERT_TRUE(h.tap("Слушать трек"));
  ASSERT_EQ(h.fake.player.queues.size(), 1u);
  // The track is queued alone, as a list of one, since there is no album to go on with.
  EXPECT_EQ(h.fake.player.queues[0], std::vector<zevo::core::Track>{seed()});
  ASSERT_TRUE(h.tap("Открыть исполнителя"));
  EXPECT_EQ(h.push.pushed, (std::vector<std::string>{"artist soundcloud|1001|Neon Rider"}));
  ASSERT_TRUE(h.tap("Повторить"));
  // The first lookup is a plain one and the retry is forced. The flag is what sets a retry apart,
  // as both ask for the same track.
  EXPECT_EQ(h.forced, (std::vector<bool>{false, true}));
  // The retry has not been answered yet, so the page must have left the "not found" state when the
  // lookup started, not when it ended.
  EXPECT_FALSE(h.shows("Альбом не найден"));

  AlbumSheetHarness noArtist;
  zevo::core::Track bare = seed();
  // An artist of spaces counts as none: there is nobody to look up, so the artist button is left
  // out while playing the track stays possible.
  bare.artist = " ";
  noArtist.open(bare);
  noArtist.answer(0, std::nullopt);
  EXPECT_FALSE(noArtist.shows("Открыть исполнителя"));
  EXPECT_TRUE(noArtist.shows("Слушать трек"));
}

// Three lookups are started on one harness: 0 is answered with nothing, 1 comes from the retry, 2
// from showing another track. Number 2 is answered first and 1 arrives late. If the page took
// whichever answer came last, "First" would replace "Second".
TEST(TrackAlbumSheet, OfTwoQuickRetriesOnlyTheSecondAnswerShows) {
  AlbumSheetHarness h;
  h.open(seed());
  h.answer(0, std::nullopt);
  ASSERT_TRUE(h.tap("Повторить"));
  h.open(track("soundcloud", "2002", "Other", "Neon Rider"));
  ASSERT_EQ(h.lookups.size(), 3u);
  h.answer(2, album("Second", {track("soundcloud", "1", "One")}));
  h.answer(1, album("First", {track("soundcloud", "1", "One")}));
  EXPECT_TRUE(h.shows("Second"));
  EXPECT_FALSE(h.shows("First"));
}

TEST(TrackAlbumSheet, AReleaseShowsItsTitleWhileLoading) {
  AlbumSheetHarness h;
  // The kind is left unset and the lookup stays unanswered, so the label is the general "АЛЬБОМ",
  // and the title is the release's own, with its " - Single" suffix still on.
  ArtistAlbum r;
  r.key = "itunes:9001";
  r.source = "itunes";
  r.id = "9001";
  r.title = "Midnight - Single";
  r.artist = "Neon Rider";
  h.open(trackFromSearchHit(r), r);
  EXPECT_TRUE(h.shows("АЛЬБОМ"));
  EXPECT_TRUE(h.shows("Midnight - Single"));
  // A release carries no track list, so knowing its title does not spare the lookup.
  ASSERT_EQ(h.lookups.size(), 1u);
}

TEST(TrackAlbumSheet, SavingPushesTheNewPlaylistFromTheNoticeAndASavedCopyOpensItself) {
  const std::vector<zevo::core::Track> tracks{track("soundcloud", "1", "One"),
                                              track("soundcloud", "2", "Two")};
  AlbumSheetHarness h;
  h.cached = album("Midnight", tracks);
  h.open(seed());
  ASSERT_TRUE(h.tap("Сохранить как плейлист"));
  EXPECT_EQ(h.fake.count("create Midnight"), 1);
  EXPECT_EQ(h.fake.count("notice Плейлист «Midnight» сохранён в медиатеку"), 1);
  ASSERT_EQ(h.fake.noticeActions.size(), 1u);
  EXPECT_EQ(h.fake.noticeActions[0].first, "Открыть");
  // Runs the notice's action as a press on it would. The id "new-Midnight" is the one the fake
  // gives to the playlist it creates, so this proves the action opens the new copy and not some
  // playlist found by name.
  h.fake.noticeActions[0].second();
  EXPECT_EQ(h.openedPlaylists, std::vector<std::string>{"new-Midnight"});
  // The button follows the save at once, without the page being opened again; pressing it now
  // would open the copy instead of making a second one.
  EXPECT_TRUE(h.shows("Сохранено · Открыть"));

  AlbumSheetHarness saved;
  // The stored name has spaces around it and still matches "Midnight" with the same tracks. The
  // page must recognise the copy, open "p2" and create nothing.
  saved.fake.playlists = {{"p2", " Midnight ", tracks}};
  saved.cached = album("Midnight", tracks);
  saved.open(seed());
  ASSERT_TRUE(saved.tap("Сохранено · Открыть"));
  EXPECT_EQ(saved.openedPlaylists, std::vector<std::string>{"p2"});
  EXPECT_EQ(saved.fake.count("create"), 0);
}

// When the album's artist and the page track's artist are the same apart from case and outer
// spaces, the page's own track is passed on, so its source and id are kept. Otherwise a track is
// put together from the album: its source "itunes", its first track's id "y1" and its artist "Neon
// Rider". The first track's own artist, "Someone", is not used.
TEST(TrackAlbumSheet, TheHeadersArtistOpensTheArtistOfTheAlbum) {
  AlbumSheetHarness same;
  same.cached = album("Midnight", {track("youtube", "y1", "One", "Someone")});
  zevo::core::Track page = seed();
  page.artist = "  neon rider ";
  same.open(page);
  ASSERT_TRUE(same.tap("Neon Rider"));
  EXPECT_EQ(same.push.pushed, (std::vector<std::string>{"artist soundcloud|1001|  neon rider "}));

  AlbumSheetHarness other;
  other.cached = album("Midnight", {track("youtube", "y1", "One", "Someone")});
  zevo::core::Track elsewhere = seed();
  elsewhere.artist = "Other Artist";
  other.open(elsewhere);
  ASSERT_TRUE(other.tap("Neon Rider"));
  EXPECT_EQ(other.push.pushed, (std::vector<std::string>{"artist itunes|y1|Neon Rider"}));
}

// --- The artist sheet -------------------------------------------------------

namespace {

zevo::core::ArtistInfo artist(std::string name, std::vector<zevo::core::Track> tracks,
                              std::optional<std::string> followers = std::nullopt) {
  zevo::core::ArtistInfo a;
  a.name = std::move(name);
  // The follower count travels as plain digits in the subtitle; the page does the formatting, so
  // "1234" is shown as "1,2 тыс. подписчиков".
  a.subtitle = std::move(followers);
  a.tracks = std::move(tracks);
  return a;
}

struct ArtistSheetHarness : PageRoot {
  FakeSources fake;
  // Built from `fake`, which therefore has to be declared above it: members are initialised in the
  // order of declaration.
  PageSources sources = fake.sources();
  std::vector<std::string> albumAsks;
  std::vector<ArtistAlbum> albums;

  ArtistSheetHarness() {
    size = {720, 1400};
    // A coroutine lambda reads its captures through the lambda object, so that object must live
    // until the task ends; stored in `sources`, it lives as long as the harness. The name is taken
    // by value so that the coroutine's frame owns it. `albums` is read when the page asks, so a
    // test fills it before opening the page.
    sources.loadArtistAlbums = [this](std::string name) -> kit::Task<std::vector<ArtistAlbum>> {
      albumAsks.push_back(name);
      co_return albums;
    };
  }
  void open(const zevo::core::Track& from) {
    ArtistSheetInputs in = artistSheetInputsFor(from);
    in.sources = &sources;
    show(artistSheet(std::move(in)));
  }
};

}  // namespace

TEST(ArtistSheet, ATracksArtistIsLookedUpByNameAndAKnownIdOnlyOnItsSource) {
  ArtistSheetHarness h;
  // The fake finds artists by "source|name". There is no entry for SoundCloud, so the switch
  // further down asks for an artist that is not there; the test checks what was asked, not what
  // came back.
  h.fake.artists["youtube|Molchat Doma"] =
      artist("Molchat Doma", {track("youtube", "v1", "Sudno", "Molchat Doma")}, "1234");
  h.open(track("youtube", "v1", "Sudno", "Molchat Doma"));
  EXPECT_TRUE(h.shows("Исполнитель · 1,2 тыс. подписчиков"));
  // The track's id is no artist id.
  EXPECT_EQ(h.fake.count("artist youtube|Molchat Doma"), 1);
  EXPECT_EQ(h.fake.count("artist youtube|Molchat Doma id="), 0);
  // The releases were asked once, for the name, and stay on a switch.
  ASSERT_TRUE(h.tap("SoundCloud"));
  EXPECT_EQ(h.fake.count("artist soundcloud|Molchat Doma"), 1);
  // One entry after two artist lookups: the releases depend on the name, which a switch of source
  // does not change.
  EXPECT_EQ(h.albumAsks, std::vector<std::string>{"Molchat Doma"});

  // A known artist id goes with its own source only, again after a switch.
  ArtistSheetHarness known;
  ArtistSheetInputs in = artistSheetInputsFor(track("youtube", "v1", "Sudno", "Molchat Doma"));
  // The id and the source it belongs to go together. The same id sent to another service would
  // name nobody there, or somebody else.
  in.artistId = "UCmolchat";
  in.artistIdSource = "youtube";
  in.sources = &known.sources;
  known.show(artistSheet(std::move(in)));
  ASSERT_TRUE(known.tap("SoundCloud"));
  ASSERT_TRUE(known.tap("YouTube Music"));
  // Two lookups with the id, one on opening and one on coming back from SoundCloud: the id must
  // survive the switch away and not be used up by the first lookup.
  EXPECT_EQ(known.fake.count("artist youtube|Molchat Doma id=UCmolchat"), 2);
  EXPECT_EQ(known.fake.count("artist soundcloud|Molchat Doma id="), 0);

  ArtistSheetHarness bandcamp;
  // Bandcamp is not a source the page looks artists up on, so the lookup goes to SoundCloud, by
  // name and without the track's id.
  bandcamp.open(track("bandcamp", "b1", "Sudno", "Molchat Doma"));
  EXPECT_EQ(bandcamp.fake.count("artist soundcloud|Molchat Doma"), 1);
  EXPECT_EQ(bandcamp.fake.count("artist soundcloud|Molchat Doma id="), 0);
}

TEST(ArtistSheet, AFailedLookupSaysWhyAndShowsTheNameWithoutPlayButtons) {
  // The reason is recognised inside the error's text, in any case and with or without the space,
  // so "not found: x", "Artist NOT FOUND" and "ProviderNotFound" all give the advice to try
  // another source. A timeout gets the general text, since another source need not help there.
  EXPECT_EQ(artistSheetFailureText("not found: x"),
            "Здесь такого автора нет — попробуй другой источник");
  EXPECT_EQ(artistSheetFailureText("Artist NOT FOUND"),
            "Здесь такого автора нет — попробуй другой источник");
  EXPECT_EQ(artistSheetFailureText("ProviderNotFound"),
            "Здесь такого автора нет — попробуй другой источник");
  EXPECT_EQ(artistSheetFailureText("timeout"), "Не удалось загрузить профиль");

  ArtistSheetHarness h;
  // The fake has no artists set, so the lookup fails. The name shown then comes from the track the
  // page was opened for, and without tracks there is nothing for the two play buttons to start.
  h.open(track("soundcloud", "1", "Sudno", "Molchat Doma"));
  EXPECT_TRUE(h.shows("Здесь такого автора нет — попробуй другой источник"));
  EXPECT_TRUE(h.shows("Molchat Doma"));
  EXPECT_FALSE(h.shows("Слушать"));
  EXPECT_FALSE(h.shows("Перемешать"));
}

TEST(ArtistSheet, TheFollowStateComparesNamesAndAFailedToggleReadsItAgain) {
  ArtistSheetHarness h;
  // The follow is stored under YouTube, in lower case and with spaces, while the page is on
  // SoundCloud. It still counts, because follows are compared by cleaned-up name and not by
  // source.
  h.fake.followed = {{"youtube", " molchat doma ", std::nullopt}};
  h.fake.artists["soundcloud|Molchat Doma"] =
      artist("Molchat Doma", {track("soundcloud", "1", "Sudno", "Molchat Doma")});
  h.open(track("soundcloud", "1", "Sudno", "Molchat Doma"));
  EXPECT_TRUE(h.shows("Вы подписаны"));
  h.fake.failToggle = true;
  // Counted after the page has opened, so the read made on opening is left out of the difference
  // checked below.
  const int reads = h.fake.count("followed");
  ASSERT_TRUE(h.tap("Вы подписаны"));
  // The request names the source and the spelling of the page, not those of the stored follow.
  EXPECT_EQ(h.fake.count("unfollow soundcloud|Molchat Doma"), 1);
  // Read before the toggle and again after its failure.
  EXPECT_EQ(h.fake.count("followed"), reads + 2);
  EXPECT_TRUE(h.shows("Вы подписаны"));

  ArtistSheetHarness out;
  // Has to be set before the page opens, which is when it decides whether to read the follows at
  // all.
  out.fake.signedIn = false;
  out.open(track("soundcloud", "1", "Sudno", "Molchat Doma"));
  EXPECT_FALSE(out.shows("Подписаться"));
  EXPECT_EQ(out.fake.count("followed"), 0);
}

TEST(ArtistSheet, AReleaseOpensInTheShellWhenThereIsOneElseAsAPushedAlbum) {
  ArtistAlbum r;
  r.key = "itunes:77";
  r.source = "itunes";
  r.id = "77";
  r.title = "Etazhi";
  r.artist = "Molchat Doma";
  r.kind = "album";
  r.year = 2018;

  // Installed before either page is shown and shared by both, so the count of 1 at the end shows
  // that the second page pushed nothing.
  RecordingNavigator navigator;
  ArtistSheetHarness h;
  h.albums = {r};
  h.open(track("soundcloud", "1", "Sudno", "Molchat Doma"));
  ASSERT_TRUE(h.tap("Etazhi"));
  ASSERT_EQ(navigator.pages.size(), 1u);
  // No scope was put around this page, so it cannot find the harness's navigation state, and the
  // tab stays as it was.
  EXPECT_EQ(h.nav.tab, DesktopNavTab::home);

  ArtistSheetHarness inShell;
  inShell.albums = {r};
  ArtistSheetInputs in = artistSheetInputsFor(track("soundcloud", "1", "Sudno", "Molchat Doma"));
  in.sources = &inShell.sources;
  // The same page inside a navigation scope. The scope is the one difference between the halves of
  // the test, and it alone turns a pushed page into a change of tab.
  inShell.show(desktopNavScope(&inShell.nav, 0, artistSheet(std::move(in))));
  ASSERT_TRUE(inShell.tap("Etazhi"));
  EXPECT_EQ(inShell.nav.tab, DesktopNavTab::album);
  EXPECT_EQ(navigator.pages.size(), 1u);
}

TEST(ArtistSheet, TheAvatarFollowsTheWindow) {
  // The height decides first: 499 gives 44 even at a width of 720. With enough height the width
  // chooses between 58 and 72. Unlike the album's artwork, a width of 339 in a tall window does
  // not bring the smallest size.
  struct Case {
    double w, h, radius;
  } cases[] = {{330, 480, 44}, {360, 600, 58}, {720, 900, 72}, {339, 900, 58}, {720, 499, 44}};
  for (const Case& c : cases)
    EXPECT_EQ(artistSheetAvatarRadius(c.w, c.h), c.radius) << c.w << "×" << c.h;
}

// --- The openers ------------------------------------------------------------

TEST(CatalogueOpeners, WithoutAShellTheArtistAndAlbumArePushedAndInItTheShellOpensThem) {
  PushRecorder push;
  // The slots are shared by the process and put back by hand on the last line. The checks in
  // between are EXPECT for that reason: a failed ASSERT would return before the slots are
  // restored.
  ShellSlots savedSlots = shellSlots();
  MemorySettings settings;
  DesktopNavState nav{settings};
  const zevo::core::Track t = track("youtube", "v1", "Sudno", "Molchat Doma");

  // A null navigation state stands for "no shell around", which sends both openers to the pushed
  // pages.
  openArtistFor(nullptr, t);
  openTrackAlbum(nullptr, t);
  zevo::core::Track blank = t;
  // A blank artist opens nothing: the list checked below has two entries after three calls.
  blank.artist = "  ";
  openArtistFor(nullptr, blank);
  EXPECT_EQ(push.pushed,
            (std::vector<std::string>{"artist youtube|v1|Molchat Doma", "album youtube|v1"}));

  // In the shell with an album page: the tabs, nothing pushed.
  shellSlots().pageFor(DesktopNavTab::album) = [](const ShellPageArgs&) -> kit::ViewPtr {
    // Filling the slot is what matters, as it tells the opener that the shell has an album page.
    // No shell is drawn here, so an empty view will do.
    return nullptr;
  };
  openArtistFor(&nav, t);
  EXPECT_EQ(nav.tab, DesktopNavTab::artist);
  EXPECT_EQ(nav.artistName, std::optional<std::string>("Molchat Doma"));
  openTrackAlbum(&nav, t);
  EXPECT_EQ(nav.tab, DesktopNavTab::album);
  EXPECT_EQ(push.pushed.size(), 2u);
  shellSlots() = savedSlots;
}

// --- The numbered track list -------------------------------------------------

TEST(CatalogueOpeners, ASignOutForgetsWhatTheAlbumResolverRemembered) {
  // The pages are installed into slots of the test's own, so the shell's shared ones stay
  // untouched. The openers of pushed pages are shared, hence the copy that is put back at the end.
  ShellSlots slots;
  const PushedCataloguePages saved = pushedCataloguePages();
  installCataloguePages(slots);
  AlbumInfo album;
  album.title = "Private mix";
  album.tracks = {track("soundcloud", "77", "Only mine")};
  albumResolver().remember(albumLookupKey(album.tracks[0]), album);
  // Shows that the album can be found before the reset; without it the checks below would also
  // pass if nothing had been remembered.
  ASSERT_TRUE(albumResolver().cachedFor(album.tracks[0]));
  // Resetting is a task, and it is run to its end here, so the checks after it see the finished
  // state.
  kit::block_on(resetUserState());
  EXPECT_FALSE(albumResolver().cachedFor(album.tracks[0]));
  EXPECT_EQ(albumResolver().memoryEntries(), 0u);
  pushedCataloguePages() = saved;
}

// The catalogue's rows and cards in their states, in both languages: track
// rows (plain, liked, current and paused, current and playing, hovered, an
// empty artist, no artist link), the column header, two release cards and a
// recent query.
TEST(CatalogueRows, GoldenRowStatesCardsAndAQuery) {
  // The text is drawn with the fonts from the source tree, so the pictures do not depend on which
  // fonts the machine has.
  registerSourceTreeFonts();
  zevo::test::TempDir tmp;
  const ThemeContext theme = testing_fixture::violetContext();
  const kit::Size size{640, 820};
  auto card = [](std::string title, std::string kind, int year) {
    ArtistAlbum a;
    a.title = std::move(title);
    a.kind = std::move(kind);
    a.year = year;
    return a;
  };
  // `link` set to false leaves `onArtist` empty, which is how a row is told that its artist leads
  // nowhere; the other callbacks do nothing but are present.
  auto row = [](int n, zevo::core::Track t, bool current, bool playing, bool liked,
                bool link = true) {
    TrackResultRowOptions o;
    o.number = n;
    o.track = std::move(t);
    o.isCurrent = current;
    o.isPlaying = playing;
    o.isLiked = liked;
    o.onTap = o.onPlayPause = o.onLike = o.onMore = [] {};
    if (link) o.onArtist = [] {};
    return trackResultRow(std::move(o));
  };
  for (const char* lang : {"ru", "en"}) {
    // Set before any view is made, so the header, the cards and the rows are all built in the
    // language being drawn.
    i18n::uiLanguage().set(lang);
    SCOPED_TRACE(lang);
    kit::Children items{
        kit::builder(
            [](kit::BuildContext& ctx) { return trackListHeader(cataloguePaletteOf(ctx)); }),
        row(1, track("soundcloud", "1", "Night Drive", "Neon Rider", 201.5), false, false, false),
        row(2, track("soundcloud", "2", "Afterglow", "Neon Rider", 188), false, false, true),
        row(3, track("soundcloud", "3", "Tunnel Lights", "Neon Rider", 240), true, false, false),
        row(4, track("soundcloud", "4", "Paper Moon", "Neon Rider", 61.6), true, true, true),
        row(5, track("soundcloud", "5", "Hovered", "Neon Rider", 199), false, false, false),
        row(6, track("soundcloud", "6", "Blank artist", "  ", 0.4), false, false, false),
        row(7, track("soundcloud", "7", "Plain artist", "Mara Lind", 300), false, false, false,
            false),
        kit::sizedBox(std::nullopt, 12),
        kit::row({albumCard(card("Neon Nights", "ALBUM", 2020), [] {}),
                  kit::sizedBox(14, std::nullopt), albumCard(card("Midnight", "single", 0), [] {})},
                 {.crossAxisAlignment = kit::CrossAxisAlignment::start}),
        kit::sizedBox(std::nullopt, 12),
        recentQueryRow(
            "molchat doma", [] {}, [] {})};
    kit::UiRoot root;
    root.setView(provideAppTheme(
        theme, kit::colored(kit::Color::fromARGB(theme.theme.colors.surface.argb),
                            kit::align(kit::Alignment::topLeft(),
                                       kit::sizedBox(size.width, std::nullopt,
                                                     kit::padding(16, stackedColumn(items)))))));
    // The first frame lays the tree out. The search for the hovered row below reads offsets and
    // sizes that do not exist before it.
    kit::testing::pump(root, size);
    // The pointer over the fifth row.
    const auto hovered = [&]() -> std::optional<kit::Offset> {
      std::optional<kit::Offset> at;
      // Each node's offset is relative to its parent, so the walk adds them up on the way down to
      // get a position in the window. It stops at the first paragraph whose text is "Hovered" and
      // returns its left edge at half its height, a point that lies inside the row.
      std::function<void(kit::RenderNode*, kit::Offset)> walk = [&](kit::RenderNode* n,
                                                                    kit::Offset o) {
        if (at) return;
        o = {o.x + n->parentData().offset.x, o.y + n->parentData().offset.y};
        if (auto* p = dynamic_cast<kit::RenderParagraph*>(n);
            p && p->textLayout().text() == "Hovered") {
          at = kit::Offset{o.x, o.y + n->size().height / 2};
          return;
        }
        for (auto& c : n->children()) walk(c.get(), o);
      };
      walk(root.renderRoot(), {0, 0});
      return at;
    }();
    ASSERT_TRUE(hovered);
    kit::testing::FakePointer mouse(root, 1, kit::PointerDeviceKind::mouse);
    mouse.hover(*hovered);
    // The hover has to go through a frame before it can be seen; a picture taken right after the
    // move would show the row at rest.
    kit::testing::pump(root, size);
    kit::testing::pump(root, size);
    kit::CairoSurface img(
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(size.width), int(size.height)));
    kit::CairoContext cr(cairo_create(img.get()));
    root.render(cr.get(), size);
    const auto golden = std::filesystem::path(ZEVO_SOURCE_DIR) / "ui/catalogue/pages/tests/golden" /
                        (std::string("catalogue_rows_") + lang + ".png");
    EXPECT_TRUE(zevo::test::matches_golden(img.get(), golden, tmp.path(), {24, 200, {}}));
  }
  // The language is shared by the process, and the other tests compare Russian texts.
  i18n::uiLanguage().set("ru");
}

TEST(NumberedTrackList, TheBlockIsRoundOnlyAtItsOuterCorners) {
  // The two numbers are the top and the bottom radius. The first of three rows is {24, 6}, the
  // middle one {6, 6}, the last {6, 24}; a single row is first and last at once and gets {24, 24}.
  struct Case {
    int index, count;
    RowCorners corners;
  } cases[] = {{0, 1, {24, 24}}, {0, 3, {24, 6}}, {1, 3, {6, 6}}, {2, 3, {6, 24}}};
  for (const Case& c : cases)
    EXPECT_EQ(numberedRowCorners(c.index, c.count), c.corners) << c.index << "/" << c.count;
}

TEST(NumberedTrackList, TimesNumbersAndThePlayingMark) {
  PageRoot h;
  h.size = {500, 600};
  zevo::core::Track a = track("soundcloud", "1", "Short", "Neon Rider", 59.6);
  zevo::core::Track b = track("soundcloud", "2", "Blink", "  ", 0.4);
  zevo::core::Track c = track("soundcloud", "3", "Long", "Neon Rider", 3725);
  // The playing row is found by its address, not by its position, so the third row loses its
  // number to the mark.
  h.show(numberedTrackList({.tracks = {a, b, c}, .playingUrl = c.url}, TrackListPalette{}));
  EXPECT_TRUE(h.shows("1:00"));
  // There is no hours part: 3725 s is 62 × 60 + 5. The rounding happens before the split into
  // minutes, so 59.6 s reads "1:00" and not "0:60".
  EXPECT_TRUE(h.shows("62:05"));
  EXPECT_TRUE(h.shows("1"));
  EXPECT_TRUE(h.shows("2"));
  EXPECT_FALSE(h.shows("3"));   // the playing row shows the equaliser mark
  EXPECT_FALSE(h.shows("  "));  // a blank artist is left out
  int times = 0;
  for (const std::string& t : h.texts()) times += t.find(':') != std::string::npos;
  EXPECT_EQ(times, 2);  // none for 0.4 s
}

TEST(NumberedTrackList, WhileSelectingATapSelectsAndNeverUnselects) {
  PageRoot h;
  h.size = {500, 600};
  zevo::core::Track a = track("soundcloud", "1", "One"), b = track("soundcloud", "2", "Two");
  std::vector<zevo::core::Track> list{a, b};
  // The selection asks for the list through a callback; the lambda holds a copy of its own, so it
  // does not depend on the local variable.
  auto selection = std::make_shared<TrackSelection>([list] { return list; });
  std::vector<int> tapped;
  h.show(numberedTrackList(
      {.tracks = list, .selection = selection, .onTap = [&](int i) { tapped.push_back(i); }},
      TrackListPalette{}));
  ASSERT_TRUE(h.tap("Two"));
  // Nothing is selected yet, so a tap is an ordinary one and reports the row's index to `onTap`.
  EXPECT_EQ(tapped, std::vector<int>{1});
  // Selecting one track from outside switches the list into selecting. The frames after it let the
  // rows take this in before the next tap.
  selection->select(a);
  h.frames();
  ASSERT_TRUE(h.tap("One"));
  EXPECT_TRUE(selection->isSelected(a));
  ASSERT_TRUE(h.tap("Two"));
  EXPECT_TRUE(selection->isSelected(b));
  // Still the single tap from before: while selecting, taps go to the selection and must not start
  // playback as well.
  EXPECT_EQ(tapped, std::vector<int>{1});
}

TEST(NumberedTrackList, GoldenOneCompactRowAndABlockWithPlayingAndSelectedRows) {
  registerSourceTreeFonts();
  zevo::test::TempDir tmp;
  const ThemeContext theme = testing_fixture::violetContext();
  // The palette is handed to the list directly, so these views need no theme scope around them,
  // unlike the catalogue's rows.
  TrackListPalette palette = trackListPalette(theme);
  palette.playingBackground = theme.theme.colors.secondaryContainer.argb;
  // Each picture gets a root of its own, so no state is carried from one list to the next, and its
  // size matches the list's `viewWidth`.
  auto shoot = [&](kit::ViewPtr list, kit::Size size, const char* name) {
    kit::UiRoot root;
    root.setView(kit::colored(kit::Color::fromARGB(theme.theme.colors.surface.argb),
                              kit::align(kit::Alignment::topLeft(), std::move(list))));
    kit::testing::pump(root, size);
    kit::testing::pump(root, size);
    kit::CairoSurface img(
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(size.width), int(size.height)));
    kit::CairoContext cr(cairo_create(img.get()));
    root.render(cr.get(), size);
    const auto golden =
        std::filesystem::path(ZEVO_SOURCE_DIR) / "ui/catalogue/pages/tests/golden" / name;
    EXPECT_TRUE(zevo::test::matches_golden(img.get(), golden, tmp.path(), {24, 200, {}}));
  };
  zevo::core::Track one = track("soundcloud", "1", "Night Drive", "Neon Rider", 201.5);
  shoot(numberedTrackList({.tracks = {one}, .viewWidth = 340}, palette), {340, 90},
        "numbered_list_one_row_340.png");

  std::vector<zevo::core::Track> list{one, track("soundcloud", "2", "Afterglow", "", 188),
                                      track("soundcloud", "3", "Tunnel Lights", "Neon Rider", 240)};
  auto selection = std::make_shared<TrackSelection>([list] { return list; });
  shoot(numberedTrackList({.tracks = list, .playingUrl = list[2].url, .viewWidth = 420}, palette),
        {420, 240}, "numbered_list_playing_420.png");
  // Selected before the view is built, so the list is in its selecting state from the first frame
  // and no tap is needed.
  selection->select(list[1]);
  shoot(numberedTrackList({.tracks = list, .selection = selection, .viewWidth = 420}, palette),
        {420, 240}, "numbered_list_selecting_420.png");
}
