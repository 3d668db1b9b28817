// The threads main() starts before the first frame run beside GTK's
// class_inits on the main thread. Each test runs a thread's work while the
// main thread is inside a class_init (holding GType's class-init lock), then
// asks there for the types GTK's class_inits ask for. A thread that needs
// the lock, or holds a type GTK waits for, shows as a child process that
// does not finish in time (a deadlock) or a thread that does not get on.
// Each case runs in a child process of its own, which begins with no type
// registered.
#include <cairo.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <set>
#include <string>
#include <thread>

#include "host/app_icons.h"
#include "host/process_setup.h"
#include "tests/support/dbus_session.h"
#include "tests/support/temp_dir.h"
#include "toolkit/engine/ui_library.h"

namespace zevo::host {
namespace {

using namespace std::chrono_literals;

constexpr int kHung = -1;

// `body`'s exit code in a child process; kHung when it has not ended within
// `limit` (it is killed), or 128 + the signal that ended it.
int inChild(const std::function<int()>& body, std::chrono::seconds limit) {
  const pid_t pid = fork();
  if (pid == 0) {
    int code = 2;
    try {
      code = body();
    } catch (...) {
    }
    _exit(code);
  }
  const auto deadline = std::chrono::steady_clock::now() + limit;
  int status = 0;
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      return kHung;
    }
    std::this_thread::sleep_for(10ms);
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

bool waitFor(const std::function<bool()>& ready, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!ready()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(2ms);
  }
  return true;
}

std::function<void()>& duringClassInit() {
  static std::function<void()> f;
  return f;
}

// Runs `f` inside the class_init of a class of its own, as GTK's run while
// gtk_init makes its classes: GType's class-init lock is held throughout.
void inClassInit(std::function<void()> f) {
  duringClassInit() = std::move(f);
  const GType t = g_type_register_static_simple(
      G_TYPE_OBJECT, "ZevoTestHeldClass", sizeof(GObjectClass),
      [](gpointer, gpointer) { duringClassInit()(); }, sizeof(GObject), nullptr, GTypeFlags(0));
  g_type_class_unref(g_type_class_ref(t));
}

void collect(GType t, std::set<std::string>& out) {
  out.insert(std::string(g_type_name(t)) +
             (G_TYPE_IS_CLASSED(t) && g_type_class_peek(t) ? " (class)" : ""));
  guint n = 0;
  GType* children = g_type_children(t, &n);
  for (guint i = 0; i < n; ++i) collect(children[i], out);
  g_free(children);
}

// Every registered type, and whether its class is initialised.
std::set<std::string> registeredTypes() {
  std::set<std::string> out;
  for (GType f = G_TYPE_MAKE_FUNDAMENTAL(1); f < g_type_fundamental_next();
       f += GType(1) << G_TYPE_FUNDAMENTAL_SHIFT)
    if (g_type_name(f)) collect(f, out);
  return out;
}

// What GTK's class_inits ask for of the libraries the threads use. The
// get_type functions are declared const: through g_type_ensure, as a
// result left unused lets the compiler drop the call.
void askAsGtkDoes() {
  for (GType t :
       {gdk_pixbuf_get_type(), g_icon_get_type(), g_loadable_icon_get_type(), g_task_get_type(),
        g_cancellable_get_type(), g_dbus_connection_get_type(), g_list_model_get_type(),
        pango_context_get_type(), pango_layout_get_type(), pango_font_get_type(),
        pango_font_map_get_type(), pango_attr_list_get_type(), pango_font_description_get_type()})
    g_type_ensure(t);
}

std::string outcome(int code) {
  if (code == kHung) return "hung: a deadlock with the class_init";
  if (code == 0) return "ok";
  return "exit " + std::to_string(code);
}

TEST(StartUpThreads, WindowIconsLoadWhileTheMainThreadIsInAClassInit) {
  zevo::test::TempDir dir;
  const auto png = dir / "icon.png";
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 64, 64);
  ASSERT_EQ(cairo_surface_write_to_png(s, png.c_str()), CAIRO_STATUS_SUCCESS);
  cairo_surface_destroy(s);
  const int code = inChild(
      [&] {
        register_start_up_thread_types();
        const auto before = registeredTypes();
        bool loaded = false;
        std::set<std::string> after;
        inClassInit([&] {
          start_loading_window_icons(png);
          loaded = window_icons_loaded(10s);
          after = registeredTypes();
          askAsGtkDoes();
        });
        if (!loaded) return 3;
        // The thread registered no type and initialised no class.
        after.erase("ZevoTestHeldClass");
        after.erase("ZevoTestHeldClass (class)");
        return after == before ? 0 : 4;
      },
      60s);
  EXPECT_EQ(outcome(code), "ok") << "3: the icons waited for the class_init; 4: the thread "
                                    "registered a type";
}

TEST(StartUpThreads, ThePortalRequestTouchesNoTypeAndFinishesDuringAClassInit) {
  zevo::test::DbusSession session;
  const int code = inChild(
      [&] {
        std::set<std::string> before, after;
        std::atomic<bool> done{false};
        inClassInit([&] {
          before = registeredTypes();
          start_desktop_portal([&] { done = true; });
          waitFor([&] { return done.load(); }, 20s);
          after = registeredTypes();
          askAsGtkDoes();
        });
        if (!done) return 3;
        return before == after ? 0 : 4;
      },
      60s);
  EXPECT_EQ(outcome(code), "ok") << "3: the request waited for the class_init; 4: it registered a "
                                    "type";
}

TEST(StartUpThreads, ThePreloadAndItsTextStylesGetOnDuringAClassInit) {
  const std::filesystem::path ui = std::filesystem::path(ZEVO_BIN_DIR) / "libzevo_ui.so";
  ASSERT_TRUE(std::filesystem::is_regular_file(ui)) << ui;
  // With a service, the preload also checks its address and opens the
  // keyring's and HTTP client's libraries.
  zevo::test::EnvGuard service("ZEVO_SERVICE_URL", "http://127.0.0.1:9");
  const int code = inChild(
      [&] {
        register_start_up_thread_types();
        start_font_setup();
        bool opened = false, fontsReached = false;
        inClassInit([&] {
          kit::preload_libraries({ui});
          // Waits for the preload to finish, as the application's start does.
          opened = kit::UiLibrary::open(ui).has_value();
          // The text styles' thread gets as far as the fonts themselves
          // (their fontsets are Pango's private type, registered where made).
          fontsReached = waitFor([] { return g_type_from_name("PangoFcFontset") != 0; }, 20s);
          askAsGtkDoes();
        });
        if (!opened) return 3;
        return fontsReached ? 0 : 4;
      },
      90s);
  EXPECT_EQ(outcome(code), "ok") << "3: the UI library did not open; 4: the text styles waited "
                                    "for the class_init";
}

}  // namespace
}  // namespace zevo::host
