/*
 * Hosts one view in a UI root and moves it forward by hand: queued main-context work is drained, a
 * private frame clock steps and a frame is pumped at the stored size. Showing, key presses, taps
 * and goldens go through the same pump, so texts and bounds can be read right after them. The
 * frame clock runs on from view to view, and layout keeps the size of the last show.
 */
#pragma once
// A statistics view shown headless in the app theme under a navigator: its
// frames, texts, taps on a text and PNG goldens.
#include <cairo.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "tests/support/png_compare.h"
#include "toolkit/async/main_context.h"
#include "toolkit/ui/foundation/cairo_handles.h"
#include "toolkit/ui/overlays/navigator.h"
#include "toolkit/ui/tests/pump.h"
#include "toolkit/ui/widgets/element.h"
#include "toolkit/ui/widgets/ui_root.h"
#include "toolkit/ui/widgets/views.h"
#include "ui/common/theme_colors/app_theme.h"
#include "ui/shell/frame/app_theme_scope.h"

namespace zevo::ui::testing {

class PageView {
 public:
  ~PageView() { clear(); }
  // Takes the page down and runs the work it left queued.
  void clear() {
    root.setView(kit::sizedBox(0.0, 0.0));
    pump();
  }
  void show(kit::ViewPtr view, kit::Size s) {
    // The old view goes away at its old size, and the work it queued runs before the new view
    // mounts.
    root.setView(kit::sizedBox(0.0, 0.0));
    pump();
    size = s;
    ThemeContext t;
    t.theme = selectAppTheme("violet", "obsidian_violet", std::nullopt);
    t.presetId = "obsidian_violet";
    const kit::Color bg = kit::Color::fromARGB(t.theme.colors.surface.argb);
    root.setView(provideAppTheme(
        t, kit::navigator([view, bg](kit::BuildContext&) { return kit::colored(bg, view); })));
    pump();
  }
  void pump() {
    // Drained work can change the view and a frame can queue more work, so the two alternate for
    // three rounds, 1.2 s of frame time in total. The cap of 20 drains per round ends the loop
    // when work keeps requeueing itself.
    for (int i = 0; i < 3; ++i) {
      for (int j = 0; j < 20 && kit::drain_main_context() > 0; ++j) {
      }
      now_ += 400'000;
      root.beginFrame(kit::FrameTime(now_));
      kit::testing::pump(root, size);
    }
  }
  // Frames every 250 ms over `ms` of frame time.
  void advance(double ms) {
    // Rounds up to whole steps: 750 gives three frames, and so does 600.
    for (double t = 0; t < ms; t += 250) {
      for (int j = 0; j < 20 && kit::drain_main_context() > 0; ++j) {
      }
      now_ += 250'000;
      root.beginFrame(kit::FrameTime(now_));
      kit::testing::pump(root, size);
    }
  }
  void key(std::uint32_t k) {
    root.dispatchKey(kit::KeyEvent{kit::KeyPhase::down, k, "", 0});
    root.dispatchKey(kit::KeyEvent{kit::KeyPhase::up, k, "", 0});
    pump();
  }
  bool shows(const std::string& text) {
    auto texts = kit::testing::textsOf(root);
    return std::find(texts.begin(), texts.end(), text) != texts.end();
  }
  bool showsPrefix(const std::string& prefix) {
    for (const auto& t : kit::testing::textsOf(root))
      if (t.rfind(prefix, 0) == 0) return true;
    return false;
  }
  // widthSwitch keeps the elements of the layout it does not show: only a
  // laid-out paragraph counts.
  std::optional<kit::Rect> boundsOfText(const std::string& text) {
    std::optional<kit::Rect> found;
    // Depth first, and the first match ends the walk. An element whose render node is no paragraph
    // fails the cast, and the walk goes on to its children.
    std::function<void(kit::Element&)> visit = [&](kit::Element& e) {
      if (found) return;
      if (auto* p = dynamic_cast<kit::RenderParagraph*>(e.renderNode());
          p && p->textLayout().text() == text && p->size().width > 0) {
        found = e.boundsIn();
        return;
      }
      e.visitChildren(visit);
    };
    if (root.rootElement()) visit(*root.rootElement());
    return found;
  }
  void tapText(const std::string& text) {
    auto at = boundsOfText(text);
    // A failed assertion returns from this helper alone; the calling test carries on without the
    // tap.
    ASSERT_TRUE(at) << text;
    kit::testing::FakePointer m(root, 1, kit::PointerDeviceKind::mouse);
    m.tap(at->center());
    pump();
  }
  ::testing::AssertionResult golden(const std::string& name, const std::filesystem::path& scratch) {
    pump();
    kit::CairoSurface img(
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(size.width), int(size.height)));
    kit::CairoContext cr(cairo_create(img.get()));
    root.render(cr.get(), size);
    return zevo::test::matches_golden(
        img.get(),
        std::filesystem::path(ZEVO_SOURCE_DIR) / "ui/stats/tests/golden" / (name + ".png"), scratch,
        {24, 600, {}});
  }

  kit::UiRoot root;
  kit::Size size{1280, 820};

 private:
  std::int64_t now_ = 1'000'000;
};

}  // namespace zevo::ui::testing
