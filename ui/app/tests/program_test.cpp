// The real zevo_music with the real libzevo_ui.so under Xvfb, on a private
// session bus and private XDG folders: start-up logs its timed phases and
// the first frame, a setting stored between two runs is read by the second,
// and an MPRIS2 Quit saves playback first and ends the program with status 0.
#include <gio/gio.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>

#include <chrono>
#include <regex>
#include <string>

#include "tests/support/dbus_session.h"
#include "tests/support/needs.h"
#include "tests/support/temp_dir.h"
#include "toolkit/async/task.h"
#include "ui/base/native/core_api.h"
#include "ui/base/native/native_core.h"

namespace zevo::ui {
namespace {

constexpr const char* kMprisName = "org.mpris.MediaPlayer2.RedaDarur";

bool pumpUntil(const std::function<bool()>& done, int ms) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    g_main_context_iteration(nullptr, FALSE);
    g_usleep(2000);
  }
  return true;
}

struct ProgramRun {
  std::string log;
  bool exitedCleanly = false;
};

// Starts the program, waits for its start-up summary with the first frame,
// asks it to quit over MPRIS2 and collects its log.
ProgramRun runProgram(const zevo::test::TempDir& home) {
  ProgramRun run;
  GSubprocessLauncher* launcher = g_subprocess_launcher_new(G_SUBPROCESS_FLAGS_STDERR_PIPE);
  // The program ends with the test: left running, it would hold ctest's
  // output pipe open and stall the whole run.
  g_subprocess_launcher_set_child_setup(
      launcher, [](gpointer) { prctl(PR_SET_PDEATHSIG, SIGTERM); }, nullptr, nullptr);
  g_subprocess_launcher_set_cwd(launcher, home.path().c_str());
  g_subprocess_launcher_setenv(launcher, "HOME", home.path().c_str(), TRUE);
  for (const char* var : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"}) {
    g_subprocess_launcher_setenv(launcher, var, (home / var).c_str(), TRUE);
  }
  const char* argv[] = {ZEVO_BIN_DIR "/zevo_music", nullptr};
  GError* error = nullptr;
  GSubprocess* child = g_subprocess_launcher_spawnv(launcher, argv, &error);
  g_object_unref(launcher);
  if (!child) {
    ADD_FAILURE() << error->message;
    g_error_free(error);
    return run;
  }
  GDataInputStream* err = g_data_input_stream_new(g_subprocess_get_stderr_pipe(child));
  const bool summary = pumpUntil(
      [&] {
        gsize len = 0;
        char* line = g_data_input_stream_read_line(err, &len, nullptr, nullptr);
        if (!line) return true;  // the program ended
        run.log += std::string(line) + "\n";
        g_free(line);
        return run.log.find(" · кадр ") != std::string::npos;
      },
      20000);
  EXPECT_TRUE(summary) << run.log;

  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
  bool quitSent = false;
  pumpUntil(
      [&] {
        GVariant* r = g_dbus_connection_call_sync(
            bus, kMprisName, "/org/mpris/MediaPlayer2", "org.mpris.MediaPlayer2", "Quit", nullptr,
            nullptr, G_DBUS_CALL_FLAGS_NONE, 2000, nullptr, nullptr);
        if (r) g_variant_unref(r);
        quitSent = r != nullptr;
        return quitSent;
      },
      10000);
  EXPECT_TRUE(quitSent) << "the UI enables MPRIS2 once started";
  if (!quitSent) g_subprocess_force_exit(child);
  bool exited = false;
  g_subprocess_wait_async(
      child, nullptr,
      [](GObject*, GAsyncResult*, gpointer done) { *static_cast<bool*>(done) = true; }, &exited);
  EXPECT_TRUE(pumpUntil([&] { return exited; }, 10000));
  run.exitedCleanly =
      exited && g_subprocess_get_if_exited(child) && g_subprocess_get_exit_status(child) == 0;
  // What it wrote while quitting; the pipe ends with the program.
  while (exited) {
    gsize len = 0;
    char* line = g_data_input_stream_read_line(err, &len, nullptr, nullptr);
    if (!line) break;
    run.log += std::string(line) + "\n";
    g_free(line);
  }
  g_object_unref(err);
  g_object_unref(child);
  g_object_unref(bus);
  return run;
}

TEST(AppProgram, StartsInTimedPhasesAndReadsWhatWasStored) {
  if (!zevo::test::available(g_getenv("DISPLAY") != nullptr, "a display (DISPLAY, xvfb-run)"))
    GTEST_SKIP() << "needs a display (xvfb-run)";
  zevo::test::DbusSession bus;
  zevo::test::TempDir home;

  ProgramRun first = runProgram(home);
  EXPECT_TRUE(first.exitedCleanly) << first.log;
  // MPRIS2 Quit went through the host, which let the UI save playback first.
  EXPECT_NE(first.log.find("[app] quit: playback saved"), std::string::npos) << first.log;
  const std::regex summary(
      R"(\[app\] startup: core \d+( · (proxy|account|library|audio) \d+){4} · кадр \d+)");
  EXPECT_TRUE(std::regex_search(first.log, summary)) << first.log;
  for (const char* phase : {"proxy ", "account ", "library ", "audio "})
    EXPECT_NE(first.log.find(phase), std::string::npos) << phase;
  EXPECT_NE(first.log.find("preferences: language ru, accent violet, theme obsidian_violet"),
            std::string::npos)
      << first.log;

  // Between the runs, store the language through the same core and store.
  const auto dataDir = home / "XDG_DATA_HOME" / "com.quorvan.zevo_music";
  g_setenv("ZEVO_CORE_PATH", ZEVO_BIN_DIR, TRUE);
  kit::block_on([](std::string dir) -> kit::Task<void> {
    co_await native::NativeCore::instance().init();
    co_await native::initLibrary(dir);
    co_await native::setSetting("ui_lang", "en");
    co_await native::setSetting("ui_accent", "green");
  }(dataDir.string()));
  native::NativeCore::instance().shutdown();

  ProgramRun second = runProgram(home);
  EXPECT_TRUE(second.exitedCleanly) << second.log;
  EXPECT_NE(second.log.find("preferences: language en, accent green, theme custom"),
            std::string::npos)
      << second.log;
  EXPECT_TRUE(std::regex_search(second.log, summary)) << second.log;
}

}  // namespace
}  // namespace zevo::ui
