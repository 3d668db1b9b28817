/*
 * Puts a view into the window, drives it with a mouse and reads the result back from the render
 * tree. A test calls showHome or showOpener first; tapText, rectOf and dumpTexts then look for
 * paragraphs under the root, and matchesGolden compares a freshly drawn frame with a stored
 * picture. The time zone and the clock behind relative times are fixed while a test runs, so texts
 * made from them do not vary between runs.
 */
#pragma once
// The headless window the social views are tested in: the screens' window
// (ui/account/tests/screen_test.h) with the fake service's social side,
// tapping and drawing what is shown. Main thread only.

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
#include "ui/account/tests/screen_test.h"
#include "ui/base/i18n/translate.h"
#include "ui/base/tests/source_tree_fonts.h"
#include "ui/common/helpers/relative_time.h"
#include "ui/common/theme_colors/app_theme.h"
#include "ui/service/tests/service_fixture.h"
#include "ui/shell/frame/app_theme_scope.h"

namespace zevo::ui::testing {

class SocialViewTest : public ScreenTest {
 protected:
  static void SetUpTestSuite() {
    registerSourceTreeFonts();
    // tzset makes the C library take up the new TZ. Both act on the whole process, so suites that
    // run later in the same binary start out in UTC too.
    setenv("TZ", "UTC", 1);
    tzset();
  }
  explicit SocialViewTest(kit::Size window = {1000, 1100}) : ScreenTest(window, 300) {
    // This clock is global and stands still for the length of a test; the destructor puts the real
    // one back.
    relativeTimeClock() = [] {
      return std::chrono::system_clock::time_point(std::chrono::seconds(1'760'000'000));
    };
  }
  ~SocialViewTest() override {
    // The window is cleared first, while the fixed clock and social_ still exist: members are
    // destroyed only after this body has run.
    clearWindow();
    relativeTimeClock() = [] { return std::chrono::system_clock::now(); };
  }

  // `home` on the app's surface under the theme and a navigator.
  void showHome(std::function<kit::ViewPtr(kit::BuildContext&)> home) {
    root.setView(kit::sizedBox(0, 0));  // a new navigator, without the routes of the last
    frames(1);
    showOnSurface(std::move(home));
    frames(2);
  }
  // The context of a view inside the navigator, once shown by showHome.
  kit::BuildContext* homeContext() { return homeCtx_; }
  // The context is borrowed from the view built here and is set during the build, so it is stale
  // once another showHome replaces that view.
  void showOpener() {
    showHome([this](kit::BuildContext&) {
      return kit::builder([this](kit::BuildContext& ctx) {
        homeCtx_ = &ctx;
        return kit::sizedBox(std::nullopt, std::nullopt);
      });
    });
  }

  void tapAt(kit::Offset at) {
    mouse_.wait(500);
    mouse_.down(at);
    mouse_.wait(40);
    mouse_.up();
    frames(1);
  }
  // With several matches the last one found is tapped, the same one rectOf reports. A failed
  // assertion leaves just this helper, and the test goes on.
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
  // Walks depth first, a parent before its children, and ends each text with a separator: two
  // paragraphs A and B give "A | B | ".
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
    // For the default 1000 × 1100 window this allows 4400 differing pixels.
    o.max_differing_pixels = std::size_t(window_.width * window_.height * 0.004);
    return zevo::test::matches_golden(
        frames(1).get(),
        std::filesystem::path(ZEVO_SOURCE_DIR) / "ui/social/tests/golden" / (name + ".png"),
        tmp.path(), o);
  }

  zevo::test::FakeSocial social_{fake_};
  kit::BuildContext* homeCtx_ = nullptr;
};

}  // namespace zevo::ui::testing
