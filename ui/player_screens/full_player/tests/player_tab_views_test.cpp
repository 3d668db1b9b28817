// What the player tabs show in place of a list: the message with 24 px
// clear on every side and the spinner with 28.
#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include "toolkit/ui/rendering/render_paragraph.h"
#include "ui/player_screens/full_player/player_tabs.h"
#include "ui/player_screens/tests/screen_harness.h"

namespace zevo::ui::test {
namespace {

// The box of the first view under `e` whose render node passes `is`.
std::optional<kit::Rect> boundsOfFirst(kit::Element& e,
                                       const std::function<bool(kit::RenderNode*)>& is) {
  if (e.renderNode() && is(e.renderNode())) return e.boundsIn();
  std::optional<kit::Rect> found;
  e.visitChildren([&](kit::Element& c) {
    if (!found) found = boundsOfFirst(c, is);
  });
  return found;
}

TEST(PlayerTabViews, TheMessageKeeps24ClearAndTheSpinner28) {
  ScreenHarness h;
  h.goldens = std::filesystem::path(ZEVO_SOURCE_DIR) / "ui/player_screens/full_player/tests/golden";
  // A message long enough to wrap in the 360 px column.
  const std::string message = "The queue has ended: nothing more is loaded after this track";
  h.show(kit::align(
             kit::Alignment::topLeft(),
             kit::sizedBox(360, std::nullopt,
                           kit::column({kit::keyed(kit::Key("message"), playerTabMessage(message)),
                                        kit::keyed(kit::Key("loading"), playerTabLoading())},
                                       {.crossAxisAlignment = kit::CrossAxisAlignment::stretch,
                                        .mainAxisSize = kit::MainAxisSize::min}))),
         {360, 260});
  const auto box = boundsOfKey(h.root, kit::Key("message"));
  const auto spinnerBox = boundsOfKey(h.root, kit::Key("loading"));
  ASSERT_TRUE(box && spinnerBox);
  std::optional<kit::Rect> text;
  h.root.rootElement()->visitChildren([&](kit::Element& e) {
    if (!text)
      text = boundsOfFirst(
          e, [](kit::RenderNode* n) { return dynamic_cast<kit::RenderParagraph*>(n) != nullptr; });
  });
  ASSERT_TRUE(text);
  EXPECT_NEAR(text->top - box->top, 24, 0.5);
  EXPECT_NEAR(box->bottom - text->bottom, 24, 0.5);
  EXPECT_LE(text->width(), 360 - 2 * 24 + 0.5) << "the text runs into the side room";
  EXPECT_GT(text->height(), 20) << "the message should wrap";
  // The 24 px spinner with 28 px above and below it.
  EXPECT_NEAR(spinnerBox->height(), 24 + 2 * 28, 0.5);
  EXPECT_TRUE(h.golden("player_tab_views"));
}

}  // namespace
}  // namespace zevo::ui::test
