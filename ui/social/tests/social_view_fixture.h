#pragma once
// The headless window the social views are tested in: a service client
// on the fake service with its social side, the app's theme and a
// navigator, frames on a virtual clock, and finding, tapping and drawing
// what is shown. Main thread only.

#include <cairo.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/fake_social.h"
#include "tests/support/main_loop.h"
#include "tests/support/png_compare.h"
#include "tests/support/temp_dir.h"
#include "toolkit/async/clock.h"
#include "toolkit/ui/foundation/cairo_handles.h"
#include "toolkit/ui/overlays/navigator.h"
#include "toolkit/ui/rendering/render_paragraph.h"
#include "toolkit/ui/tests/pump.h"
#include "toolkit/ui/widgets/ui_root.h"
#include "toolkit/ui/widgets/views.h"
#include "ui/base/i18n/translate.h"
#include "ui/base/tests/source_tree_fonts.h"
#include "ui/common/helpers/relative_time.h"
#include "ui/common/theme_colors/app_theme.h"
#include "ui/service/tests/service_fixture.h"
#include "ui/shell/frame/app_theme_scope.h"

namespace zevo::ui::testing {

inline void findTexts(kit::RenderNode* n, const std::string& text,
                      std::vector<kit::RenderNode*>& out) {
  if (auto* p = dynamic_cast<kit::RenderParagraph*>(n); p && p->textLayout().text() == text)
    out.push_back(n);
  for (auto& c : n->children()) findTexts(c.get(), text, out);
}

class SocialViewTest : public ServiceTest {
 protected:
  static void SetUpTestSuite() {
    registerSourceTreeFonts();
    setenv("TZ", "UTC", 1);
    tzset();
  }
  explicit SocialViewTest(kit::Size window = {1000, 1100}) : window_(window), override_(clock_) {
    i18n::uiLanguage().set("ru");
    relativeTimeClock() = [] {
      return std::chrono::system_clock::time_point(std::chrono::seconds(1'760'000'000));
    };
  }
  ~SocialViewTest() override {
    root.setView(kit::sizedBox(0, 0));
    frames(1);
    i18n::uiLanguage().set("ru");
    relativeTimeClock() = [] { return std::chrono::system_clock::now(); };
  }

  static ThemeContext violetTheme() {
    ThemeContext theme;
    theme.theme = selectAppTheme("violet", "obsidian_violet", std::nullopt);
    theme.presetId = "obsidian_violet";
    return theme;
  }
  // `home` on the app's surface under the theme and a navigator.
  void showHome(std::function<kit::ViewPtr(kit::BuildContext&)> home) {
    root.setView(kit::sizedBox(0, 0));  // a new navigator, without the routes of the last
    frames(1);
    const ThemeContext theme = violetTheme();
    const kit::Color surface = kit::Color::fromARGB(theme.theme.colors.surface.argb);
    root.setView(provideAppTheme(theme, kit::navigator([home, surface](kit::BuildContext& ctx) {
                                   return kit::colored(surface, home(ctx));
                                 })));
    frames(2);
  }
  // The context of a view inside the navigator, once shown by showHome.
  kit::BuildContext* homeContext() { return homeCtx_; }
  void showOpener() {
    showHome([this](kit::BuildContext&) {
      return kit::builder([this](kit::BuildContext& ctx) {
        homeCtx_ = &ctx;
        return kit::sizedBox(std::nullopt, std::nullopt);
      });
    });
  }

  kit::CairoSurface frames(int n) {
    kit::CairoSurface img(
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(window_.width), int(window_.height)));
    for (int i = 0; i < n; ++i) {
      clock_.advance(std::chrono::milliseconds(50));
      nowUs_ += 50'000;
      root.beginFrame(kit::FrameTime(nowUs_));
      kit::CairoContext cr(cairo_create(img.get()));
      root.render(cr.get(), window_);
      clock_.settle();
    }
    return img;
  }
  bool waitFor(const std::function<bool()>& done) {
    for (int i = 0; i < 300; ++i) {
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
  void tapAt(kit::Offset at) {
    mouse_.wait(500);
    mouse_.down(at);
    mouse_.wait(40);
    mouse_.up();
    frames(1);
  }
  void tapText(const std::string& text) {
    std::vector<kit::RenderNode*> all;
    findTexts(root.renderRoot(), text, all);
    ASSERT_FALSE(all.empty()) << "no \"" << text << "\" shown";
    const kit::Rect r = all.back()->rectIn(nullptr);
    tapAt({r.left + r.width() / 2, r.top + r.height() / 2});
  }
  std::optional<kit::Rect> rectOf(const std::string& text) {
    std::vector<kit::RenderNode*> all;
    if (root.renderRoot()) findTexts(root.renderRoot(), text, all);
    if (all.empty()) return std::nullopt;
    return all.back()->rectIn(nullptr);
  }
  static void texts(kit::RenderNode* n, std::string& out) {
    if (auto* p = dynamic_cast<kit::RenderParagraph*>(n)) out += p->textLayout().text() + " | ";
    for (auto& c : n->children()) texts(c.get(), out);
  }
  std::string dumpTexts() {
    std::string out;
    if (root.renderRoot()) texts(root.renderRoot(), out);
    return out;
  }
  // The frame drawn now against ui/social/tests/golden/<name>.png.
  bool matchesGolden(const std::string& name) {
    zevo::test::TempDir tmp;
    zevo::test::PngCompareOptions o;
    o.channel_tolerance = 24;
    o.max_differing_pixels = std::size_t(window_.width * window_.height * 0.004);
    return zevo::test::matches_golden(
        frames(1).get(),
        std::filesystem::path(ZEVO_SOURCE_DIR) / "ui/social/tests/golden" / (name + ".png"),
        tmp.path(), o);
  }

  kit::Size window_;
  zevo::test::FakeSocial social_{fake_};
  kit::VirtualClock clock_;
  kit::ClockOverride override_;
  kit::UiRoot root;
  kit::testing::FakePointer mouse_{root, 1, kit::PointerDeviceKind::mouse};
  std::int64_t nowUs_ = 1'000'000;
  kit::BuildContext* homeCtx_ = nullptr;
};

}  // namespace zevo::ui::testing
