// The drawn window chrome sends its actions through the installed window
// controller.
#include "ui/app/window_frame.h"

#include <gtest/gtest.h>

#include <cairo.h>

#include "toolkit/async/clock.h"
#include "toolkit/ui/cairo_handles.h"
#include "toolkit/ui/pointer_event.h"
#include "toolkit/ui/ui_root.h"
#include "toolkit/ui/views.h"
#include "ui/app/tests/fakes.h"
#include "ui/app/window_controller.h"

namespace zevo::ui {
namespace {

// Drives a 1280 by 820 window frame with synthetic pointer events and counts the method names that
// reach a fake channel. Events enter through the root view, and the frame's actions pass through
// the installed controller to that channel. Each test shows the frame first, then sends input, and
// calls settle() before it reads the counts.
class WindowFrameTest : public ::testing::Test {
 protected:
  WindowFrameTest() : override_(clock_), controller(channel, settings, ports) {
    WindowController::install(&controller);
  }
  // Uninstalls before the members are destroyed, so the global pointer never outlives the
  // controller.
  ~WindowFrameTest() override { WindowController::install(nullptr); }

  void show(bool closeQuits) {
    root.setView(windowFrame(kit::colored(kit::kBlack), closeQuits));
    render();
  }
  void render() {
    kit::CairoSurface img(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1280, 820));
    kit::CairoContext cr(cairo_create(img.get()));
    root.render(cr.get(), {1280, 820});
  }
  // Events carry the hand-kept timeMs_, so gesture timing depends on the test's own steps, not on
  // real time.
  void send(kit::PointerPhase phase, kit::Offset at, std::uint32_t buttons) {
    kit::PointerEvent e;
    e.phase = phase;
    e.position = at;
    e.buttons = buttons;
    e.timeMs = timeMs_;
    root.dispatch(e);
  }
  void click(kit::Offset at) {
    send(kit::PointerPhase::down, at, kit::kButtonPrimary);
    // Two clicks in a row press 100 ms apart (40 held, 60 released), which the strip takes as a
    // double click.
    timeMs_ += 40;
    send(kit::PointerPhase::up, at, 0);
    timeMs_ += 60;
  }
  void settle() { clock_.settle(); }

  // Order matters: the override takes the clock, and the controller takes the channel, settings
  // and ports declared above it.
  kit::VirtualClock clock_;
  kit::ClockOverride override_;
  test::FakeWindowChannel channel;
  MemorySettings settings;
  AppPorts ports;
  WindowController controller;
  kit::UiRoot root;
  double timeMs_ = 1000;
};

TEST_F(WindowFrameTest, CaptionButtonsSendTheirCalls) {
  struct Case {
    double x;
    bool closeQuits;
    const char* method;
  };
  // The x values lie 46 apart, counted from the right edge: 1165, 1211 and 1257.
  const Case cases[] = {
      {1280 - 115, false, "minimizeWindow"},
      {1280 - 69, false, "toggleMaximizeWindow"},
      {1280 - 23, false, "closeWindow"},
      {1280 - 23, true, "quitApp"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.method);
    // The channel is shared by all cases, so earlier calls must not count here.
    channel.calls.clear();
    show(c.closeQuits);
    click({c.x, 16});
    settle();
    EXPECT_EQ(channel.count(c.method), 1);
  }
}

TEST_F(WindowFrameTest, TitleStripMovesAndMaximisesButNotOverTheButtons) {
  show(false);
  click({400, 16});
  click({400, 16});
  settle();
  EXPECT_EQ(channel.count("toggleMaximizeWindow"), 1);

  // A double click on the minimise button is two minimise clicks, no toggle.
  channel.calls.clear();
  // A second's gap keeps these presses from pairing with the strip's earlier clicks.
  timeMs_ += 1000;
  click({1280 - 115, 16});
  click({1280 - 115, 16});
  settle();
  EXPECT_EQ(channel.count("toggleMaximizeWindow"), 0);
  EXPECT_EQ(channel.count("minimizeWindow"), 2);

  // Pressing and dragging the strip hands the move to the host.
  channel.calls.clear();
  timeMs_ += 1000;
  send(kit::PointerPhase::down, {500, 10}, kit::kButtonPrimary);
  timeMs_ += 16;
  send(kit::PointerPhase::move, {540, 12}, kit::kButtonPrimary);
  timeMs_ += 16;
  send(kit::PointerPhase::up, {540, 12}, 0);
  settle();
  EXPECT_EQ(channel.count("startWindowDrag"), 1);
}

TEST_F(WindowFrameTest, MaximisedStateRebuildsTheMiddleButton) {
  show(false);
  controller.maximized.set(true);
  EXPECT_TRUE(root.needsFrame());
  // The changed state has only requested a frame; this draws it before the click.
  render();
  click({1280 - 69, 16});
  settle();
  EXPECT_EQ(channel.count("toggleMaximizeWindow"), 1);
}

}  // namespace
}  // namespace zevo::ui
