#pragma once
// A headless window for the profile's view tests: a root on a virtual clock
// drawn into an image frame by frame, a mouse, and look-ups of the texts and
// keyed views it shows.
#include <cairo.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/support/main_loop.h"
#include "toolkit/async/clock.h"
#include "toolkit/ui/foundation/cairo_handles.h"
#include "toolkit/ui/rendering/render_paragraph.h"
#include "toolkit/ui/tests/pump.h"
#include "toolkit/ui/widgets/ui_root.h"
#include "toolkit/ui/widgets/views.h"

namespace zevo::ui::testing {

class HeadlessWindow {
 protected:
  HeadlessWindow() : override_(clock_) {}

  // `n` frames 50 ms apart, letting the main loop run between them; the
  // last picture.
  kit::CairoSurface frames(int n) {
    kit::CairoSurface img(
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(size_.width), int(size_.height)));
    for (int i = 0; i < n; ++i) {
      clock_.advance(std::chrono::milliseconds(50));
      nowUs_ += 50'000;
      root.beginFrame(kit::FrameTime(nowUs_));
      kit::CairoContext cr(cairo_create(img.get()));
      root.render(cr.get(), size_);
      clock_.settle();
      zevo::test::pump_until([] { return false; }, 1);
    }
    return img;
  }
  bool waitFor(const std::function<bool()>& done) {
    for (int i = 0; i < 200; ++i) {
      if (done()) return true;
      zevo::test::pump_until([] { return false; }, 5);
      frames(1);
    }
    return done();
  }
  std::vector<kit::RenderNode*> all(const std::string& text) {
    std::vector<kit::RenderNode*> out;
    std::function<void(kit::RenderNode*)> visit = [&](kit::RenderNode* n) {
      if (auto* p = dynamic_cast<kit::RenderParagraph*>(n); p && p->textLayout().text() == text)
        out.push_back(n);
      for (auto& c : n->children()) visit(c.get());
    };
    if (root.renderRoot()) visit(root.renderRoot());
    return out;
  }
  bool shows(const std::string& text) { return !all(text).empty(); }
  kit::Rect rectOf(const std::string& text) {
    auto found = all(text);
    return found.empty() ? kit::Rect{} : found.back()->rectIn(nullptr);
  }
  // The box of the mounted view with that key (the last one in tree order).
  kit::Rect boundsOf(const kit::Key& key) {
    kit::Rect out;
    std::function<void(kit::Element&)> visit = [&](kit::Element& e) {
      if (e.view().key == key && e.mounted()) out = e.boundsIn(nullptr);
      e.visitChildren(visit);
    };
    if (root.rootElement()) visit(*root.rootElement());
    return out;
  }
  static kit::Offset centre(const kit::Rect& r) {
    return {r.left + r.width() / 2, r.top + r.height() / 2};
  }
  void press(kit::Offset at) {
    mouse_.wait(500);
    mouse_.down(at);
    mouse_.wait(40);
    mouse_.up();
    frames(2);
  }
  void tapText(const std::string& text) {
    auto found = all(text);
    ASSERT_FALSE(found.empty()) << "no \"" << text << "\" shown";
    press(centre(found.back()->rectIn(nullptr)));
  }

  kit::VirtualClock clock_;
  kit::ClockOverride override_;
  kit::UiRoot root;
  kit::testing::FakePointer mouse_{root, 1, kit::PointerDeviceKind::mouse};
  std::int64_t nowUs_ = 1'000'000;
  kit::Size size_{1280, 820};
};

}  // namespace zevo::ui::testing
