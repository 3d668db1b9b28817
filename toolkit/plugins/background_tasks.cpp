/*
 * Fills in the programs and folders background tasks would use, from the environment, while
 * registering a task always throws.
 */
#include "toolkit/plugins/background_tasks.h"

#include <cstdlib>
#include <system_error>

#include "toolkit/plugins/plugin_error.h"

namespace zevo::kit {
namespace {
std::filesystem::path home_or_cwd() {
  const char* h = std::getenv("HOME");
  if (h && *h) return h;
  std::error_code ec;
  // The error_code overload does not throw; on failure the result is an empty path, and the
  // fallback then stays relative.
  return std::filesystem::current_path(ec);
}
std::filesystem::path from_var(const char* var, const char* fallback) {
  const char* v = std::getenv(var);
  if (v && *v) return v;
  return home_or_cwd() / fallback;
}
}  // namespace

BackgroundTaskScheduler BackgroundTaskScheduler::from_environment() {
  BackgroundTaskScheduler s;
  std::error_code ec;
  // An unreadable link leaves executable empty instead of throwing, so check it before use.
  s.executable = std::filesystem::read_symlink("/proc/self/exe", ec);
  s.unit_dir = from_var("XDG_CONFIG_HOME", ".config") / "systemd" / "user";
  s.payload_dir = from_var("XDG_DATA_HOME", ".local/share") / "background_tasks" / "payloads";
  return s;
}

void BackgroundTaskScheduler::register_task(const std::string& name) const {
  throw Unavailable("background task \"" + name + "\"");
}

}  // namespace zevo::kit
