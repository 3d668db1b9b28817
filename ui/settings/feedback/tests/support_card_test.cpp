// The support card over a client of the fake service: its two kinds, the
// user's tickets once signed in (the card follows the user), the compact
// rule and the compact layout with the tickets under the buttons.
#include "ui/settings/feedback/support_card.h"

#include <gtest/gtest.h>

#include "ui/base/i18n/translate.h"
#include "ui/player_screens/tests/screen_harness.h"
#include "ui/service/tests/service_fixture.h"
#include "ui/settings/tests/settings_golden.h"

namespace zevo::ui {
namespace {

using Json = nlohmann::json;

TEST(SupportCard, CompactUnder365PxOrAboveATextScaleOf112) {
  struct Case {
    double width, scale;
    bool compact;
  };
  // Both limits are checked on each side. 364 px is compact and 365 px is not; at 900 px the scale
  // alone decides, and exactly 1.12 still counts as the wide layout.
  const Case cases[] = {{364, 1.0, true}, {365, 1.0, false}, {900, 1.13, true}, {900, 1.12, false}};
  for (const Case& c : cases)
    EXPECT_EQ(supportCardCompact(c.width, c.scale), c.compact) << c.width << " " << c.scale;
}

class SupportCardTest : public testing::ServiceTest {
 protected:
  // The UI language is shared by the whole process. Restoring it in the destructor also covers a
  // test that a failed ASSERT ends early, so later tests still find Russian texts.
  ~SupportCardTest() override { i18n::uiLanguage().set("ru"); }
  void show(kit::Size size) {
    SupportCardOptions o;
    o.api = client_.get();
    o.open = [this](kit::BuildContext&, const std::string& kind) { opened.push_back(kind); };
    // An empty view is pumped first, so a card from an earlier call is gone before the new one is
    // shown.
    h.root.setView(kit::sizedBox(0.0, 0.0));
    h.pump();
    h.show(kit::padding(12, kit::align(kit::Alignment::topCenter(), supportCard(o))), size);
  }
  std::vector<std::string> opened;
  // Declared after opened and therefore destroyed first: the vector that the card's callback
  // writes to outlives the harness.
  test::ScreenHarness h;
};

TEST_F(SupportCardTest, EachButtonOpensItsKindAndTheTicketsFollowTheUser) {
  show({700, 260});
  EXPECT_TRUE(h.shows("Нашли баг или есть идея?"));
  EXPECT_FALSE(h.shows("Мои обращения")) << "signed out: no tickets";
  h.tapKey(kit::Key("support_bug"));
  h.tapKey(kit::Key("support_idea"));
  EXPECT_EQ(opened, (std::vector<std::string>{"bug", "idea"}));
  // The session starts while the card is already on screen. One pump, without showing the card
  // again, must be enough for the tickets to appear.
  run(client_->setSession("t-1", Json{{"id", 7}}));
  h.pump();
  ASSERT_TRUE(h.shows("Мои обращения"));
  EXPECT_TRUE(test::settingsGolden(h, "support_card_ru"));
  h.tapKey(kit::Key("support_tickets"));
  // The tickets button reports through the same callback as the two kinds, with "my" as its value.
  EXPECT_EQ(opened.back(), "my");
  i18n::uiLanguage().set("en");
  h.pump();
  EXPECT_TRUE(h.shows("Found a bug or have an idea?"));
  EXPECT_TRUE(h.shows("My tickets"));
}

TEST_F(SupportCardTest, ACompactWindowStacksTheButtonsAndPutsTheTicketsUnderThem) {
  run(client_->setSession("t-1", Json{{"id", 7}}));
  show({340, 330});
  auto bug = test::boundsOfKey(h.root, kit::Key("support_bug"));
  auto idea = test::boundsOfKey(h.root, kit::Key("support_idea"));
  auto tickets = test::boundsOfKey(h.root, kit::Key("support_tickets"));
  ASSERT_TRUE(bug && idea && tickets);
  // Vertical positions grow downwards, so a top greater than the other's bottom means fully below
  // it, with a gap.
  EXPECT_GT(idea->top, bug->bottom) << "one above the other";
  EXPECT_GT(tickets->top, idea->bottom) << "the tickets under the buttons";
  EXPECT_TRUE(test::settingsGolden(h, "support_card_compact_ru"));
}

// The buttons follow the room inside the card, not the window: beside the
// sidebar a wide window holds a narrow page. The card's insets are 18 px.
TEST_F(SupportCardTest, TheButtonsStandSideBySideFromThreeHundredTwelvePxInsideTheCard) {
  struct Case {
    double inside;
    bool sideBySide;
  };
  for (const Case c : {Case{311, false}, Case{312, true}}) {
    SupportCardOptions o;
    o.api = client_.get();
    h.root.setView(kit::sizedBox(0.0, 0.0));
    h.pump();
    // The box is the wanted inner width plus one inset on each side: 312 + 2 * 18 = 348 px, and
    // 311 gives 347. The window stays 1000 px wide in both cases, so a rule based on the window
    // could not tell them apart.
    h.show(kit::align(kit::Alignment::topLeft(),
                      kit::sizedBox(c.inside + 2 * 18, std::nullopt, supportCard(o))),
           {1000, 400});
    auto bug = test::boundsOfKey(h.root, kit::Key("support_bug"));
    auto idea = test::boundsOfKey(h.root, kit::Key("support_idea"));
    ASSERT_TRUE(bug && idea) << c.inside;
    if (c.sideBySide) {
      // Side by side means a 10 px gap, equal widths and a common top. Stacked means an 8 px gap
      // and a button as wide as the inside of the card.
      EXPECT_NEAR(idea->left - bug->right, 10, 0.5) << c.inside;
      EXPECT_NEAR(bug->width(), idea->width(), 0.5) << c.inside;
      EXPECT_EQ(bug->top, idea->top) << c.inside;
    } else {
      EXPECT_NEAR(idea->top - bug->bottom, 8, 0.5) << c.inside;
      EXPECT_NEAR(bug->width(), c.inside, 0.5) << c.inside;
    }
  }
}

}  // namespace
}  // namespace zevo::ui
