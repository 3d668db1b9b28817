// The window chrome of the real zevo_music on an X server of the test's own,
// where the test plays the window manager: it maps the window, advertises
// the EWMH move/resize and state hints, and records what the host asks of
// it. Pointer clicks and drags come from the XTEST extension, so the whole
// road runs: X input → host → UI → window channel → host → X request.
#include <gio/gio.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/dbus_session.h"
#include "tests/support/needs.h"
#include "tests/support/temp_dir.h"

// Last: Xlib's macros (None, Bool, Status) would break the headers above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

namespace zevo::ui {
namespace {

constexpr const char* kMprisName = "org.mpris.MediaPlayer2.RedaDarur";
constexpr long kIconicState = 3;
constexpr long kMoveResizeMove = 8, kMoveResizeLeft = 7, kMoveResizeTopRight = 2;

// An Xvfb of the test's own; its display name once it accepts clients.
class OwnXServer {
 public:
  OwnXServer() {
    int fds[2];
    if (pipe(fds) != 0) return;
    const std::string fd = std::to_string(fds[1]);
    pid_ = fork();
    if (pid_ == 0) {
      close(fds[0]);
      // The server ends with the test even when the test dies.
      prctl(PR_SET_PDEATHSIG, SIGTERM);
      execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1600x1000x24", "-nolisten", "tcp",
             "-noreset", static_cast<char*>(nullptr));
      _exit(127);
    }
    close(fds[1]);
    std::string number;
    char c;
    while (pid_ > 0 && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(fds[0]);
    if (!number.empty()) name_ = ":" + number;
  }
  ~OwnXServer() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
  }
  const std::string& name() const { return name_; }

 private:
  pid_t pid_ = -1;
  std::string name_;
};

// The smallest window manager the host's requests need: it maps what asks
// to be mapped, grants configure requests, claims the EWMH hints GDK looks
// for, and keeps the client messages sent to the root window.
class RecordingWm {
 public:
  explicit RecordingWm(Display* d) : d_(d), root_(DefaultRootWindow(d)) {
    // Windows come and go (GTK's own helper windows): a request on one that
    // is already gone is no failure of the test.
    XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    XSelectInput(d_, root_, SubstructureRedirectMask | SubstructureNotifyMask);
    XSync(d_, False);
    check_ = XCreateSimpleWindow(d_, root_, -10, -10, 1, 1, 0, 0, 0);
    const Atom wmCheck = atom("_NET_SUPPORTING_WM_CHECK");
    XChangeProperty(d_, root_, wmCheck, XA_WINDOW, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&check_), 1);
    XChangeProperty(d_, check_, wmCheck, XA_WINDOW, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&check_), 1);
    const char* name = "zevo-test-wm";
    XChangeProperty(d_, check_, atom("_NET_WM_NAME"), atom("UTF8_STRING"), 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(name), int(strlen(name)));
    std::vector<Atom> supported{atom("_NET_WM_MOVERESIZE"), atom("_NET_WM_STATE"),
                                atom("_NET_WM_STATE_MAXIMIZED_VERT"), atom("_NET_WM_STATE_MAXIMIZED_HORZ"),
                                atom("_NET_WM_STATE_HIDDEN"), atom("_NET_ACTIVE_WINDOW")};
    XChangeProperty(d_, root_, atom("_NET_SUPPORTED"), XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(supported.data()), int(supported.size()));
    XSync(d_, False);
  }

  Atom atom(const char* name) const { return XInternAtom(d_, name, False); }

  // Handles what is queued; returns once nothing is left.
  void pump() {
    while (XPending(d_)) {
      XEvent e;
      XNextEvent(d_, &e);
      switch (e.type) {
        case MapRequest:
          XMapWindow(d_, e.xmaprequest.window);
          if (!window) window = e.xmaprequest.window;
          break;
        case ConfigureRequest: {
          XWindowChanges ch{};
          ch.x = e.xconfigurerequest.x;
          ch.y = e.xconfigurerequest.y;
          ch.width = e.xconfigurerequest.width;
          ch.height = e.xconfigurerequest.height;
          ch.border_width = e.xconfigurerequest.border_width;
          ch.sibling = e.xconfigurerequest.above;
          ch.stack_mode = e.xconfigurerequest.detail;
          XConfigureWindow(d_, e.xconfigurerequest.window, unsigned(e.xconfigurerequest.value_mask), &ch);
          break;
        }
        case MapNotify:
          if (e.xmap.window == window) mapped = true;
          break;
        case UnmapNotify:
          if (e.xunmap.window == window) {
            mapped = false;
            ++unmaps;
          }
          break;
        case ClientMessage:
          messages.push_back(e.xclient);
          break;
        default:
          break;
      }
    }
    XFlush(d_);
  }

  // Client messages of one type received so far.
  std::vector<XClientMessageEvent> of(const char* type) const {
    std::vector<XClientMessageEvent> out;
    const Atom a = atom(type);
    for (const auto& m : messages)
      if (m.message_type == a) out.push_back(m);
    return out;
  }

  Window window = 0;
  bool mapped = false;
  int unmaps = 0;
  std::vector<XClientMessageEvent> messages;

 private:
  Display* d_;
  Window root_;
  Window check_ = 0;
};

bool pumpUntil(RecordingWm& wm, const std::function<bool()>& done, int ms) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (true) {
    wm.pump();
    g_main_context_iteration(nullptr, FALSE);
    if (done()) return true;
    if (std::chrono::steady_clock::now() > end) return false;
    g_usleep(2000);
  }
}

class ShellProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!zevo::test::available(g_getenv("DISPLAY") != nullptr, "a display (DISPLAY, xvfb-run)"))
      GTEST_SKIP() << "runs with the display tests (xvfb-run)";
    if (!zevo::test::available(!server_.name().empty(),
                               "an X server of its own (Xvfb did not start)"))
      GTEST_SKIP() << "Xvfb did not start";
    display_ = XOpenDisplay(server_.name().c_str());
    ASSERT_NE(display_, nullptr);
    int ev, err, major, minor;
    ASSERT_TRUE(XTestQueryExtension(display_, &ev, &err, &major, &minor));
    wm_.emplace(display_);
  }
  void TearDown() override {
    if (child_) {
      quit();
      g_object_unref(child_);
    }
    if (err_) g_object_unref(err_);
    wm_.reset();
    if (display_) XCloseDisplay(display_);
  }

  void start() {
    GSubprocessLauncher* l = g_subprocess_launcher_new(G_SUBPROCESS_FLAGS_STDERR_PIPE);
    g_subprocess_launcher_set_cwd(l, home_.path().c_str());
    // A crashed test must not leave the program running: it would hold
    // ctest's output pipe open and stall the whole run.
    g_subprocess_launcher_set_child_setup(
        l, [](gpointer) { prctl(PR_SET_PDEATHSIG, SIGTERM); }, nullptr, nullptr);
    g_subprocess_launcher_setenv(l, "HOME", home_.path().c_str(), TRUE);
    g_subprocess_launcher_setenv(l, "DISPLAY", server_.name().c_str(), TRUE);
    for (const char* var : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"}) {
      g_subprocess_launcher_setenv(l, var, (home_ / var).c_str(), TRUE);
    }
    const char* argv[] = {ZEVO_BIN_DIR "/zevo_music", nullptr};
    GError* error = nullptr;
    child_ = g_subprocess_launcher_spawnv(l, argv, &error);
    g_object_unref(l);
    ASSERT_NE(child_, nullptr) << error->message;
    err_ = g_data_input_stream_new(g_subprocess_get_stderr_pipe(child_));
    // The start-up summary ends with the first frame.
    const bool framed = pumpUntil(
        *wm_,
        [&] {
          gsize len = 0;
          char* line = g_data_input_stream_read_line(err_, &len, nullptr, nullptr);
          if (!line) return true;
          log_ += std::string(line) + "\n";
          g_free(line);
          return log_.find(" · кадр ") != std::string::npos;
        },
        30000);
    ASSERT_TRUE(framed && log_.find(" · кадр ") != std::string::npos) << log_;
    ASSERT_TRUE(pumpUntil(*wm_, [&] { return wm_->mapped; }, 5000)) << log_;
    // Let the first frames settle and the UI set the host up (tray, MPRIS).
    pumpUntil(*wm_, [] { return false; }, 600);
    XWindowAttributes a;
    XGetWindowAttributes(display_, wm_->window, &a);
    Window child;
    XTranslateCoordinates(display_, wm_->window, DefaultRootWindow(display_), 0, 0, &x_, &y_, &child);
    width_ = a.width;
  }

  void moveTo(int x, int y) {
    XTestFakeMotionEvent(display_, -1, x_ + x, y_ + y, CurrentTime);
    XFlush(display_);
    pumpUntil(*wm_, [] { return false; }, 30);
  }
  void press(bool down) {
    XTestFakeButtonEvent(display_, 1, down, CurrentTime);
    XFlush(display_);
    pumpUntil(*wm_, [] { return false; }, 40);
  }
  void click(int x, int y) {
    moveTo(x, y);
    press(true);
    press(false);
    pumpUntil(*wm_, [] { return false; }, 350);  // past the double-tap wait
  }
  void drag(int x, int y, int dx) {
    moveTo(x, y);
    press(true);
    for (int i = 1; i <= 6; ++i) moveTo(x + dx * i / 6, y + 2);
    press(false);
  }
  // One pixel of the window as the X server holds it (0xRRGGBB).
  unsigned long pixelAt(int x, int y) {
    XImage* img = XGetImage(display_, wm_->window, x, y, 1, 1, AllPlanes, ZPixmap);
    if (!img) return 0xFFFFFFFF;
    const unsigned long p = XGetPixel(img, 0, 0) & 0xFFFFFF;
    XDestroyImage(img);
    return p;
  }
  // _NET_WM_MOVERESIZE requests of one direction so far.
  int moveResizes(long direction) const {
    int n = 0;
    for (const auto& m : wm_->of("_NET_WM_MOVERESIZE")) n += m.data.l[2] == direction;
    return n;
  }
  bool waitFor(const char* type, size_t count) {
    return pumpUntil(*wm_, [&] { return wm_->of(type).size() >= count; }, 5000);
  }

  void quit() {
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    GVariant* r = bus ? g_dbus_connection_call_sync(bus, kMprisName, "/org/mpris/MediaPlayer2",
                                                    "org.mpris.MediaPlayer2", "Quit", nullptr, nullptr,
                                                    G_DBUS_CALL_FLAGS_NONE, 2000, nullptr, nullptr)
                      : nullptr;
    if (r) g_variant_unref(r);
    if (bus) g_object_unref(bus);
    bool exited = false;
    g_subprocess_wait_async(
        child_, nullptr, [](GObject*, GAsyncResult*, gpointer done) { *static_cast<bool*>(done) = true; },
        &exited);
    if (!pumpUntil(*wm_, [&] { return exited; }, 5000)) g_subprocess_force_exit(child_);
    pumpUntil(*wm_, [&] { return exited; }, 5000);
  }

  OwnXServer server_;
  zevo::test::DbusSession bus_;
  zevo::test::TempDir home_;
  Display* display_ = nullptr;
  std::optional<RecordingWm> wm_;
  GSubprocess* child_ = nullptr;
  GDataInputStream* err_ = nullptr;
  std::string log_;
  int x_ = 0, y_ = 0, width_ = 0;
};

TEST_F(ShellProgram, CaptionButtonsTitleStripAndBordersReachTheWindowManagerThroughTheHost) {
  start();
  if (HasFatalFailure()) return;
  ASSERT_EQ(width_, 1280) << log_;
  // The shell is what the window shows: the selected home entry on the
  // default preset's primary colour, the bare surface left of the sidebar.
  EXPECT_EQ(pixelAt(20, 113), 0x9B7BFFu);
  EXPECT_EQ(pixelAt(3, 500), 0x07070Bu);

  // Minimise: the host iconifies (ICCCM WM_CHANGE_STATE, IconicState).
  click(width_ - 115, 16);
  ASSERT_TRUE(waitFor("WM_CHANGE_STATE", 1)) << log_;
  EXPECT_EQ(wm_->of("WM_CHANGE_STATE")[0].data.l[0], kIconicState);
  EXPECT_EQ(wm_->of("WM_CHANGE_STATE")[0].window, wm_->window);

  // Maximise: the host asks to add both maximised states.
  click(width_ - 69, 16);
  ASSERT_TRUE(waitFor("_NET_WM_STATE", 1)) << log_;
  const auto state = wm_->of("_NET_WM_STATE").back();
  EXPECT_EQ(state.data.l[0], 1);  // _NET_WM_STATE_ADD
  EXPECT_EQ(Atom(state.data.l[1]), wm_->atom("_NET_WM_STATE_MAXIMIZED_VERT"));
  EXPECT_EQ(Atom(state.data.l[2]), wm_->atom("_NET_WM_STATE_MAXIMIZED_HORZ"));

  // A drag on the title strip is a window move; one on the left border a
  // resize from the left edge.
  // (GDK follows each with a cancel once the button is released.)
  drag(500, 14, 60);
  EXPECT_TRUE(pumpUntil(*wm_, [&] { return moveResizes(kMoveResizeMove) == 1; }, 5000)) << log_;
  drag(2, 400, -40);
  EXPECT_TRUE(pumpUntil(*wm_, [&] { return moveResizes(kMoveResizeLeft) == 1; }, 5000)) << log_;
  // The top-right corner belongs to the close button: no resize from there.
  drag(width_ - 2, 2, 30);
  pumpUntil(*wm_, [] { return false; }, 300);
  EXPECT_EQ(moveResizes(kMoveResizeTopRight), 0);

  // Close: the main shell's button closes the window, which the host hides
  // to the tray (close-to-tray is on by default); the program keeps running.
  const int unmaps = wm_->unmaps;
  click(width_ - 23, 16);
  EXPECT_TRUE(pumpUntil(*wm_, [&] { return wm_->unmaps > unmaps; }, 5000)) << log_;
  EXPECT_EQ(g_subprocess_get_identifier(child_) != nullptr, true) << "still running";
}

}  // namespace
}  // namespace zevo::ui
