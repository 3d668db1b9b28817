/*
 * Starts child processes through GLib, either awaited with their output captured or detached.
 * run_process resolves the program, spawns it and then awaits twice in a fixed order: first the
 * end of the output, then the exit, because the status may be read only after the second. GIO's
 * callbacks hand their results to the coroutine through heap-allocated completers. Both ways of
 * starting use find_program only when given a search path; otherwise GLib does the lookup.
 */
#include "toolkit/plugins/process_runner.h"

#include <gio/gio.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "toolkit/async/gobject_ref.h"
#include "toolkit/async/timer.h"
#include "toolkit/plugins/plugin_error.h"

namespace zevo::kit {
namespace {

// The pointers borrow from argv, so it must outlive the result and stay unchanged; the closing
// null is the end mark GLib looks for.
std::vector<const char*> c_argv(const std::vector<std::string>& argv) {
  std::vector<const char*> v;
  for (auto& a : argv) v.push_back(a.c_str());
  v.push_back(nullptr);
  return v;
}

// Consumes the caller's reference. The length comes from GLib, so zero bytes in the output
// survive; null gives an empty string.
std::string take_bytes(GBytes* b) {
  if (!b) return {};
  gsize n = 0;
  auto* d = static_cast<const char*>(g_bytes_get_data(b, &n));
  std::string s(d ? d : "", n);
  g_bytes_unref(b);
  return s;
}

struct Communicated {
  std::string out, err;
  bool ok = false;
  std::string error;
};

}  // namespace

std::string find_program(const std::string& name, const std::optional<std::string>& search_path) {
  if (name.find('/') != std::string::npos) return name;
  const char* env = std::getenv("PATH");
  // The built-in list stands in only for an unset PATH. An empty search_path is taken as given and
  // finds nothing.
  const std::string path = search_path ? *search_path : (env ? env : "/usr/bin:/bin");
  std::size_t start = 0;
  // With "/usr/bin::/bin" start goes 0, 9, 10, 15: the empty entry at 9 is skipped, and 15 is past
  // the size of 14, which ends the loop.
  while (start <= path.size()) {
    auto end = path.find(':', start);
    if (end == std::string::npos) end = path.size();
    const std::string dir = path.substr(start, end - start);
    start = end + 1;
    if (dir.empty()) continue;  // never the current directory
    const std::string candidate = dir + "/" + name;
    struct stat st {};
    if (::stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(candidate.c_str(), X_OK) == 0)
      return candidate;
  }
  throw PluginError("process: cannot start " + name + ": not found");
}

Task<ProcessResult> run_process(std::vector<std::string> argv, ProcessOptions options) {
  if (argv.empty()) throw PluginError("process: empty argument vector");
  // Must come before c_argv takes its pointers. The resolved name holds a slash, so GLib does not
  // search PATH again.
  if (options.search_path) argv[0] = find_program(argv[0], options.search_path);
  auto flags = static_cast<GSubprocessFlags>(G_SUBPROCESS_FLAGS_STDOUT_PIPE | G_SUBPROCESS_FLAGS_STDERR_PIPE |
                                             (options.stdin_data ? G_SUBPROCESS_FLAGS_STDIN_PIPE : 0));
  GRef<GSubprocessLauncher> launcher = GRef<GSubprocessLauncher>::adopt(g_subprocess_launcher_new(flags));
  if (!options.working_dir.empty()) g_subprocess_launcher_set_cwd(launcher.get(), options.working_dir.c_str());
  auto args = c_argv(argv);
  GErrorOwner err;
  GRef<GSubprocess> child =
      GRef<GSubprocess>::adopt(g_subprocess_launcher_spawnv(launcher.get(), args.data(), err.out()));
  if (!child) throw PluginError("process: cannot start " + argv[0] + ": " + err.message());

  bool timed_out = false;
  Timer limit;
  if (options.time_limit) {
    GSubprocess* raw = child.get();
    // Only kills and sets the flag; the coroutine still passes through both waits below, so the
    // child is reaped and its status read as usual.
    limit = Timer::once(*options.time_limit, [raw, &timed_out] {
      timed_out = true;
      g_subprocess_force_exit(raw);
    });
  }

  Completer<Communicated> done;
  Future<Communicated> answer = done.future();
  // Present but empty input still makes a pipe, and the child reads end of file at once. Without
  // input this must be null, since no stdin pipe was requested.
  GBytes* input = options.stdin_data
                      ? g_bytes_new(options.stdin_data->data(), options.stdin_data->size())
                      : nullptr;
  struct Ctx {
    Completer<Communicated> done;
  };
  // GIO delivers a callback on the context that is thread-default when the call starts. The pop
  // follows before any co_await, so the push never spans a suspension.
  g_main_context_push_thread_default(main_context());
  g_subprocess_communicate_async(
      child.get(), input, nullptr,
      [](GObject* src, GAsyncResult* res, gpointer data) {
        auto* ctx = static_cast<Ctx*>(data);
        Communicated c;
        GBytes *out = nullptr, *errb = nullptr;
        GErrorOwner e;
        c.ok = g_subprocess_communicate_finish(G_SUBPROCESS(src), res, &out, &errb, e.out());
        if (!c.ok) c.error = e.message();
        c.out = take_bytes(out);
        c.err = take_bytes(errb);
        ctx->done.complete(std::move(c));
        delete ctx;
      },
      new Ctx{done});
  g_main_context_pop_thread_default(main_context());
  if (input) g_bytes_unref(input);

  Communicated c = co_await std::move(answer);
  // Output is complete at EOF; the exit status may come a moment later.
  Completer<void> exited;
  Future<void> exit_wait = exited.future();
  g_main_context_push_thread_default(main_context());
  g_subprocess_wait_async(
      child.get(), nullptr,
      [](GObject* src, GAsyncResult* res, gpointer data) {
        auto* c = static_cast<Completer<void>*>(data);
        // Called to complete the operation; the status itself is read from the subprocess object
        // later.
        g_subprocess_wait_finish(G_SUBPROCESS(src), res, nullptr);
        c->complete();
        delete c;
      },
      new Completer<void>(exited));
  g_main_context_pop_thread_default(main_context());
  co_await std::move(exit_wait);
  // Cancelled only after the exit, so the limit also covers a child that closes its output and
  // keeps running.
  limit.cancel();

  ProcessResult r;
  r.out = std::move(c.out);
  r.err = std::move(c.err);
  r.timed_out = timed_out;
  // Exit status 3 gives 3, and death by signal 9 gives -9.
  if (g_subprocess_get_if_exited(child.get()))
    r.exit_code = g_subprocess_get_exit_status(child.get());
  else if (g_subprocess_get_if_signaled(child.get()))
    r.exit_code = -g_subprocess_get_term_sig(child.get());
  // Thrown only now, when the child is gone. After a timeout a failed read is expected, so the
  // result is returned with timed_out set instead.
  if (!c.ok && !timed_out) throw PluginError("process: " + argv[0] + ": " + c.error);
  co_return r;
}

int start_detached(const std::vector<std::string>& given, const std::string& working_dir,
                   const std::optional<std::string>& search_path) {
  if (given.empty()) throw PluginError("process: empty argument vector");
  std::vector<std::string> argv = given;
  if (search_path) argv[0] = find_program(argv[0], search_path);
  auto args = c_argv(argv);
  GPid pid = 0;
  GErrorOwner err;
  // Without G_SPAWN_DO_NOT_REAP_CHILD GLib reaps the child itself.
  gboolean ok = g_spawn_async(working_dir.empty() ? nullptr : working_dir.c_str(), const_cast<gchar**>(args.data()),
                              nullptr,
                              static_cast<GSpawnFlags>(G_SPAWN_SEARCH_PATH | G_SPAWN_STDOUT_TO_DEV_NULL |
                                                       G_SPAWN_STDERR_TO_DEV_NULL | G_SPAWN_STDIN_FROM_DEV_NULL),
                              nullptr, nullptr, &pid, err.out());
  // GLib passes a failed exec in the child back through err, so a program that cannot be run is
  // reported here.
  if (!ok) throw PluginError("process: cannot start " + argv[0] + ": " + err.message());
  return static_cast<int>(pid);
}

}  // namespace zevo::kit
