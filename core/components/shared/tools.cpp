#include "core/components/shared/tools.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>

#include "core/components/shared/base_url.h"
#include "core/components/shared/http_client.h"
#include "core/components/shared/runtime.h"

extern char** environ;

namespace zevo::core {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kDefaultPath = "/usr/local/bin:/usr/bin:/bin";
constexpr std::string_view kDefaultMusicApi = "http://127.0.0.1:8000";
constexpr const char* kMusicApiLauncher = "zevo-music-api";

std::atomic<bool> g_api_available{false};
std::once_flag g_api_launch_once;

bool is_executable_file(const fs::path& p) {
  struct stat st {};
  if (::stat(p.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  return ::access(p.c_str(), X_OK) == 0;
}

bool is_plain_name(std::string_view name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos &&
         name.find('\0') == std::string_view::npos;
}

bool is_loopback_url(std::string_view url) {
  for (std::string_view scheme : {"http://", "https://"}) {
    if (!url.starts_with(scheme)) continue;
    auto rest = url.substr(scheme.size());
    for (std::string_view host : {"127.0.0.1", "localhost", "[::1]"}) {
      if (rest.starts_with(host)) {
        auto tail = rest.substr(host.size());
        if (tail.empty() || tail[0] == ':' || tail[0] == '/') return true;
      }
    }
  }
  return false;
}

// Starts `program` in its own session with stdin/stdout/stderr on /dev/null
// and no other descriptor of ours, and reaps it on a detached thread, so it
// never lingers as a zombie.
void launch_detached(const fs::path& program) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  // Nothing else of ours goes with it: a service that outlives us would hold
  // the stream proxy's sockets, the library file and the display connection.
  posix_spawn_file_actions_addclosefrom_np(&actions, 3);
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID);
  std::string prog = program.string();
  char* argv[] = {prog.data(), nullptr};
  pid_t pid = -1;
  int rc = ::posix_spawn(&pid, prog.c_str(), &actions, &attr, argv, environ);
  posix_spawnattr_destroy(&attr);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return;
  std::thread([pid] {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
}

// Probes the service; when it did not answer, starts the launcher as
// ensure_local_music_api says. A probe cut short by `cancel` starts nothing.
bool probe_local_music_api(const fs::path& base_dir, const std::atomic<bool>* cancel) {
  std::string base = local_music_api_url();
  HttpRequest req;
  req.url = base + "/";
  req.total_timeout = std::chrono::milliseconds(1500);
  req.max_body_bytes = 64 << 10;
  req.cancel = cancel;
  bool answered = false;
  try {
    answered = http_client().send(req).has_value();
  } catch (const std::exception&) {
    answered = false;  // the shared client could not be built
  }
  g_api_available.store(answered, std::memory_order_relaxed);
  if (answered || !is_loopback_url(base)) return answered;
  if (cancel && cancel->load()) return false;
  fs::path base_path = tool_base_dir(base_dir);
  if (base_path.empty()) return false;
  fs::path launcher = base_path / "bin" / kMusicApiLauncher;
  if (!is_executable_file(launcher)) return false;
  std::call_once(g_api_launch_once, [&] { launch_detached(launcher); });
  return false;
}

// The background probe. Never destroyed: exit handlers read it.
struct BackgroundProbe {
  std::mutex mutex;
  std::condition_variable idle;
  std::optional<fs::path> base_dir;  // guarded by mutex: the last folder asked for
  bool may_run = false;              // guarded by mutex
  bool started = false;              // guarded by mutex
  bool running = false;              // guarded by mutex
  bool exiting = false;              // guarded by mutex
  std::atomic<bool> cancel{false};
};

BackgroundProbe& background_probe() {
  static auto* p = new BackgroundProbe;
  return *p;
}

// An exit handler: from now on no probe starts, and one that runs is cut
// short and waited for. The limit only keeps a probe stuck past every
// timeout from holding the exit for ever.
void hold_exit_for_the_probe() {
  auto& p = background_probe();
  std::unique_lock lock(p.mutex);
  p.exiting = true;
  p.cancel.store(true);
  p.idle.wait_for(lock, std::chrono::seconds(5), [&] { return !p.running; });
}

void run_background_probe(const fs::path& base_dir) {
  auto& p = background_probe();
  {
    std::lock_guard lock(p.mutex);
    if (p.exiting) return;
    p.running = true;
  }
  struct Done {
    BackgroundProbe& p;
    ~Done() {
      std::lock_guard lock(p.mutex);
      p.running = false;
      p.idle.notify_all();
    }
  } done{p};
  // Exit handlers run newest first: registered again now, the hold comes
  // first in an exit that has begun without reaching it, so the libraries'
  // destructors never run while libcurl opens or serves the request.
  std::atexit(&hold_exit_for_the_probe);
  probe_local_music_api(base_dir, &p.cancel);
}

void start_background_probe_locked(BackgroundProbe& p) {
  if (p.started || !p.may_run || !p.base_dir) return;
  p.started = true;
  // A probe still queued when exit handlers run never starts.
  std::atexit(&hold_exit_for_the_probe);
  try {
    // A failure to start a thread leaves the probe out: the providers still
    // ask the service themselves.
    (void)core_runtime().post_blocking([dir = *p.base_dir] { run_background_probe(dir); });
  } catch (const std::exception&) {
    // No core runtime: likewise.
  }
}

}  // namespace

fs::path install_dir() {
  Dl_info info{};
  if (::dladdr(reinterpret_cast<const void*>(&install_dir), &info) == 0 || !info.dli_fname)
    return {};
  std::error_code ec;
  fs::path file = fs::canonical(info.dli_fname, ec);
  if (ec) return {};
  return file.parent_path();
}

fs::path tool_base_dir(const fs::path& base_dir) {
  return base_dir.empty() ? install_dir() : base_dir;
}

std::optional<fs::path> find_tool(const fs::path& base_dir, std::string_view name) {
  if (!is_plain_name(name)) return std::nullopt;
  fs::path base = tool_base_dir(base_dir);
  if (!base.empty()) {
    fs::path candidate = base / "bin" / std::string(name);
    if (is_executable_file(candidate)) return candidate;
  }
  const char* env = std::getenv("PATH");
  std::string_view path = env ? std::string_view(env) : kDefaultPath;
  while (true) {
    auto colon = path.find(':');
    std::string_view dir = path.substr(0, colon);
    // Relative and empty entries would mean the current directory.
    if (!dir.empty() && dir.front() == '/') {
      fs::path candidate = fs::path(std::string(dir)) / std::string(name);
      if (is_executable_file(candidate)) return candidate;
    }
    if (colon == std::string_view::npos) break;
    path.remove_prefix(colon + 1);
  }
  return std::nullopt;
}

ToolPaths find_sc_tools(const fs::path& base_dir) {
  return {find_tool(base_dir, "yt-dlp"), find_tool(base_dir, "ffmpeg")};
}

ToolPaths find_yt_tools(const fs::path& base_dir) {
  ToolPaths tools{find_tool(base_dir, "yt-dlp"), find_tool(base_dir, "ffmpeg")};
  ask_for_local_music_api_probe(base_dir);
  return tools;
}

std::string local_music_api_url() {
  const char* env = std::getenv("QUORVANE_API_URL");
  if (env && *env) return without_trailing_slashes(env);
  return std::string(kDefaultMusicApi);
}

bool ensure_local_music_api(const fs::path& base_dir) {
  return probe_local_music_api(base_dir, nullptr);
}

bool local_music_api_available() {
  return g_api_available.load(std::memory_order_relaxed);
}

void ask_for_local_music_api_probe(const fs::path& base_dir) {
  auto& p = background_probe();
  std::lock_guard lock(p.mutex);
  if (p.started) return;
  p.base_dir = base_dir;
  start_background_probe_locked(p);
}

void let_local_music_api_probe_run() {
  auto& p = background_probe();
  std::lock_guard lock(p.mutex);
  p.may_run = true;
  start_background_probe_locked(p);
}

}  // namespace zevo::core
