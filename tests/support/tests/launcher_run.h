#pragma once
// The test launcher (ZEVO_TEST_LAUNCHER) running a shell script, for the
// tests of the launcher itself and of what it does with sanitizer reports.
#include <gio/gio.h>

#include <filesystem>
#include <string>

namespace zevo::test {

struct LauncherRun {
  int status = -1;  // the launcher's exit status
  std::string out;  // its standard output and error
};

// The launcher running `script` under /bin/sh, with TMPDIR `tmp`.
inline LauncherRun run_in_launcher(const std::string& script, const std::filesystem::path& tmp) {
  GSubprocessLauncher* l = g_subprocess_launcher_new(
      GSubprocessFlags(G_SUBPROCESS_FLAGS_STDOUT_PIPE | G_SUBPROCESS_FLAGS_STDERR_MERGE));
  g_subprocess_launcher_setenv(l, "TMPDIR", tmp.c_str(), TRUE);
  const char* argv[] = {ZEVO_TEST_LAUNCHER, "/bin/sh", "-c", script.c_str(), nullptr};
  GSubprocess* p = g_subprocess_launcher_spawnv(l, argv, nullptr);
  g_object_unref(l);
  LauncherRun r;
  if (!p) return r;
  char* out = nullptr;
  // Reads to the end of the output: a process left holding it would keep
  // this waiting, as it kept ctest.
  g_subprocess_communicate_utf8(p, nullptr, nullptr, &out, nullptr, nullptr);
  r.out = out ? out : "";
  g_free(out);
  r.status = g_subprocess_get_if_exited(p) ? g_subprocess_get_exit_status(p) : -1;
  g_object_unref(p);
  return r;
}

}  // namespace zevo::test
