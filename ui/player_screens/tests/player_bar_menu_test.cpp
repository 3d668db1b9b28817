// Where the desktop player bar's "Ещё" menu opens: upwards from its button
// by (0, −396) with a current track and (0, −220) without one, with the
// 16 px divider under the track's rows.
#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include "toolkit/ui/rendering/render_paragraph.h"
#include "ui/base/desktop_nav_state.h"
#include "ui/base/settings_store.h"
#include "ui/player/tests/player_test_support.h"
#include "ui/player_screens/desktop_player_bar.h"
#include "ui/player_screens/tests/screen_harness.h"

namespace zevo::ui::test {
namespace {

namespace kt = zevo::kit::testing;

std::optional<kit::Rect> boundsOfText(kit::UiRoot& root, const std::string& text) {
  std::optional<kit::Rect> found;
  std::function<void(kit::Element&)> visit = [&](kit::Element& e) {
    if (found) return;
    if (auto* p = dynamic_cast<kit::RenderParagraph*>(e.renderNode());
        p && p->textLayout().text() == text) {
      found = e.boundsIn();
      return;
    }
    e.visitChildren(visit);
  };
  if (root.rootElement()) visit(*root.rootElement());
  return found;
}

// The middle of a menu row from its label and, for a two-line row, its
// second line (the two are centred together).
std::optional<double> rowMiddle(kit::UiRoot& root, const std::string& label,
                                const std::string& secondLine = "") {
  const auto top = boundsOfText(root, label);
  if (!top) return std::nullopt;
  const auto bottom = secondLine.empty() ? top : boundsOfText(root, secondLine);
  if (!bottom) return std::nullopt;
  return (top->top + bottom->bottom) / 2;
}

class PlayerBarMenu : public PlayerTest {
 protected:
  void SetUp() override {
    run(c_.init());
    installPlayerController(&c_);
  }
  void TearDown() override { installPlayerController(nullptr); }

  FakeAudioEngine engine_;
  FakeServices services_;
  PlayerController c_{engine_, services_};
  MemorySettings settings_;
  DesktopNavState nav_{settings_};
  ScreenHarness h_;
};

TEST_F(PlayerBarMenu, OpensUpwardsFromTheButtonByItsOffset) {
  struct Case {
    bool withTrack;
    double offset;
  } cases[] = {{false, -220}, {true, -396}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.withTrack ? "with a track" : "without a track");
    if (k.withTrack) {
      run(c_.playQueue(tracks(2), 0));
      advanceMs(50);
    }
    // The bar half-way down a tall window, so the menu needs no holding
    // inside it.
    h_.root.setView(kit::sizedBox(0.0, 0.0));  // a fresh navigator for each case
    h_.pump();
    h_.show(kit::align(kit::Alignment::center(),
                       kit::sizedBox(std::nullopt, 130, desktopPlayerBar({.nav = &nav_}))),
            {1264, 1200});
    const auto more = boundsOfKey(h_.root, kit::Key("desktop_player_more"));
    ASSERT_TRUE(more);
    kt::FakePointer m(h_.root, 1, kit::PointerDeviceKind::mouse);
    m.tap(more->center());
    h_.pump();
    const double menuTop = more->top + k.offset;
    // With a track: its five rows and the 16 px divider above the style row.
    const double styleTop = menuTop + (k.withTrack ? 5 * kit::kMenuRowHeight + 16 : 0);
    if (k.withTrack) {
      const auto wave = rowMiddle(h_.root, "Волна по треку");
      ASSERT_TRUE(wave) << "no menu";
      EXPECT_NEAR(*wave, menuTop + kit::kMenuRowHeight / 2, 1.5);
    }
    const auto style = rowMiddle(h_.root, "Стиль прогресс-бара", "Стандарт");
    ASSERT_TRUE(style) << "no menu";
    EXPECT_NEAR(*style, styleTop + kit::kMenuTwoLineHeight / 2, 1.5);
  }
}

}  // namespace
}  // namespace zevo::ui::test
