// The display opened before the application runs: no OpenGL loaded, GDK_GL
// left as the user had it. Each test runs in a process of its own (ctest), so
// each opens GTK's display afresh.
#include "host/process_setup.h"

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <fstream>
#include <string>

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
    if (!g_getenv("DISPLAY")) GTEST_SKIP() << "needs a display (xvfb-run)";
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

TEST_F(ProcessSetup, LeavesTheUsersOwnGdkGlChoiceInPlace) {
  g_setenv("GDK_GL", "always", TRUE);
  open_display_without_gl();
  EXPECT_STREQ(g_getenv("GDK_GL"), "always");
}

}  // namespace
}  // namespace zevo::host
