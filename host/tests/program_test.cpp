// The real executable with the real UI library, on the test's own session
// bus: it starts, loads libzevo_ui.so from beside itself (not from the
// current directory), serves MPRIS2 once the UI enabled it, and ends with
// status 0 on MPRIS2 Quit.
#include <gio/gio.h>
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "host/mpris.h"
#include "host/tests/host_harness.h"
#include "tests/support/needs.h"
#include "tests/support/temp_dir.h"

namespace zevo::host::test {
namespace {

bool name_has_owner(GDBusConnection* bus, const char* name) {
  GVariant* r = g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                            "org.freedesktop.DBus", "NameHasOwner",
                                            g_variant_new("(s)", name), nullptr,
                                            G_DBUS_CALL_FLAGS_NONE, 2000, nullptr, nullptr);
  gboolean has = FALSE;
  if (r) {
    g_variant_get(r, "(b)", &has);
    g_variant_unref(r);
  }
  return has;
}

// Waits for the program's MPRIS2 name, lets it run `lingerMs` more, asks it
// to quit over MPRIS2 and expects a clean exit.
void quitOverMpris(GSubprocess* child, int lingerMs = 0) {
  GError* error = nullptr;
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
  ASSERT_NE(bus, nullptr);
  const bool owned = pump_until([&] { return name_has_owner(bus, kMprisBusName); }, 15000);
  EXPECT_TRUE(owned) << "the UI enables MPRIS2 at start";
  if (owned && lingerMs > 0) pump_until([] { return false; }, lingerMs);
  if (owned) {
    GVariant* r = g_dbus_connection_call_sync(bus, kMprisBusName, kMprisObjectPath,
                                              kMprisRootInterface, "Quit", nullptr, nullptr,
                                              G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, &error);
    EXPECT_NE(r, nullptr) << (error ? error->message : "");
    if (r) g_variant_unref(r);
  } else {
    g_subprocess_force_exit(child);
  }
  EXPECT_TRUE(wait_for_clean_exit(child));
  g_object_unref(bus);
}

TEST(HostProgram, StartsFromAnyDirectoryServesMprisAndQuitsOnRequest) {
  if (!zevo::test::available(g_getenv("DISPLAY") != nullptr, "a display (DISPLAY, xvfb-run)"))
    GTEST_SKIP() << "needs a display (xvfb-run)";
  // A decoy in the current directory must not be what gets loaded.
  zevo::test::TempDir cwd;
  zevo::test::write_file(cwd / "libzevo_ui.so", "not a library");
  GError* error = nullptr;
  GSubprocessLauncher* launcher = g_subprocess_launcher_new(G_SUBPROCESS_FLAGS_NONE);
  g_subprocess_launcher_set_cwd(launcher, cwd.path().c_str());
  const char* argv[] = {ZEVO_BIN_DIR "/zevo_music", nullptr};
  GSubprocess* child = g_subprocess_launcher_spawnv(launcher, argv, &error);
  g_object_unref(launcher);
  ASSERT_NE(child, nullptr) << (error ? error->message : "");

  quitOverMpris(child);
}

// A setenv that adds a name moves the environment's array, and a getenv on
// another thread then reads freed memory (under ASan: fontconfig's thread,
// SEGV in getenv, at start-up). The program writes its environment only
// while its main thread is its only one, from the start to its window and
// on. (GTK's application removes DESKTOP_AUTOSTART_ID at its start-up, with
// our threads running; where the name is not set, that changes nothing.)
TEST(HostProgram, TheEnvironmentIsWrittenOnlyBeforeASecondThreadRuns) {
  if (!zevo::test::available(g_getenv("DISPLAY") != nullptr, "a display (DISPLAY, xvfb-run)"))
    GTEST_SKIP() << "needs a display (xvfb-run)";
  zevo::test::TempDir dir;
  const std::string noted = (dir / "env-writes").string();
  GError* error = nullptr;
  GSubprocessLauncher* launcher = g_subprocess_launcher_new(G_SUBPROCESS_FLAGS_NONE);
  g_subprocess_launcher_setenv(launcher, "LD_PRELOAD", ZEVO_ENV_WRITE_WATCH, TRUE);
  g_subprocess_launcher_setenv(launcher, "ZEVO_ENV_WATCH_FILE", noted.c_str(), TRUE);
  // The sanitizer runtime need not come first among the libraries then.
  const char* asan = g_getenv("ASAN_OPTIONS");
  const std::string asanOptions =
      std::string(asan && *asan ? std::string(asan) + ":" : "") + "verify_asan_link_order=0";
  g_subprocess_launcher_setenv(launcher, "ASAN_OPTIONS", asanOptions.c_str(), TRUE);
  g_subprocess_launcher_unsetenv(launcher, "GDK_GL");
  const char* argv[] = {ZEVO_BIN_DIR "/zevo_music", nullptr};
  GSubprocess* child = g_subprocess_launcher_spawnv(launcher, argv, &error);
  g_object_unref(launcher);
  ASSERT_NE(child, nullptr) << (error ? error->message : "");

  // The first frame, its loads and the window's first seconds.
  quitOverMpris(child, 2000);

  std::ifstream in(noted);
  std::stringstream all;
  all << in.rdbuf();
  // GL stays off through GDK_GL, set and removed while the display opens.
  EXPECT_NE(all.str().find("setenv GDK_GL threads 1\n"), std::string::npos) << all.str();
  std::string line, late;
  for (std::istringstream lines(all.str()); std::getline(lines, line);)
    if (!line.ends_with(" threads 1") && !line.ends_with(" absent")) late += line + "\n";
  EXPECT_EQ(late, "") << "written while other threads ran";
}

}  // namespace
}  // namespace zevo::host::test
