// The launcher every test runs through: a private home and temp folder that
// go with the test whatever its end, and nothing of the test left running.
#include <gio/gio.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>

#include "tests/support/temp_dir.h"
#include "tests/support/tests/launcher_run.h"

namespace zevo::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Splits at the first '=' only, so "bus=unix:path=/x" gives the key bus with the value
// unix:path=/x. Lines without one are ignored, and a repeated key keeps its last value.
std::map<std::string, std::string> lines(const std::string& text) {
  std::map<std::string, std::string> kv;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line))
    if (auto eq = line.find('='); eq != std::string::npos)
      kv[line.substr(0, eq)] = line.substr(eq + 1);
  return kv;
}

// Polls for up to 5 seconds, because a killed process can take a moment to disappear.
bool gone(pid_t pid) {
  // Gone, or a zombie its new parent has yet to reap.
  for (auto deadline = std::chrono::steady_clock::now() + 5s;
       std::chrono::steady_clock::now() < deadline; std::this_thread::sleep_for(20ms)) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) return true;
    // The line reads like "42 (sleep) Z 1 ...". The name in parentheses may itself hold spaces or
    // a ')', so the state letter is found two characters after the last ')'.
    if (line.substr(line.rfind(')') + 2, 1) == "Z") return true;
  }
  return false;
}

TEST(TestLauncher, TheTestRunsInAPrivateHomeInsideItsOwnTempFolder) {
  TempDir tmp;
  // The eval expands each variable by its name: with v=HOME it runs echo HOME=$HOME. The result is
  // one key=value line per variable for lines() to read.
  const CapturedRun r = run_in_launcher(
      "for v in TMPDIR HOME XDG_CONFIG_HOME XDG_DATA_HOME XDG_STATE_HOME XDG_CACHE_HOME "
      "XDG_RUNTIME_DIR FONTCONFIG_FILE; do eval echo $v=\\$$v; done; "
      "stat -c 'runtime=%a' \"$XDG_RUNTIME_DIR\"; test -d \"$XDG_CONFIG_HOME\" && echo config=made",
      tmp.path());
  ASSERT_EQ(r.status, 0) << r.out;
  auto env = lines(r.out);
  const fs::path dir = env["TMPDIR"];
  EXPECT_EQ(dir.parent_path(), tmp.path()) << r.out;
  EXPECT_TRUE(dir.filename().string().starts_with("zevo-test-")) << dir;
  for (const char* var : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME",
                          "XDG_CACHE_HOME", "XDG_RUNTIME_DIR"}) {
    EXPECT_TRUE(env[var].starts_with(dir.string() + "/")) << var << "=" << env[var];
    // An unset HOME is compared as an empty string, because a null pointer can't be compared with
    // a std::string.
    EXPECT_NE(env[var], std::getenv("HOME") ? std::getenv("HOME") : "") << var;
  }
  // The XDG rules want the runtime folder open to its owner alone.
  EXPECT_EQ(env["runtime"], "700");
  EXPECT_EQ(env["config"], "made");
  EXPECT_TRUE(env["FONTCONFIG_FILE"].ends_with("test-fonts/fonts.conf")) << env["FONTCONFIG_FILE"];
  // The launcher has returned by now while tmp still stands, so only the launcher's own cleanup
  // can have removed the folder.
  EXPECT_FALSE(fs::exists(dir)) << "the folder outlived the test";
}

// yt-dlp is not the project's: a test finds the run's stand-in first on its
// PATH, which refuses at once, whether the machine has one or not.
TEST(TestLauncher, TheTestFindsAStandInForYtDlpAndNeverTheMachines) {
  TempDir tmp;
  const CapturedRun r = run_in_launcher(
      "echo TMPDIR=$TMPDIR; echo found=$(command -v yt-dlp); yt-dlp --version; "
      "echo status=$?",
      tmp.path());
  // The script's last command is an echo, so the whole exits with 0 although yt-dlp itself
  // returned 1.
  ASSERT_EQ(r.status, 0) << r.out;
  auto out = lines(r.out);
  // With an empty TMPDIR the prefix below would be just "/", which any absolute path starts with.
  ASSERT_FALSE(out["TMPDIR"].empty()) << r.out;
  EXPECT_TRUE(out["found"].starts_with(out["TMPDIR"] + "/")) << r.out;
  EXPECT_EQ(out["status"], "1") << r.out;
  EXPECT_NE(r.out.find("never the machine's"), std::string::npos) << r.out;
}

// Whatever bus the runner offers (dbus-run-session's starts the desktop's
// services with the real home), the test gets one of its own that starts
// nothing.
TEST(TestLauncher, TheTestHasASessionBusOfItsOwnThatStartsNoService) {
  TempDir tmp;
  // dbus-send prints the error to stderr, hence the 2>&1. grep -o then cuts it down to the one
  // word on its own line, which is why the check below looks for it between newlines.
  const CapturedRun r = run_in_launcher(
      "echo bus=$DBUS_SESSION_BUS_ADDRESS; echo run=$XDG_RUNTIME_DIR; "
      "dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus "
      "org.freedesktop.DBus.StartServiceByName string:org.freedesktop.portal.Documents uint32:0 "
      "2>&1 | grep -o ServiceUnknown",
      tmp.path());
  auto env = lines(r.out);
  const char* outer = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  EXPECT_NE(env["bus"], outer ? outer : "") << r.out;
  EXPECT_TRUE(env["bus"].starts_with("unix:path=" + env["run"] + "/")) << r.out;
  EXPECT_NE(r.out.find("\nServiceUnknown\n"), std::string::npos) << r.out;
  // The private bus runs beside the test, yet it must not be reported as something the test left
  // behind.
  EXPECT_EQ(r.out.find("left running"), std::string::npos) << r.out;
}

TEST(TestLauncher, TheFolderGoesAndTheStatusComesBackHoweverTheTestEnds) {
  struct Case {
    const char* name;
    std::string script;
    int status;
  };
  // Each leaves things in its folder first, locked ones included.
  const std::string fill =
      "mkdir -p \"$TMPDIR/zevo-test-inner/locked/deep\" && echo x > "
      "\"$TMPDIR/zevo-test-inner/locked/deep/f\" && chmod 0500 \"$TMPDIR/zevo-test-inner/locked\" "
      "&& chmod 0 \"$TMPDIR/zevo-test-inner/locked/deep\"; ";
  // The inner folder is mode 0500 and the one below it mode 0, so an ordinary user can't delete
  // them without changing the modes first. A death by signal comes back the way a shell gives it,
  // 128 plus the signal: 139 for SIGSEGV, 137 for SIGKILL.
  const Case cases[] = {
      {"passed", fill + "exit 0", 0},
      {"failed", fill + "exit 3", 3},
      {"crashed", fill + "kill -SEGV $$", 128 + SIGSEGV},
      {"killed", fill + "kill -KILL $$", 128 + SIGKILL},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir tmp;
    const CapturedRun r = run_in_launcher(c.script, tmp.path());
    EXPECT_EQ(r.status, c.status) << r.out;
    EXPECT_TRUE(fs::is_empty(tmp.path())) << r.out;
  }
}

// At a test's time limit ctest kills the launcher and everything below it
// at once (SIGKILL), so the launcher itself gets no chance to clean up.
TEST(TestLauncher, TheFolderGoesWhenTheLauncherIsKilledWithItsTest) {
  // record lies outside the launcher's TMPDIR, so the pid file survives the cleanup and doesn't
  // disturb the check that tmp is empty.
  TempDir tmp, record;
  const fs::path pids = record / "pids";
  // Written under another name and then renamed, so the loop that waits for the file never sees it
  // half written. The final wait keeps the shell alive until it is killed.
  const std::string script = "sleep 300 & echo \"$$ $! $TMPDIR\" > " + pids.string() +
                             ".part && mv " + pids.string() + ".part " + pids.string() + " && wait";
  const char* argv[] = {ZEVO_TEST_LAUNCHER, "/bin/sh", "-c", script.c_str(), nullptr};
  // Started by hand because the test needs a handle on the launcher while it is still running.
  GSubprocessLauncher* l = g_subprocess_launcher_new(G_SUBPROCESS_FLAGS_NONE);
  g_subprocess_launcher_setenv(l, "TMPDIR", tmp.path().c_str(), TRUE);
  GSubprocess* launcher = g_subprocess_launcher_spawnv(l, argv, nullptr);
  g_object_unref(l);
  ASSERT_NE(launcher, nullptr);
  for (auto deadline = std::chrono::steady_clock::now() + 30s;
       !fs::exists(pids) && std::chrono::steady_clock::now() < deadline;)
    std::this_thread::sleep_for(20ms);
  ASSERT_TRUE(fs::exists(pids));
  std::istringstream in(read_file(pids));
  pid_t shell = 0, sleeper = 0;
  std::string dir;
  in >> shell >> sleeper >> dir;
  // Shows that the folder was there before the kill; otherwise its absence afterwards would prove
  // nothing.
  ASSERT_TRUE(fs::is_directory(dir)) << dir;

  // SIGKILL can't be caught, and g_subprocess_force_exit sends the same to the launcher. The wait
  // after it makes sure the launcher has ended before the folder is watched.
  for (pid_t p : {sleeper, shell}) kill(p, SIGKILL);
  g_subprocess_force_exit(launcher);
  g_subprocess_wait(launcher, nullptr, nullptr);
  g_object_unref(launcher);

  // With the launcher dead the removal happens elsewhere and at its own pace, so it is polled for
  // instead of being checked once.
  for (auto deadline = std::chrono::steady_clock::now() + 30s;
       fs::exists(dir) && std::chrono::steady_clock::now() < deadline;)
    std::this_thread::sleep_for(20ms);
  EXPECT_FALSE(fs::exists(dir)) << "the folder outlived the killed test";
  EXPECT_TRUE(fs::is_empty(tmp.path()));
}

TEST(TestLauncher, WhatTheTestLeftRunningEndsWithIt) {
  struct Case {
    const char* name;
    std::string start;  // starts a process, its pid in $!
  };
  // Each sleeps for 300 seconds, so a run that comes back within the 30 allowed below can't have
  // waited for it to end by itself.
  const Case cases[] = {
      // Orphaned when the test ends, holding the test's output.
      {"in the background", "sleep 300 &"},
      {"in a session of its own", "setsid sleep 300 &"},
      {"deaf to SIGTERM", "sh -c 'trap \"\" TERM; sleep 300' &"},
      {"a grandchild", "sh -c 'sleep 300 & wait' &"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir tmp, record;
    const fs::path pids = record / "pids";
    const auto started = std::chrono::steady_clock::now();
    // The short sleep gives the new process time to reach its setsid or its trap before the test
    // ends. The pid is kept in record, since the launcher's folder goes with the test.
    const CapturedRun r =
        run_in_launcher(c.start + " echo $! > " + pids.string() + "; sleep 0.2", tmp.path());
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_LT(std::chrono::steady_clock::now() - started, 30s);
    const pid_t pid = std::stoi(read_file(pids));
    EXPECT_TRUE(gone(pid)) << pid;
    EXPECT_NE(r.out.find("left running by the test"), std::string::npos) << r.out;
    EXPECT_TRUE(fs::is_empty(tmp.path()));
  }
}

TEST(TestLauncher, ATestThatLeavesNothingEndsAtOnceAndQuietly) {
  TempDir tmp;
  const auto started = std::chrono::steady_clock::now();
  const CapturedRun r = run_in_launcher("sh -c 'exit 0'; echo done", tmp.path());
  EXPECT_EQ(r.status, 0);
  // An exact match: the launcher adds no line of its own when nothing was left over.
  EXPECT_EQ(r.out, "done\n");
  // The limit catches a launcher that sits through a grace period with nothing to wait for.
  EXPECT_LT(std::chrono::steady_clock::now() - started, 2s);
}

}  // namespace
}  // namespace zevo::test
