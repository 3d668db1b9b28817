// The display opened before the application runs: no OpenGL loaded, GDK_GL
// left as the user had it. Each test runs in a process of its own (ctest), so
// each opens GTK's display afresh.
#include "host/process_setup.h"

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <thread>

#include "tests/support/needs.h"
// Last: Xlib's macros (None, Bool) break the headers above.
#include <X11/Xlib.h>
#include <gdk/gdkx.h>

namespace zevo::host {
namespace {

bool mapped(const std::string& library) {
  std::ifstream maps("/proc/self/maps");
  for (std::string line; std::getline(maps, line);)
    if (line.find(library) != std::string::npos) return true;
  return false;
}

// Whether GDK will make an OpenGL context for a window on its display.
bool glContextAvailable() {
  GdkWindowAttr attr{};
  attr.width = 16;
  attr.height = 16;
  attr.wclass = GDK_INPUT_OUTPUT;
  attr.window_type = GDK_WINDOW_TOPLEVEL;
  GdkWindow* window = gdk_window_new(nullptr, &attr, 0);
  GError* error = nullptr;
  GdkGLContext* context = gdk_window_create_gl_context(window, &error);
  const bool ok = context && gdk_gl_context_realize(context, &error);
  if (context) g_object_unref(context);
  g_clear_error(&error);
  gdk_window_destroy(window);
  return ok;
}

class ProcessSetup : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!zevo::test::available(g_getenv("DISPLAY") != nullptr, "a display (DISPLAY, xvfb-run)"))
      GTEST_SKIP() << "needs a display (xvfb-run)";
    g_unsetenv("GDK_GL");
  }
};

TEST_F(ProcessSetup, OpensTheDisplayWithoutOpenGlAndRestoresTheEnvironment) {
  open_display_without_gl();
  ASSERT_NE(gdk_display_get_default(), nullptr);
  EXPECT_EQ(g_getenv("GDK_GL"), nullptr) << "programs we start get the environment we were given";
  EXPECT_FALSE(mapped("libGLX_mesa")) << "Mesa stays out of the process";
  EXPECT_FALSE(mapped("swrast_dri"));
  EXPECT_FALSE(mapped("libLLVM"));
  EXPECT_FALSE(glContextAvailable());
}

// The reference for the test above: on this display, a plain GTK start does
// load OpenGL, so its absence there is the setup's doing.
TEST_F(ProcessSetup, APlainGtkStartOnTheSameDisplayLoadsOpenGl) {
  ASSERT_TRUE(gtk_init_check(nullptr, nullptr));
  if (!glContextAvailable()) GTEST_SKIP() << "this X server offers no GLX";
  EXPECT_TRUE(mapped("libGLX_mesa"));
}

// The red of a new window's theme background: Adwaita's dark variant paints
// it near 0.2, the light one near 0.96.
double windowBackgroundRed() {
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  GdkRGBA* background = nullptr;
  gtk_style_context_get(gtk_widget_get_style_context(window), GTK_STATE_FLAG_NORMAL,
                        "background-color", &background, nullptr);
  const double red = background ? background->red : -1;
  if (background) gdk_rgba_free(background);
  gtk_widget_destroy(window);
  return red;
}

TEST_F(ProcessSetup, TheFirstThemeParseIsTheDarkVariant) {
  prefer_dark_theme_from_the_start();
  open_display_without_gl();
  gboolean dark = FALSE;
  g_object_get(gtk_settings_get_default(), "gtk-application-prefer-dark-theme", &dark, nullptr);
  EXPECT_TRUE(dark) << "nothing left to set, so nothing is parsed again";
  EXPECT_LT(windowBackgroundRed(), 0.5);
}

// The reference: without it GTK starts with the light variant.
TEST_F(ProcessSetup, APlainGtkStartParsesTheLightVariant) {
  ASSERT_TRUE(gtk_init_check(nullptr, nullptr));
  EXPECT_GT(windowBackgroundRed(), 0.5);
}

TEST_F(ProcessSetup, LeavesTheUsersOwnGdkGlChoiceInPlace) {
  g_setenv("GDK_GL", "always", TRUE);
  open_display_without_gl();
  EXPECT_STREQ(g_getenv("GDK_GL"), "always");
}

// libX11 opens libXcursor with dlopen the first time a bitmap is made, as
// GDK does for the window icon's mask at the window's realize. Opened before,
// a bitmap made while another thread holds the loader's lock (a library's
// constructor runs under it, as the preloaded core's libraries' do) does not
// wait for it; the process would otherwise wait until its alarm, since the
// constructor is let go only once the bitmap is made.
TEST_F(ProcessSetup, ABitmapMadeWhileALibraryLoadsDoesNotWaitForTheLoader) {
  auto makeABitmapWhileALibraryLoads = [] {
    alarm(10);
    open_display_without_gl();
    open_x_cursor_library();
    int release[2], began[2];
    if (pipe(release) != 0 || pipe(began) != 0) _exit(2);
    setenv("KIT_TEST_RELEASE_FD", std::to_string(release[0]).c_str(), 1);
    setenv("KIT_TEST_BLOCKING_BEGAN_FD", std::to_string(began[1]).c_str(), 1);
    std::thread([] { dlopen(KIT_TEST_MODULE_BLOCKING_LIBRARY, RTLD_NOW | RTLD_LOCAL); }).detach();
    char byte = 0;
    if (read(began[0], &byte, 1) != 1) _exit(3);
    Display* x = GDK_DISPLAY_XDISPLAY(gdk_display_get_default());
    XFreePixmap(x, XCreatePixmap(x, DefaultRootWindow(x), 1, 1, 1));
    XSync(x, False);
    (void)!write(release[1], &byte, 1);
    _exit(0);
  };
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(makeABitmapWhileALibraryLoads(), ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace zevo::host
