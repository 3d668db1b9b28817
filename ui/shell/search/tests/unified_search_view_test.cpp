// The field and its dropdown drawn headless: a golden PNG of the field with
// suggestions and quick results, and taps on a suggestion, a row, a heart
// and outside the field; the shared inline fields and the artwork URL rule.
#include <cairo.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/png_compare.h"
#include "tests/support/temp_dir.h"
#include "toolkit/ui/foundation/cairo_handles.h"
#include "toolkit/ui/tests/pump.h"
#include "toolkit/ui/widgets/ui_root.h"
#include "toolkit/ui/widgets/views.h"
#include "ui/base/app_fonts.h"
#include "ui/base/i18n/translate.h"
#include "ui/base/tests/source_tree_fonts.h"
#include "ui/shell/frame/shell_colors.h"
#include "ui/shell/search/quick_results_rows.h"
#include "ui/shell/search/search_fields.h"
#include "ui/shell/search/tests/quick_search_fixture.h"
#include "ui/shell/search/unified_search_field.h"

namespace zevo::ui::test {
namespace {

namespace fs = std::filesystem;
using Strings = std::vector<std::string>;
using Tracks = std::vector<core::Track>;
using kit::ViewPtr;

constexpr kit::Size kScene{512, 480};
constexpr double kInset = 16, kGap = 12;
// The panel's top edge in the scene that show() builds: inset, search box, gap. The tap positions
// are derived from it, so it must change together with that layout.
constexpr double kPanelTop = kInset + kSearchBoxHeight + kGap;

fs::path golden(const std::string& name) {
  return fs::path(ZEVO_SOURCE_DIR) / "ui/shell/search/tests/golden" / (name + ".png");
}

// One favourite and two history tracks, all starting with "Night", so the query "night" gives
// three rows. The last history track has no artist and zero length, which puts a row with missing
// details into the golden image.
Tracks favouriteTracks() {
  return {track("soundcloud", "1", "Night Drive", "Neon Rider", 201.5)};
}
Tracks historyTracks() {
  return {track("youtube", "2", "Nightcall", "Kavinsky", 258),
          track("local", "3", "Nights", "", 0)};
}

// Draws the field and the panel around a QuickSearch of its own, without the shell. The sources
// are scripted and time is virtual, so each test decides when answers arrive.
class SearchViewTest : public kit::test::VirtualTimeTest {
 protected:
  static void SetUpTestSuite() {
    registerSourceTreeFonts();
  }
  SearchViewTest() {
    i18n::uiLanguage().set("ru");
    QuickSearchSources s;
    s.suggestions = [this](std::string q) { return suggest.call(std::move(q)); };
    s.searchProvider = [this](std::string, std::string q) { return online.call(std::move(q)); };
    s.favoriteTracks = [this] { return favourites.call(""); };
    s.listenHistory = [this] { return history.call(""); };
    s.toggleFavourite = [this](core::Track t) { return toggle.call(t.key()); };
    // The sources capture the fixture and are read when a search runs, so the automatic answers
    // can be set after this. The online source answers with nothing, which leaves favourites and
    // history as the origin of the rows.
    search = std::make_unique<QuickSearch>(nav, std::move(s), [this] { return &player; });
    online.automatic = [](const std::string&) { return Tracks{}; };
    favourites.automatic = [](const std::string&) { return favouriteTracks(); };
    history.automatic = [](const std::string&) { return historyTracks(); };
  }
  ~SearchViewTest() override {
    // The views refer to the search object, and the root is declared before it, so plain member
    // destruction would end the search first. Drawing an empty view drops those views before the
    // reset.
    root.setView(kit::sizedBox(0, 0));
    frame();
    search.reset();
  }

  void show() {
    ViewPtr scene = kit::padding(
        kInset, kit::column({unifiedSearchField(*search), kit::sizedBox(std::nullopt, kGap),
                             quickResultsPanel(*search)},
                            {.crossAxisAlignment = kit::CrossAxisAlignment::stretch}));
    root.setView(
        kit::provide(ShellColors{}, kit::colored(kit::Color::fromARGB(ShellColors{}.surface),
                                                 kit::align(kit::Alignment::topLeft(), scene))));
    frame();
  }
  // Draws into a new image without moving the clock, so timers do not advance here; typeQuery does
  // that.
  kit::CairoSurface frame() {
    kit::CairoSurface img(
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(kScene.width), int(kScene.height)));
    kit::CairoContext cr(cairo_create(img.get()));
    root.render(cr.get(), kScene);
    return img;
  }
  void tap(kit::Offset at) {
    kit::testing::FakePointer mouse(root, 1, kit::PointerDeviceKind::mouse);
    mouse.tap(at);
    // Settling runs the async work the tap started, and the frame then lays out its result, so the
    // next tap meets the current layout.
    settle();
    frame();
  }
  void settle() { clock_.settle(); }
  // Types the query with the field focused and lets every source answer.
  void typeQuery(const std::string& q) {
    search->searchFocus->requestFocus();
    frame();
    search->searchText->setText(q);
    // 300 ms is longer than the 260 ms the quick results wait after a change of the text.
    clock_.advance(std::chrono::milliseconds(300));
    frame();
  }
  // Vertical centre of track row `i`, from the results as they are now, so call it once they have
  // arrived. With one suggestion, row 1 is at kPanelTop + 8 + kSuggestionRowHeight + 9 + 1.5 *
  // kTrackRowHeight. Without suggestions the 9 px between the two lists drop out.
  double trackRowCentre(int i) const {
    const auto& st = search->quickResults.value();
    return kPanelTop + 8 + st.suggestions.size() * kSuggestionRowHeight +
           (st.suggestions.empty() ? 0 : 9) + (i + 0.5) * kTrackRowHeight;
  }

  kit::UiRoot root;
  MemorySettings settings;
  DesktopNavState nav{settings};
  Scripted<std::vector<std::string>> suggest;
  Scripted<Tracks> online, favourites, history;
  // Has no automatic answer, so a toggle stays pending until the test answers it.
  Scripted<bool> toggle;
  FakePlayer player;
  std::unique_ptr<QuickSearch> search;
  zevo::test::TempDir out;
};

TEST_F(SearchViewTest, FieldWithSuggestionsAndQuickResultsInBothLanguages) {
  // The first two suggestions begin with the query, the second in another letter case, while "a
  // night out" does not, so the image holds rows with and without a bold prefix.
  suggest.automatic = [](const std::string&) {
    return Strings{"night drive", "Nightcall remix", "a night out"};
  };
  // Makes one of the listed tracks the playing one, so the golden image covers that row too.
  player.current = historyTracks()[0];
  player.isPlaying = true;
  for (const char* lang : {"ru", "en"}) {
    SCOPED_TRACE(lang);
    i18n::uiLanguage().set(lang);
    // The second language starts from empty lists and an empty field instead of the results of the
    // first.
    search->resetQuickResults();
    search->searchText->setText("");
    show();
    typeQuery("night");
    ASSERT_TRUE(search->quickResults.value().visible());
    ASSERT_EQ(search->quickResults.value().tracks.size(), 3u);
    kit::CairoSurface img = frame();
    EXPECT_TRUE(zevo::test::matches_golden(img.get(), golden(std::string("quick_results_") + lang),
                                           out.path(),
                                           {.channel_tolerance = 48, .max_differing_pixels = 600}));
  }
  // The language outlives this test, and the scope test below expects Russian text without
  // choosing a language.
  i18n::uiLanguage().set("ru");
}

TEST_F(SearchViewTest, TheEmptyFieldShowsThePageHintAndNoDropdown) {
  // Favourites is a page with its own hint and chip, so the image covers both. No query is typed,
  // hence no dropdown.
  nav.select(DesktopNavTab::favorites);
  show();
  kit::CairoSurface img = frame();
  EXPECT_TRUE(zevo::test::matches_golden(img.get(), golden("favourites_field"), out.path(),
                                         {.channel_tolerance = 48, .max_differing_pixels = 300}));
}

TEST_F(SearchViewTest, TapsReachTheirActions) {
  suggest.automatic = [](const std::string&) { return Strings{"night drive"}; };
  show();
  typeQuery("night");
  ASSERT_TRUE(search->quickResults.value().visible());

  // The heart of the first row flips it at once.
  const core::Track second = search->quickResults.value().tracks[1];
  // The tapped track must not be a favourite yet, or the flip checked below would prove nothing.
  // It comes from the history, as the single favourite is "Night Drive".
  ASSERT_FALSE(search->quickResults.value().favouriteKeys.contains(second.key()));
  // The heart's centre is x = 512 - 16 - 16 - 20 = 460.
  tap({kScene.width - kInset - 16 - 20, trackRowCentre(1)});
  ASSERT_EQ(toggle.pending.size(), 1u);
  EXPECT_EQ(toggle.pending[0].argument, second.key());
  // The key is already among the favourites although the source has not answered: the heart
  // changes before the toggle completes.
  EXPECT_TRUE(search->quickResults.value().favouriteKeys.contains(second.key()));
  toggle.answer(0, true);
  settle();
  EXPECT_TRUE(search->quickResults.value().visible()) << "a heart keeps the dropdown open";

  // A row plays its track and closes the dropdown.
  tap({200, trackRowCentre(1)});
  // The queue holds the tapped track alone, started at index 0, not the whole list of results.
  EXPECT_EQ(player.calls, Strings{"playQueue 0"});
  EXPECT_EQ(player.queued, Tracks{second});
  EXPECT_FALSE(search->quickResults.value().open);
  EXPECT_FALSE(search->searchFocus->hasFocus());

  // A suggestion submits it.
  typeQuery("nigh");
  ASSERT_TRUE(search->quickResults.value().visible());
  // Centre of the first suggestion row. The text submitted is the suggestion "night drive", not
  // the typed "nigh", and the field takes it over as well.
  tap({200, kPanelTop + 8 + kSuggestionRowHeight / 2});
  EXPECT_EQ(nav.searchQuery, "night drive");
  EXPECT_EQ(nav.tab, DesktopNavTab::search);
  EXPECT_EQ(search->searchText->text(), "night drive");
}

TEST_F(SearchViewTest, APressOutsideLeavesTheFieldAndTheClearButtonEmptiesIt) {
  // Without suggestions the panel is shorter, which leaves room under it for the press at y = 480
  // - 8 = 472.
  suggest.automatic = [](const std::string&) { return Strings{}; };
  show();
  typeQuery("night");
  ASSERT_TRUE(search->quickResults.value().visible());
  tap({200, kScene.height - 8});  // below the panel
  EXPECT_FALSE(search->searchFocus->hasFocus());
  // Closing clears the open flag but keeps the three tracks, so visibility cannot be judged from
  // the lists alone.
  EXPECT_FALSE(search->quickResults.value().open);
  EXPECT_EQ(search->quickResults.value().tracks.size(), 3u) << "the lists stay";

  // The clear button sits at the right end of the box.
  tap({kScene.width - kInset - 8 - 18, kInset + kSearchBoxHeight / 2});
  EXPECT_EQ(search->searchText->text(), "");
  EXPECT_EQ(nav.searchQuery, "");
  EXPECT_TRUE(search->quickResults.value().tracks.empty());
}

// The second text of a scope is the chip's label. It is empty exactly for the cases where the tab
// is not a filter tab.
TEST(SearchScope, HintAndChipFollowThePage) {
  MemorySettings settings;
  DesktopNavState nav{settings};
  struct Case {
    std::function<void(DesktopNavState&)> go;
    SearchScope scope;
    bool filter;
  } cases[] = {
      {[](DesktopNavState& n) { n.select(DesktopNavTab::home); },
       {"Трек, артист или ссылка", ""},
       false},
      {[](DesktopNavState& n) { n.select(DesktopNavTab::search); },
       {"Трек, артист или ссылка", ""},
       false},
      {[](DesktopNavState& n) { n.select(DesktopNavTab::library); },
       {"Поиск в медиатеке…", "Медиатека"},
       true},
      {[](DesktopNavState& n) { n.openLibraryCollection("__downloads__"); },
       {"Поиск по скачанным трекам", "Скачанное"},
       true},
      {[](DesktopNavState& n) { n.openLibraryCollection("p1"); },
       {"Поиск в плейлисте…", "Плейлист"},
       true},
      {[](DesktopNavState& n) { n.select(DesktopNavTab::favorites); },
       {"Поиск в избранном…", "Любимое"},
       true},
      {[](DesktopNavState& n) { n.select(DesktopNavTab::history); },
       {"Поиск в истории…", "История"},
       true},
      {[](DesktopNavState& n) { n.openArtist("Kavinsky"); },
       {"Трек, артист или ссылка", ""},
       false},
  };
  // All cases share one navigation state and run in order, so each also checks that nothing of the
  // previous page's scope remains, as when "p1" follows the downloads.
  for (const auto& c : cases) {
    c.go(nav);
    EXPECT_EQ(searchScopeOf(nav), c.scope) << c.scope.hint;
    EXPECT_EQ(isFilterTab(nav.tab), c.filter) << c.scope.hint;
  }
}

// The bold length counts characters, not bytes: "ел" takes four bytes in UTF-8 but gives 2. Letter
// case is ignored and ё matches е. An empty query, or one found later in the text, gives no bold
// part.
TEST(QuickResultRows, BoldPrefixAndArtworkSources) {
  struct Bold {
    std::string suggestion, query;
    std::optional<std::size_t> bold;
  } bolds[] = {
      {"night drive", "night", 5},
      {"Night Drive", "NIGHT", 5},
      {"Ёлка", "ел", 2},
      {"ёлки-палки", "Ёлки", 4},
      {"a night", "night", std::nullopt},
      {"night", "", std::nullopt},
      {"Жук", "жу", 2},
  };
  for (const auto& b : bolds)
    EXPECT_EQ(boldPrefixLength(b.suggestion, b.query), b.bold) << b.suggestion;
  // Web addresses, file URLs and /avatars/ paths count as artwork. Another absolute path, a data
  // URL, an empty string or no value does not.
  struct Art {
    std::optional<std::string> url;
    bool shown;
  } arts[] = {
      {std::nullopt, false},          {"", false},
      {"https://i.test/a.jpg", true}, {"http://i.test/a.jpg", true},
      {"file:///home/a.jpg", true},   {"/avatars/7.png", true},
      {"/etc/passwd", false},         {"data:image/png;base64,xx", false},
  };
  for (const auto& a : arts) EXPECT_EQ(showsArtwork(a.url), a.shown) << a.url.value_or("none");
}

// A w800-h800 size in the address becomes w1200-h1200 with the rest of the suffix kept. The 544
// size, an address without a size and an empty one come back unchanged.
TEST(SharperArtworkUrl, Table) {
  struct Case {
    std::string in, out;
  } cases[] = {
      {"https://lh3.test/abc=w800-h800-l90-rj", "https://lh3.test/abc=w1200-h1200-l90-rj"},
      {"https://lh3.test/abc=w544-h544-l90-rj", "https://lh3.test/abc=w544-h544-l90-rj"},
      {"https://i.test/a.jpg", "https://i.test/a.jpg"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(sharperArtworkUrl(c.in), c.out);
}

TEST(SearchFieldView, TypingShowsTheClearButtonWhichEmptiesTheFieldAndReportsIt) {
  kit::UiRoot root;
  auto controller = std::make_shared<kit::TextEditingController>();
  Strings reported;
  root.setView(kit::align(kit::Alignment::topLeft(),
                          kit::sizedBox(300, std::nullopt,
                                        searchField({.controller = controller,
                                                     .hint = "Поиск по плейлистам",
                                                     .onChanged = [&](const std::string& t) {
                                                       reported.push_back(t);
                                                     }}))));
  const kit::Size size{300, 44};
  kit::testing::pump(root, size);
  // The button's centre is x = 300 - 14 - 18 = 268, at half of the 44 px height.
  auto clearAt = kit::Offset{300 - 14 - 18, 22};
  kit::testing::FakePointer mouse(root, 1, kit::PointerDeviceKind::mouse);
  mouse.tap(clearAt);  // no button yet: the tap focuses the field
  kit::testing::pump(root, size);
  // Text set through the controller is reported too, not just typed keys.
  controller->setText("mix");
  kit::testing::pump(root, size);
  EXPECT_EQ(reported, Strings{"mix"});
  mouse.tap(clearAt);
  kit::testing::pump(root, size);
  EXPECT_EQ(controller->text(), "");
  // The caret returns to 0 with the text; left at 3 after "mix" it would point past the end of the
  // empty field.
  EXPECT_EQ(controller->selection(), (kit::TextSelection{0, 0}));
  EXPECT_EQ(reported, (Strings{"mix", ""}));
  mouse.tap(clearAt);  // gone again: nothing more is reported
  kit::testing::pump(root, size);
  EXPECT_EQ(reported, (Strings{"mix", ""}));
}

}  // namespace
}  // namespace zevo::ui::test
