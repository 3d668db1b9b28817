// The main shell's life as the page area sees it: a wide window starts with
// the queue panel (once, at the first layout that knows the size), and a
// shell that goes releases every global notifier it listened to.
#include <cairo.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "toolkit/async/clock.h"
#include "toolkit/ui/foundation/cairo_handles.h"
#include "toolkit/ui/widgets/ui_root.h"
#include "toolkit/ui/widgets/views.h"
#include "ui/app/main_shell.h"
#include "ui/app/root_app.h"
#include "ui/base/app_revisions.h"
#include "ui/base/desktop_nav_state.h"
#include "ui/base/settings_store.h"
#include "ui/base/ui_preferences.h"

namespace zevo::ui {
namespace {

TEST(OpenQueueForWideWindow, ByWidthSideSettingAndOpenPanel) {
  struct Case {
    double width;
    bool enabled;
    DesktopSideMode before, after;
  } cases[] = {
      {1239, true, DesktopSideMode::none, DesktopSideMode::none},
      {1239.99, true, DesktopSideMode::none, DesktopSideMode::none},
      {1240, true, DesktopSideMode::none, DesktopSideMode::queue},
      {2560, true, DesktopSideMode::none, DesktopSideMode::queue},
      {1240, false, DesktopSideMode::none, DesktopSideMode::none},  // right side switched off
      {1400, true, DesktopSideMode::lyrics, DesktopSideMode::lyrics},
      {std::nan(""), true, DesktopSideMode::none, DesktopSideMode::none},
  };
  for (const Case& c : cases) {
    MemorySettings settings;
    DesktopNavState nav(settings);
    nav.rightSideEnabled = c.enabled;
    nav.sideMode = c.before;
    EXPECT_EQ(nav.openQueueForWideWindow(c.width), c.after != c.before) << c.width;
    EXPECT_EQ(nav.sideMode, c.after) << c.width;
  }
}

class ShellLifecycleTest : public ::testing::Test {
 protected:
  ShellLifecycleTest() : override_(clock_) {}
  kit::CairoSurface frame(kit::Size size) {
    clock_.advance(std::chrono::milliseconds(50));
    now_ += 50'000;
    root.beginFrame(kit::FrameTime(now_));
    kit::CairoSurface img(
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(size.width), int(size.height)));
    kit::CairoContext cr(cairo_create(img.get()));
    root.render(cr.get(), size);
    clock_.settle();
    cairo_surface_flush(img.get());
    return img;
  }
  kit::VirtualClock clock_;
  kit::ClockOverride override_;
  UiPreferences prefs;
  MemorySettings settings;
  kit::UiRoot root;
  std::int64_t now_ = 1'000'000;
};

TEST_F(ShellLifecycleTest, A1240PxWindowOpensTheQueueOnceAndA1239PxOneNever) {
  root.setView(std::make_shared<RootApp>(prefs, settings));
  frame({1239, 800});
  frame({1239, 800});
  ASSERT_NE(mountedShellNav(), nullptr);
  EXPECT_EQ(mountedShellNav()->sideMode, DesktopSideMode::none);
  frame({1400, 800});
  EXPECT_EQ(mountedShellNav()->sideMode, DesktopSideMode::none) << "a later resize opens nothing";

  root.setView(kit::sizedBox(1, 1));
  frame({1400, 800});
  root.setView(std::make_shared<RootApp>(prefs, settings));
  frame({1240, 800});
  frame({1240, 800});
  ASSERT_NE(mountedShellNav(), nullptr);
  EXPECT_EQ(mountedShellNav()->sideMode, DesktopSideMode::queue);
  mountedShellNav()->setSideTab(DesktopSideMode::none);
  frame({1300, 800});
  frame({1240, 800});
  EXPECT_EQ(mountedShellNav()->sideMode, DesktopSideMode::none) << "closed stays closed";
}

// The program mounts its root before the first frame, knowing the size the
// window opens with: that frame already shows the queue at rest, where a
// root mounted at no size built the narrow shell first and then slid the
// panel in over the frames after it.
TEST_F(ShellLifecycleTest, AWideWindowsFirstFrameShowsTheQueueAtRest) {
  const kit::Size size{1280, 820};
  root.setExpectedSize(size);
  root.setView(std::make_shared<RootApp>(prefs, settings));
  kit::CairoSurface first = frame(size);
  ASSERT_NE(mountedShellNav(), nullptr);
  EXPECT_EQ(mountedShellNav()->sideMode, DesktopSideMode::queue);
  kit::CairoSurface settled;
  for (int i = 0; i < 12; ++i) settled = frame(size);
  // The panel's column (its edge and title), right of the page area and
  // above the player bar.
  const int stride = cairo_image_surface_get_stride(first.get());
  const unsigned char* a = cairo_image_surface_get_data(first.get());
  const unsigned char* b = cairo_image_surface_get_data(settled.get());
  int differing = 0;
  for (int y = 40; y < 720; ++y) {
    for (int x = 900; x < 1276; ++x) {
      const int at = y * stride + x * 4;
      if (std::memcmp(a + at, b + at, 4) != 0) ++differing;
    }
  }
  EXPECT_EQ(differing, 0);
}

TEST_F(ShellLifecycleTest, AShellThatGoesReleasesItsGlobalListeners) {
  root.setView(std::make_shared<RootApp>(prefs, settings));
  frame({1280, 820});
  frame({1280, 820});
  const kit::ChangeNotifier* globals[] = {
      &uiZoom(),       &unreadNotificationsCount(),      &libraryRevision(),
      &syncRevision(), &uiPreferences().animPausePolicy, &prefs.animationQuality};
  for (const kit::ChangeNotifier* g : globals) ASSERT_TRUE(g->has_listeners());
  root.setView(kit::sizedBox(1, 1));
  frame({1280, 820});
  frame({1280, 820});
  EXPECT_EQ(mountedShellNav(), nullptr);
  int i = 0;
  for (const kit::ChangeNotifier* g : globals)
    EXPECT_FALSE(g->has_listeners()) << "global #" << i++;
}

}  // namespace
}  // namespace zevo::ui
