// LyricsPanel headless: every state in the side layout at 340 and 540 px
// and the large layout at 1280×820, in Russian and English, against
// goldens (ZEVO_UPDATE_GOLDENS=1 rewrites them); the highlight following a
// scripted player, seeks of a tapped line, and the timing actions.
#include "ui/lyrics/lyrics_panel.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "tests/support/png_compare.h"
#include "tests/support/temp_dir.h"
#include "toolkit/ui/foundation/cairo_handles.h"
#include "toolkit/ui/overlays/navigator.h"
#include "toolkit/ui/overlays/selectable_text.h"
#include "toolkit/ui/rendering/render_paragraph.h"
#include "toolkit/ui/tests/pump.h"
#include "toolkit/ui/widgets/ui_root.h"
#include "toolkit/ui/widgets/views.h"
#include "ui/base/i18n/translate.h"
#include "ui/base/tests/fakes.h"
#include "ui/base/tests/source_tree_fonts.h"
#include "ui/base/theme/app_scheme.h"
#include "ui/base/window_controller.h"
#include "ui/common/helpers/track_match_key.h"
#include "ui/common/motion/motion_gate.h"
#include "ui/common/theme_colors/theme_colors.h"
#include "ui/lyrics/lyrics_playback.h"
#include "ui/lyrics/tests/lyrics_fixture.h"
#include "ui/lyrics/tests/scripted_playback.h"
#include "ui/shell/ambient/profile_theme.h"

namespace zevo::ui::testing {
namespace {

class LyricsPanelTest : public LyricsTest {
 protected:
  static void SetUpTestSuite() { registerSourceTreeFonts(); }
  LyricsPanelTest() { installLyricsPlayback(&player_); }
  ~LyricsPanelTest() override {
    root_.reset();
    installLyricsPlayback(nullptr);
    i18n::uiLanguage().set("ru");
  }

  void show(const core::Track& t, bool large, kit::Size size, std::uint32_t background = 0xFF0E0E15,
            kit::AnimationQuality quality = kit::AnimationQuality::smooth) {
    size_ = size;
    root_ = std::make_unique<kit::UiRoot>();
    root_->setView(animationQualityScope(
        quality, kit::navigator([t, large, background](kit::BuildContext&) {
          return kit::colored(kit::Color::fromARGB(background), lyricsPanel(t, large));
        })));
    frame(0);
  }
  kit::CairoSurface frame(double ms) {
    clock_.advance(std::chrono::microseconds(std::int64_t(ms * 1000)));
    now_ += std::chrono::microseconds(std::int64_t(ms * 1000));
    root_->beginFrame(now_);
    kit::CairoSurface img(
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(size_.width), int(size_.height)));
    kit::CairoContext cr(cairo_create(img.get()));
    root_->render(cr.get(), size_);
    return img;
  }
  // Lets loads finish and animations end.
  kit::CairoSurface settle() {
    kit::CairoSurface last = frame(16);
    for (int i = 0; i < 60; ++i) last = frame(16);
    return last;
  }
  void tap(double x, double y) {
    kit::PointerEvent down;
    down.phase = kit::PointerPhase::down;
    down.position = {x, y};
    down.buttons = 1;
    root_->dispatch(down);
    kit::PointerEvent up = down;
    up.phase = kit::PointerPhase::up;
    up.buttons = 0;
    root_->dispatch(up);
    frame(16);
  }

  core::Track songWith(const std::string& title, std::optional<core::Lyrics> lyrics) {
    if (lyrics) core_.engine[title] = *lyrics;
    core::Track t = song(title);
    player_.track = t;
    return t;
  }

  // The paragraph showing `text`: its box in the window and its colour's
  // opacity (1 for the current line).
  struct Shown {
    kit::Rect box;
    double alpha = 0;
  };
  std::optional<Shown> paragraph(const std::string& text) {
    std::optional<Shown> out;
    std::function<void(kit::RenderNode*)> visit = [&](kit::RenderNode* n) {
      if (out) return;
      if (auto* p = dynamic_cast<kit::RenderParagraph*>(n); p && p->textLayout().text() == text) {
        out = Shown{n->rectIn(nullptr), p->style().color.a};
        return;
      }
      for (auto& c : n->children()) visit(c.get());
    };
    if (root_->renderRoot()) visit(root_->renderRoot());
    return out;
  }
  static core::Lyrics longLyrics(int n) {
    std::vector<core::LrcLine> lines;
    for (int i = 0; i < n; ++i) lines.push_back({1.0 + 2.0 * i, "Line " + std::to_string(i)});
    return syncedLyrics(std::move(lines));
  }

  ScriptedPlayback player_;
  std::unique_ptr<kit::UiRoot> root_;
  kit::Size size_{340, 480};
  kit::FrameTime now_{1000000};
  zevo::test::TempDir tmp_;
};

TEST_F(LyricsPanelTest, SideLayoutStatesInBothLanguagesAndWidths) {
  for (const char* lang : {"ru", "en"}) {
    for (double width : {340.0, 540.0}) {
      i18n::uiLanguage().set(lang);
      resetLyricsCaches();
      resetLyricsTimingForTest();
      const kit::Size size{width, 460};
      LyricsSheet sheet(size, 7);

      // Loading: the engine has not answered yet.
      core_.lookupHangs = true;
      show(songWith("Loading", karaokeLyrics()), false, size);
      sheet.add(frame(16));
      core_.lookupHangs = false;

      show(songWith("Missing", std::nullopt), false, size);
      sheet.add(settle());

      show(songWith("Instrumental", core::Lyrics{"", {}, true}), false, size);
      sheet.add(settle());

      // Synced, at 21.5 s: past lines, the two-part current line, upcoming.
      player_.position = 21.5;
      show(songWith("Karaoke", karaokeLyrics()), false, size);
      sheet.add(settle());

      // Both lines at 10.0 and 10.02 light up together.
      player_.moveTo(10.5);
      sheet.add(settle());

      // Chips: an offset of -0.5 s and a tempo of 1.05.
      const std::string key = trackMatchKey(song("Karaoke"));
      await(setLyricsOffset(key, -0.5));
      await(setLyricsTempo(key, 1.05));
      sheet.add(settle());

      show(songWith("Plain", core::Lyrics{"Первая строка\nВторая строка\n\nThird line", {}, false}),
           false, size);
      sheet.add(settle());

      EXPECT_TRUE(sheet.matches(std::string("side_") + lang + "_" + std::to_string(int(width)),
                                tmp_.path()));
    }
  }
}

// The options button opens the menu in the panel tint: the offset and
// tempo steps, "Другой текст"; "Позже на 0,5 с" shifts the lines by half a
// second and stores it, and the menu then offers "Сбросить сдвиг" too.
TEST_F(LyricsPanelTest, TheOptionsMenuOffersTheTimingStepsAndPerformsThem) {
  for (const char* lang : {"ru", "en"}) {
    SCOPED_TRACE(lang);
    i18n::uiLanguage().set(lang);
    core_.settings.clear();  // the stored offsets too
    resetLyricsCaches();
    resetLyricsTimingForTest();
    const kit::Size size{340, 460};
    LyricsSheet sheet(size, 2);
    player_.position = 21.5;
    const core::Track t = songWith("Karaoke", karaokeLyrics());
    show(t, false, size);
    settle();
    tap(size.width - 23, size.height - 23);  // the options button
    sheet.add(settle());
    const auto later = paragraph(i18n::translate("Позже на 0,5 с"));
    ASSERT_TRUE(later) << "no options menu";
    EXPECT_FALSE(paragraph(i18n::translate("Сбросить сдвиг")));
    tap(later->box.center().x, later->box.center().y);
    settle();
    EXPECT_DOUBLE_EQ(lyricsOffsetFor(trackMatchKey(t)), 0.5);
    tap(size.width - 23, size.height - 23);
    sheet.add(settle());
    EXPECT_TRUE(paragraph(i18n::translate("Сбросить сдвиг")));
    EXPECT_TRUE(sheet.matches(std::string("side_menu_") + lang, tmp_.path()));
  }
}

TEST_F(LyricsPanelTest, LargeLayoutOnTheNowPlayingPage) {
  for (const char* lang : {"ru", "en"}) {
    i18n::uiLanguage().set(lang);
    resetLyricsCaches();
    const kit::Size size{1280, 820};
    LyricsSheet sheet(size, 2);
    player_.position = 21.5;
    show(songWith("Karaoke", karaokeLyrics()), true, size);
    sheet.add(settle());
    show(songWith("Missing", std::nullopt), true, size);
    sheet.add(settle());
    EXPECT_TRUE(sheet.matches(std::string("large_") + lang, tmp_.path()));
  }
}

TEST_F(LyricsPanelTest, TheHighlightFollowsThePlayerAndATapSeeks) {
  player_.position = 0;
  show(songWith("Karaoke", karaokeLyrics()), false, {340, 460});
  settle();
  // Before the first line nothing is active: no seek targets change either.
  player_.moveTo(14.5);
  settle();
  player_.moveTo(25.0);
  settle();
  // Tap the first line: 10.0 s with no offset and tempo 1.
  tap(60, 30);
  ASSERT_FALSE(player_.seeks.empty());
  EXPECT_EQ(player_.seeks.back(), 10000);

  const std::string key = trackMatchKey(song("Karaoke"));
  await(setLyricsOffset(key, 1.0));
  await(setLyricsTempo(key, 1.25));
  settle();
  tap(60, 30);
  EXPECT_EQ(player_.seeks.back(), 9000) << "10 ÷ 1.25 + 1";
}

TEST_F(LyricsPanelTest, OnlyTheLinesInViewAreBuiltAndTheCurrentOneIsFollowed) {
  player_.position = 0;
  player_.duration = 1300;
  show(songWith("Long", longLyrics(600)), false, {340, 460});
  settle();
  EXPECT_TRUE(paragraph("Line 0"));
  EXPECT_FALSE(paragraph("Line 60")) << "far lines are not built";
  // Line 300 becomes current: the list jumps there (animations are smooth,
  // but the first current line is jumped to) and shows it at 0.34 of the
  // panel; lines far above are dropped.
  player_.moveTo(601.5);
  frame(16);
  frame(16);
  auto at = paragraph("Line 300");
  ASSERT_TRUE(at);
  EXPECT_NEAR(at->box.center().y, 0.34 * 460, 14);
  EXPECT_EQ(at->alpha, 1.0);
  EXPECT_FALSE(paragraph("Line 0"));
  EXPECT_LT(paragraph("Line 301")->alpha, 1.0);
  // The next line animates there over 240 ms; a tap on it seeks to 603 s.
  player_.moveTo(603.5);
  frame(16);
  frame(16);
  EXPECT_GT(paragraph("Line 301")->box.center().y, 0.34 * 460 + 14) << "still on its way";
  settle();
  at = paragraph("Line 301");
  EXPECT_NEAR(at->box.center().y, 0.34 * 460, 14);
  tap(60, at->box.center().y);
  EXPECT_EQ(player_.seeks.back(), 603000);
}

TEST_F(LyricsPanelTest, AHiddenWindowKeepsTheLineAndAnUnfocusedOneJumps) {
  test::FakeWindowChannel channel;
  MemorySettings settings;
  AppPorts ports;
  WindowController window(channel, settings, ports);
  WindowController::install(&window);
  player_.position = 0;
  show(songWith("Long", longLyrics(100)), false, {340, 460});
  player_.moveTo(21.5);
  settle();
  ASSERT_EQ(paragraph("Line 10")->alpha, 1.0);
  // Minimized: the position moves on, the panel does not.
  window.minimized.set(true);
  player_.moveTo(41.5);
  settle();
  EXPECT_EQ(paragraph("Line 10")->alpha, 1.0);
  // Restored but not focused: the next event moves the line, with a jump.
  window.minimized.set(false);
  window.focused.set(false);
  player_.moveTo(41.6);
  frame(16);
  frame(16);
  auto at = paragraph("Line 20");
  ASSERT_TRUE(at);
  EXPECT_EQ(at->alpha, 1.0);
  EXPECT_NEAR(at->box.center().y, 0.34 * 460, 14) << "jumped, not animated";
  root_.reset();
  WindowController::install(nullptr);
}

// Whether the view keyed `key` has its own layer.
std::optional<bool> ownLayer(kit::UiRoot& root, const std::string& key) {
  std::optional<bool> found;
  std::function<void(kit::Element&)> visit = [&](kit::Element& e) {
    if (found) return;
    if (e.view().key == kit::Key(key) && e.renderNode()) {
      found = e.renderNode()->isRepaintBoundary();
      return;
    }
    e.visitChildren(visit);
  };
  if (root.rootElement()) visit(*root.rootElement());
  return found;
}

// Two 0xRRGGBB colours at most 3 apart in each channel.
bool near(std::uint32_t a, std::uint32_t b) {
  for (int shift : {0, 8, 16})
    if (std::abs(int(a >> shift & 0xFF) - int(b >> shift & 0xFF)) > 3) return false;
  return true;
}

TEST_F(LyricsPanelTest, TheLargeLayoutFadesItsLinesIntoThePanelSurfaceButNotItsMessages) {
  // On a red page the faded edges show their own colour: the panel surface
  // of the theme, the colour of the page's panel behind the lyrics (the
  // page's own surface would draw a darker band over it).
  constexpr std::uint32_t kRed = 0xFFC01020;
  ThemeContext theme;
  theme.theme = appThemeFromScheme(selectAppScheme("violet", "obsidian_violet", std::nullopt));
  theme.presetId = "obsidian_violet";
  const std::uint32_t surface = surfaceColor(theme, false).argb & 0xFFFFFF;
  ASSERT_NE(surface, theme.theme.colors.surface.argb & 0xFFFFFF);
  struct Case {
    const char* title;
    std::optional<core::Lyrics> lyrics;
    bool faded;
  };
  const std::vector<Case> cases{
      {"Karaoke", karaokeLyrics(), true},
      {"Plain", core::Lyrics{"First verse\nSecond verse", {}, false}, true},
      {"Instrumental", core::Lyrics{"", {}, true}, false},
      {"Missing", std::nullopt, false},
  };
  for (const Case& c : cases) {
    resetLyricsCaches();
    show(songWith(c.title, c.lyrics), true, {900, 600}, kRed);
    kit::CairoSurface img = settle();
    const std::uint32_t top = kit::testing::pixelRgb(img.get(), 450, 0);
    const std::uint32_t bottom = kit::testing::pixelRgb(img.get(), 450, 599);
    if (c.faded) {
      // The first and last rows sample the fades half a pixel in.
      EXPECT_TRUE(near(top, surface)) << c.title << std::hex << " " << top;
      EXPECT_TRUE(near(bottom, surface)) << c.title << std::hex << " " << bottom;
    } else {
      EXPECT_EQ(top, kRed & 0xFFFFFF) << c.title;
      EXPECT_EQ(bottom, kRed & 0xFFFFFF) << c.title;
    }
  }
}

TEST_F(LyricsPanelTest, OverTheAppBackgroundTheListHasItsOwnLayerOnlyWhileItScrolls) {
  ProfileTheme theme;
  theme.mode = ProfileThemeMode::track;
  const ProfileTheme before = appProfileTheme().value();
  appProfileTheme().set(theme);
  player_.position = 0;
  player_.duration = 1300;
  show(songWith("Long", longLyrics(600)), true, {900, 600});
  settle();
  ASSERT_TRUE(ownLayer(*root_, "lyrics_scroll_layer").has_value());
  player_.moveTo(21.5);  // the first current line: jumped to
  settle();
  for (double at : {23.5, 25.5}) {  // the next ones: animated scrolls
    player_.moveTo(at);
    frame(16);
    frame(16);
    frame(16);
    EXPECT_EQ(ownLayer(*root_, "lyrics_scroll_layer"), true) << "while the list moves, " << at;
    settle();
    EXPECT_EQ(ownLayer(*root_, "lyrics_scroll_layer"), false) << "after the scroll, " << at;
  }
  appProfileTheme().set(before);
}

// Over the app's background the lines fade out at the edges through a
// mask (the top 8 % and the bottom 12 %), kept as a layer while the list
// stands still; while it scrolls the mask stands aside and the list has
// the layer instead. The mask never paints the panel's colour.
TEST_F(LyricsPanelTest, OverTheAppBackgroundTheStillLinesFadeThroughAMask) {
  ProfileTheme theme;
  theme.mode = ProfileThemeMode::track;
  const ProfileTheme before = appProfileTheme().value();
  appProfileTheme().set(theme);
  constexpr std::uint32_t kRed = 0xFFC01020;
  player_.position = 0;
  player_.duration = 1300;
  show(songWith("Long", longLyrics(600)), true, {900, 600}, kRed);
  settle();
  player_.moveTo(21.5);  // the first current line: jumped to
  settle();
  EXPECT_EQ(ownLayer(*root_, "lyrics_edge_fade"), true) << "the mask's layer while still";
  player_.moveTo(23.5);  // an animated scroll to the next line
  frame(16);
  frame(16);
  frame(16);
  EXPECT_EQ(ownLayer(*root_, "lyrics_edge_fade"), false) << "no mask while the list moves";
  EXPECT_EQ(ownLayer(*root_, "lyrics_scroll_layer"), true);
  kit::CairoSurface still = settle();
  EXPECT_EQ(ownLayer(*root_, "lyrics_edge_fade"), true) << "back once it stands still";
  EXPECT_EQ(ownLayer(*root_, "lyrics_scroll_layer"), false);
  // Masked, the top and bottom rows show the page's red, not a band of
  // the panel's surface.
  EXPECT_EQ(kit::testing::pixelRgb(still.get(), 450, 0), kRed & 0xFFFFFF);
  EXPECT_EQ(kit::testing::pixelRgb(still.get(), 450, 599), kRed & 0xFFFFFF);
  EXPECT_TRUE(zevo::test::matches_golden(still.get(),
                                         std::filesystem::path(ZEVO_SOURCE_DIR) /
                                             "ui/lyrics/tests/golden/large_over_background_ru.png",
                                         tmp_.path(), {24, 900, {}}));
  appProfileTheme().set(before);
}

// The mask fades the still lines at every quality but off: the reduced
// one too.
TEST_F(LyricsPanelTest, OverTheAppBackgroundTheMaskFollowsEveryQualityButOff) {
  ProfileTheme theme;
  theme.mode = ProfileThemeMode::track;
  const ProfileTheme before = appProfileTheme().value();
  appProfileTheme().set(theme);
  constexpr std::uint32_t kRed = 0xFFC01020;
  struct Case {
    kit::AnimationQuality quality;
    bool masked;
  };
  const Case cases[] = {{kit::AnimationQuality::smooth, true},
                        {kit::AnimationQuality::reduced, true},
                        {kit::AnimationQuality::off, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.quality));
    player_.position = 0;
    player_.duration = 1300;
    show(songWith("Long", longLyrics(600)), true, {900, 600}, kRed, c.quality);
    settle();
    player_.moveTo(21.5);
    kit::CairoSurface still = settle();
    EXPECT_EQ(ownLayer(*root_, "lyrics_edge_fade"),
              c.masked ? std::optional<bool>(true) : std::nullopt);
    // Either way no strip of the panel's colour lies over the picture.
    EXPECT_EQ(kit::testing::pixelRgb(still.get(), 450, 0), kRed & 0xFFFFFF);
    EXPECT_EQ(kit::testing::pixelRgb(still.get(), 450, 599), kRed & 0xFFFFFF);
  }
  appProfileTheme().set(before);
}

TEST_F(LyricsPanelTest, PlainLyricsCanBeSelectedAndCopied) {
  show(songWith("Plain", core::Lyrics{"First verse here\nSecond verse", {}, false}), false,
       {340, 460});
  settle();
  kit::RenderSelectableText* text = nullptr;
  std::function<void(kit::RenderNode*)> visit = [&](kit::RenderNode* n) {
    if (auto* s = dynamic_cast<kit::RenderSelectableText*>(n)) text = s;
    for (auto& c : n->children()) visit(c.get());
  };
  visit(root_->renderRoot());
  ASSERT_NE(text, nullptr) << "the plain text is not selectable";
  const kit::Rect box = text->rectIn(nullptr);
  const kit::Rect caret = text->textLayout().caretRect(8);  // inside "verse"
  const kit::Offset at = box.topLeft() + kit::Offset{caret.left, caret.top + caret.height() / 2};
  kit::testing::FakePointer mouse(*root_, 1, kit::PointerDeviceKind::mouse);
  mouse.tap(at);
  mouse.wait(100);
  mouse.tap(at);
  frame(16);
  EXPECT_EQ(text->selectedText(), "verse");
  root_->dispatchKey({kit::KeyPhase::down, kit::keys::kC, {}, kit::kModControl});
  std::optional<std::string> copied;
  root_->focusManager().clipboard().requestText([&](std::optional<std::string> t) { copied = t; });
  EXPECT_EQ(copied, "verse");
}

}  // namespace
}  // namespace zevo::ui::testing
