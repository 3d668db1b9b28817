// The drawn window chrome sends its actions through the installed window
// controller.
#include "ui/shell/frame/window_frame.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include "toolkit/async/clock.h"
#include "toolkit/ui/foundation/cairo_handles.h"
#include "toolkit/ui/foundation/pointer_event.h"
#include "toolkit/ui/widgets/ui_root.h"
#include "toolkit/ui/widgets/views.h"
#include "ui/base/tests/fakes.h"
#include "ui/base/window_controller.h"

namespace zevo::ui {
namespace {

// Drives the frame as a user would: show() mounts and renders it, click() and send() feed pointer
// events at window coordinates, and settle() comes before the fake channel's record is read.
// Members are built in the order declared, so the clock is overridden and the channel, settings
// and ports exist before the controller that takes them.
class WindowFrameTest : public ::testing::Test {
 protected:
  WindowFrameTest() : override_(clock_), controller(channel, settings, ports) {
    WindowController::install(&controller);
  }
  // Uninstalled before the members go, so no pointer to the destroyed controller stays installed.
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
  void send(kit::PointerPhase phase, kit::Offset at, std::uint32_t buttons) {
    kit::PointerEvent e;
    e.phase = phase;
    e.position = at;
    e.buttons = buttons;
    // Event times come from timeMs_, which the callers advance by hand; the virtual clock does not
    // move it.
    e.timeMs = timeMs_;
    root.dispatch(e);
  }
  // Takes 100 ms in all, so two calls in a row press 100 ms apart, close enough to form a double
  // click.
  void click(kit::Offset at) {
    send(kit::PointerPhase::down, at, kit::kButtonPrimary);
    timeMs_ += 40;
    send(kit::PointerPhase::up, at, 0);
    timeMs_ += 60;
  }
  void settle() { clock_.settle(); }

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
  // The buttons are 46 px apart, and 23, 69 and 115 px from the right edge hit their middles. The
  // last two cases press the same spot and differ only in closeQuits.
  const Case cases[] = {
      {1280 - 115, false, "minimizeWindow"},
      {1280 - 69, false, "toggleMaximizeWindow"},
      {1280 - 23, false, "closeWindow"},
      {1280 - 23, true, "quitApp"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.method);
    channel.calls.clear();
    show(c.closeQuits);
    click({c.x, 16});
    settle();
    EXPECT_EQ(channel.count(c.method), 1);
  }
}

TEST_F(WindowFrameTest, TitleStripMovesAndMaximisesButNotOverTheButtons) {
  show(false);
  // Two clicks at one spot make the double click; the expected count of 1 also shows that neither
  // click toggles by itself.
  click({400, 16});
  click({400, 16});
  settle();
  EXPECT_EQ(channel.count("toggleMaximizeWindow"), 1);

  // A double click on the minimise button is two minimise clicks, no toggle.
  channel.calls.clear();
  // The pause keeps these clicks from pairing with the earlier ones.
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
  // Setting the state alone must request a frame; nothing calls setView again.
  EXPECT_TRUE(root.needsFrame());
  render();
  click({1280 - 69, 16});
  settle();
  EXPECT_EQ(channel.count("toggleMaximizeWindow"), 1);
}

TEST_F(WindowFrameTest, ResizeStripsSendTheirCodesAndNoneWhileMaximised) {
  struct Case {
    const char* name;
    kit::Offset at;
    int code;  // 0: no resize
  };
  // The three buttons take 3 × 46 = 138 px, so x = 1280 - 139 is one pixel left of them, and a
  // press there at y = 2 must still not resize.
  const Case cases[] = {
      {"left", {2, 400}, 10},
      {"right", {1277, 400}, 11},
      {"top", {600, 2}, 12},
      {"top-left", {4, 4}, 13},
      {"bottom", {600, 817}, 15},
      {"bottom-left", {4, 815}, 16},
      {"bottom-right", {1275, 815}, 17},
      {"right strip starts below the buttons", {1277, 20}, 0},
      {"top strip stops short of the buttons", {1280 - 139, 2}, 0},
      {"inside the window", {600, 400}, 0},
  };
  show(false);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    channel.calls.clear();
    timeMs_ += 1000;
    send(kit::PointerPhase::down, c.at, kit::kButtonPrimary);
    for (int i = 1; i <= 3; ++i) {
      timeMs_ += 16;
      // Diagonal steps of 6 px move along both axes, so side, top and corner strips are tested by
      // the same gesture.
      send(kit::PointerPhase::move, {c.at.x + 6 * i, c.at.y + 6 * i}, kit::kButtonPrimary);
    }
    timeMs_ += 16;
    send(kit::PointerPhase::up, {c.at.x + 18, c.at.y + 18}, 0);
    settle();
    std::vector<int> codes;
    for (const auto& call : channel.calls) {
      if (call.method != "startWindowResize") continue;
      const auto* args = call.arguments.as_map();
      ASSERT_NE(args, nullptr);
      const auto* ht = args->find("ht");
      ASSERT_NE(ht, nullptr);
      codes.push_back(int(*ht->as_integer()));
    }
    // Comparing the whole list checks that three moves send one call, and that a case with code 0
    // sends none.
    EXPECT_EQ(codes, c.code ? std::vector<int>{c.code} : std::vector<int>{});
  }
  // Maximised, no strip reacts.
  controller.maximized.set(true);
  render();
  channel.calls.clear();
  timeMs_ += 1000;
  send(kit::PointerPhase::down, {2, 400}, kit::kButtonPrimary);
  timeMs_ += 16;
  send(kit::PointerPhase::move, {30, 420}, kit::kButtonPrimary);
  send(kit::PointerPhase::up, {30, 420}, 0);
  settle();
  EXPECT_EQ(channel.count("startWindowResize"), 0);
}

TEST_F(WindowFrameTest, StripsShowTheirResizeCursors) {
  show(false);
  struct Case {
    kit::Offset at;
    const char* cursor;
  };
  const Case cases[] = {{{2, 400}, "ew-resize"},   {{600, 2}, "ns-resize"},   {{4, 4}, "nwse-resize"},
                        {{4, 815}, "nesw-resize"}, {{1275, 815}, "nwse-resize"}, {{600, 400}, "default"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cursor);
    // No button is held. The last point lies inside the window, so the cursor must also return to
    // default after leaving a strip.
    send(kit::PointerPhase::hover, c.at, 0);
    EXPECT_EQ(root.cursor(), c.cursor);
  }
}

}  // namespace
}  // namespace zevo::ui
