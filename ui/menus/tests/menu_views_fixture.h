/*
 * Mounts a page under a navigator and runs it on a virtual clock without a window, so that tests
 * can check the texts and pixels it ends up with. A test calls show, which mounts the page and
 * settles it; after a push, a pop or input it calls settle again. Each settled frame is drawn into
 * img_ and golden compares the last one drawn, so a change that has not been settled is missing
 * from the image.
 */
#pragma once
// The menus' view tests: a root under a navigator at a size, frames on the
// frame clock, texts on screen and golden comparisons.
#include <cairo.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>

#include "contract/track.h"
#include "tests/support/png_compare.h"
#include "tests/support/temp_dir.h"
#include "toolkit/async/clock.h"
#include "toolkit/async/main_context.h"
#include "toolkit/async/task.h"
#include "toolkit/ui/foundation/cairo_handles.h"
#include "toolkit/ui/overlays/navigator.h"
#include "toolkit/ui/tests/pump.h"
#include "toolkit/ui/widgets/media.h"
#include "toolkit/ui/widgets/ui_root.h"
#include "toolkit/ui/widgets/views.h"
#include "ui/base/i18n/translate.h"
#include "ui/base/tests/source_tree_fonts.h"

namespace zevo::ui::menus_testing {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

inline core::Track track(std::string id, std::string title, std::string artist) {
  core::Track t;
  t.source = "soundcloud";
  t.id = std::move(id);
  t.title = std::move(title);
  t.artist = std::move(artist);
  t.duration_sec = 200;
  return t;
}

inline kit::Task<void> noRemoval(std::vector<core::Track>) {
  co_return;
}

class MenuViews : public ::testing::Test {
 protected:
  void SetUp() override { registerSourceTreeFonts(); }
  void TearDown() override {
    root_.setView(nullptr);
    // The language outlives the fixture, so a test that ended in English must not hand it to the
    // next.
    i18n::uiLanguage().set("ru");
  }

  void show(kit::Size size, std::function<kit::ViewPtr()> page) {
    size_ = size;
    kit::MediaData media;
    media.size = size;
    media.disableAnimations = true;
    // Dropping the old view first makes each show build a new tree, so no pushed route carries
    // over from the last page.
    root_.setView(nullptr);
    root_.setView(kit::navigator([media, page](kit::BuildContext& ctx) {
      navCtx_ = &ctx;
      return kit::mediaScope(media, page());
    }));
    settle();
  }
  void frame() {
    img_ = kit::CairoSurface(
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(size_.width), int(size_.height)));
    kit::CairoContext cr(cairo_create(img_.get()));
    cairo_set_source_rgb(cr.get(), 0.027, 0.027, 0.043);
    cairo_paint(cr.get());
    root_.render(cr.get(), size_);
  }
  // Frames on the frame clock, so sheets and dialogs finish coming in.
  void settle() {
    // Forty steps of 16 ms make 640 ms of virtual time; work queued by a step is drained before
    // that step's frame is drawn.
    for (int i = 0; i < 40; ++i) {
      frameClock_ += kit::FrameTime(16'000);
      root_.beginFrame(frameClock_);
      clock_.advance(16ms);
      kit::drain_main_context();
      frame();
    }
  }
  bool hasText(const std::string& text) {
    for (const auto& t : kit::testing::textsOf(root_))
      if (t == text) return true;
    return false;
  }
  ::testing::AssertionResult golden(const std::string& name) {
    auto path = fs::path(ZEVO_SOURCE_DIR) / "ui/menus/tests/golden" / (name + ".png");
    return zevo::test::matches_golden(img_.get(), path, tmp_.path(), {24, 400, {}});
  }

  static inline kit::BuildContext* navCtx_ = nullptr;
  zevo::test::TempDir tmp_;
  kit::VirtualClock clock_;
  // Declared before root_, so the virtual clock is in force while root_ is built and destroyed.
  kit::ClockOverride use_{clock_};
  kit::UiRoot root_;
  kit::CairoSurface img_;
  kit::Size size_{560, 760};
  kit::FrameTime frameClock_{1'000'000};
};

}  // namespace zevo::ui::menus_testing
