/*
 * Works out the program's folders from the environment, creates private ones, and asks the
 * xdg-user-dir program for the user's own. The path getters only compute and touch no disk; a
 * caller that needs the folder to exist goes through ensure_private, which builds on
 * create_private_dirs.
 */
#include "toolkit/plugins/app_dirs.h"

#include <glib.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "toolkit/plugins/plugin_error.h"

namespace zevo::kit {
namespace {
// GLib caches the XDG variables for the life of the process; tests change
// them, so read the environment each time.
std::filesystem::path base(const char* var, const char* home_suffix) {
  const char* v = std::getenv(var);
  // A relative value counts as unset, as the XDG rules ask. With HOME=/home/u and no
  // XDG_CACHE_HOME, cache() starts from /home/u/.cache.
  if (v && *v == '/') return v;
  const char* home = std::getenv("HOME");
  return std::filesystem::path(home && *home ? home : g_get_home_dir()) / home_suffix;
}

std::optional<std::filesystem::path> home() {
  const char* h = std::getenv("HOME");
  if (!h || !*h) return std::nullopt;
  return std::filesystem::path(h);
}
}  // namespace

std::filesystem::path AppDirs::data() {
  return base("XDG_DATA_HOME", ".local/share") / kAppId;
}
std::filesystem::path AppDirs::config() {
  return base("XDG_CONFIG_HOME", ".config") / kAppId;
}
std::filesystem::path AppDirs::cache() {
  return base("XDG_CACHE_HOME", ".cache") / kAppId;
}

void AppDirs::create_private_dirs(const std::filesystem::path& dir) {
  std::vector<std::filesystem::path> missing;
  std::error_code ec;
  for (auto p = dir; !p.empty() && !std::filesystem::exists(p, ec); p = p.parent_path()) {
    missing.push_back(p);
    // The root is its own parent, so without this the walk up would never end.
    if (p == p.parent_path()) break;
  }
  // Collected deepest first, made in reverse so that each parent exists before its child: for
  // a/b/c with only a present, the list is c, b and the order of creation b, c. EEXIST is accepted
  // because something else may create the folder after the check.
  for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
    if (::mkdir(it->c_str(), 0700) != 0 && errno != EEXIST)
      throw PluginError("cannot create " + it->string() + ": " + std::strerror(errno));
  }
}

std::filesystem::path AppDirs::ensure_private(const std::filesystem::path& dir) {
  create_private_dirs(dir);
  // mkdir skips a folder that was already there and its mode passes through the umask; chmod sets
  // exactly 0700 in both cases.
  if (::chmod(dir.c_str(), 0700) != 0)
    throw PluginError("cannot restrict " + dir.string() + ": " + std::strerror(errno));
  return dir;
}

std::optional<std::filesystem::path> AppDirs::xdg_user_dir(const std::string& name) {
  const char* argv[] = {"xdg-user-dir", name.c_str(), nullptr};
  gchar* out = nullptr;
  gint status = 0;
  // Blocks until the program exits. The name is passed as an argument of its own, with no shell
  // between.
  if (!g_spawn_sync(nullptr, const_cast<gchar**>(argv), nullptr,
                    static_cast<GSpawnFlags>(G_SPAWN_SEARCH_PATH | G_SPAWN_STDERR_TO_DEV_NULL),
                    nullptr, nullptr, &out, nullptr, &status, nullptr))
    return std::nullopt;
  std::string text = out ? out : "";
  g_free(out);
  if (!g_spawn_check_wait_status(status, nullptr)) return std::nullopt;
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  if (text.empty() || text.front() != '/') return std::nullopt;
  return std::filesystem::path(text);
}

std::optional<std::filesystem::path> AppDirs::downloads() {
  return xdg_user_dir("DOWNLOAD");
}
std::optional<std::filesystem::path> AppDirs::documents() {
  return xdg_user_dir("DOCUMENTS");
}

std::optional<std::filesystem::path> AppDirs::music() {
  auto h = home();
  if (!h) return std::nullopt;
  return *h / "Music";
}

}  // namespace zevo::kit
