/*
 * Mounts one view at a time under an app theme and a navigator, moves a hand-kept clock and lays
 * the tree out, so tests see settled frames. show() sets the view and pumps; shows(), tapKey() and
 * golden() then work on that tree, and the last two pump again themselves. A test calls show()
 * first, since home stays null until the navigator's builder has run.
 */
#pragma once
// A root for the player screens' view tests: the app theme of a preset
// over a navigator, frames on the test's clock, goldens, and the bounds of
// a keyed view. Main thread only.

#include <cairo.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "tests/support/png_compare.h"
#include "tests/support/temp_dir.h"
#include "toolkit/ui/foundation/cairo_handles.h"
#include "toolkit/ui/overlays/navigator.h"
#include "toolkit/ui/tests/pump.h"
#include "toolkit/ui/widgets/ui_root.h"
#include "toolkit/ui/widgets/views.h"
#include "ui/base/tests/source_tree_fonts.h"
#include "ui/common/theme_colors/app_theme.h"
#include "ui/shell/frame/app_theme_scope.h"

namespace zevo::ui::test {

inline std::optional<kit::Rect> boundsOfKey(kit::UiRoot& root, const kit::Key& key) {
  std::optional<kit::Rect> found;
  std::function<void(kit::Element&)> visit = [&](kit::Element& e) {
    if (found) return;
    // A keyed element without a render node is passed over and the walk goes on below it. The
    // first match in depth-first order wins, and the check on found above ends the rest of the
    // walk.
    if (e.view().key == key && e.renderNode()) {
      found = e.boundsIn();
      return;
    }
    e.visitChildren(visit);
  };
  if (root.rootElement()) visit(*root.rootElement());
  return found;
}

struct ScreenHarness {
  kit::UiRoot root;
  kit::Size size{1264, 130};
  std::int64_t now = 1'000'000;
  kit::BuildContext* home = nullptr;  // inside the navigator
  zevo::test::TempDir tmp;
  std::filesystem::path goldens =
      std::filesystem::path(ZEVO_SOURCE_DIR) / "ui/player_screens/tests/golden";

  ScreenHarness() { registerSourceTreeFonts(); }
  ~ScreenHarness() {
    // Swaps the tested view for an empty box while the harness members still exist, because the
    // builder set in show() holds this and writes to home.
    root.setView(kit::sizedBox(0.0, 0.0));
    pump();
  }

  static ThemeContext theme(const std::string& preset = "obsidian_violet") {
    ThemeContext t;
    t.theme = selectAppTheme("violet", preset, std::nullopt);
    t.presetId = preset;
    return t;
  }

  void show(kit::ViewPtr view, kit::Size s, const std::string& preset = "obsidian_violet") {
    size = s;
    const ThemeContext t = theme(preset);
    const kit::Color bg = kit::Color::fromARGB(t.theme.colors.surface.argb);
    root.setView(provideAppTheme(t, kit::navigator([this, view, bg](kit::BuildContext& ctx) {
                                   home = &ctx;
                                   return kit::colored(bg, view);
                                 })));
    pump();
  }
  // Two frames 400 ms apart, so short animations settle.
  void pump() {
    // Time is in microseconds: from 1'000'000 the two frames fall at 1'016'000 and 1'416'000.
    now += 16'000;
    root.beginFrame(kit::FrameTime(now));
    kit::testing::pump(root, size);
    now += 400'000;
    root.beginFrame(kit::FrameTime(now));
    kit::testing::pump(root, size);
  }
  bool shows(const std::string& text) {
    auto texts = kit::testing::textsOf(root);
    return std::find(texts.begin(), texts.end(), text) != texts.end();
  }
  void tapKey(const kit::Key& key) {
    auto at = boundsOfKey(root, key);
    // ASSERT_TRUE returns from this method alone, so the calling test runs on after the failure.
    ASSERT_TRUE(at) << "nothing keyed so";
    kit::testing::FakePointer m(root, 1, kit::PointerDeviceKind::mouse);
    m.tap(at->center());
    pump();
  }
  ::testing::AssertionResult golden(const std::string& name, std::size_t tolerance = 400) {
    pump();
    kit::CairoSurface img(
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(size.width), int(size.height)));
    kit::CairoContext cr(cairo_create(img.get()));
    root.render(cr.get(), size);
    return zevo::test::matches_golden(img.get(), goldens / (name + ".png"), tmp.path(),
                                      {24, tolerance, {}});
  }
};

}  // namespace zevo::ui::test
