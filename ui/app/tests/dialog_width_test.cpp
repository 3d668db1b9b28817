// How wide the yes/no question and the start-up error card are: the
// question as wide as its rows ask (its text at most the dialog text
// width), not the window's width; the start-up card's text the whole card.
#include <cairo.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>

#include "tests/support/png_compare.h"
#include "tests/support/temp_dir.h"
#include "toolkit/async/clock.h"
#include "toolkit/ui/foundation/cairo_handles.h"
#include "toolkit/ui/overlays/navigator.h"
#include "toolkit/ui/rendering/render_paragraph.h"
#include "toolkit/ui/tests/pump.h"
#include "toolkit/ui/widgets/ui_root.h"
#include "toolkit/ui/widgets/views.h"
#include "ui/app/startup_error_view.h"
#include "ui/base/i18n/translate.h"
#include "ui/base/tests/source_tree_fonts.h"
#include "ui/common/dialogs/confirm_dialog.h"
#include "ui/common/dialogs/dialog_palette.h"
#include "ui/common/theme_colors/app_theme.h"
#include "ui/shell/frame/app_theme_scope.h"

namespace zevo::ui {
namespace {

// Searches depth first and gives the bounds of the first paragraph whose whole text equals `text`.
// A part of a text does not match, so "Удалить" finds the button and not the title "Удалить
// плейлист?". `n` must not be null.
std::optional<kit::Rect> boundsOfText(kit::RenderNode* n, const std::string& text) {
  if (auto* p = dynamic_cast<kit::RenderParagraph*>(n); p && p->textLayout().text() == text)
    return n->rectIn(nullptr);
  for (auto& c : n->children())
    if (auto hit = boundsOfText(c.get(), text)) return hit;
  return std::nullopt;
}

class DialogWidth : public ::testing::Test {
 protected:
  // The widths checked here depend on the glyphs, so the fonts are registered before the first
  // test lays out any text.
  static void SetUpTestSuite() { registerSourceTreeFonts(); }
  void TearDown() override { i18n::uiLanguage().set("ru"); }

  // Draws frames until the root asks for no more, at most 200 of them; reaching that limit does
  // not fail the test by itself. `now` carries on from call to call, so the root's frame time does
  // not jump back.
  void settle() {
    for (int i = 0; i < 200; ++i) {
      root.beginFrame(kit::FrameTime(std::int64_t(now * 1000)));
      kit::testing::pump(root, size);
      now += 16;
      if (!root.needsFrame()) break;
    }
  }
  ::testing::AssertionResult golden(const std::string& name) {
    // Paints the tree as it was last laid out, without a new frame, so settle() has to come first.
    kit::CairoSurface img(
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(size.width), int(size.height)));
    kit::CairoContext cr(cairo_create(img.get()));
    root.render(cr.get(), size);
    return zevo::test::matches_golden(
        img.get(), std::filesystem::path(ZEVO_SOURCE_DIR) / "ui/app/tests/golden" / (name + ".png"),
        tmp.path(), {24, 400, {}});
  }

  kit::VirtualClock clock;
  // Declared after the clock it refers to and before `root`, so the root is built and destroyed
  // while the override is in force.
  kit::ClockOverride useClock{clock};
  // Read by both settle() and golden(); a test that wants another window size sets it before its
  // first settle().
  kit::Size size{900, 560};
  double now = 0;
  kit::UiRoot root;
  zevo::test::TempDir tmp;
};

TEST_F(DialogWidth, TheQuestionIsAsWideAsItsRowsNotTheWindow) {
  ThemeContext theme;
  theme.theme = selectAppTheme("violet", "obsidian_violet", std::nullopt);
  theme.presetId = "obsidian_violet";
  // Filled by the navigator's builder, which has run by the time settle() returns; hence the check
  // right after it.
  kit::BuildContext* home = nullptr;
  root.setView(provideAppTheme(theme, kit::navigator([&](kit::BuildContext& ctx) {
                                 home = &ctx;
                                 return kit::colored(kit::Color::fromARGB(0xFF101014));
                               })));
  settle();
  ASSERT_NE(home, nullptr);
  struct Case {
    const char* title;
    const char* message;
  } cases[] = {
      {"Удалить плейлист?",
       "Плейлист «Ночная дорога» и все его треки исчезнут с этого устройства без возврата."},
      {"Выйти?", ""},
  };
  const LayoutMetrics metrics{size, {}, {}, {}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    const ConfirmDialogRequest request{c.title, c.message, true, "Удалить"};
    kit::Future<bool> answer = showConfirmDialog(*home, dialogPalette(theme), metrics, request);
    settle();
    // The card's edges from its rows: the badge row starts 22 + 36 + 12 in
    // from its left, the confirm pill ends 22 + 18 in from its right.
    const auto title = boundsOfText(root.renderRoot(), c.title);
    const auto confirm = boundsOfText(root.renderRoot(), "Удалить");
    ASSERT_TRUE(title && confirm);
    // A card 280 wide, centred in the 900 window, runs from 310 to 590: its title starts at 380
    // and its confirm label ends at 550.
    const double left = title->left - 70, right = confirm->right + 40;
    const double expected = confirmDialogWidth(request, metrics);
    EXPECT_NEAR(right - left, expected, 1.5);
    // The upper bound is a text column of the full dialog width plus 92 for the badge, gap and
    // paddings.
    EXPECT_LE(right - left, 22 + 36 + 12 + metrics.dialogWidth() + 22 + 1.5);
    EXPECT_NEAR((left + right) / 2, size.width / 2, 1.5) << "not centred";
    // The second case has no message, so there is no paragraph to look up, and its short rows
    // bring the card down to its least width.
    if (*c.message) {
      const auto message = boundsOfText(root.renderRoot(), c.message);
      ASSERT_TRUE(message);
      EXPECT_LE(message->width(), metrics.dialogWidth() + 0.5);
      EXPECT_TRUE(golden("confirm_dialog_900x560"));
    } else {
      EXPECT_NEAR(right - left, 280, 1.5) << "the narrowest card";
    }
    // Takes this card away before the next case; with both in the tree, the search for "Удалить"
    // could return the old card's button.
    kit::navigatorOf(*home)->pop();
    settle();
  }
}

TEST_F(DialogWidth, TheStartUpErrorTextTakesTheWholeCard) {
  size = {1280, 820};
  // folderNotWritable is left empty, so this is the card for a folder that can be written.
  const LibraryFailure failure{
      "/home/u/.local/share/zevo_music/player.db", "/home/u/.local/share/zevo_music",
      "файл библиотеки повреждён (database disk image is malformed): записи из него не читаются"};
  root.setView(startupErrorView(
      failure, [] { return std::string(); }, [] {}));
  settle();
  // Built by the same function as the card's text, with no failed move, because the search needs
  // the exact string.
  const auto message = boundsOfText(root.renderRoot(), startupErrorMessage(failure, ""));
  const auto quit = boundsOfText(root.renderRoot(), "Закрыть программу");
  ASSERT_TRUE(message && quit);
  // The card is 524 wide at this size (a question's 404 and 120 more); its
  // message runs 22 px from either side.
  LayoutMetrics metrics;
  metrics.size = size;
  // 360 + 44 + 120 = 524, so the card starts at (1280 - 524) / 2 = 378 and its message at 400.
  const double card = metrics.dialogWidth() + 44 + 120;
  const double cardLeft = (size.width - card) / 2;
  EXPECT_NEAR(message->left, cardLeft + 22, 1.5);
  // With a dialog width of 360 the message must be wider than 420 and, by the next check, no wider
  // than 480, the card less its paddings.
  EXPECT_GT(message->width(), metrics.dialogWidth() + 60) << "the text keeps to a narrow column";
  EXPECT_LE(message->width(), card - 44 + 0.5);
  EXPECT_TRUE(golden("startup_error_1280x820"));
}

// The card of any other start-up failure: one button, at the card's right
// edge, and a card no wider than the library's.
TEST_F(DialogWidth, TheStartUpFailureCardHasOneButtonAtItsEdge) {
  size = {1280, 820};
  root.setView(startupFailureView("database disk image is malformed", [] {}));
  settle();
  const auto title = boundsOfText(root.renderRoot(), "Не удалось запустить программу");
  const auto quit = boundsOfText(root.renderRoot(), "Закрыть программу");
  ASSERT_TRUE(title && quit);
  EXPECT_FALSE(boundsOfText(root.renderRoot(), "Нет"));
  LayoutMetrics metrics;
  metrics.size = size;
  const double card = metrics.dialogWidth() + 44 + 120;
  // The card ends at (1280 + 524) / 2 = 902. The bounds are those of the label, not of the button
  // around it, so the label may end short of that edge.
  const double cardRight = (size.width + card) / 2;
  EXPECT_LE(quit->right, cardRight);
  // The right side of this is the card's middle, 378 + 262 = 640: the whole label must lie in the
  // right half.
  EXPECT_GT(quit->left, (size.width - card) / 2 + card / 2) << "the button is not on the right";
  EXPECT_TRUE(golden("startup_failure_1280x820"));
}

}  // namespace
}  // namespace zevo::ui
