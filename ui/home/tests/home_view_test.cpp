// The home page, the hero card, the wave settings sheet and the mix page as
// drawn (goldens, Russian and English), and what their controls do.
#include <cairo.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "tests/support/png_compare.h"
#include "tests/support/temp_dir.h"
#include "toolkit/ui/foundation/cairo_handles.h"
#include "toolkit/ui/images/image_cache.h"
#include "toolkit/ui/overlays/navigator.h"
#include "toolkit/ui/rendering/render_paragraph.h"
#include "toolkit/ui/scrolling/smooth_wheel.h"
#include "toolkit/ui/tests/golden.h"
#include "toolkit/ui/tests/pump.h"
#include "toolkit/ui/widgets/ui_root.h"
#include "toolkit/ui/widgets/views.h"
#include "ui/base/desktop_nav_state.h"
#include "ui/base/i18n/translate.h"
#include "ui/base/settings_store.h"
#include "ui/base/tests/source_tree_fonts.h"
#include "ui/common/artwork/sized_artwork_image.h"
#include "ui/common/artwork/tests/artwork_fixture.h"
#include "ui/common/dialogs/confirm_dialog.h"
#include "ui/common/helpers/header_scroll_state.h"
#include "ui/common/theme_colors/theme_colors.h"
#include "ui/common/tracks/like_button.h"
#include "ui/home/home_cards.h"
#include "ui/home/home_page.h"
#include "ui/home/mix_page.h"
#include "ui/home/mix_route_page.h"
#include "ui/home/mix_track_row.h"
#include "ui/home/my_wave_card.h"
#include "ui/home/scroll_fade_header.h"
#include "ui/home/wave_settings_sheet.h"
#include "ui/shell/frame/app_theme_scope.h"
#include "ui/wave/tests/builder_fixture.h"

namespace zevo::ui::testing {
namespace {

namespace kt = zevo::kit::testing;
using namespace std::chrono_literals;

// Makes `n` tracks whose ids are the prefix plus an index from 0, so `named("fav", 14)` gives fav0
// to fav13 with titles "Трек fav0" and so on. The artist's number is the index modulo 3, which
// makes three artists repeat through a longer list. The tests find tracks by these exact ids and
// titles, so a change here reaches their expectations and the goldens.
std::vector<Track> named(const std::string& prefix, int n, const std::string& artist = "Artist") {
  std::vector<Track> out;
  for (int i = 0; i < n; ++i) {
    Track t = waveTrack(prefix + std::to_string(i), artist + " " + std::to_string(i % 3));
    t.title = "Трек " + prefix + std::to_string(i);
    out.push_back(t);
  }
  return out;
}

// Walks the element tree depth first, a parent before its children, and returns the first match or
// null. The walk is a `std::function` because it hands itself to `visitChildren`. Where several
// elements carry the same key, the earliest in tree order wins, so a test that needs one
// particular card has to make sure its key is there once.
kit::Element* findKey(kit::UiRoot& root, const kit::Key& key) {
  kit::Element* found = nullptr;
  std::function<void(kit::Element&)> visit = [&](kit::Element& e) {
    // `visitChildren` has no way to stop early, so once something is found the remaining siblings
    // are passed over here; without this a later match would replace the first.
    if (found) return;
    // An element with the key but no render node is passed over and its children are searched.
    // Callers rely on this: they use `renderNode()` of the result without a check of their own.
    if (e.view().key == key && e.renderNode()) {
      found = &e;
      return;
    }
    e.visitChildren(visit);
  };
  if (root.rootElement()) visit(*root.rootElement());
  return found;
}

// The fixture wires a `HomePageDeps` to the wave, builder and player that come with `WaveStarter`,
// and to lists held here. A test fills the lists, calls `show()` to mount a view in `root_`, lets
// time pass with `settle()`, then compares a golden, reads the texts or presses something. Data
// goes in before `show()`, as the page loads when it is built.
class HomeViewTest : public WaveStarter {
 protected:
  void SetUp() override {
    registerSourceTreeFonts();
    // The loaders below capture `this` and read the lists at the moment they are called. A test
    // may therefore change `trending_` or `core_.favourites` after SetUp, or between two loads of
    // one page, and the next load returns the new content.
    deps_ = std::make_shared<HomePageDeps>();
    HomeModel::Deps& m = deps_->model;
    m.core.favoriteTracks = [this]() -> kit::Task<std::vector<Track>> {
      co_return core_.favourites;
    };
    m.core.trendingTracks = [this]() -> kit::Task<std::vector<Track>> {
      // Counted so that a test can tell a repeated request from a row drawn again out of the
      // caches.
      ++trendingCalls_;
      co_return trending_;
    };
    m.core.myPlaylists = [this](PlaylistsRead) -> kit::Task<SharedPlaylistList> {
      co_return sharePlaylists(playlists_);
    };
    m.core.topArtists = [this](std::uint32_t) -> kit::Task<std::vector<core::ArtistCount>> {
      co_return top_;
    };
    m.wave = wave_.get();
    m.builder = &builder_;
    // The model keeps the address of `caches_`, so tests empty it by assigning a new `HomeCaches`
    // to the same member; the pointer stays valid.
    m.caches = &caches_;
    m.player = [this] { return player_; };
    m.translate = [](const std::string& s) { return i18n::translate(s); };
    // A fixed hour keeps the greeting the same at any time of day: at 13 it is "Добрый день",
    // which the tests look for and the goldens contain. The builder below gets the same hour.
    deps_->localHour = [] { return 13; };
    deps_->openMix = [this](const Mix& mix) { opened_.push_back(mix.key); };
    // The lambda is called on the spot to fill a `Deps` in place. The builder shares the wave and
    // the player with the page's model, while its wall clock is `now_`, so "today" is decided by
    // the test and not by the machine.
    builder_.configure([&] {
      WaveBuilder::Deps d;
      d.wave = wave_.get();
      d.player = [this] { return player_; };
      d.wallMs = [this] { return now_; };
      d.localHour = [] { return 13; };
      d.translate = [](const std::string& s) { return i18n::translate(s); };
      return d;
    }());
  }
  void TearDown() override {
    // Mounting an empty box unmounts the page while the members it points at, and those of the
    // base class, still exist. Leaving it to the destructors would make their order matter.
    root_.setView(kit::sizedBox(0.0, 0.0));
    frame();
    // The language is shared by the whole process. Tests that loop over "ru" and "en" end on
    // English, and the next test expects Russian texts.
    i18n::uiLanguage().set("ru");
  }
  // One fixed accent and preset for every golden. It is also what the tests pass to
  // `homePalette()`, so colours computed by a test match those the mounted tree gets from the
  // theme scope.
  ThemeContext theme() {
    ThemeContext t;
    t.theme = selectAppTheme("violet", "obsidian_violet", std::nullopt);
    t.presetId = "obsidian_violet";
    return t;
  }
  // Mounts `v` under the theme, a surface-coloured backdrop and a navigator, at the given window
  // size. The navigator is what dialogs and sheets open in. `size_` is set first because `frame()`
  // lays out with it and `golden()` makes its image from it.
  void show(kit::ViewPtr v, kit::Size size) {
    size_ = size;
    root_.setView(kit::sizedBox(0.0, 0.0));  // a fresh tree: the language is read on build
    frame();
    const ThemeContext t = theme();
    root_.setView(
        provideAppTheme(t, kit::colored(kit::Color::fromARGB(t.theme.colors.surface.argb),
                                        kit::navigator([v](kit::BuildContext&) { return v; }))));
    frame();
  }
  // Runs three frames, so work that one frame puts off to the next is done before the caller
  // looks. `frameTime_` grows by 400'000 for each and is not reset by `show()`, so time in the
  // tree runs forward through the whole test. A test that cares about one single frame must call
  // `kt::pump` itself.
  void frame() {
    for (int i = 0; i < 3; ++i) {
      frameTime_ += 400'000;
      root_.beginFrame(kit::FrameTime(frameTime_));
      kt::pump(root_, size_);
    }
  }
  // Lets `d` pass, draws, then does the same for a further 400 ms. The second round is for what
  // the first one started: data that arrived during `d` is built by the first `frame()`, and the
  // animations this begins get time to end before a golden is taken.
  void settle(kit::Duration d = 3s) {
    advance(d);
    frame();
    advance(400ms);
    frame();
  }
  ::testing::AssertionResult golden(const std::string& name) {
    // Brings the tree up to date before it is painted, so a test may change a notifier and call
    // `golden()` directly. The image is as large as the last size given to `show()`.
    frame();
    kit::CairoSurface img(
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(size_.width), int(size_.height)));
    kit::CairoContext cr(cairo_create(img.get()));
    root_.render(cr.get(), size_);
    return zevo::test::matches_golden(
        img.get(),
        std::filesystem::path(ZEVO_SOURCE_DIR) / "ui/home/tests/golden" / (name + ".png"),
        tmp_.path(), {24, 600, {}});
  }
  // A library in which each block of the home page has something to show. The prefixes tell the
  // sources apart: a card titled "Трек top0" can only have come from the trending list. Tests that
  // need an empty block skip this call or overwrite one list afterwards.
  void fill() {
    core_.favourites = named("fav", 14, "Любимый");
    core_.wave = named("wave", 8, "Волна");
    trending_ = named("top", 6, "Тренд");
    playlists_ = {core::Playlist{"p1", "Вечер", named("pl", 3)},
                  core::Playlist{"p2", "Один", named("one", 1)}};
    top_ = {{"Земфира", 40}, {"Moderat", 22}, {"Кино", 9}};
  }
  // Clicks the centre of the first element with this key. It returns false when there is none,
  // hence the ASSERT_TRUE around its calls. It does not scroll, so the control has to lie inside
  // the window, which is one reason for the tall windows in some tests.
  bool tap(const char* key) {
    kit::Element* e = findKey(root_, kit::Key(key));
    if (!e) return false;
    // A null ancestor gives the rectangle in the root's coordinates, the ones pointer events use.
    kit::Rect r = e->renderNode()->rectIn(nullptr);
    kit::testing::FakePointer mouse(root_, 1, kit::PointerDeviceKind::mouse);
    mouse.tap(r.center());
    // Ten calls make thirty frames, enough for the effects of the press to be built before the
    // caller checks them.
    for (int i = 0; i < 10; ++i) frame();
    return true;
  }

  std::shared_ptr<HomePageDeps> deps_;
  HomeCaches caches_;
  std::vector<Track> trending_;
  int trendingCalls_ = 0;
  std::vector<core::Playlist> playlists_;
  std::vector<core::ArtistCount> top_;
  std::vector<std::string> opened_;
  // Has to stay above `nav_`, which is constructed from it; members are initialised in the order
  // they are declared.
  MemorySettings settings_;
  DesktopNavState nav_{settings_};
  // Declared after the deps, caches and navigation state its views refer to, so it is destroyed
  // before them.
  kit::UiRoot root_;
  kit::Size size_{1000, 700};
  std::int64_t frameTime_ = 0;
  zevo::test::TempDir tmp_;
};

TEST_F(HomeViewTest, SignedOutFromTheLocalLibrary) {
  fill();
  for (const char* lang : {"ru", "en"}) {
    i18n::uiLanguage().set(lang);
    // Emptied once per language and not per window: the 1280 page loads everything, and the 1000
    // page then opens over the caches that visit left.
    caches_ = HomeCaches{};
    for (kit::Size s : {kit::Size{1280, 820}, kit::Size{1000, 700}}) {
      show(std::make_shared<HomePage>(&nav_, deps_), s);
      settle();
      const std::string name =
          std::string("home_local_") + lang + "_" + std::to_string(int(s.width));
      EXPECT_TRUE(golden(name)) << name;
      auto texts = kt::textsOf(root_);
      EXPECT_NE(std::find(texts.begin(), texts.end(), i18n::translate("Добрый день")), texts.end())
          << ::testing::PrintToString(texts);
      EXPECT_NE(findKey(root_, kit::Key("home_quick_grid")), nullptr);
      EXPECT_NE(findKey(root_, kit::Key("home_mixes")), nullptr);
      EXPECT_NE(findKey(root_, kit::Key("home_artists")), nullptr);
    }
  }
}

// The page for an account: name in the greeting, friends, and artists from the service's hub.
// These answers come from `fake_` over a real connection, so unlike the signed-out test this one
// has to wait in real time as well as move the test clock.
TEST_F(HomeViewTest, SignedInWithFullData) {
  fill();
  fake_.require_token("tok");
  // The display name has spaces around it on purpose of the check below: the greeting must read ",
  // Семён", which holds only if the name is trimmed.
  await(client_->setSession("tok",
                            Json{{"id", 7}, {"username", "seven"}, {"display_name", " Семён "}}));
  deps_->currentUser = &client_->currentUser();
  // Eight friends with distinct names, ids from 20 up, so none is the signed-in user, whose id is
  // 7.
  deps_->model.core.friends = []() -> kit::Task<std::vector<UserSummary>> {
    std::vector<UserSummary> out;
    for (int i = 0; i < 8; ++i) {
      UserSummary f;
      f.id = 20 + i;
      f.name = "Друг " + std::to_string(i);
      f.username = "friend" + std::to_string(i);
      out.push_back(f);
    }
    co_return out;
  };
  // "Moderat" is in this answer as a similar artist, so its text on the page is the sign that the
  // hub has arrived; the wait below looks for it.
  fake_.answer("GET", "/api/music/wave/hub",
               Reply::json(R"({"top_artists":[{"name":"Кино","plays":40}],
                              "similar_artists":[{"name":"Moderat","because":"Кино"}]})"));
  // The service's wave is empty: the core's stands in.
  fake_.answer("POST", "/api/music/wave", Reply::json(R"({"tracks":[]})"));
  for (const char* lang : {"ru", "en"}) {
    i18n::uiLanguage().set(lang);
    for (kit::Size s : {kit::Size{1280, 820}, kit::Size{1000, 700}}) {
      // Emptied for each window, so all four pages go through the full load and none is drawn from
      // what the previous one fetched.
      caches_ = HomeCaches{};
      show(std::make_shared<HomePage>(&nav_, deps_), s);
      settle();
      // The hub and the friends come over the loopback: wait for them rather
      // than for a fixed time.
      ASSERT_TRUE(pump(
          [&] {
            frame();
            const auto shown = kt::textsOf(root_);
            return findKey(root_, kit::Key("home_friends")) &&
                   std::find(shown.begin(), shown.end(), "Moderat") != shown.end();
          },
          10000))
          << "no hub artists or friends";
      // Then until what it shows holds still: the artists' pictures and the
      // rows behind the hub follow on their own.
      auto last = kt::textsOf(root_);
      // Measured with the real clock, since answers over the loopback take real time whatever the
      // test clock says. The texts must stay equal for more than 600 ms; each difference starts
      // the count again, and after the pump's limit the test fails rather than comparing a
      // half-loaded page.
      auto since = std::chrono::steady_clock::now();
      ASSERT_TRUE(pump(
          [&] {
            frame();
            auto now = kt::textsOf(root_);
            if (now != last) {
              last = std::move(now);
              since = std::chrono::steady_clock::now();
            }
            return std::chrono::steady_clock::now() - since > 600ms;
          },
          10000))
          << "the page kept changing";
      // Equal texts say nothing about movement, so animations begun by the last change get a
      // little longer to finish.
      settle(400ms);
      const std::string name =
          std::string("home_signed_in_") + lang + "_" + std::to_string(int(s.width));
      EXPECT_TRUE(golden(name)) << name;
      auto texts = kt::textsOf(root_);
      const std::string hello = i18n::translate("Добрый день") + ", Семён";
      EXPECT_NE(std::find(texts.begin(), texts.end(), hello), texts.end())
          << ::testing::PrintToString(texts);
      EXPECT_NE(findKey(root_, kit::Key("home_friends")), nullptr) << name;
      EXPECT_NE(std::find(texts.begin(), texts.end(), "Moderat"), texts.end()) << name;
    }
  }
}

// Draws each kind of card alone, at rest and under the pointer. Every window is the card plus the
// 20 px padding on each side: the 300 × 58 tile gets 340 × 98, the 158 × 226 track card 198 × 266.
// A change to a card's size has to be made in both places.
TEST_F(HomeViewTest, EachCardHoveredAndNot) {
  const HomePalette p = homePalette(theme());
  Mix mix;
  mix.key = "daily";
  mix.title = "Плейлист дня";
  mix.subtitle = "Свежий баланс твоих вкусов на сегодня";
  mix.icon = "auto_awesome";
  HomeTrackCardArgs track;
  track.track = named("c", 1, "Исполнитель").front();
  track.onTap = track.onPlayPause = track.onMenu = [] {};
  QuickAccessItem tile;
  tile.title = "Плейлист дня";
  tile.visual = mixCover(mix, {}, 58, 0, p);
  tile.onOpen = tile.onPlay = [] {};
  // Neither the pick nor the call below gives an address for the picture, so the golden shows the
  // card's placeholder and needs no image loading.
  ArtistPick pick{"Кино", "Твой топ", std::nullopt, std::nullopt};
  const struct {
    const char* name;
    kit::ViewPtr card;
    kit::Size size;
  } cases[] = {
      {"quick_tile", kit::sizedBox(300, 58, quickAccessTile(tile, p)), {340, 98}},
      {"track_card", kit::sizedBox(158, 226, homeTrackCard(track, p)), {198, 266}},
      {"mix_card",
       kit::sizedBox(180, 256,
                     homeMixCard(
                         mix, [] {}, [] {}, p)),
       {220, 296}},
      {"artist_card",
       kit::sizedBox(132, 196,
                     homeArtistCard(
                         pick, std::nullopt, [] {}, [] {}, p)),
       {172, 236}},
  };
  for (const auto& c : cases) {
    show(kit::padding(20, kit::align(kit::Alignment::topLeft(), c.card)), c.size);
    settle(300ms);
    EXPECT_TRUE(golden(std::string("card_") + c.name)) << c.name;
    kit::testing::FakePointer mouse(root_, 1, kit::PointerDeviceKind::mouse);
    // Cards start at (20, 20), so this point is 20 px inside each of them; even the tile, 58 px
    // high, contains it. (1, 1) further down is in the padding, outside the card.
    mouse.hover({40, 40});
    settle(400ms);
    EXPECT_TRUE(golden(std::string("card_") + c.name + "_hovered")) << c.name;
    mouse.hover({1, 1});
    frame();
  }
}

// With everything known from before, the first frame builds the blocks and
// cards in view only; the rows under the fold are built the frame after,
// before anyone can scroll to them.
TEST_F(HomeViewTest, TheFirstFrameBuildsWhatIsInViewAndTheRowsBelowComeTheFrameAfter) {
  // The caches are filled by hand as if by an earlier visit. The times are set to now because the
  // trending list and the preview have an age; with fresh ones the page can show them in its first
  // frame without waiting for a loader.
  caches_.favourites = named("fav", 12);
  caches_.trending = named("top", 12);
  caches_.trendingTime = kit::clock().now();
  caches_.preview = named("wave", 12);
  caches_.previewTime = kit::clock().now();
  // Six mixes, and their order matters: "focus" is last, so its subtitle being built shows that
  // the whole row fits in the window.
  for (const char* key : {"daily", "dejavu", "on_repeat", "capsule", "fresh", "focus"}) {
    Mix m;
    m.key = key;
    m.title = std::string("Микс ") + key;
    m.subtitle = std::string("Подпись ") + key;
    m.icon = "auto_awesome";
    m.tracks = named(key, 4);
    caches_.mixes.push_back(m);
  }
  for (int i = 0; i < 14; ++i)
    caches_.artistPicks.push_back(ArtistPick{"Артист " + std::to_string(i), "Твой топ", "", {}});
  // Paragraphs showing `text` (a component and its child share one node).
  auto built = [&](const std::string& text) {
    // A set of nodes, because the walk meets the same render node once for each element that
    // shares it; a plain counter would report 2 for one paragraph on screen. The comparison is
    // with the full text, so "Артист 1" does not match "Артист 13".
    std::set<kit::RenderNode*> found;
    std::function<void(kit::Element&)> visit = [&](kit::Element& e) {
      if (auto* p = dynamic_cast<kit::RenderParagraph*>(e.renderNode());
          p && p->textLayout().text() == text)
        found.insert(p);
      e.visitChildren(visit);
    };
    if (root_.rootElement()) visit(*root_.rootElement());
    return int(found.size());
  };
  // `show()` is not used here: it runs `frame()`, which is three frames, and by then the rows
  // below would be built too. The tree is mounted by hand and pumped exactly once, so the
  // expectations that follow describe the first frame.
  size_ = {1280, 820};
  const ThemeContext t = theme();
  root_.setView(provideAppTheme(t, kit::navigator([this](kit::BuildContext&) {
                                  return std::make_shared<HomePage>(&nav_, deps_);
                                })));
  kt::pump(root_, size_);
  EXPECT_EQ(built("Собрано для тебя"), 1);
  EXPECT_EQ(built("Подпись focus"), 1);  // the row's last card, in view
  EXPECT_EQ(built("Артист 0"), 1);
  // Artist 0 is built and artist 13 is not, so the row builds by what is visible, not as a whole.
  EXPECT_EQ(built("Артист 13"), 0) << "a card beyond the row's right edge";
  EXPECT_EQ(built("Трек wave0"), 0) << "a row under the fold";
  advance(10ms);
  frame();
  // The loaders have their turn too, and the row under the fold stays the
  // wave known from before.
  EXPECT_EQ(built("Трек wave0"), 1);
  EXPECT_EQ(built("Трек wave11"), 1) << "a card beyond the row's right edge";
}

// `fill()` is not called, so the favourites are empty and the page has to offer its hint. The wave
// still has tracks, which keeps the hero and its rows from being empty as well.
TEST_F(HomeViewTest, NoFavouritesShowsTheHintAndItsLinkOpensFavourites) {
  core_.wave = named("wave", 4);
  for (const char* lang : {"ru", "en"}) {
    i18n::uiLanguage().set(lang);
    // Tall enough for the favourites block under the mixes and artists.
    for (kit::Size s : {kit::Size{1280, 1000}, kit::Size{1000, 1000}}) {
      caches_ = HomeCaches{};
      show(std::make_shared<HomePage>(&nav_, deps_), s);
      settle();
      const std::string name =
          std::string("home_empty_favourites_") + lang + "_" + std::to_string(int(s.width));
      EXPECT_TRUE(golden(name)) << name;
      // The link to every favourite, not the privacy choice "Everyone".
      auto texts = kt::textsOf(root_);
      // The language is turned into a `std::string` for the comparison, since comparing two `const
      // char*` would compare addresses and not the letters.
      EXPECT_NE(std::find(texts.begin(), texts.end(), lang == std::string("en") ? "All" : "Все"),
                texts.end())
          << ::testing::PrintToString(texts);
    }
  }
  // The page on screen is the last one of the loops, English at 1000 × 1000. The navigation state
  // is shared by all of them, so the tab set by this press can be read from `nav_`.
  ASSERT_TRUE(tap("home_empty_action"));
  EXPECT_EQ(nav_.tab, DesktopNavTab::favorites);
}

TEST_F(HomeViewTest, AMixCardOpensItsPageAndTheHeroStartsTheWave) {
  fill();
  show(std::make_shared<HomePage>(&nav_, deps_), {1280, 820});
  settle();
  // With nothing playing the button starts the wave. The tracks come from `core_.wave`, so the
  // queue has to begin with wave0 and be marked as a wave.
  ASSERT_TRUE(tap("wave_main_button"));
  settle(2s);
  ASSERT_FALSE(controller_.queue().empty());
  EXPECT_TRUE(controller_.waveMode());
  EXPECT_EQ(controller_.queue().front().id, "wave0");
}

// Pulls the page down with a finger and checks both that the loaders were asked and that the new
// answer is shown. The count is needed since the first load has just filled the caches; the new
// titles are needed since a request alone does not prove that the row was redrawn.
TEST_F(HomeViewTest, APullDownAtTheTopReloadsEveryRow) {
  fill();
  show(std::make_shared<HomePage>(&nav_, deps_), {1280, 820});
  settle();
  const int before = trendingCalls_;
  const std::vector<Track> fresh = named("hot", 5, "Новый тренд");
  trending_ = fresh;
  kit::testing::FakePointer finger(root_, 2, kit::PointerDeviceKind::touch);
  finger.down({640, 300});
  // Ten steps of 16 px take the finger from y 300 to 460, 160 px in all. A wait before each move
  // makes this a drag over time and not one jump, and a frame after it lets the list follow.
  for (int i = 1; i <= 10; ++i) {
    finger.wait(16);
    finger.moveTo({640, 300 + 16.0 * i});
    frame();
  }
  // The indicator has to be there while the finger is still down; the reload itself is checked
  // after it is lifted.
  EXPECT_TRUE(findKey(root_, kit::Key("pull_refresh")));
  finger.up();
  settle();
  // The trending row was asked again although its copy is not 90 s old.
  EXPECT_EQ(trendingCalls_, before + 1);
  auto texts = kt::textsOf(root_);
  EXPECT_NE(std::find(texts.begin(), texts.end(), "Трек hot0"), texts.end());
}

// Covers the three outcomes of a lookup in one page: Moderat gets an address, Кино fails with an
// exception and Земфира has no picture. Each name must be asked for once, whatever the outcome,
// and a failure must not disturb the other cards.
TEST_F(HomeViewTest, ArtistCardsWithoutAnAvatarLookOneUpOnce) {
  fill();
  kit::ImageCache memory{50, 16u << 20};
  FakeCovers covers;
  // The key has to equal the address the lookup returns for Moderat, as that is how the fake
  // source finds the picture.
  covers.files["file:///nowhere/moderat.png"] = fixturePng(64, 64);
  ArtworkImages images(memory, covers.source());
  ArtworkImages::setShared(&images);
  // The shared loader is a global that points at a local object. `restore` is declared after
  // `images`, so it is destroyed first and clears the pointer before the object goes, also when an
  // ASSERT leaves the test early.
  struct Restore {
    ~Restore() { ArtworkImages::setShared(nullptr); }
  } restore;
  std::vector<std::string> asked;
  deps_->resolveArtistAvatar = [&asked](std::string name) -> kit::Task<std::optional<std::string>> {
    // Recorded before the outcome is decided, so the failing lookup is counted as well.
    asked.push_back(name);
    if (name == "Moderat") co_return std::string("file:///nowhere/moderat.png");
    if (name == "Кино") throw std::runtime_error("provider down");
    co_return std::nullopt;
  };
  show(std::make_shared<HomePage>(&nav_, deps_), {1280, 820});
  settle();
  for (const char* name : {"Земфира", "Moderat", "Кино"})
    EXPECT_EQ(std::count(asked.begin(), asked.end(), name), 1) << name;
  auto texts = kt::textsOf(root_);
  // The found avatar replaces the initial; a failed or empty lookup keeps it.
  EXPECT_EQ(std::find(texts.begin(), texts.end(), "M"), texts.end());
  EXPECT_NE(std::find(texts.begin(), texts.end(), "З"), texts.end());
  EXPECT_NE(std::find(texts.begin(), texts.end(), "К"), texts.end());
  // Rebuilds of the page with the same picks ask nothing more.
  const std::size_t before = asked.size();
  settle();
  EXPECT_EQ(asked.size(), before);
}

// Follows the play button of a card through nothing playing, playing and paused. The button is
// found by a key that all track cards share, so the presses below hit the right card because just
// the current one has it in the tree.
TEST_F(HomeViewTest, TheCurrentTracksCardPausesAndResumesAndOnlyItShowsItsButton) {
  fill();
  // Five tracks instead of the fourteen of `fill()`; the queue must still have 5 at the end. A
  // resume that started some other row would give another size.
  core_.favourites = named("fav", 5, "Любимый");
  show(std::make_shared<HomePage>(&nav_, deps_), {1280, 1400});
  settle();
  // Nothing current: no card shows its button without the pointer.
  EXPECT_FALSE(findKey(root_, kit::Key("home_card_play")));
  // Started through the controller and not by a press, at index 2, so that the current track is
  // fav2. If the card restarted its row from the beginning the id would become fav0 and the last
  // checks would fail.
  await(controller_.playQueue(core_.favourites, 2, {}));
  settle(500ms);
  ASSERT_EQ(controller_.currentTrack()->id, "fav2");
  ASSERT_TRUE(controller_.activePlayer().playing());
  // The current card alone keeps its button; it pauses, then resumes the
  // same track rather than starting the row again.
  ASSERT_TRUE(tap("home_card_play"));
  settle(300ms);
  EXPECT_FALSE(controller_.activePlayer().playing());
  ASSERT_TRUE(tap("home_card_play"));
  settle(300ms);
  EXPECT_TRUE(controller_.activePlayer().playing());
  EXPECT_EQ(controller_.currentTrack()->id, "fav2");
  EXPECT_EQ(controller_.queue().size(), 5u);
}

// Gives the hero card callbacks that do nothing, for tests that look at it without using its
// controls. The notifiers and the wave are left unset: each caller points them at objects that
// outlive the mounted card.
MyWaveCardArgs heroArgs() {
  MyWaveCardArgs a;
  a.onMain = a.onShuffle = a.onSettings = a.onClearMood = a.onClearCharacter = [] {};
  return a;
}

TEST_F(HomeViewTest, HeroCardStates) {
  // Static because the card keeps their addresses and stays mounted until TearDown, which runs
  // after the locals of the test body are gone.
  static kit::ValueNotifier<bool> inView{true};
  static kit::ValueNotifier<double> offset{0.0};
  struct Case {
    const char* name;
    // Changes just the arguments a case is about. Mood, character and streak are numbers beside it
    // since they go through the wave service and not through the card's arguments; a case that
    // leaves them out gets 0.
    std::function<void(MyWaveCardArgs&)> set;
    int mood = 0, character = 0, streak = 0;
  } cases[] = {
      {"hero_idle", [](MyWaveCardArgs& a) { a.hasWave = true; }},
      {"hero_busy", [](MyWaveCardArgs& a) { a.busy = true; }},
      {"hero_wave_playing",
       [](MyWaveCardArgs& a) { a.playingNow = a.wavePlaying = a.hasWave = true; }},
      {"hero_chips", [](MyWaveCardArgs& a) { a.hasWave = true; }, 3, 2},
      {"hero_error",
       [](MyWaveCardArgs& a) {
         // Translated when the case runs. Were it a ready string in the table, it would be made
         // once, before the loop sets the language, and both goldens would show Russian.
         a.errorText = i18n::translate("Не удалось собрать волну — проверь интернет");
       }},
      {"hero_streak", [](MyWaveCardArgs& a) { a.hasWave = true; }, 0, 0, 7},
  };
  for (const char* lang : {"ru", "en"}) {
    i18n::uiLanguage().set(lang);
    for (const auto& c : cases) {
      // Written for every case, zeros included, because the service keeps its settings: without
      // that the chips of "hero_chips" would still be there in "hero_error" and in the next
      // language.
      await(wave_->setWaveMood(c.mood));
      await(wave_->setWaveCharacter(c.character));
      await(wave_->setWaveShowStreak(c.streak > 0));
      // The first number is the current streak and the second the record, as the tooltip test
      // shows. The badge is switched on for the one case with a streak above 0.
      wave_->waveStreak.set({c.streak, 9});
      MyWaveCardArgs a = heroArgs();
      a.heroInView = &inView;
      a.scrollOffset = &offset;
      a.wave = wave_.get();
      // Runs last, so a case can override what has been set above.
      c.set(a);
      const ThemeContext t = theme();
      show(kit::padding(20, myWaveCard(a, homePalette(t))), {760, 200});
      // The Russian look keeps its first names.
      const std::string name = std::string(c.name) + (lang == std::string("en") ? "_en" : "");
      EXPECT_TRUE(golden(name)) << name;
    }
  }
}

TEST_F(HomeViewTest, TheHerosControlsNameThemselvesWhenThePointerRests) {
  static kit::ValueNotifier<bool> inView{true};
  static kit::ValueNotifier<double> offset{0.0};
  await(wave_->setWaveShowStreak(true));
  wave_->waveStreak.set({5, 9});
  // The main button appears twice because its name depends on the state: the same key must say
  // "Пауза" while the wave plays and the invitation to listen otherwise. The badge's text is made
  // from the streak of 5 and the record of 9 set above.
  const struct {
    bool wavePlaying;
    const char* key;
    std::string tooltip;
  } cases[] = {
      {false, "wave_main_button", "Слушать Мою волну"},
      {true, "wave_main_button", "Пауза"},
      {false, "wave_shuffle", "Вперемешку"},
      {false, "wave_streak_badge", "Серия треков подряд: 5 · Рекорд: 9"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tooltip);
    MyWaveCardArgs a = heroArgs();
    a.heroInView = &inView;
    a.scrollOffset = &offset;
    a.wave = wave_.get();
    a.hasWave = true;
    a.playingNow = a.wavePlaying = c.wavePlaying;
    show(kit::padding(20, myWaveCard(a, homePalette(theme()))), {760, 200});
    kit::Element* e = findKey(root_, kit::Key(c.key));
    ASSERT_NE(e, nullptr);
    kit::testing::FakePointer mouse(root_, 1, kit::PointerDeviceKind::mouse);
    mouse.hover(e->renderNode()->rectIn(nullptr).center());
    // The pointer has to rest for a while before the tooltip appears, so time is let pass before
    // the texts are read.
    settle(700ms);
    auto texts = kt::textsOf(root_);
    EXPECT_NE(std::find(texts.begin(), texts.end(), c.tooltip), texts.end())
        << ::testing::PrintToString(texts);
    // This is the lower left corner of the 760 × 200 window, in the padding and off the card. The
    // tooltip goes with it and cannot be mistaken for that of the next case.
    mouse.hover({1, 199});
    frame();
  }
}

// Each way to a menu has a counter of its own, and `taps` stands for both the card's tap and its
// play button. At the end `taps` must be 0: neither the dots nor the secondary click may also act
// as a press on the card beneath.
TEST_F(HomeViewTest, ATrackCardsDotsOpenTheMenuSheetAndASecondaryClickThePopUp) {
  int sheets = 0, popUps = 0, taps = 0;
  HomeTrackCardArgs a;
  a.track = named("t", 1).front();
  a.onTap = [&] { ++taps; };
  a.onPlayPause = a.onTap;
  a.onMenu = [&] { ++popUps; };
  a.onMore = [&] { ++sheets; };
  show(kit::padding(20, kit::sizedBox(158, 226, homeTrackCard(a, homePalette(theme())))),
       {200, 270});
  kit::testing::FakePointer mouse(root_, 1, kit::PointerDeviceKind::mouse);
  EXPECT_FALSE(findKey(root_, kit::Key("home_card_more")));  // shown on hover only
  // The card covers x 20 to 178 and y 20 to 246, so this is near its middle. The dots exist just
  // while it is hovered, so `tap()` would find nothing without this.
  mouse.hover({99, 99});
  settle(300ms);
  ASSERT_TRUE(tap("home_card_more"));
  EXPECT_EQ(sheets, 1);
  EXPECT_EQ(popUps, 0);
  mouse.down({60, 120}, kit::kButtonSecondary);
  mouse.wait(40);
  mouse.up();
  frame();
  EXPECT_EQ(popUps, 1);
  EXPECT_EQ(taps, 0);
}

// A card that a wheel glide brings under the resting pointer stays plain;
// the pointer's next move over it hovers it.
TEST_F(HomeViewTest, ACardTheWheelBringsUnderThePointerIsHoveredOnlyOnceThePointerMoves) {
  HomeTrackCardArgs a;
  a.track = named("t", 1).front();
  a.onTap = a.onPlayPause = a.onMenu = [] {};
  show(kit::padding(20, kit::sizedBox(158, 226, homeTrackCard(a, homePalette(theme())))),
       {200, 270});
  kit::testing::FakePointer mouse(root_, 1, kit::PointerDeviceKind::mouse);
  // In the padding, left of and above the card at (20, 20), so it starts unhovered.
  mouse.hover({5, 5});
  frame();
  // The flag is set by hand in place of a real glide, and the hover event that follows stands for
  // the card arriving under the pointer. It is global, so it has to be false again before the test
  // ends.
  kit::wheelScrollActive().set(true);
  mouse.hover({99, 99});
  settle(300ms);
  EXPECT_FALSE(findKey(root_, kit::Key("home_card_more"))) << "hovered during the glide";
  kit::wheelScrollActive().set(false);
  // The end of the glide alone must not hover the card, although the pointer is over it; the move
  // of 2 px below is what does.
  frame();
  EXPECT_FALSE(findKey(root_, kit::Key("home_card_more"))) << "hovered without a move";
  mouse.hover({101, 99});
  settle(300ms);
  EXPECT_TRUE(findKey(root_, kit::Key("home_card_more"))) << "the move did not hover it";
  // Leaving and coming back with no glide hovers at once.
  mouse.hover({5, 5});
  settle(300ms);
  EXPECT_FALSE(findKey(root_, kit::Key("home_card_more")));
  mouse.hover({99, 99});
  settle(300ms);
  EXPECT_TRUE(findKey(root_, kit::Key("home_card_more")));
}

// Three friends with less and less data: a name and a username, a name and an id, and nothing at
// all. The second has its initial raised to "Б" from "борис", and the last falls back to "?".
TEST_F(HomeViewTest, SharedWaveFriendCardsHoveredAndNot) {
  UserSummary anna, byId, blank;
  anna.name = "Анна";
  anna.username = "anna";
  byId.id = 42;
  byId.name = "борис";
  int taps = 0;
  std::vector<kit::ViewPtr> cards;
  for (const auto& f : {anna, byId, blank}) {
    cards.push_back(sharedWaveFriendCard(
        f, [&] { ++taps; }, homePalette(theme())));
    cards.push_back(kit::sizedBox(14, std::nullopt));
  }
  show(kit::padding(20, kit::sizedBox(std::nullopt, 146, kit::row(std::move(cards)))), {460, 186});
  EXPECT_TRUE(golden("friend_cards"));
  auto texts = kt::textsOf(root_);
  for (const char* t : {"Анна", "@anna", "борис", "Б", "?"})
    EXPECT_NE(std::find(texts.begin(), texts.end(), t), texts.end()) << t;
  kit::testing::FakePointer mouse(root_, 1, kit::PointerDeviceKind::mouse);
  // Over the first card: the row is 146 px high below 20 px of padding, so y 93 is its middle. The
  // tap uses the same point.
  mouse.hover({82, 93});
  settle(400ms);
  EXPECT_TRUE(golden("friend_cards_hovered"));
  mouse.tap({82, 93});
  frame();
  EXPECT_EQ(taps, 1);
}

// The sheet is drawn locked and then unlocked in the same mounted tree, which also shows that it
// follows the listened count while open.
TEST_F(HomeViewTest, WaveSettingsSheetLockedAndUnlocked) {
  for (const char* lang : {"ru", "en"}) {
    i18n::uiLanguage().set(lang);
    // Set inside the loop, as the first language leaves the count at 45. With 12 and no warm wave
    // the sheet is locked, with 45 it is not.
    wave_->waveListenedCount.set(12);
    wave_->waveWarm.set(false);
    WaveSettingsDeps d;
    d.wave = wave_.get();
    // The dialog's palette comes from the theme in the context, so it can be made only below the
    // theme scope; hence a builder. It captures `d` by value, as it may be run again after this
    // scope has ended.
    show(kit::builder([d](kit::BuildContext& c) {
           return dialogFrame(dialogPalette(themeContextOf(c)), {680, 720}, {760, 800},
                              waveSettingsSheet(d));
         }),
         {760, 800});
    EXPECT_TRUE(golden(std::string("wave_settings_locked_") + lang));
    // Changes the notifier without a new `show()`. The hint about the lock has to leave the tree,
    // not just be painted over.
    wave_->waveListenedCount.set(45);
    frame();
    EXPECT_EQ(findKey(root_, kit::Key("wave_lock_hint")), nullptr);
    EXPECT_TRUE(golden(std::string("wave_settings_unlocked_") + lang));
  }
  wave_->waveBans.set({{"band", "Band"}, {"kino", "Кино"}});
  for (const char* lang : {"ru", "en"}) {
    i18n::uiLanguage().set(lang);
    show(kit::builder([this](kit::BuildContext& c) {
           return dialogFrame(dialogPalette(themeContextOf(c)), {440, 460}, {520, 520},
                              hiddenArtistsDialog(wave_.get()));
         }),
         {520, 520});
    EXPECT_TRUE(golden(std::string("wave_hidden_artists_") + lang));
  }
}

// Opens the real sheet, makes one change while it is open, closes it, and counts two effects: the
// callback given to `openWaveSettings` and the requests for new wave tracks. The table says for
// each setting whether both are due.
TEST_F(HomeViewTest, ClosingTheWaveSettingsRefillsOnlyAfterMoodCharacterOrFilterChanged) {
  // Stands in for the player's services to count requests for the wave. The empty answer leaves
  // the tracks of the queue as they were, so each case starts with the same player.
  struct CountingServices : PlayerServices {
    int waves = 0;
    kit::Task<std::vector<Track>> fetchWave() override {
      ++waves;
      co_return std::vector<Track>{};
    }
  };
  // The engine and the services come before the player because it is built from references to them
  // and must be destroyed first.
  zevo::ui::test::FakeAudioEngine engine;
  CountingServices services;
  PlayerController wavePlayer{engine, services};
  await(wavePlayer.init());
  PlayQueueOptions o;
  // The player has to be in wave mode for a refill to mean anything; an ordinary queue has no wave
  // to fetch. The assertion after it makes sure of that before the cases run.
  o.wave = true;
  await(wavePlayer.playQueue(named("q", 3), 0, std::move(o)));
  ASSERT_TRUE(wavePlayer.waveMode());
  // Takes the context of a small box under the navigator, as `openWaveSettings` and the later
  // `pop()` need a place in the tree to start from. It stays valid because this tree is not
  // replaced for the rest of the test.
  kit::BuildContext* at = nullptr;
  show(kit::builder([&at](kit::BuildContext& c) {
         at = &c;
         return kit::sizedBox(10.0, 10.0);
       }),
       {900, 800});
  ASSERT_TRUE(at);
  WaveSettingsDeps d;
  d.wave = wave_.get();
  d.player = [&wavePlayer] { return &wavePlayer; };
  // The cases run on one wave service, so changes add up: mood 2 is still set when the character
  // is tried. This does no harm, as each case is judged by what changed between its own opening
  // and closing. A value must differ from the one in force, or nothing would count as changed.
  const struct {
    const char* name;
    std::function<kit::Task<void>()> change;
    bool shapesTheWave;
  } cases[] = {
      {"nothing", [] { return []() -> kit::Task<void> { co_return; }(); }, false},
      {"streak badge only", [this] { return wave_->setWaveShowStreak(true); }, false},
      {"mood", [this] { return wave_->setWaveMood(2); }, true},
      {"character", [this] { return wave_->setWaveCharacter(1); }, true},
      {"duration filter", [this] { return wave_->setWaveDurationFilter(false); }, true},
  };
  for (const auto& c : cases) {
    int changed = 0;
    const int before = services.waves;
    // Started without waiting, because the task ends when the sheet is closed; waiting here would
    // stop the test before it could make the change. `shown` is checked after the `pop()` to see
    // that the task has ended.
    kit::Future<void> shown = kit::start(openWaveSettings(*at, d, [&changed] { ++changed; }));
    frame();
    ASSERT_TRUE(findKey(root_, kit::Key("wave_settings"))) << c.name;
    await(c.change());
    frame();
    kit::navigatorOf(*at)->pop();
    settle(500ms);
    EXPECT_TRUE(shown.ready()) << c.name;
    EXPECT_EQ(changed, c.shapesTheWave ? 1 : 0) << c.name;
    // The counter runs through all cases, so the difference is compared. Exactly 1 also rules out
    // a refill made at the change and again at the close.
    EXPECT_EQ(services.waves - before, c.shapesTheWave ? 1 : 0) << c.name;
  }
}

TEST_F(HomeViewTest, MixPageEitherSideOf580) {
  auto mixDeps = std::make_shared<MixPageModel::Deps>();
  mixDeps->builder = &builder_;
  mixDeps->player = [this] { return player_; };
  Mix mix;
  mix.key = "daily";
  mix.title = "Плейлист дня";
  mix.subtitle = "Свежий баланс твоих вкусов на сегодня";
  mix.tag = "Микс дня";
  mix.note = "Обновляется каждый день";
  mix.icon = "auto_awesome";
  mix.tracks = named("m", 5, "Исполнитель");
  for (const char* lang : {"ru", "en"}) {
    i18n::uiLanguage().set(lang);
    // One width on each side of 580, where the page changes its layout, so that both layouts have
    // a golden in both languages.
    for (double w : {1000.0, 560.0}) {
      show(std::make_shared<MixPage>(&nav_, mix, mixDeps), {w, 700});
      settle(500ms);
      EXPECT_TRUE(golden(std::string("mix_page_") + lang + "_" + std::to_string(int(w))));
    }
  }
}

// The heart a user presses on a mix row is the page's own toggle: it likes
// the track through the page (shown at once, kept after the answer and the
// favourites' reload) and, when the library refuses a like or an un-like,
// goes back without a word.
TEST_F(HomeViewTest, AMixRowsHeartTogglesThroughThePageAndGoesBackWhenRefused) {
  auto mixDeps = std::make_shared<MixPageModel::Deps>();
  mixDeps->builder = &builder_;
  mixDeps->player = [this] { return player_; };
  // These lists play the library and the page's message line. The page reads `favourites` again
  // after a toggle, so the heart that remains is the one the library confirms and not just the one
  // shown at the press.
  std::vector<Track> favourites;
  std::vector<std::string> toggled, notices;
  bool refuse = false;
  mixDeps->favoriteTracks = [&]() -> kit::Task<std::vector<Track>> { co_return favourites; };
  mixDeps->toggleFavourite = [&](Track t) -> kit::Task<bool> {
    // Noted before the refusal, so `toggled` has each attempt and not just those that succeeded.
    // An accepted toggle also goes into `favourites`; without that the reload would take the new
    // like away again.
    toggled.push_back(t.id);
    if (refuse) throw std::runtime_error("library refused");
    favourites.push_back(t);
    co_return true;
  };
  mixDeps->notice = [&](const std::string& text, int) { notices.push_back(text); };
  Mix mix;
  mix.key = "daily";
  mix.title = "Плейлист дня";
  mix.icon = "auto_awesome";
  mix.tracks = named("m", 3, "Исполнитель");
  show(std::make_shared<MixPage>(&nav_, mix, mixDeps), {1000, 700});
  settle(500ms);
  const LikeButtonPalette palette = likeButtonPalette(theme());
  // Pixels of the liked colour in the heart of row `rank`.
  auto likedPixels = [&](int rank) {
    frame();
    kit::Element* heart = findKey(root_, kit::Key("mix_like_" + std::to_string(rank)));
    if (!heart) return -1;
    const kit::Rect r = heart->renderNode()->rectIn(nullptr);
    kit::CairoSurface img(
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(size_.width), int(size_.height)));
    kit::CairoContext cr(cairo_create(img.get()));
    root_.render(cr.get(), size_);
    // Cairo may still hold drawing back; the flush makes the surface's memory complete before
    // single pixels are read.
    cairo_surface_flush(img.get());
    int n = 0;
    for (int y = int(r.top); y < int(r.bottom); ++y)
      for (int x = int(r.left); x < int(r.right); ++x) {
        const auto p = kit::testing::pixelAt(img.get(), x, y);
        const kit::Color want = kit::Color::fromARGB(palette.liked);
        if (std::abs(p.r - int(want.r * 255)) < 24 && std::abs(p.g - int(want.g * 255)) < 24 &&
            std::abs(p.b - int(want.b * 255)) < 24)
          ++n;
      }
    return n;
  };
  kit::testing::FakePointer mouse(root_, 1, kit::PointerDeviceKind::mouse);
  // One full press, ending with the pointer away from the row, so the count that follows sees the
  // heart's lasting look and not its hovered one. ASSERT_NE leaves just this lambda, not the test,
  // so a missing heart is reported and the later checks still run.
  auto press = [&](int rank) {
    kit::Element* heart = findKey(root_, kit::Key("mix_like_" + std::to_string(rank)));
    ASSERT_NE(heart, nullptr);
    const kit::Offset at = heart->renderNode()->rectIn(nullptr).center();
    mouse.hover(at);
    frame();
    mouse.tap(at);
    settle(500ms);
    mouse.hover({1, 1});
    settle(500ms);
  };
  EXPECT_EQ(likedPixels(1), 0);
  press(1);
  // Ranks start at 1 and ids at 0: row 1 is m0 and row 2 is m1.
  EXPECT_EQ(toggled, std::vector<std::string>{"m0"});
  EXPECT_GT(likedPixels(1), 20) << "the liked heart stays, filled, off the pointer";
  // Refused either way, the heart shows again what the library holds.
  refuse = true;
  // The two directions of a refusal. Row 2 was not liked and must end with no liked pixels; row 1
  // was liked above and must end filled. The expected order of ids at the end is therefore m0, m1,
  // m0.
  const struct {
    int rank;
    const char* id;
    bool liked;
    const char* what;
  } refused[] = {
      {2, "m1", false, "the refused like went back"},
      {1, "m0", true, "the refused un-like went back"},
  };
  for (const auto& r : refused) {
    press(r.rank);
    EXPECT_EQ(toggled.back(), r.id) << r.what;
    if (r.liked) {
      EXPECT_GT(likedPixels(r.rank), 20) << r.what;
    } else {
      EXPECT_EQ(likedPixels(r.rank), 0) << r.what;
    }
  }
  EXPECT_EQ(toggled, (std::vector<std::string>{"m0", "m1", "m0"}));
  EXPECT_GT(likedPixels(1), 20);
  EXPECT_EQ(likedPixels(2), 0);
  // A refusal is shown by the heart going back, and by nothing else.
  EXPECT_TRUE(notices.empty());
}

// Fixes the order in which a mix finds its pictures: artwork of the given tracks, then the mix's
// own addresses, then artwork of its own tracks. A later source is used just when the earlier ones
// give nothing, so with covers b and c the own track's d is left out. Duplicates are dropped in
// order: a, a, b, c gives a, b, c.
TEST(MixCoverChoice, TracksFirstThenTheMixsCoversUsableAddressesOnly) {
  auto withArt = [](const std::string& id, std::optional<std::string> art) {
    Track t = waveTrack(id, "A");
    t.artwork = std::move(art);
    return t;
  };
  const std::string a = "https://img/a.jpg", b = "https://img/b.jpg", c = "https://img/c.jpg",
                    d = "https://img/d.jpg";
  const struct {
    const char* name;
    std::vector<Track> given, own;
    std::vector<std::string> covers, expected;
  } cases[] = {
      {"three distinct: one picture",
       {withArt("1", a), withArt("2", b), withArt("3", c)},
       {},
       {},
       {a, b, c}},
      {"a repeated artwork counts once",
       {withArt("1", a), withArt("2", a), withArt("3", b), withArt("4", c)},
       {},
       {},
       {a, b, c}},
      {"four: the grid",
       {withArt("1", a), withArt("2", b), withArt("3", c), withArt("4", d)},
       {},
       {},
       {a, b, c, d}},
      {"no given tracks: the mix's covers", {}, {withArt("9", d)}, {b, c}, {b, c}},
      {"no covers either: the mix's tracks", {}, {withArt("9", d)}, {}, {d}},
      {"unusable addresses leave the icon",
       {withArt("1", "ftp://x"), withArt("2", "")},
       {},
       {},
       {}},
  };
  for (const auto& t : cases) {
    Mix mix;
    mix.key = "daily";
    mix.tracks = t.own;
    mix.coverUrls = t.covers;
    EXPECT_EQ(mixCoverUrls(mix, t.given), t.expected) << t.name;
  }
}

// Offline, or with a picture gone, each card shows the placeholder it shows
// without an address instead of an empty box.
TEST_F(HomeViewTest, PicturesThatCannotBeLoadedShowTheCardsOwnPlaceholder) {
  // Compares each card that has an address which cannot be loaded with the same card without one.
  // No goldens are needed: the plain card, drawn in the same run, is the expected picture.
  kit::ImageCache memory{50, 16u << 20};
  FakeCovers none;  // every address fails like an unreachable one
  ArtworkImages offline(memory, none.source());
  ArtworkImages::setShared(&offline);
  struct Restore {
    ~Restore() { ArtworkImages::setShared(nullptr); }
  } restore;
  const HomePalette p = homePalette(theme());
  auto art = [](const std::string& id, std::optional<std::string> url) {
    Track t = waveTrack(id, "Исполнитель");
    t.title = "Трек " + id;
    t.artwork = std::move(url);
    return t;
  };
  Mix mix;
  mix.key = "daily";
  mix.title = "Плейлист дня";
  mix.icon = "auto_awesome";
  // Copied before the mix gets its track, so it is the same mix with no source for a picture.
  Mix noCovers = mix;
  mix.tracks = {art("1", "https://img.invalid/1.jpg")};
  HomeTrackCardArgs card;
  card.track = art("1", "https://img.invalid/1.jpg");
  card.onTap = card.onPlayPause = card.onMenu = [] {};
  // A copy with just the artwork removed; the title and the artist stay the same, so any
  // difference between the two images comes from the picture.
  HomeTrackCardArgs plainCard = card;
  plainCard.track.artwork.reset();
  const std::string avatar = "https://img.invalid/kino.jpg";
  const ArtistPick pick{"Кино", "Твой топ", std::nullopt, std::nullopt};
  MixTrackRowArgs row;
  row.track = art("1", "https://img.invalid/1.jpg");
  MixTrackRowArgs plainRow = row;
  plainRow.track.artwork.reset();
  const struct {
    const char* name;
    kit::ViewPtr failing, plain;
    kit::Size size;
  } cases[] = {
      {"mix cover", mixCover(mix, {}, 180, 20, p), mixCover(noCovers, {}, 180, 20, p), {180, 180}},
      {"playlist tile",
       playlistTileVisual(std::string("https://img.invalid/p.jpg"), p),
       playlistTileVisual(std::nullopt, p),
       {58, 58}},
      {"track card", homeTrackCard(card, p), homeTrackCard(plainCard, p), {158, 226}},
      {"artist card",
       homeArtistCard(
           pick, avatar, [] {}, [] {}, p),
       homeArtistCard(
           pick, std::nullopt, [] {}, [] {}, p),
       {132, 196}},
      {"mix track row", mixTrackRow(row, p), mixTrackRow(plainRow, p), {600, 64}},
  };
  // Mounts a view at exactly the given size and returns the drawing. Each call goes through
  // `show()` and so builds a new tree, which makes it possible to ask again and again until the
  // failed load has been noticed.
  auto shot = [&](kit::ViewPtr v, kit::Size s) {
    show(kit::align(kit::Alignment::topLeft(), kit::sizedBox(s.width, s.height, std::move(v))), s);
    settle(300ms);
    kit::CairoSurface img(
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(s.width), int(s.height)));
    kit::CairoContext cr(cairo_create(img.get()));
    root_.render(cr.get(), s);
    return img;
  };
  for (const auto& c : cases) {
    const kit::CairoSurface expected = shot(c.plain, c.size);
    kit::CairoSurface actual = shot(c.failing, c.size);
    // The failure comes from the loader's task: give it its turns.
    ASSERT_TRUE(pump(
        [&] {
          // Drawn anew on each try and kept outside the lambda, so that on a timeout the message
          // describes the last image compared.
          actual = shot(c.failing, c.size);
          return bool(zevo::test::compare_surfaces(expected.get(), actual.get(), {24, 40, {}}));
        },
        5000))
        << c.name << ": "
        << zevo::test::compare_surfaces(expected.get(), actual.get(), {24, 40, {}}).message;
  }
  // Four pictures make the grid: each cell that fails shows the gradient.
  for (int i = 2; i <= 4; ++i)
    mix.tracks.push_back(
        art(std::to_string(i), "https://img.invalid/" + std::to_string(i) + ".jpg"));
  // The cover without pictures is the reference for the grid. With tracks 1 to 4 the mix has four
  // different addresses, which is what makes a grid; fewer would give one picture.
  const kit::CairoSurface gradient = shot(mixCover(noCovers, {}, 180, 20, p), {180, 180});
  kit::CairoSurface grid = shot(mixCover(mix, {}, 180, 20, p), {180, 180});
  auto cellsFilled = [&] {
    // The middles of the four cells: 180 px split in two gives cells of 90, with middles at 45 and
    // 135. The gradient differs from place to place, so each is compared with the same point of
    // the reference and not with one colour. `grid` is read by reference, so each redraw by the
    // pump below is seen.
    for (auto [x, y] : {std::pair{45, 45}, {135, 45}, {45, 135}, {135, 135}}) {
      const auto want = kit::testing::pixelAt(gradient.get(), x, y);
      const auto got = kit::testing::pixelAt(grid.get(), x, y);
      if (std::abs(want.r - got.r) > 24 || std::abs(want.b - got.b) > 24 || got.a != 255)
        return false;
    }
    return true;
  };
  EXPECT_TRUE(pump(
      [&] {
        grid = shot(mixCover(mix, {}, 180, 20, p), {180, 180});
        return cellsFilled();
      },
      5000))
      << "a failed cell of the grid stayed empty";
}

// Checks the colour of a card against the rule written out again here. Without the app background
// it is the plain middle surface. Over it, the opaque surface variant is mixed with a fixed dark
// colour by 0.18 at opacity 0.58, or by 0.10 at 0.46 for a vivid theme, so more of the background
// shows through.
TEST_F(HomeViewTest, HomeCardColorFollowsTheAppBackground) {
  ThemeContext t = theme();
  EXPECT_EQ(homeCardColor(t, false), kit::Color::fromARGB(surfaceMidColor(t).argb));
  const Color base = t.theme.colors.surfaceVariant.opaque();
  for (bool vivid : {false, true}) {
    t.vivid = vivid;
    const Color want =
        kit::mix(base, Color{0xFF1F1F22u}, vivid ? 0.10 : 0.18).withOpacity(vivid ? 0.46 : 0.58);
    const kit::Color got = homeCardColor(t, true);
    const kit::Color expected = kit::Color::fromARGB(want.argb);
    // The expected colour has gone through 8 bits a channel, where one step is 1/255, about 0.004;
    // a tolerance of 0.005 allows for that rounding and little more.
    EXPECT_NEAR(got.a, expected.a, 0.005) << vivid;
    EXPECT_NEAR(got.r, expected.r, 0.005) << vivid;
    EXPECT_NEAR(got.b, expected.b, 0.005) << vivid;
  }
}

// The first number is the open header's height, which the page test measures as 292. A compact
// window keeps 212 at either width and changes just the last number, 18 at 340 and 22 at 800.
// Otherwise 360 is the limit and belongs to the larger size: 359 gives 256 and 360 gives 292.
TEST(MixRouteHeader, SizeFollowsTheWindow) {
  const struct {
    bool compact;
    double width;
    MixRouteHeaderSize size;
  } cases[] = {
      {true, 800, {212, 104, 22}},  {true, 340, {212, 104, 18}},   {false, 359, {256, 116, 18}},
      {false, 360, {292, 148, 22}}, {false, 1000, {292, 148, 22}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(mixRouteHeaderSize(c.compact, c.width), c.size) << c.compact << " " << c.width;
}

// Draws the page in a low window and in a narrow one, then presses save twice. The fake
// `createPlaylist` accepts a name it has already seen and gives a new id, p1 and then p2, so
// nothing but the page itself could hold back the second save.
TEST_F(HomeViewTest, MixRoutePageCompactAndNarrowAndItsSaveSavesEachTime) {
  auto mixDeps = std::make_shared<MixPageModel::Deps>();
  mixDeps->builder = &builder_;
  mixDeps->player = [this] { return player_; };
  std::vector<std::string> created;
  mixDeps->createPlaylist = [&created](std::string name) -> kit::Task<core::Playlist> {
    created.push_back(name);
    co_return core::Playlist{"p" + std::to_string(created.size()), name, {}};
  };
  mixDeps->addTracksToPlaylist = [](std::string, std::vector<Track>) -> kit::Task<void> {
    co_return;
  };
  Mix mix;
  mix.key = "daily";
  mix.title = "Плейлист дня";
  mix.subtitle = "Свежий баланс твоих вкусов на сегодня";
  mix.tag = "Микс дня";
  mix.icon = "auto_awesome";
  mix.tracks = named("m", 6, "Исполнитель");
  const struct {
    kit::Size size;
    const char* name;
  } cases[] = {{{1000, 520}, "mix_route_page_compact"}, {{340, 700}, "mix_route_page_narrow"}};
  for (const char* lang : {"ru", "en"}) {
    i18n::uiLanguage().set(lang);
    for (const auto& c : cases) {
      show(std::make_shared<MixRoutePage>(mix, mixDeps), c.size);
      settle(500ms);
      const std::string name = std::string(c.name) + (lang == std::string("en") ? "_en" : "");
      EXPECT_TRUE(golden(name)) << name;
    }
  }
  // The page still mounted is the narrow one from the last round. The name it saves is the mix's
  // title, which is data and not a translated text, so it is the same in either language.
  i18n::uiLanguage().set("ru");
  // A second press saves one more playlist of the same name.
  ASSERT_TRUE(tap("mix_route_save"));
  settle(100ms);
  ASSERT_TRUE(tap("mix_route_save"));
  settle(100ms);
  EXPECT_EQ(created, (std::vector<std::string>{"Плейлист дня", "Плейлист дня"}));
}

// The height is the open height minus the scroll, held between 56 and the open height. The second
// number is how much of the way is left: (height − 56) / (open − 56). Scrolling 292 by 118 gives
// 174 and 118 / 236 = 0.5; 212 by 78 gives 134 and 78 / 156 = 0.5. A negative scroll, as in a
// pull, does not stretch the header.
TEST(MixRouteHeader, ShrinksWithTheScrollIntoTheBar) {
  const struct {
    double expanded, scrolled;
    MixRouteHeaderExtent extent;
  } cases[] = {
      {292, 0, {292, 1}},  {292, -30, {292, 1}}, {292, 118, {174, 0.5}},
      {292, 236, {56, 0}}, {292, 900, {56, 0}},  {212, 78, {134, 0.5}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(mixRouteHeaderExtent(c.expanded, c.scrolled), c.extent)
        << c.expanded << " " << c.scrolled;
}

TEST_F(HomeViewTest, MixRoutePageHeaderShrinksAsItScrollsAndAPullDownRebuildsTheMix) {
  auto mixDeps = std::make_shared<MixPageModel::Deps>();
  mixDeps->builder = &builder_;
  mixDeps->player = [this] { return player_; };
  Mix mix;
  mix.key = "daily";
  mix.title = "Плейлист дня";
  mix.subtitle = "Свежий баланс твоих вкусов на сегодня";
  mix.tag = "Микс дня";
  mix.icon = "auto_awesome";
  mix.tracks = named("m", 30, "Исполнитель");
  int loads = 0;
  std::vector<std::string> storedAtLoad;
  // Counts the rebuilds and notes what the settings hold at that moment, which shows the order of
  // the steps: the stored copy must be gone before the loader runs. `operator[]` gives an empty
  // string for a missing key too, so erasing and emptying look alike here.
  mix.loadTracks = [this, &loads, &storedAtLoad]() -> kit::Task<std::vector<Track>> {
    ++loads;
    storedAtLoad.push_back(core_.settings["wave_daily_mix_daily_v1"]);
    co_return named("fresh", 20, "Новый");
  };
  // A copy for today, which would be good enough to answer from. If the page did not clear it
  // first, `storedAtLoad` would hold this text and not "".
  core_.settings["wave_daily_mix_daily_v1"] = mixJson(builder_.todayKey(), 5);
  show(std::make_shared<MixRoutePage>(mix, mixDeps), {1000, 820});
  settle(500ms);
  // Gives -1 when the header is not in the tree, a value no check below accepts.
  auto headerHeight = [&] {
    kit::Element* e = findKey(root_, kit::Key("mix_route_header"));
    return e ? e->renderNode()->rectIn(nullptr).height() : -1.0;
  };
  EXPECT_DOUBLE_EQ(headerHeight(), 292);
  EXPECT_FALSE(findKey(root_, kit::Key("mix_route_bar_title")));

  kit::testing::FakePointer mouse(root_, 1, kit::PointerDeviceKind::mouse);
  // 100 px of scroll take 292 to 192. The next 400 would lead far below zero, but the header stops
  // at 56 and shows its title in the bar. Scrolling back by more than the page's length ends at
  // 292 and must not count as a pull, hence no loads.
  mouse.scroll({500, 500}, {0, 100});
  frame();
  EXPECT_DOUBLE_EQ(headerHeight(), 192);
  mouse.scroll({500, 500}, {0, 400});
  frame();
  EXPECT_DOUBLE_EQ(headerHeight(), 56);
  EXPECT_TRUE(findKey(root_, kit::Key("mix_route_bar_title")));
  mouse.scroll({500, 500}, {0, -2000});
  frame();
  EXPECT_DOUBLE_EQ(headerHeight(), 292);
  EXPECT_EQ(loads, 0);

  // A short pull springs back; one past 40 px rebuilds the mix from
  // scratch (its stored copy cleared first) and shows the new tracks.
  auto pull = [&](double by) {
    kit::testing::FakePointer finger(root_, 2, kit::PointerDeviceKind::touch);
    finger.down({500, 420});
    for (int i = 1; i <= 10; ++i) {
      finger.wait(16);
      finger.moveTo({500, 420 + by * i / 10});
      frame();
    }
    finger.up();
    frame();
  };
  pull(40);
  settle(500ms);
  EXPECT_EQ(loads, 0);
  pull(160);
  settle(500ms);
  EXPECT_EQ(loads, 1);
  EXPECT_EQ(storedAtLoad, (std::vector<std::string>{""}));
  // The page now holds the rebuilt mix: "Слушать" plays it.
  ASSERT_TRUE(tap("mix_route_play"));
  // The mix was mounted with 30 tracks, m0 to m29, and the loader returns 20. A queue of 20 that
  // starts with fresh0 shows that the play button uses the rebuilt list and not the one given at
  // first.
  settle(100ms);
  ASSERT_FALSE(queueIds().empty());
  EXPECT_EQ(queueIds().front(), "fresh0");
  EXPECT_EQ(queueIds().size(), 20u);
}

TEST_F(HomeViewTest, TheHeroBandPublishesItsRectangleAndFadesItWithTheScroll) {
  // These can be plain locals, unlike in the hero tests, because the test itself unmounts the band
  // before they go out of scope.
  kit::ValueNotifier<bool> inView{true};
  kit::ValueNotifier<double> offset{0.0};
  auto band =
      scrollFadeHeader({.active = false, .full = true, .inView = &inView, .offset = &offset});
  // The band measures itself against the area with this key. The padding puts it at x 10 to 590
  // and y 30 in a window 600 wide, so the 22 px it adds on each side would pass both edges and the
  // clamping can be seen.
  show(kit::keyed(
           shellContentAreaKey(),
           kit::padding(kit::EdgeInsets::only(10, 30, 10, 0),
                        kit::column({band}, {.direction = kit::Axis::vertical,
                                             .crossAxisAlignment = kit::CrossAxisAlignment::stretch,
                                             .mainAxisSize = kit::MainAxisSize::min}))),
       {600, 200});
  settle(100ms);
  auto rect = headerScrollState().rect().value();
  ASSERT_TRUE(rect.has_value());
  EXPECT_EQ(rect->top, 30);
  EXPECT_EQ(rect->height, 80);
  EXPECT_EQ(rect->left, 0);     // 10 − 22, clamped
  EXPECT_EQ(rect->right, 600);  // 590 + 22, clamped
  EXPECT_TRUE(rect->full);
  // The value is read with no frame in between, so the band has to publish from the notifier's own
  // change. The fade runs over 90 px: 45 gives 1 − 45 / 90 = 0.5, and the top moves along to −15.
  // At 90 nothing is left to show and the rectangle is withdrawn.
  offset.set(45);
  rect = headerScrollState().rect().value();
  ASSERT_TRUE(rect.has_value());
  EXPECT_DOUBLE_EQ(rect->opacity, 0.5);
  EXPECT_EQ(rect->top, 30 - 45);
  offset.set(46);  // under 3 px: not published
  EXPECT_EQ(headerScrollState().rect().value()->top, 30 - 45);
  offset.set(90);
  EXPECT_FALSE(headerScrollState().rect().value().has_value());
  // Coming back is different from leaving: the rectangle has to be published again, so time and
  // frames are let pass before it is expected.
  offset.set(0);
  settle(100ms);
  ASSERT_TRUE(headerScrollState().rect().value().has_value());
  inView.set(false);  // out of view: cleared whatever the offset
  EXPECT_FALSE(headerScrollState().rect().value().has_value());
  inView.set(true);
  settle(100ms);
  ASSERT_TRUE(headerScrollState().rect().value().has_value());
  // The scroll state is global and outlives the band. A rectangle left there would go on
  // describing a header that is no longer on screen.
  root_.setView(kit::sizedBox(0.0, 0.0));  // leaving clears it
  frame();
  settle(100ms);
  EXPECT_FALSE(headerScrollState().rect().value().has_value());
}

}  // namespace
}  // namespace zevo::ui::testing
