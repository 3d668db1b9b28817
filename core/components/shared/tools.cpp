#include "core/components/shared/tools.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <exception>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>

#include "core/components/shared/base_url.h"
#include "core/components/shared/http_client.h"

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
// and reaps it on a detached thread, so it never lingers as a zombie.
void launch_detached(const fs::path& program) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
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
  ensure_local_music_api(base_dir);
  return tools;
}

std::string local_music_api_url() {
  const char* env = std::getenv("QUORVANE_API_URL");
  if (env && *env) return without_trailing_slashes(env);
  return std::string(kDefaultMusicApi);
}

bool ensure_local_music_api(const fs::path& base_dir) {
  std::string base = local_music_api_url();
  HttpRequest req;
  req.url = base + "/";
  req.total_timeout = std::chrono::milliseconds(1500);
  req.max_body_bytes = 64 << 10;
  bool answered = false;
  try {
    answered = http_client().send(req).has_value();
  } catch (const std::exception&) {
    answered = false;  // the shared client could not be built
  }
  g_api_available.store(answered, std::memory_order_relaxed);
  if (answered || !is_loopback_url(base)) return answered;
  fs::path base_path = tool_base_dir(base_dir);
  if (base_path.empty()) return false;
  fs::path launcher = base_path / "bin" / kMusicApiLauncher;
  if (!is_executable_file(launcher)) return false;
  std::call_once(g_api_launch_once, [&] { launch_detached(launcher); });
  return false;
}

bool local_music_api_available() {
  return g_api_available.load(std::memory_order_relaxed);
}

}  // namespace zevo::core
