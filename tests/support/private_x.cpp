#include "tests/support/private_x.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include "tests/support/main_loop.h"
#include "tests/support/sanitizer_build.h"

namespace zevo::test {

PrivateX::PrivateX(const std::string& screen) {
  int fds[2];
  if (pipe(fds) != 0) return;
  // Its output goes nowhere and it ends with the test: a server left
  // holding ctest's output pipe would keep the run waiting.
  GSubprocessLauncher* l = g_subprocess_launcher_new(
      GSubprocessFlags(G_SUBPROCESS_FLAGS_STDOUT_SILENCE | G_SUBPROCESS_FLAGS_STDERR_SILENCE));
  g_subprocess_launcher_set_child_setup(
      l, [](gpointer) { prctl(PR_SET_PDEATHSIG, SIGTERM); }, nullptr, nullptr);
  g_subprocess_launcher_take_fd(l, fds[1], 3);
  // -noreset: without it the server resets when its last client leaves,
  // and a test that starts the program again at that moment is refused.
  const char* argv[] = {"Xvfb",         "-displayfd", "3",   "-screen",  "0",
                        screen.c_str(), "-nolisten",  "tcp", "-noreset", nullptr};
  server_ = g_subprocess_launcher_spawnv(l, argv, nullptr);
  g_object_unref(l);
  std::string number;
  char c;
  while (server_ && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
  close(fds[0]);
  if (!number.empty()) display_ = ":" + number;
}

PrivateX::~PrivateX() {
  if (!server_) return;
  g_subprocess_force_exit(server_);
  g_subprocess_wait(server_, nullptr, nullptr);
  g_object_unref(server_);
}

std::optional<std::string> run_tool(const std::vector<std::string>& argv,
                                    const std::string& display) {
  GSubprocessLauncher* l = g_subprocess_launcher_new(
      GSubprocessFlags(G_SUBPROCESS_FLAGS_STDOUT_PIPE | G_SUBPROCESS_FLAGS_STDERR_SILENCE));
  if (!display.empty()) g_subprocess_launcher_setenv(l, "DISPLAY", display.c_str(), TRUE);
  std::vector<const char*> args;
  for (const auto& a : argv) args.push_back(a.c_str());
  args.push_back(nullptr);
  GSubprocess* p = g_subprocess_launcher_spawnv(l, args.data(), nullptr);
  g_object_unref(l);
  if (!p) return std::nullopt;
  char* out = nullptr;
  const bool ok = g_subprocess_communicate_utf8(p, nullptr, nullptr, &out, nullptr, nullptr) &&
                  g_subprocess_get_if_exited(p) && g_subprocess_get_exit_status(p) == 0;
  std::string text = out ? out : "";
  g_free(out);
  g_object_unref(p);
  if (!ok) return std::nullopt;
  return text;
}

GSubprocess* spawn_private_program(const std::string& program, const std::vector<std::string>& args,
                                   const std::string& display, const std::filesystem::path& home,
                                   const std::optional<std::filesystem::path>& stderr_file,
                                   const std::vector<std::pair<std::string, std::string>>& env) {
  namespace fs = std::filesystem;
  GSubprocessLauncher* l = g_subprocess_launcher_new(
      stderr_file ? G_SUBPROCESS_FLAGS_NONE : G_SUBPROCESS_FLAGS_STDERR_SILENCE);
  // A file named by path is opened without truncation: a second run in the
  // same home would write over the first run's lines and leave their tail,
  // so the log would show lines that run never wrote.
  if (stderr_file) {
    const int fd = ::open(stderr_file->c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) {
      g_object_unref(l);
      return nullptr;
    }
    g_subprocess_launcher_take_stderr_fd(l, fd);
  }
  // Left running, it would hold ctest's output open and stall the run.
  g_subprocess_launcher_set_child_setup(
      l, [](gpointer) { prctl(PR_SET_PDEATHSIG, SIGTERM); }, nullptr, nullptr);
  g_subprocess_launcher_set_cwd(l, home.c_str());
  g_subprocess_launcher_setenv(l, "HOME", home.c_str(), TRUE);
  g_subprocess_launcher_setenv(l, "DISPLAY", display.c_str(), TRUE);
  for (const char* var : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"})
    g_subprocess_launcher_setenv(l, var, (home / var).c_str(), TRUE);
  // The tests' fonts, whoever started the test: goldens of the program's
  // windows must not depend on the machine's.
  g_subprocess_launcher_setenv(l, "FONTCONFIG_FILE", ZEVO_TEST_FONTCONFIG_FILE, TRUE);
  const fs::path runtime = home / "run";
  std::error_code ec;
  fs::create_directories(runtime, ec);
  fs::permissions(runtime, fs::perms::owner_all, fs::perm_options::replace, ec);
  g_subprocess_launcher_setenv(l, "XDG_RUNTIME_DIR", runtime.c_str(), TRUE);
  for (const auto& [name, value] : env)
    g_subprocess_launcher_setenv(l, name.c_str(), value.c_str(), TRUE);
  std::vector<const char*> argv{program.c_str()};
  for (const auto& a : args) argv.push_back(a.c_str());
  argv.push_back(nullptr);
  GSubprocess* p = g_subprocess_launcher_spawnv(l, argv.data(), nullptr);
  g_object_unref(l);
  return p;
}

std::optional<std::string> mpris_player_property(GDBusConnection* bus,
                                                 const std::string& mpris_name,
                                                 const char* property) {
  GVariant* r = g_dbus_connection_call_sync(
      bus, mpris_name.c_str(), "/org/mpris/MediaPlayer2", "org.freedesktop.DBus.Properties", "Get",
      g_variant_new("(ss)", "org.mpris.MediaPlayer2.Player", property), G_VARIANT_TYPE("(v)"),
      G_DBUS_CALL_FLAGS_NONE, 2000, nullptr, nullptr);
  if (!r) return std::nullopt;
  GVariant* v = nullptr;
  g_variant_get(r, "(v)", &v);
  std::string out;
  if (g_variant_is_of_type(v, G_VARIANT_TYPE_STRING)) {
    out = g_variant_get_string(v, nullptr);
  } else if (g_variant_is_of_type(v, G_VARIANT_TYPE("a{sv}"))) {
    if (GVariant* t = g_variant_lookup_value(v, "xesam:title", G_VARIANT_TYPE_STRING)) {
      out = g_variant_get_string(t, nullptr);
      g_variant_unref(t);
    }
  }
  g_variant_unref(v);
  g_variant_unref(r);
  return out;
}

void quit_over_mpris(GSubprocess* app, const std::string& mpris_name) {
  if (!app) return;
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
  quit_over_mpris(app, mpris_name, bus);
  if (bus) g_object_unref(bus);
}

void quit_over_mpris(GSubprocess* app, const std::string& mpris_name, GDBusConnection* bus) {
  (void)quit_and_wait(app, mpris_name, bus);
}

std::optional<int> quit_and_wait(GSubprocess* app, const std::string& mpris_name,
                                 GDBusConnection* bus) {
  if (!app) return std::nullopt;
  if (bus) {
    GVariant* r = g_dbus_connection_call_sync(bus, mpris_name.c_str(), "/org/mpris/MediaPlayer2",
                                              "org.mpris.MediaPlayer2", "Quit", nullptr, nullptr,
                                              G_DBUS_CALL_FLAGS_NONE, 2000, nullptr, nullptr);
    if (r) g_variant_unref(r);
  }
  bool exited = false;
  g_subprocess_wait_async(
      app, nullptr,
      [](GObject*, GAsyncResult*, gpointer done) { *static_cast<bool*>(done) = true; }, &exited);
  // The sanitizer build's end runs the leak check over its whole heap, and a
  // report symbolises its stacks: a program ended earlier leaves either cut.
  const bool ended = pump_until([&] { return exited; }, int(time_bound_ms(10000)));
  if (!ended) g_subprocess_force_exit(app);
  pump_until([&] { return exited; }, 5000);
  std::optional<int> status;
  if (ended && g_subprocess_get_if_exited(app)) status = g_subprocess_get_exit_status(app);
  g_object_unref(app);
  return status;
}

}  // namespace zevo::test
