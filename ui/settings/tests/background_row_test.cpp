// The background row: the theme each mode choice and the vivid switch
// apply, the colour swatches and the cover chooser shown by mode, and the
// applied theme published, stored and sent on.
#include "ui/settings/background_row.h"

#include <glib.h>
#include <gtest/gtest.h>

#include "toolkit/ui/scrolling/scrollable.h"
#include "ui/base/i18n/translate.h"
#include "ui/base/settings_store.h"
#include "ui/player_screens/tests/screen_harness.h"
#include "ui/settings/settings_writers.h"
#include "ui/settings/tests/settings_golden.h"
#include "ui/shell/ambient/profile_theme_json.h"

namespace zevo::ui {
namespace {

using M = ProfileThemeMode;

// The tests tell covers apart by artwork address, so the title is the same for all of them.
core::Track cover(std::string id, std::optional<std::string> art) {
  core::Track t;
  t.source = "soundcloud";
  t.id = std::move(id);
  t.title = "T";
  t.artwork = std::move(art);
  return t;
}

// Builds both the starting themes and the expected ones. Fields not named here keep their defaults
// on both sides, so a rule that changed one of them would break the comparison.
ProfileTheme th(M mode, std::optional<std::uint32_t> colour, std::optional<std::string> art,
                bool vivid = false) {
  ProfileTheme t;
  t.mode = mode;
  t.color = colour;
  t.artworkUrl = std::move(art);
  t.vivid = vivid;
  return t;
}

// The rules are tested as a pure function of the current theme, the chosen mode, the showcase's
// artwork and the cover tracks, without building the row. The first cover has a file address on
// purpose: taking the first cover blindly would fail the track case below.
TEST(BackgroundMode, EachChoiceAppliesItsTheme) {
  const std::vector<core::Track> covers{cover("1", "file:///a.jpg"),
                                        cover("2", "https://img/2.jpg"),
                                        cover("3", "https://img/3.jpg")};
  struct Case {
    std::string name;
    ProfileTheme current;
    M mode;
    std::optional<std::string> showcase;
    std::vector<core::Track> covers;
    ProfileTheme want;
  };
  const std::nullopt_t none = std::nullopt;
  std::vector<Case> cases;
  // Only the mode changes. The colour and the vivid flag stay in the theme, so choosing the colour
  // mode again brings the same look back.
  cases.push_back({"off keeps the rest", th(M::color, 0xFF112233u, none, true), M::off, none,
                   covers, th(M::off, 0xFF112233u, none, true)});
  cases.push_back({"colour keeps its colour", th(M::off, 0xFF112233u, none), M::color, none, covers,
                   th(M::color, 0xFF112233u, none)});
  cases.push_back({"colour without one takes violet", th(M::off, none, none), M::color, none,
                   covers, th(M::color, 0xFF8B6CFFu, none)});
  cases.push_back({"track keeps an https artwork", th(M::off, none, "https://own.jpg"), M::track,
                   none, covers, th(M::track, none, "https://own.jpg")});
  cases.push_back({"track replaces another artwork by the first https cover",
                   th(M::off, none, "file:///x.jpg"), M::track, none, covers,
                   th(M::track, none, "https://img/2.jpg")});
  cases.push_back({"pinned takes the showcase's artwork first", th(M::off, none, none), M::pinned,
                   "https://showcase.jpg", covers, th(M::pinned, none, "https://showcase.jpg")});
  // With no showcase and no https cover, the mode still changes and the old file address stays
  // rather than being cleared.
  cases.push_back({"pinned with nothing to take keeps what it had",
                   th(M::off, none, "file:///x.jpg"),
                   M::pinned,
                   none,
                   {cover("1", "file:///a.jpg")},
                   th(M::pinned, none, "file:///x.jpg")});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(themeForBackgroundMode(c.current, c.mode, c.showcase, c.covers), c.want);
  }
}

// Vivid has nothing to show while the mode is off, so turning it on also moves to the colour mode.
// The third argument fills the colour only if there is none: an empty theme takes 0xFF4F8DFF,
// while 0xFF112233 stays. Turning vivid off clears the flag and leaves the track mode and its
// artwork alone.
TEST(BackgroundMode, VividOnWhileOffTurnsToColourAndOffKeepsTheMode) {
  EXPECT_EQ(themeForVivid(th(M::off, std::nullopt, std::nullopt), true, 0xFF4F8DFFu),
            th(M::color, 0xFF4F8DFFu, std::nullopt, true));
  EXPECT_EQ(themeForVivid(th(M::off, 0xFF112233u, std::nullopt), true, 0xFF4F8DFFu).color,
            0xFF112233u)
      << "its own colour is kept";
  EXPECT_EQ(themeForVivid(th(M::track, std::nullopt, "https://a.jpg", true), false, 0xFF4F8DFFu),
            th(M::track, std::nullopt, "https://a.jpg", false));
  EXPECT_EQ(backgroundSwatchColors().size(), 15u);
}

class BackgroundRowTest : public ::testing::Test {
 protected:
  // The language is shared by the whole program and the test switches it to English. Restoring it
  // in the destructor also covers a test that ends early on a failed assertion.
  ~BackgroundRowTest() override { i18n::uiLanguage().set("ru"); }
  // Alternates ready GLib work with frames, so results that arrive through the main loop are
  // applied and drawn before a test looks at the screen.
  void settle() {
    for (int i = 0; i < 3; ++i) {
      while (g_main_context_iteration(nullptr, FALSE)) {
      }
      h.pump();
    }
  }
  // Joins the row to the real applyProfileTheme over the fixture's stores, so one tap can be
  // followed into the notifier, the stored value and the send counter. No showcase source is set,
  // so the pinned mode has to fall back on the covers.
  void show() {
    SettingsWriters w;
    w.prefs = &prefs;
    w.store = &store;
    w.profileTheme = &theme;
    w.sendProfileTheme = [this] { ++sent; };
    BackgroundRowDeps d;
    d.theme = &theme;
    // The writers are copied into the callback because w is a local of show() and taps come after
    // it returns. The pointers inside the copy lead to fixture members, which live on.
    d.apply = [w](ProfileTheme t) { applyProfileTheme(w, std::move(t)); };
    // This lambda is itself a coroutine, so the captured this stays in the closure and not in the
    // coroutine's frame. The closure has to outlive the task it starts.
    d.coverTracks = [this]() -> kit::Task<std::vector<core::Track>> { co_return covers; };
    h.show(kit::scrollView(backgroundRow(d)), {700, 520});
    settle();
  }
  void tap(const std::string& key) {
    h.tapKey(kit::Key(key));
    settle();
  }
  // Finds a label by its text, parents before children, and taps the centre of the first match.
  // The whole text must be equal, so "Цвет" does not match a longer line containing that word. The
  // labels are translated, so callers must use the current language. A missing label fails the
  // test but returns only from this helper.
  void tapText(const std::string& text) {
    std::function<kit::RenderNode*(kit::RenderNode*)> find =
        [&](kit::RenderNode* n) -> kit::RenderNode* {
      if (auto* p = dynamic_cast<kit::RenderParagraph*>(n); p && p->textLayout().text() == text)
        return n;
      for (auto& c : n->children())
        if (auto* hit = find(c.get())) return hit;
      return nullptr;
    };
    kit::RenderNode* n = find(h.root.renderRoot());
    ASSERT_NE(n, nullptr) << text;
    kit::testing::FakePointer m(h.root, 1, kit::PointerDeviceKind::mouse);
    m.tap(n->rectIn(nullptr).center());
    settle();
  }

  // The harness is declared last and so destroyed first. The row it shows holds pointers to the
  // theme, the preferences and the store, which must still exist at that moment.
  kit::ValueNotifier<ProfileTheme> theme;
  UiPreferences prefs;
  MemorySettings store;
  int sent = 0;
  std::vector<core::Track> covers{cover("1", "https://img/1.jpg"), cover("2", "https://img/2.jpg")};
  test::ScreenHarness h;
};

// One continuous session: each step starts from the theme the previous one left, so the order of
// the taps matters.
TEST_F(BackgroundRowTest, ChoicesApplyStoreAndSendTheTheme) {
  // Set before the first choice, because applying a theme reads the accent setting. "teal" has to
  // come out as 0xFF2EC4B6 in the applied theme.
  prefs.accentName.set("teal");
  show();
  EXPECT_TRUE(h.shows("Единая матовая тема по умолчанию или мягкая подсветка фона"));
  EXPECT_FALSE(h.shows("Добавьте треки в избранное или послушайте музыку, чтобы выбрать обложку"));
  EXPECT_TRUE(test::settingsGolden(h, "background_row_off_ru"));

  tapText("Цвет");
  EXPECT_EQ(theme.value().mode, M::color);
  EXPECT_EQ(theme.value().color, kDefaultBackgroundColor);
  EXPECT_EQ(theme.value().accent, 0xFF2EC4B6u) << "the accent setting fills a missing accent";
  // Comparing against the published theme's own JSON proves that the store received the completed
  // theme, with the filled accent, and not the bare choice.
  EXPECT_EQ(store.values["profile_theme_v1"], profileThemeToJsonString(theme.value()));
  EXPECT_EQ(sent, 1);
  tap("background_color_13");
  EXPECT_EQ(theme.value().color, 0xFF71717Au);
  tap("background_vivid");
  EXPECT_TRUE(theme.value().vivid);
  EXPECT_TRUE(test::settingsGolden(h, "background_row_color_vivid_ru"));

  tapText("Витрина");
  EXPECT_EQ(theme.value().mode, M::pinned);
  EXPECT_EQ(theme.value().artworkUrl, "https://img/1.jpg");
  tap("cover_choice_1");
  EXPECT_EQ(theme.value().artworkUrl, "https://img/2.jpg");
  EXPECT_EQ(theme.value().mode, M::pinned);
  EXPECT_EQ(store.values["profile_theme_v1"], profileThemeToJsonString(theme.value()));

  // The row is not shown again after the switch, so the labels must change in the view that is
  // already on screen.
  i18n::uiLanguage().set("en");
  settle();
  EXPECT_TRUE(h.shows("From track"));
  EXPECT_TRUE(h.shows("Vivid gradient (browser style)"));
  // Leaves the pinned mode by its English label. Off changes the mode alone, which is why the
  // vivid flag set earlier is still true in the theme.
  tapText("Off");
  EXPECT_EQ(theme.value().mode, M::off);
  EXPECT_TRUE(theme.value().vivid) << "the flag stays, the switch shows off";
  EXPECT_TRUE(test::settingsGolden(h, "background_row_off_en"));
}

}  // namespace
}  // namespace zevo::ui
