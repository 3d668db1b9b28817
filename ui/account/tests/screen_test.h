#pragma once
// The headless window the account, sign-in, profile, settings and social
// screens are tested in: a service client on the fake service, frames on a
// virtual clock, the app's violet theme under a navigator, finding and
// tapping what is shown; SignedInScreenTest adds anna's account on the fake
// and signing her in from a named device. Main thread only.

#include <cairo.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/fake_account.h"
#include "tests/support/fake_user_data.h"
#include "tests/support/main_loop.h"
#include "toolkit/async/clock.h"
#include "toolkit/ui/foundation/cairo_handles.h"
#include "toolkit/ui/overlays/navigator.h"
#include "toolkit/ui/rendering/render_paragraph.h"
#include "toolkit/ui/tests/pump.h"
#include "toolkit/ui/widgets/text_field.h"
#include "toolkit/ui/widgets/ui_root.h"
#include "toolkit/ui/widgets/views.h"
#include "ui/account/api_error_texts.h"
#include "ui/base/i18n/translate.h"
#include "ui/common/theme_colors/app_theme.h"
#include "ui/service/tests/service_fixture.h"
#include "ui/shell/frame/app_theme_scope.h"

namespace zevo::ui::testing {

// Every paragraph showing `text`, in tree order.
inline void findTexts(kit::RenderNode* n, const std::string& text,
                      std::vector<kit::RenderNode*>& out) {
  if (auto* p = dynamic_cast<kit::RenderParagraph*>(n); p && p->textLayout().text() == text)
    out.push_back(n);
  for (auto& c : n->children()) findTexts(c.get(), text, out);
}
// The first paragraph showing `text`, or null.
inline kit::RenderNode* findText(kit::RenderNode* n, const std::string& text) {
  if (auto* p = dynamic_cast<kit::RenderParagraph*>(n); p && p->textLayout().text() == text)
    return n;
  for (auto& c : n->children())
    if (auto* hit = findText(c.get(), text)) return hit;
  return nullptr;
}
// Every text field, in tree order.
inline void collectEditables(kit::RenderNode* n, std::vector<kit::RenderEditable*>& out) {
  if (auto* e = dynamic_cast<kit::RenderEditable*>(n)) out.push_back(e);
  for (auto& c : n->children()) collectEditables(c.get(), out);
}

class ScreenTest : public ServiceTest {
 protected:
  // `waitRounds`: how many frames waitFor gives a condition.
  explicit ScreenTest(kit::Size window, int waitRounds = 200)
      : window_(window), waitRounds_(waitRounds), override_(clock_) {
    i18n::uiLanguage().set("ru");
  }
  ~ScreenTest() override {
    clearWindow();
    i18n::uiLanguage().set("ru");
  }

  // Disposes of what is shown (a fixture whose clean-up must follow the
  // views' disposal calls it first).
  void clearWindow() {
    root.setView(kit::sizedBox(0, 0));
    frames(1);
  }
  static ThemeContext violetTheme() {
    ThemeContext theme;
    theme.theme = selectAppTheme("violet", "obsidian_violet", std::nullopt);
    theme.presetId = "obsidian_violet";
    return theme;
  }
  // `page` on the app's surface under the violet theme and a navigator.
  void showOnSurface(std::function<kit::ViewPtr(kit::BuildContext&)> page) {
    const ThemeContext theme = violetTheme();
    const kit::Color surface = kit::Color::fromARGB(theme.theme.colors.surface.argb);
    root.setView(provideAppTheme(theme, kit::navigator([page, surface](kit::BuildContext& ctx) {
                                   return kit::colored(surface, page(ctx));
                                 })));
  }

  kit::CairoSurface frames(int n, std::chrono::milliseconds step = std::chrono::milliseconds(50)) {
    kit::CairoSurface img(
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(window_.width), int(window_.height)));
    for (int i = 0; i < n; ++i) {
      clock_.advance(step);
      nowUs_ += std::chrono::duration_cast<std::chrono::microseconds>(step).count();
      root.beginFrame(kit::FrameTime(nowUs_));
      kit::CairoContext cr(cairo_create(img.get()));
      root.render(cr.get(), window_);
      clock_.settle();
    }
    return img;
  }
  // Lets loopback answers arrive and frames run until `done`.
  bool waitFor(const std::function<bool()>& done) {
    for (int i = 0; i < waitRounds_; ++i) {
      if (done()) return true;
      zevo::test::pump_until([] { return false; }, 10);
      frames(1);
    }
    return done();
  }
  int count(const std::string& text) {
    std::vector<kit::RenderNode*> all;
    if (root.renderRoot()) findTexts(root.renderRoot(), text, all);
    return int(all.size());
  }
  bool shows(const std::string& text) { return count(text) > 0; }

  kit::Size window_;
  int waitRounds_;
  kit::VirtualClock clock_;
  kit::ClockOverride override_;
  kit::UiRoot root;
  kit::testing::FakePointer mouse_{root, 1, kit::PointerDeviceKind::mouse};
  std::int64_t nowUs_ = 1'000'000;
};

class SignedInScreenTest : public ScreenTest {
 protected:
  explicit SignedInScreenTest(kit::Size window, int waitRounds = 200)
      : ScreenTest(window, waitRounds) {
    accounts_.add_account("anna", "secret-pass", 7, "anna@example.org");
    installAccountErrorTexts();
  }
  ~SignedInScreenTest() override {
    clearWindow();
    setApiErrorMessage(nullptr);
  }

  // Signs anna in through the fake from `device` (each device its own
  // session).
  kit::Task<void> signIn(std::string device) {
    ApiRequestOptions o;
    o.body = Json{{"login", "anna"}, {"password", "secret-pass"}, {"device", device}};
    Json answer = co_await client_->request("POST", "/api/auth/login", std::move(o));
    co_await client_->setSession(answer["token"].get<std::string>(), answer["user"]);
  }

  zevo::test::FakeUserData data_{fake_};
  zevo::test::FakeAccount accounts_{fake_, data_};
};

}  // namespace zevo::ui::testing
