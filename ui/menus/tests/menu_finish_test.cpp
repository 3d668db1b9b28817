// The selection host's back actions and the look of the quick track
// menus: the home card's menu in the player panels' tint and shape.
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "toolkit/ui/foundation/key_event.h"
#include "toolkit/ui/overlays/route_back.h"
#include "toolkit/ui/rendering/render_effects.h"
#include "toolkit/ui/rendering/render_paragraph.h"
#include "ui/common/theme_colors/panel_tint.h"
#include "ui/common/tracks/quick_track_menu.h"
#include "ui/common/tracks/track_selection.h"
#include "ui/menus/add_to_playlist.h"
#include "ui/menus/quick_track_menus.h"
#include "ui/menus/tests/menu_views_fixture.h"
#include "ui/menus/track_selection_bar.h"
#include "ui/shell/frame/app_theme_scope.h"

namespace zevo::ui {
namespace {

using namespace menus_testing;

// The decorations drawn with `colour` under `n`.
int decorationsOf(kit::RenderNode* n, kit::Color colour) {
  int found = 0;
  if (auto* d = dynamic_cast<kit::RenderDecorated*>(n); d && d->decoration().color == colour)
    ++found;
  for (auto& c : n->children()) found += decorationsOf(c.get(), colour);
  return found;
}

// The library row's quick menu keeps the library's look; the home card's
// takes the player panels' tint, shape and border, which follow the theme.
TEST_F(MenuViews, TheHomeCardsQuickMenuTakesThePlayerPanelsLook) {
  installQuickTrackMenus();
  ThemeContext theme;
  theme.theme = selectAppTheme("violet", "obsidian_violet", std::nullopt);
  theme.presetId = "obsidian_violet";
  theme.backgroundActive = true;
  const kit::Color tint = kit::Color::fromARGB(panelTint(theme).argb);
  for (const auto kind : {QuickTrackMenuKind::libraryRow, QuickTrackMenuKind::homeCard}) {
    const bool home = kind == QuickTrackMenuKind::homeCard;
    SCOPED_TRACE(home ? "home" : "library");
    kit::BuildContext* pageCtx = nullptr;
    show({420, 520}, [&] {
      return provideAppTheme(theme, kit::builder([&](kit::BuildContext& ctx) {
                               pageCtx = &ctx;
                               return kit::sizedBox(420, 520);
                             }));
    });
    ASSERT_TRUE(pageCtx);
    QuickTrackMenuRequest r;
    r.kind = kind;
    r.track = track("1", "Alpha", "Artist");
    r.track.source = "local";  // no download or link items: a short menu
    r.at = {24, 24};
    auto alive = std::make_shared<int>(0);  // the page is there
    r.alive = alive;
    showQuickTrackMenu(*pageCtx, std::move(r));
    settle();
    ASSERT_TRUE(hasText(home ? "Слушать" : "Играть следующим"));
    EXPECT_EQ(decorationsOf(root_.renderRoot(), tint), home ? 1 : 0);
    EXPECT_TRUE(golden(home ? "quick_menu_home" : "quick_menu_library"));
    kit::navigatorOf(*navCtx_)->pop();
    settle();
  }
}

// The floating bar takes the scheme's secondary container, whatever the
// shell's surfaces.
TEST_F(MenuViews, TheSelectionBarIsInTheSecondaryContainerColour) {
  ThemeContext theme;
  theme.theme = selectAppTheme("violet", "obsidian_violet", std::nullopt);
  theme.presetId = "obsidian_violet";
  const kit::Color secondary = kit::Color::fromARGB(theme.theme.colors.secondaryContainer.argb);
  ASSERT_NE(secondary, kit::Color::fromARGB(theme.theme.colors.surfaceContainerHighest.argb));
  std::vector<core::Track> tracks{track("1", "Alpha", "A")};
  auto selection = std::make_shared<TrackSelection>([tracks] { return tracks; });
  selection->select(tracks[0]);
  show({560, 120}, [&] {
    return provideAppTheme(theme, kit::align(kit::Alignment::bottomCenter(),
                                             trackSelectionBar({.selection = selection})));
  });
  ASSERT_TRUE(hasText("Выбрано: 1"));
  EXPECT_EQ(decorationsOf(root_.renderRoot(), secondary), 1);
}

// Every back action of a page that selects tracks (its back control, which
// asks the navigator, and Escape) lets the selection go first; the next one
// leaves the page. A page under a pushed one keeps its selection.
TEST_F(MenuViews, BackOnASelectingPageClearsTheSelectionBeforeItLeaves) {
  std::vector<core::Track> tracks{track("1", "Alpha", "A"), track("2", "Beta", "B")};
  auto escape = [this] {
    kit::KeyEvent e;
    e.key = kit::keys::kEscape;
    root_.dispatchKey(e);
    e.phase = kit::KeyPhase::up;
    root_.dispatchKey(e);
  };
  auto backControl = [] { kit::maybePop(*kit::navigatorOf(*navCtx_)); };
  // Escape that no page takes closes the pushed page, as in the shell.
  const int shellKeys = root_.focusManager().addGlobalKeyHandler([](const kit::KeyEvent& e) {
    if (e.key != kit::keys::kEscape || e.phase != kit::KeyPhase::down) return false;
    return kit::maybePop(*kit::navigatorOf(*navCtx_));
  });
  struct Case {
    const char* name;
    std::function<void()> back;
    bool showBar;
  } cases[] = {
      {"back control", backControl, true},
      {"back control, no bar", backControl, false},
      {"Escape", escape, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::shared_ptr<TrackSelection> homeSelection, pageSelection;
    auto host = [tracks, showBar = c.showBar](std::string title,
                                              std::shared_ptr<TrackSelection>* out) {
      PageShellHooksOptions o;
      o.tracks = [tracks] { return tracks; };
      o.showBar = showBar;
      o.builder = [title, out](kit::BuildContext&, const std::shared_ptr<TrackSelection>& sel) {
        *out = sel;
        return kit::text(title, {});
      };
      return pageShellHooks(std::move(o));
    };
    show({560, 300}, [&] { return host("home page", &homeSelection); });
    ASSERT_TRUE(homeSelection);
    homeSelection->select(tracks[1]);
    kit::navigatorOf(*navCtx_)->push(std::make_shared<kit::PageRoute>(
        [&](kit::BuildContext&) { return host("pushed page", &pageSelection); }));
    settle();
    ASSERT_TRUE(pageSelection);
    pageSelection->select(tracks[0]);
    settle();

    c.back();
    settle();
    EXPECT_FALSE(pageSelection->hasSelection());
    EXPECT_TRUE(hasText("pushed page")) << "the first back only clears";
    c.back();
    settle();
    EXPECT_FALSE(hasText("pushed page"));
    EXPECT_TRUE(homeSelection->hasSelection()) << "the page below keeps its own";
  }
  root_.focusManager().removeGlobalKeyHandler(shellKeys);
}

// The picker's search over six playlists is the rounded "Поиск по
// плейлистам" field, not focused on open: it keeps the playlists whose
// names match, and its clear button empties it and lists them all again.
TEST_F(MenuViews, ThePickersSearchFieldFiltersAndClears) {
  std::vector<core::Playlist> lists;
  for (const char* name : {"Дорога", "Вечер", "Sport", "Утро", "Lo-fi", "Дождь"})
    lists.push_back({std::string("p_") + name, name, {}});
  show({560, 700}, [lists] {
    return kit::align(kit::Alignment::bottomCenter(), playlistPickerSheet(
                                                          lists, [](core::Playlist) {}, [] {}));
  });
  ASSERT_TRUE(hasText("Дождь"));
  EXPECT_EQ(root_.focusManager().textInput(), nullptr) << "focused on open";
  // Where the glyph `text` is drawn.
  auto centreOf = [this](const std::string& text) {
    std::optional<kit::Offset> at;
    std::function<void(kit::RenderNode*)> find = [&](kit::RenderNode* n) {
      if (auto* p = dynamic_cast<kit::RenderParagraph*>(n); p && p->textLayout().text() == text)
        at = p->rectIn(nullptr).center();
      for (auto& c : n->children()) find(c.get());
    };
    find(root_.renderRoot());
    return at;
  };
  // A press on the field, then a query.
  const std::optional<kit::Offset> glyph = centreOf("\uE8B6");
  ASSERT_TRUE(glyph) << "no search field";
  kit::testing::FakePointer mouse(root_, 1, kit::PointerDeviceKind::mouse);
  mouse.tap({glyph->x + 80, glyph->y});
  settle();
  ASSERT_NE(root_.focusManager().textInput(), nullptr);
  root_.focusManager().textInput()->commitText("до");
  settle();
  EXPECT_TRUE(hasText("Дорога"));
  EXPECT_TRUE(hasText("Дождь"));
  EXPECT_FALSE(hasText("Sport"));
  EXPECT_TRUE(golden("playlist_picker_search_ru_560"));
  const std::optional<kit::Offset> clear = centreOf("\uE5CD");
  ASSERT_TRUE(clear) << "no clear button";
  mouse.tap(*clear);
  settle();
  EXPECT_TRUE(hasText("Sport")) << "the clear button left the filter";
}

}  // namespace
}  // namespace zevo::ui
