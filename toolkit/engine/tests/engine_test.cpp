#include "toolkit/engine/engine.h"

#include <dlfcn.h>
#include <gmodule.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <map>
#include <optional>
#include <string>

#include "tests/support/main_loop.h"
#include "tests/support/needs.h"
#include "tests/support/temp_dir.h"
#include "toolkit/channel/method_channel.h"
#include "toolkit/engine/ui_entry.h"
#include "toolkit/engine/view_host.h"

namespace zevo::kit {
namespace {

using zevo::test::pump_until;

TEST(EngineProject, EnvironmentSwitchesCountOnlyExactlyOne) {
  struct Case {
    const char* impeller;
    const char* merge;
    bool want_impeller;
    UiThreadPolicy want_policy;
  } cases[] = {
      {nullptr, nullptr, false, UiThreadPolicy::kRunOnSeparateThread},
      {"1", "1", true, UiThreadPolicy::kDefault},
      {"true", "yes", false, UiThreadPolicy::kRunOnSeparateThread},
      {"0", "1", false, UiThreadPolicy::kDefault},
      {"1 ", "", false, UiThreadPolicy::kRunOnSeparateThread},
  };
  for (const auto& c : cases) {
    std::map<std::string, const char*> env{{"ZEVO_ENABLE_IMPELLER", c.impeller},
                                           {"ZEVO_MERGE_UI_THREAD", c.merge}};
    EngineProject p;
    p.apply_environment_switches([&](const char* name) { return env[name]; });
    EXPECT_EQ(p.enable_impeller(), c.want_impeller) << (c.impeller ? c.impeller : "unset");
    EXPECT_EQ(p.ui_thread_policy(), c.want_policy) << (c.merge ? c.merge : "unset");
  }
}

TEST(UiLibrary, DefaultPathIsBesideTheExecutableWhateverTheCurrentDirectory) {
  char exe[4096];
  ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
  ASSERT_GT(n, 0);
  exe[n] = 0;
  std::filesystem::path want = std::filesystem::path(exe).parent_path() / "libzevo_ui.so";
  test::TempDir dir;
  auto old = std::filesystem::current_path();
  std::filesystem::current_path(dir.path());
  test::write_file(dir / "libzevo_ui.so", "not a library");
  EXPECT_EQ(default_ui_library_path(), want);
  std::filesystem::current_path(old);
}

TEST(UiLibrary, RefusesRelativePathsAndReportsWhyItFailed) {
  auto relative = UiLibrary::open("libzevo_ui.so");
  ASSERT_FALSE(relative);
  EXPECT_NE(relative.error().find("not absolute"), std::string::npos);

  auto missing = UiLibrary::open("/nonexistent/libzevo_ui.so");
  ASSERT_FALSE(missing);
  EXPECT_NE(missing.error().find("cannot open"), std::string::npos);

  auto no_entry = UiLibrary::open(KIT_TEST_NO_ENTRY_LIBRARY);
  ASSERT_FALSE(no_entry);
  EXPECT_NE(no_entry.error().find("zevo_ui_main"), std::string::npos);
}

class EngineGtk : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!zevo::test::available(gtk_init_check(nullptr, nullptr), "a display GTK can open"))
      GTEST_SKIP() << "no display";
  }
};

TEST(UiLibrary, PreloadKeepsLibrariesLoadedAndSkipsMissingOrRelativePaths) {
  ASSERT_EQ(dlopen(KIT_TEST_NO_ENTRY_LIBRARY, RTLD_NOW | RTLD_NOLOAD), nullptr);
  preload_libraries({"/nonexistent/libnothing.so", "libnothing.so", KIT_TEST_NO_ENTRY_LIBRARY});
  void* loaded = nullptr;
  for (int i = 0; i < 500 && !loaded; ++i) {
    loaded = dlopen(KIT_TEST_NO_ENTRY_LIBRARY, RTLD_NOW | RTLD_NOLOAD);
    if (!loaded) usleep(10'000);
  }
  ASSERT_NE(loaded, nullptr);
  dlclose(loaded);
}

TEST(UiLibrary, PreloadDoesNotDeadlockWithAModuleOpenedMeanwhile) {
  // The preloaded library's constructor opens a module while the loader's
  // lock is held; this thread opens a module at that moment. With a plain
  // dlopen on the preload thread the two threads wait on each other for ever.
  preload_libraries({KIT_TEST_MODULE_CTOR_LIBRARY});
  usleep(40'000);
  GModule* other = g_module_open(KIT_TEST_UI_LIBRARY, G_MODULE_BIND_LOCAL);
  ASSERT_NE(other, nullptr) << g_module_error();
  g_module_close(other);
}

TEST(UiLibrary, OpeningALibraryWhileThePreloadHoldsGModulesLockDoesNotDeadlock) {
  // The preload thread holds GModule's lock and waits for the loader's while
  // this thread opens the library, whose constructor opens a module through
  // GModule (libsoup's does). Opened with a plain dlopen, the library took
  // the loader's lock first and the two threads waited on each other for
  // ever: the program's start-up hung before its first log line.
  auto openWhileThePreloadHoldsTheLock = [] {
    alarm(20);
    int holding[2], began[2];
    if (pipe(holding) != 0 || pipe(began) != 0) _exit(2);
    setenv("KIT_TEST_HOLDING_FD", std::to_string(holding[1]).c_str(), 1);
    setenv("KIT_TEST_CTOR_BEGAN_FD", std::to_string(began[1]).c_str(), 1);
    setenv("KIT_TEST_CTOR_BEGAN_WAIT_FD", std::to_string(began[0]).c_str(), 1);
    preload_libraries({KIT_TEST_MODULE_HOLDING_LIBRARY});
    char byte = 0;
    if (read(holding[0], &byte, 1) != 1) _exit(3);
    // It has no entry point: the open returns that reason once it loaded.
    auto opened = UiLibrary::open(KIT_TEST_MODULE_CTOR_LIBRARY);
    _exit(!opened && opened.error().find("no entry point") != std::string::npos ? 0 : 4);
  };
  // In a process of its own: a deadlocked one ends at its alarm.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(openWhileThePreloadHoldsTheLock(), ::testing::ExitedWithCode(0), "");
}

TEST_F(EngineGtk, RunsTheLibraryEntryWithMessengerAndArguments) {
  EngineProject project;
  project.set_ui_library_path(KIT_TEST_UI_LIBRARY);
  project.set_entry_arguments({"--x", "redadarur://p/1"});
  Engine engine(std::move(project));
  g_object_ref_sink(engine.view());
  ASSERT_TRUE(engine.run());
  EXPECT_FALSE(engine.run()) << "the UI starts once";

  MethodChannel channel(engine.messenger(), "test/ui");
  std::optional<MethodResponse> reply;
  channel.invoke_method("ping", {}, [&](MethodResponse r) { reply = std::move(r); });
  ASSERT_TRUE(pump_until([&] { return reply.has_value(); }));
  EXPECT_EQ(std::get<MethodSuccess>(*reply).result,
            EncodableValue(EncodableList{"--x", "redadarur://p/1"}));
  g_object_unref(engine.view());
}

TEST_F(EngineGtk, FailingEntryIsReported) {
  EngineProject project;
  project.set_entry_point([](UiEntry&) { return 3; });
  Engine engine(std::move(project));
  g_object_ref_sink(engine.view());
  auto r = engine.run();
  ASSERT_FALSE(r);
  EXPECT_NE(r.error().find("status 3"), std::string::npos);
  g_object_unref(engine.view());
}

struct CountingDelegate : ViewDelegate {
  int painted = 0;
  int last_width = 0, last_height = 0;
  void paint(cairo_t*, int w, int h) override {
    ++painted;
    last_width = w;
    last_height = h;
  }
};

TEST_F(EngineGtk, FirstFrameIsDrawnOffScreenBeforeTheWindowIsShown) {
  CountingDelegate delegate;
  ViewHost* host = nullptr;
  EngineProject project;
  project.set_entry_point([&](UiEntry& e) {
    host = e.view;
    e.view->set_delegate(&delegate);
    return 0;
  });
  Engine engine(std::move(project));
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), 320, 200);
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(engine.view()));
  int first_frames = 0;
  g_signal_connect(engine.view(), "first-frame",
                   G_CALLBACK(+[](KitView*, gpointer n) { ++*static_cast<int*>(n); }),
                   &first_frames);
  ASSERT_TRUE(engine.run());
  bool post_frame_ran = false;
  host->add_post_frame_callback([&] { post_frame_ran = true; });
  ASSERT_TRUE(pump_until([&] { return first_frames == 1; }));
  EXPECT_FALSE(gtk_widget_get_visible(window));
  EXPECT_EQ(delegate.painted, 1);
  EXPECT_EQ(delegate.last_width, 320);
  EXPECT_EQ(delegate.last_height, 200);
  EXPECT_TRUE(post_frame_ran);

  host->schedule_frame();
  ASSERT_TRUE(pump_until([&] { return delegate.painted == 2; }));
  EXPECT_EQ(first_frames, 1) << "first-frame fires once";
  EXPECT_EQ(host->frame_count(), 2);

  gtk_widget_destroy(window);
  // The UI's view host outlives the widget and turns into a no-op.
  host->schedule_frame();
  EXPECT_EQ(host->frame_count(), 0);
}

// A frame asked for while the window is shown, and then hidden before it was
// drawn, is drawn off screen: what waits for it (post-frame callbacks) runs.
TEST_F(EngineGtk, AFrameAskedForOnScreenComesOffScreenOnceTheWindowIsHidden) {
  CountingDelegate delegate;
  ViewHost* host = nullptr;
  EngineProject project;
  project.set_entry_point([&](UiEntry& e) {
    host = e.view;
    e.view->set_delegate(&delegate);
    return 0;
  });
  Engine engine(std::move(project));
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), 320, 200);
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(engine.view()));
  gtk_widget_show_all(window);
  ASSERT_TRUE(engine.run());
  ASSERT_TRUE(pump_until([&] { return gtk_widget_get_mapped(window) && delegate.painted >= 1; }));
  const int painted = delegate.painted;
  bool post_frame_ran = false;
  host->add_post_frame_callback([&] { post_frame_ran = true; });
  gtk_widget_hide(window);
  ASSERT_TRUE(pump_until([&] { return post_frame_ran; }));
  EXPECT_EQ(delegate.painted, painted + 1);
  EXPECT_EQ(delegate.last_width, 320);
  gtk_widget_destroy(window);
}

}  // namespace
}  // namespace zevo::kit
