// The listen-together landing, headless: the join step's rule for the
// typed code, the code surviving a rebuild while busy, the buttons it keeps
// quiet while busy, its close button only with a close action, and the
// framed, frameless and busy forms drawn in both languages.
#include "ui/social/live_session_landing.h"

#include <gtest/gtest.h>

#include "toolkit/async/listenable.h"
#include "ui/social/tests/social_view_fixture.h"

namespace zevo::ui {
namespace {

TEST(LandingJoinCode, TrimmedAsTypedAndNothingWhenBlankOrBusy) {
  struct Case {
    const char* typed;
    bool busy;
    std::optional<std::string> code;
  };
  const Case cases[] = {{"  ab12Cd ", false, "ab12Cd"},  // the letters keep their case
                        {"   ", false, std::nullopt},
                        {"", false, std::nullopt},
                        {"R1X", true, std::nullopt}};
  for (const Case& c : cases) EXPECT_EQ(landingJoinCode(c.typed, c.busy), c.code) << c.typed;
}

class LandingTest : public testing::SocialViewTest {
 protected:
  LandingTest() : SocialViewTest({560, 640}) {}
  LiveSessionLandingOptions options() {
    LiveSessionLandingOptions o;
    o.busy = busy_;
    o.onCreate = [this] { ++creates_; };
    o.onJoin = [this](std::string code) { joins_.push_back(code); };
    o.frameless = frameless_;
    if (closable_) o.onClose = [this] { ++closes_; };
    return o;
  }
  void show() {
    showHome([this](kit::BuildContext&) {
      return kit::listenableBuilder(revision_, [this](kit::BuildContext&) {
        return kit::padding(kit::EdgeInsets{30, 20, 30, 20},
                            kit::align(kit::Alignment::topCenter(), liveSessionLanding(options())));
      });
    });
    frames(10);
  }
  void rebuild() {
    revision_.set(revision_.value() + 1);
    frames(2);
  }
  void type(const std::string& text) {
    const auto enter = rectOf("Войти");  // the field lies left of its button
    ASSERT_TRUE(enter);
    tapAt({enter->left - 150, enter->top + enter->height() / 2});
    auto* input = root.focusManager().textInput();
    ASSERT_NE(input, nullptr);
    input->commitText(text);
    frames(1);
  }

  bool busy_ = false, frameless_ = false, closable_ = false;
  int creates_ = 0, closes_ = 0;
  std::vector<std::string> joins_;
  kit::ValueNotifier<int> revision_{0};
};

TEST_F(LandingTest, TheTypedCodeJoinsTrimmedAndStaysWhileTheOwnerIsBusy) {
  show();
  type("  r7Kx ");
  busy_ = true;
  rebuild();
  tapText("Войти");
  tapText("Создать комнату");
  EXPECT_TRUE(joins_.empty());
  EXPECT_EQ(creates_, 0);
  busy_ = false;
  rebuild();
  tapText("Войти");  // the field kept the code through the rebuilds
  EXPECT_EQ(joins_, (std::vector<std::string>{"r7Kx"}));
  tapText("Создать комнату");
  EXPECT_EQ(creates_, 1);
  // The close button, 12 from the top and the right, only with a close
  // action.
  const kit::Offset close{560 - 30 - 12 - 17, 20 + 12 + 17};
  tapAt(close);
  EXPECT_EQ(closes_, 0);
  closable_ = true;
  rebuild();
  tapAt(close);
  EXPECT_EQ(closes_, 1);
}

TEST_F(LandingTest, DrawnFramedFramelessAndBusyInBothLanguages) {
  for (const char* language : {"ru", "en"}) {
    i18n::uiLanguage().set(language);
    const std::string lang = language;
    busy_ = false;
    frameless_ = false;
    closable_ = false;
    show();
    EXPECT_TRUE(shows(lang == "en" ? "Live session" : "Совместный эфир"));
    EXPECT_TRUE(matchesGolden("landing_framed_" + lang)) << language;
    frameless_ = true;
    closable_ = true;
    busy_ = true;
    rebuild();
    EXPECT_TRUE(matchesGolden("landing_frameless_busy_" + lang)) << language;
  }
  i18n::uiLanguage().set("ru");
}

}  // namespace
}  // namespace zevo::ui
