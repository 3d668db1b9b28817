// The search, artist and album pages in the real shell, drawn headless at
// 1280×820 and 1000×700 in Russian and English on fake sources, compared
// with goldens (ZEVO_UPDATE_GOLDENS=1 rewrites them).
#include <cairo.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "tests/support/png_compare.h"
#include "tests/support/temp_dir.h"
#include "toolkit/async/clock.h"
#include "toolkit/async/main_context.h"
#include "toolkit/ui/foundation/cairo_handles.h"
#include "toolkit/ui/widgets/ui_root.h"
#include "ui/app/main_shell.h"
#include "ui/app/root_app.h"
#include "ui/base/app_ports.h"
#include "ui/base/i18n/translate.h"
#include "ui/base/settings_store.h"
#include "ui/base/tests/source_tree_fonts.h"
#include "ui/base/ui_preferences.h"
#include "ui/catalogue/albums/album_resolver.h"
#include "ui/catalogue/pages/catalogue_pages_mount.h"
#include "ui/catalogue/pages/tests/page_fakes.h"
#include "ui/shell/frame/nav_scope.h"
#include "ui/shell/frame/shell_playlists.h"
#include "ui/shell/frame/shell_slots.h"
#include "ui/shell/frame/tests/shell_fixture.h"
#include "ui/shell/search/unified_search_slot.h"

namespace zevo::ui {
namespace {

namespace fs = std::filesystem;
using Tab = DesktopNavTab;
using testing::track;

// Signed in, so the follow button shows.
class SignedInSession : public SessionPort {
 public:
  kit::Task<bool> restore() override { co_return true; }
  bool hasBearerToken() const override { return true; }
  long long currentUserId() const override { return 7; }
  std::optional<std::string> currentUsername() const override { return "seven"; }
  void onAppResumed() override {}
  // Not a coroutine, so it throws at the call itself. The states drawn here do not open a share.
  kit::Task<Share> getShare(std::string) override { throw std::runtime_error("none"); }
};

// With false the artist is found but has no tracks, a different state from an artist who is not
// found. The third track has a Cyrillic title and another artist text, so a row whose artist
// differs from the page's is drawn too.
zevo::core::ArtistInfo neonRider(bool withTracks) {
  zevo::core::ArtistInfo a;
  a.name = "Neon Rider";
  a.subtitle = "12873";
  if (withTracks) {
    a.tracks = {track("soundcloud", "1001", "Night Drive", "Neon Rider", 201.5),
                track("soundcloud", "1007", "B-Side", "Neon Rider", 190),
                track("soundcloud", "1010", "Ночной город", "Neon Rider feat. Вера", 245)};
  }
  return a;
}

// As on the real cards, a year of 0 leaves the kind alone; the single in artist_tracks_albums uses
// this.
ArtistAlbum release(std::string id, std::string title, std::string kind, int year) {
  ArtistAlbum a;
  a.key = "itunes:" + id;
  a.source = "itunes";
  a.id = id;
  a.title = std::move(title);
  a.artist = "Neon Rider";
  a.kind = std::move(kind);
  a.year = year;
  return a;
}

// The first track is the one the states open the page with and mark as playing. The third has no
// artist, so a row without that text is drawn as well.
AlbumInfo midnight() {
  AlbumInfo a;
  a.id = "9001";
  a.source = "soundcloud";
  a.title = "Midnight";
  a.artist = "Neon Rider";
  a.kind = "ep";
  a.year = 2022;
  a.tracks = {track("soundcloud", "1001", "Night Drive", "Neon Rider", 201.5),
              track("soundcloud", "1002", "Afterglow", "Neon Rider", 188),
              track("soundcloud", "1003", "Tunnel Lights", "", 240)};
  return a;
}

// One picture to draw. The name becomes part of the golden's file name, so renaming a state means
// renaming its goldens.
struct State {
  const char* name;
  // Runs before the app is mounted, on sources freshly taken from the fake, so a state sets just
  // what differs from the defaults.
  std::function<void(testing::FakeSources&, PageSources&)> sources;
  // Runs between two frames on the navigation state of the mounted shell.
  std::function<void(DesktopNavState&)> open;
};

// Built once and never changed, so pointers to its elements stay valid; the side panel test keeps
// one.
const std::vector<State>& states() {
  static const std::vector<State> all = {
      {"search_idle_hint", [](auto&, auto&) {}, [](DesktopNavState& n) { n.select(Tab::search); }},
      {"search_idle_recent",
       [](testing::FakeSources& f, PageSources&) {
         f.history = {"neon rider", "ночной город", "aurora"};
         f.listened = {track("youtube", "a", "Northern Lights", "Aurora Quartet", 250),
                       track("soundcloud", "1001", "Night Drive", "Neon Rider", 201.5)};
         // Must follow the line that fills `listened`, as it copies the second entry: one recent
         // track is a favourite and the other is not.
         f.favourites = {f.listened[1]};
       },
       [](DesktopNavState& n) { n.select(Tab::search); }},
      {"search_results",
       [](testing::FakeSources& f, PageSources& s) {
         // The keys are source and query. "all" is the filter the page starts with, while the
         // artist card is asked for under youtube.
         f.search["all|neon rider night drive"] = neonRider(true).tracks;
         f.artists["youtube|neon rider night drive"] = neonRider(true);
         // The query has exactly four words, the fewest for which the page looks for a song by its
         // lyrics, so this answer is drawn too.
         s.lyricLine = [](std::string)
             -> kit::Task<std::optional<std::pair<zevo::core::Track, std::string>>> {
           co_return std::make_pair(track("youtube", "L", "Night Drive (Live)", "Neon Rider"),
                                    "neon rider night drive");
         };
       },
       [](DesktopNavState& n) {
         n.setSearchQuery("neon rider night drive");
         n.select(Tab::search);
       }},
      {"search_nothing", [](auto&, auto&) {},
       [](DesktopNavState& n) {
         n.setSearchQuery("qqqq");
         n.select(Tab::search);
       }},
      {"artist_loading",
       [](testing::FakeSources& f, PageSources&) { f.hold = {"artist soundcloud|Neon Rider"}; },
       [](DesktopNavState& n) { n.openArtist("Neon Rider", track("soundcloud", "", "")); }},
      {"artist_not_found", [](auto&, auto&) {},
       [](DesktopNavState& n) { n.openArtist("Neon Rider", track("soundcloud", "", "")); }},
      {"artist_no_tracks",
       [](testing::FakeSources& f, PageSources&) {
         // There is an entry but no tracks in it; artist_not_found above has no entry at all.
         f.artists["soundcloud|Neon Rider"] = neonRider(false);
       },
       [](DesktopNavState& n) { n.openArtist("Neon Rider", track("soundcloud", "", "")); }},
      {"artist_tracks_albums",
       [](testing::FakeSources& f, PageSources& s) {
         f.artists["soundcloud|Neon Rider"] = neonRider(true);
         s.loadArtistAlbums = [](std::string) -> kit::Task<std::vector<ArtistAlbum>> {
           co_return std::vector<ArtistAlbum>{release("1", "Neon Nights", "album", 2020),
                                              release("2", "Midnight", "ep", 2022),
                                              release("3", "Afterglow", "single", 0)};
         };
       },
       [](DesktopNavState& n) { n.openArtist("Neon Rider", track("soundcloud", "", "")); }},
      {"album_loading_track",
       [](testing::FakeSources& f, PageSources& s) {
         // The lookup stays open, so the page is caught while loading. The reference to the fake
         // holds just as long as shoot() runs; the next shoot() replaces the sources.
         s.lookupAlbum = [&f](zevo::core::Track, bool) { return f.unansweredAlbum(); };
       },
       [](DesktopNavState& n) {
         n.openAlbumForTrack(track("soundcloud", "1001", "Night Drive", "Neon Rider"));
       }},
      {"album_loading_release",
       [](testing::FakeSources& f, PageSources& s) {
         // A page opened from a release asks resolveAlbum, one opened from a track asks
         // lookupAlbum, so each loading state has to hold its own call.
         s.resolveAlbum = [&f](ArtistAlbum, bool) { return f.unansweredAlbum(); };
       },
       [](DesktopNavState& n) {
         ArtistAlbum r = release("2", "Midnight", "ep", 2022);
         // The release goes in with its key, here source and id, and with a seed track made from
         // the release itself.
         n.openAlbum(r, "itunes:2", trackFromSearchHit(r));
       }},
      {"album_not_found",
       [](auto&, PageSources& s) {
         // The completer is completed before its future is handed out, so the page gets "not
         // found" without waiting for anything.
         s.lookupAlbum = [](zevo::core::Track, bool) {
           kit::Completer<AlbumAnswer> none;
           none.complete(std::nullopt);
           return none.future();
         };
       },
       [](DesktopNavState& n) {
         n.openAlbumForTrack(track("soundcloud", "1001", "Night Drive", "Neon Rider"));
       }},
      {"album",
       [](testing::FakeSources& f, PageSources& s) {
         // Answers for whatever track is asked, so the album is there at once and no lookup is
         // needed.
         s.cachedAlbumFor = [](const zevo::core::Track&) -> AlbumAnswer { return midnight(); };
         f.player.current = midnight().tracks[0];
         f.player.isPlaying = true;
       },
       [](DesktopNavState& n) {
         n.openAlbumForTrack(track("soundcloud", "1001", "Night Drive", "Neon Rider"));
       }},
  };
  return all;
}

// Puts fakes into the process-wide ports, slots and sources, and takes them out again afterwards.
// The shell therefore runs as in the app, and other tests in the same binary find these settings
// as they were.
class CataloguePagesGoldenTest : public ::testing::Test {
 protected:
  // Text is part of the goldens, so the fonts have to be registered before the first picture is
  // drawn.
  static void SetUpTestSuite() { registerSourceTreeFonts(); }
  CataloguePagesGoldenTest() : override_(clock_) {
    // Each of these globals is saved before it is changed; saving later would keep the fake and
    // restore that.
    savedBackend_ = playlistBackend();
    playlistBackend().myPlaylists = shell_fixture::twoPlaylists;
    installShellPlayback(&playback_);
    savedSlots_ = shellSlots();
    savedSources_ = pageSources();
    shellSlots().search = [](ShellSearchHandles h) {
      return makeUnifiedSearchSlot(std::move(h), QuickSearchSources{});
    };
    // Comes after the slots are saved, so the mounted pages go away with the rest when the saved
    // slots are put back.
    installCataloguePages(shellSlots());
    savedSession_ = appPorts().session;
    appPorts().session = &session_;
    // Without animations a picture does not depend on how far one has got after five frames.
    prefs.animationQuality.set(kit::AnimationQuality::off);
  }
  // This body runs before the members are destroyed, so the session and playback pointers are
  // withdrawn while their objects still exist. The language is set back to "ru", not to a saved
  // value.
  ~CataloguePagesGoldenTest() override {
    appPorts().session = savedSession_;
    shellSlots() = savedSlots_;
    pageSources() = savedSources_;
    installShellPlayback(nullptr);
    playlistBackend() = savedBackend_;
    i18n::uiLanguage().set("ru");
  }

  // `openAt`: the frame before which the state is opened (the app's
  // navigator exists from the third).
  kit::CairoSurface shoot(const State& state, kit::Size size, int openAt = 1) {
    // Declared before the root so that it is destroyed after it: the page and its sources refer to
    // this object.
    testing::FakeSources fake;
    // Replaces the sources as a whole, which also removes what the previous state had changed. The
    // state's own changes have to come after it.
    pageSources() = fake.sources();
    state.sources(fake, pageSources());
    kit::UiRoot root;
    root.setView(std::make_shared<RootApp>(prefs, settings));
    kit::CairoSurface img(
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(size.width), int(size.height)));
    // Five frames give the shell time to mount, the state to open and the answers to reach the
    // screen. With openAt 1 the state opens after one frame has been drawn.
    for (int i = 0; i < 5; ++i) {
      if (i == openAt) {
        // The shell's navigation state exists once a frame has mounted it, so an openAt of 0 would
        // end in the exception below.
        DesktopNavState* nav = mountedShellNav();
        if (!nav) throw std::runtime_error("no shell");
        state.open(*nav);
      }
      // Repeats until nothing is left, as finished work may post more.
      while (kit::drain_main_context() > 0) {
      }
      clock_.advance(std::chrono::milliseconds(50));
      // Frame time moves by the same 50 ms as the virtual clock. It is a member and runs on from
      // one picture to the next, so it never goes back within a test.
      nowUs_ += 50'000;
      root.beginFrame(kit::FrameTime(nowUs_));
      kit::CairoContext cr(cairo_create(img.get()));
      // The frames are drawn over each other on one surface; what is returned shows the last of
      // them.
      root.render(cr.get(), size);
      clock_.settle();
    }
    // Unmounts the app while the fake is still alive, before its open lookups are dropped.
    root.setView(nullptr);
    // The lookups left unanswered fail now, while the sources still stand:
    // what waits on them ends in the drain below.
    fake.unansweredAlbums.clear();
    while (kit::drain_main_context() > 0) {
    }
    return img;
  }

  // Must stay above override_, which is built from it and has to be destroyed first.
  kit::VirtualClock clock_;
  kit::ClockOverride override_;
  shell_fixture::StillPlayback playback_;
  PlaylistBackend savedBackend_;
  ShellSlots savedSlots_;
  PageSources savedSources_;
  SessionPort* savedSession_ = nullptr;
  SignedInSession session_;
  UiPreferences prefs;
  MemorySettings settings;
  test::TempDir out;
  std::int64_t nowUs_ = 1'000'000;
};

// Twelve states, two sizes and two languages make 48 goldens, each with a name such as
// "album_1280x820_ru". The app is mounted anew for each picture, while the preferences and
// settings are shared.
TEST_F(CataloguePagesGoldenTest, EveryStateAtBothSizesInBothLanguages) {
  for (const char* lang : {"ru", "en"}) {
    i18n::uiLanguage().set(lang);
    for (const kit::Size size : {kit::Size{1280, 820}, kit::Size{1000, 700}}) {
      for (const State& state : states()) {
        const std::string name = std::string(state.name) + "_" + std::to_string(int(size.width)) +
                                 "x" + std::to_string(int(size.height)) + "_" + lang;
        // Adds the name to a failure message, which otherwise could not tell which turn of the
        // loops it came from.
        SCOPED_TRACE(name);
        auto img = shoot(state, size);
        const fs::path golden =
            fs::path(ZEVO_SOURCE_DIR) / "ui/catalogue/pages/tests/golden" / (name + ".png");
        EXPECT_TRUE(zevo::test::matches_golden(img.get(), golden, out.path(), {24, 400, {}}));
      }
    }
  }
}

// Beside a side panel of 440 px the page is 548 px wide: the artist's hero
// (below 580) and the album's header (below 600) stand their cover above
// their texts.
TEST_F(CataloguePagesGoldenTest, BesideAWideSidePanelTheHeroAndTheHeaderStack) {
  for (const char* lang : {"ru", "en"}) {
    i18n::uiLanguage().set(lang);
    for (const char* name : {"artist_tracks_albums", "album"}) {
      const State* base = nullptr;
      // Finds the states by name instead of by position, so the list can grow. A renamed state
      // stops the test at the check below.
      for (const State& s : states())
        if (std::string(s.name) == name) base = &s;
      ASSERT_NE(base, nullptr) << name;
      // Opens the same state with the panel's width set first, so the page is laid out narrow from
      // the time it opens. The lambda keeps a pointer into the static list, which outlives it.
      const State narrow{base->name, base->sources, [base](DesktopNavState& n) {
                           n.sideWidth = 440;
                           base->open(n);
                         }};
      const std::string file = std::string(name) + "_side_panel_1280x820_" + lang;
      SCOPED_TRACE(file);
      auto img = shoot(narrow, {1280, 820});
      const fs::path golden =
          fs::path(ZEVO_SOURCE_DIR) / "ui/catalogue/pages/tests/golden" / (file + ".png");
      EXPECT_TRUE(zevo::test::matches_golden(img.get(), golden, out.path(), {24, 400, {}}));
    }
  }
}

// The pushed pages: what each opens, given its fake sources.
struct SheetState {
  const char* name;
  std::function<void(testing::FakeSources&, PageSources&)> sources;
  // Takes no navigation state: these pages are pushed on the app's navigator, over the shell, and
  // not opened in one of its tabs.
  std::function<void()> open;
};

// The same static list as states(), so the test may keep references to its elements.
const std::vector<SheetState>& sheetStates() {
  static const std::vector<SheetState> all = {
      {"artist_sheet",
       [](testing::FakeSources& f, PageSources& s) {
         f.artists["soundcloud|Neon Rider"] = neonRider(true);
         s.loadArtistAlbums = [](std::string) -> kit::Task<std::vector<ArtistAlbum>> {
           co_return std::vector<ArtistAlbum>{release("1", "Neon Nights", "album", 2020),
                                              release("2", "Midnight", "ep", 2022)};
         };
       },
       [] {
         // The page takes both name and source from the track, which is why the answer above is
         // stored under "soundcloud|Neon Rider".
         pushedCataloguePages().artistOf(track("soundcloud", "1001", "Night Drive", "Neon Rider"));
       }},
      {"album_sheet",
       [](testing::FakeSources& f, PageSources& s) {
         s.cachedAlbumFor = [](const zevo::core::Track&) -> AlbumAnswer { return midnight(); };
         f.player.current = midnight().tracks[0];
         f.player.isPlaying = true;
       },
       [] {
         pushedCataloguePages().albumOf(track("soundcloud", "1001", "Night Drive", "Neon Rider"));
       }},
      {"album_sheet_saved",
       [](testing::FakeSources& f, PageSources& s) {
         s.cachedAlbumFor = [](const zevo::core::Track&) -> AlbumAnswer { return midnight(); };
         // Same title and the same tracks in the same order as the album, so the page takes it for
         // the saved copy. The plain album_sheet state has no such playlist and shows the button
         // for saving.
         f.playlists = {{"p1", "Midnight", midnight().tracks}};
       },
       [] {
         pushedCataloguePages().albumOf(track("soundcloud", "1001", "Night Drive", "Neon Rider"));
       }},
      {"album_sheet_not_found",
       [](auto&, PageSources& s) {
         s.lookupAlbum = [](zevo::core::Track, bool) {
           kit::Completer<AlbumAnswer> none;
           none.complete(std::nullopt);
           return none.future();
         };
       },
       [] {
         pushedCataloguePages().albumOf(track("soundcloud", "1001", "Night Drive", "Neon Rider"));
       }},
  };
  return all;
}

// Four pages, three sizes and two languages make 24 goldens. The sizes go from a very small window
// to a roomy one, as a pushed page has to fit them without the shell's layout around it.
TEST_F(CataloguePagesGoldenTest, ThePushedPagesAtThreeSizesInBothLanguages) {
  for (const char* lang : {"ru", "en"}) {
    i18n::uiLanguage().set(lang);
    for (const kit::Size size : {kit::Size{330, 480}, kit::Size{360, 600}, kit::Size{720, 900}}) {
      for (const SheetState& sheet : sheetStates()) {
        const std::string name = std::string(sheet.name) + "_" + std::to_string(int(size.width)) +
                                 "x" + std::to_string(int(size.height)) + "_" + lang;
        SCOPED_TRACE(name);
        // Wraps the page as a State so that shoot() can be used unchanged; the navigation state it
        // passes is not needed.
        const State state{sheet.name, sheet.sources, [&sheet](DesktopNavState&) {
                            // In a lambda that returns nothing this check leaves just the lambda:
                            // the page is then not opened, shoot() goes on, and the failure is
                            // recorded.
                            ASSERT_NE(appPorts().navigator, nullptr);
                            sheet.open();
                          }};
        // Opens one frame later than the tab states, because the pushed pages need the navigator
        // and not just the shell.
        auto img = shoot(state, size, 2);
        const fs::path golden =
            fs::path(ZEVO_SOURCE_DIR) / "ui/catalogue/pages/tests/golden" / (name + ".png");
        EXPECT_TRUE(zevo::test::matches_golden(img.get(), golden, out.path(), {24, 400, {}}));
      }
    }
  }
}

}  // namespace
}  // namespace zevo::ui
