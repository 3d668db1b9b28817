#pragma once
// A process run to its end with its output captured, for the tests of the
// test runner itself: the launcher (ZEVO_TEST_LAUNCHER) running a shell
// script, what it does with sanitizer reports, scripts/run-tests.
#include <gio/gio.h>

#include <filesystem>
#include <string>
#include <vector>

namespace zevo::test {

struct CapturedRun {
  int status = -1;  // the exit status
  std::string out;  // standard output and error
};

// Runs `argv` (with TMPDIR `tmp` when not empty) and reads its output to the
// end: a process left holding it would keep this waiting, as it kept ctest.
inline CapturedRun run_captured(std::vector<const char*> argv,
                                const std::filesystem::path& tmp = {}) {
  GSubprocessLauncher* l = g_subprocess_launcher_new(
      GSubprocessFlags(G_SUBPROCESS_FLAGS_STDOUT_PIPE | G_SUBPROCESS_FLAGS_STDERR_MERGE));
  if (!tmp.empty()) g_subprocess_launcher_setenv(l, "TMPDIR", tmp.c_str(), TRUE);
  argv.push_back(nullptr);
  GSubprocess* p = g_subprocess_launcher_spawnv(l, argv.data(), nullptr);
  g_object_unref(l);
  CapturedRun r;
  if (!p) return r;
  char* out = nullptr;
  g_subprocess_communicate_utf8(p, nullptr, nullptr, &out, nullptr, nullptr);
  r.out = out ? out : "";
  g_free(out);
  r.status = g_subprocess_get_if_exited(p) ? g_subprocess_get_exit_status(p) : -1;
  g_object_unref(p);
  return r;
}

#ifdef ZEVO_TEST_LAUNCHER
// The launcher running `script` under /bin/sh, with TMPDIR `tmp`.
inline CapturedRun run_in_launcher(const std::string& script, const std::filesystem::path& tmp) {
  return run_captured({ZEVO_TEST_LAUNCHER, "/bin/sh", "-c", script.c_str()}, tmp);
}
#endif

}  // namespace zevo::test
