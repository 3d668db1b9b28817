// The showcase editor's rules: the limit of five, the candidates and the
// merged search, and the editor in the own profile page: picking tracks
// stores them in order and the page shows them.
#include "ui/profile/showcase_editor.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/png_compare.h"
#include "tests/support/temp_dir.h"
#include "toolkit/ui/overlays/navigator.h"
#include "toolkit/ui/widgets/gestures.h"
#include "toolkit/ui/widgets/text_field.h"
#include "ui/base/i18n/translate.h"
#include "ui/base/tests/source_tree_fonts.h"
#include "ui/common/motion/tests/segment_pill.h"
#include "ui/common/theme_colors/app_theme.h"
#include "ui/profile/tests/headless_window.h"
#include "ui/shell/frame/app_theme_scope.h"

namespace zevo::ui {
namespace {

// The key the tests compare is source and id joined by a colon, as in "youtube:0"; the default
// title and artist serve the rules that look at keys alone.
core::Track t(std::string source, std::string id, std::string title = "T",
              std::string artist = "A") {
  core::Track track;
  track.source = std::move(source);
  track.id = std::move(id);
  track.title = std::move(title);
  track.artist = std::move(artist);
  return track;
}

// Comparing the key lists checks in one go which tracks are there, in what order, and that none
// came twice.
std::vector<std::string> keys(const std::vector<core::Track>& list) {
  std::vector<std::string> out;
  for (const auto& x : list) out.push_back(x.key());
  return out;
}

TEST(ShowcaseRules, AtMostFiveInPickingOrder) {
  std::vector<core::Track> sel;
  for (int i = 0; i < 5; ++i)
    EXPECT_EQ(toggleShowcaseTrack(sel, t("youtube", std::to_string(i))), ShowcaseToggle::added);
  // A sixth track is refused, not swapped in for an older one: the call answers `full` and the
  // selection still holds five.
  EXPECT_EQ(toggleShowcaseTrack(sel, t("youtube", "9")), ShowcaseToggle::full);
  EXPECT_EQ(sel.size(), 5u);
  // Toggling a track that is already in takes it out and closes the gap, which leaves 0, 2, 3, 4.
  // The track refused before now fits and goes to the end, not into the place that came free.
  EXPECT_EQ(toggleShowcaseTrack(sel, t("youtube", "1")), ShowcaseToggle::removed);
  EXPECT_EQ(toggleShowcaseTrack(sel, t("youtube", "9")), ShowcaseToggle::added);
  EXPECT_EQ(keys(sel), (std::vector<std::string>{"youtube:0", "youtube:2", "youtube:3", "youtube:4",
                                                 "youtube:9"}));
}

TEST(ShowcaseRules, CandidatesSearchAndFilter) {
  // The three lists are joined in argument order and a repeat keeps its first place: youtube:b
  // comes from the first list, so the second one adds just soundcloud:c.
  const auto c = showcaseCandidates({t("youtube", "a"), t("youtube", "b")},
                                    {t("youtube", "b"), t("soundcloud", "c")}, {t("local", "d")});
  EXPECT_EQ(keys(c),
            (std::vector<std::string>{"youtube:a", "youtube:b", "soundcloud:c", "local:d"}));
  // The merge takes turns, starting with the first list: soundcloud:1, youtube:x, soundcloud:2.
  // The second list's own soundcloud:2 is then a repeat and is dropped, and the rest of the first
  // list follows.
  const auto merged =
      mergeShowcaseSearch({t("soundcloud", "1"), t("soundcloud", "2"), t("soundcloud", "3")},
                          {t("youtube", "x"), t("soundcloud", "2")});
  EXPECT_EQ(keys(merged), (std::vector<std::string>{"soundcloud:1", "youtube:x", "soundcloud:2",
                                                    "soundcloud:3"}));
  const std::vector<core::Track> library{t("youtube", "a", "Лето", "Кино"),
                                         t("youtube", "b", "Dawn", "Mono")};
  // Blanks around the query and letter case don't count, Cyrillic included, and the artist is
  // searched as well as the title.
  EXPECT_EQ(keys(filterShowcaseCandidates(library, "  кино ")),
            (std::vector<std::string>{"youtube:a"}));
  // One query may span both fields: the first word is found in the title, the second in the
  // artist.
  EXPECT_EQ(keys(filterShowcaseCandidates(library, "ЛЕТО кино")),
            (std::vector<std::string>{"youtube:a"}));
  // A query of blanks alone filters nothing, so both tracks stay.
  EXPECT_EQ(filterShowcaseCandidates(library, " ").size(), 2u);
}

// ---- pictures: empty, five pinned, a search, in both languages ----

class ShowcaseEditorPictureTest : public ::testing::Test, public testing::HeadlessWindow {
 protected:
  static void SetUpTestSuite() { registerSourceTreeFonts(); }
  // The views hold closures over this fixture, so the tree is replaced and a frame run while the
  // members they use still exist. The language is not part of the fixture and would otherwise stay
  // "en" for the tests that follow.
  ~ShowcaseEditorPictureTest() override {
    root.setView(kit::sizedBox(0, 0));
    frames(1);
    i18n::uiLanguage().set("ru");
  }
  // Shows a page with one text whose tap opens the editor. The editor needs a build context from
  // below the navigator, so it is opened from inside the tree and not by the test directly.
  void open(std::vector<core::Track> pinned) {
    ThemeContext theme;
    theme.theme = selectAppTheme("violet", "obsidian_violet", std::nullopt);
    theme.presetId = "obsidian_violet";
    const kit::Color surface = kit::Color::fromARGB(theme.theme.colors.surface.argb);
    // The count gives each call a key not used before, so a second open() in one test starts from
    // a new page instead of carrying on with the one that still has an editor open.
    root.setView(kit::keyed(
        kit::Key(std::int64_t(++shown_)),
        provideAppTheme(
            theme, kit::navigator([this, surface, pinned](kit::BuildContext&) {
              return kit::colored(
                  surface, kit::center(kit::builder([this, pinned](kit::BuildContext& ctx) {
                    kit::Gestures g;
                    g.onTap = [this, &ctx, pinned] {
                      ShowcaseEditorDeps deps;
                      deps.history = [this]() -> kit::Task<std::vector<core::Track>> {
                        co_return history_;
                      };
                      // Stands in for both providers: it notes who was asked for what, then
                      // answers with three hits titled after the query. Ids repeat between
                      // providers, but their keys differ (youtube:1, soundcloud:1), so the merge
                      // drops none.
                      deps.search = [this](
                                        std::string provider,
                                        std::string query) -> kit::Task<std::vector<core::Track>> {
                        searched_.push_back(provider + ":" + query);
                        std::vector<core::Track> hits;
                        for (int i = 1; i <= 3; ++i)
                          hits.push_back(t(provider, std::to_string(i),
                                           query + " " + std::to_string(i),
                                           provider == "youtube" ? "YouTube" : "SoundCloud"));
                        co_return hits;
                      };
                      // The task is handed over as a parameter, which the coroutine keeps in its
                      // own frame; a capture would be gone with the temporary lambda. The editor's
                      // result is thrown away, as these tests look at what is drawn.
                      kit::spawn([](kit::Task<std::optional<std::vector<core::Track>>> shown)
                                     -> kit::Task<void> {
                        (void)co_await std::move(shown);
                      }(showShowcaseEditor(ctx, pinned, favourites_, std::move(deps))));
                    };
                    return kit::gestureDetector(std::move(g), kit::text("открыть", {.size = 20}));
                  })));
            }))));
    frames(2);
    tapText("открыть");
    // The label is looked up in the current language, so a test sets the language before it calls
    // open(). The frames after it let the dialog come to rest before it is compared or tapped.
    ASSERT_TRUE(waitFor([&] { return shows(i18n::translate("Сохранить")); }));
    frames(10);
  }
  // A golden matches if at most 0.4 % of the window's pixels differ by more than 24 in a channel;
  // for a window of 1000 × 800 that would be 3200 pixels.
  bool matchesGolden(const std::string& name) {
    zevo::test::PngCompareOptions o;
    o.channel_tolerance = 24;
    o.max_differing_pixels = std::size_t(size_.width * size_.height * 0.004);
    return zevo::test::matches_golden(
        frames(1).get(),
        std::filesystem::path(ZEVO_SOURCE_DIR) / "ui/profile/tests/golden" / (name + ".png"),
        tmp_.path(), o);
  }

  // Six tracks, one more than can be pinned, so the picture with five pinned still has a candidate
  // left over.
  std::vector<core::Track> favourites_{t("youtube", "f1", "Dawn", "Mono"),
                                       t("youtube", "f2", "Ashes in the Air", "Mono"),
                                       t("soundcloud", "f3", "Hyperballad", "Björk"),
                                       t("youtube", "f4", "Jóga", "Björk"),
                                       t("local", "f5", "Лето", "Кино"),
                                       t("youtube", "f6", "Пачка сигарет", "Кино")};
  std::vector<core::Track> history_{t("youtube", "h1", "Roygbiv", "Boards of Canada")};
  std::vector<std::string> searched_;
  int shown_ = 0;
  zevo::test::TempDir tmp_;
};

// The two tabs slide one pill: between them just after the tap, then at
// rest on the global search.
TEST_F(ShowcaseEditorPictureTest, TheTabsSlideTheirPill) {
  open({});
  EXPECT_TRUE(testing::pillSlidesToTheSecondTab(
      root.renderRoot(), [&] { tapText(i18n::translate("Глобальный поиск")); },
      [&](int n) { frames(n); }));
}

TEST_F(ShowcaseEditorPictureTest, EmptyFivePinnedAndASearchInBothLanguages) {
  for (const char* language : {"ru", "en"}) {
    // Both rounds run in one fixture, so whatever the first leaves behind is there for the second.
    i18n::uiLanguage().set(language);
    const std::string lang = language;
    open({});
    EXPECT_TRUE(matchesGolden("showcase_editor_empty_" + lang)) << language;
    open(std::vector<core::Track>(favourites_.begin(), favourites_.begin() + 5));
    // The words are spelled out here instead of going through translate(), so a missing
    // translation or a wrong count shows up.
    EXPECT_TRUE(shows(lang == "ru" ? "Закреплено: 5 / 5" : "Pinned: 5 / 5")) << language;
    EXPECT_TRUE(matchesGolden("showcase_editor_five_" + lang)) << language;
    // A query on the global search tab asks both providers and merges them.
    std::vector<kit::RenderEditable*> fields;
    // Collects the text fields depth first, parents before children; the last one found is the one
    // pressed below. The lambda calls itself, hence the std::function.
    std::function<void(kit::RenderNode*)> visit = [&](kit::RenderNode* n) {
      if (auto* e = dynamic_cast<kit::RenderEditable*>(n)) fields.push_back(e);
      for (auto& c : n->children()) visit(c.get());
    };
    visit(root.renderRoot());
    ASSERT_FALSE(fields.empty());
    press(centre(fields.back()->rectIn(nullptr)));
    // Text goes in through whatever holds the focus, so this is null unless the press above
    // reached the field.
    auto* input = root.focusManager().textInput();
    ASSERT_NE(input, nullptr);
    input->commitText("Севе");
    frames(2);
    // The query is typed before the tab is changed, so the search has to start from text that is
    // already in the field.
    tapText(i18n::translate("Глобальный поиск"));
    // "Севе 3" is the title of a provider's last hit, so seeing it means that results have arrived
    // and been laid out.
    ASSERT_TRUE(waitFor([&] { return shows("Севе 3"); })) << language;
    frames(10);
    // One request for each provider: neither the typing nor the change of tab may ask a second
    // time.
    EXPECT_EQ(searched_.size(), 2u) << language;
    EXPECT_TRUE(matchesGolden("showcase_editor_search_" + lang)) << language;
    // Without this the English round would count four requests instead of two.
    searched_.clear();
  }
}

}  // namespace
}  // namespace zevo::ui
