/*
 * Checks a link or local path, then hands it to a detached xdg-open as a single argument. Web and
 * app links must pass is_launchable_url; open_local_path builds its own file URI instead, since
 * that check does not accept the file scheme.
 */
#include "toolkit/plugins/url_launcher.h"

#include <glib.h>

#include <cctype>

#include "toolkit/plugins/plugin_error.h"
#include "toolkit/plugins/process_runner.h"

namespace zevo::kit {
namespace {
bool iequals(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}
}  // namespace

bool is_launchable_url(std::string_view url) {
  for (unsigned char c : url)
    if (c < 0x20 || c == 0x7f) return false;
  std::string text(url);
  GError* err = nullptr;
  // A relative reference such as "page.html" has no scheme and fails to parse here.
  GUri* uri = g_uri_parse(text.c_str(), G_URI_FLAGS_NONE, &err);
  if (!uri) {
    g_clear_error(&err);
    return false;
  }
  std::string_view scheme = g_uri_get_scheme(uri);
  bool web = iequals(scheme, "http") || iequals(scheme, "https");
  bool ok = iequals(scheme, kAppScheme) || (web && g_uri_get_host(uri) && *g_uri_get_host(uri));
  // scheme points into uri, so the release has to come after the last comparison.
  g_uri_unref(uri);
  return ok;
}

void launch_url(const std::string& url) {
  if (!is_launchable_url(url)) throw PluginError("url launcher: refused link");
  start_detached({"xdg-open", url});
}

void open_local_path(const std::filesystem::path& path) {
  std::error_code ec;
  // With ec, exists() reports a failed lookup as false instead of throwing a filesystem error, so
  // callers see PluginError.
  if (!path.is_absolute() || !std::filesystem::exists(path, ec))
    throw PluginError("url launcher: no such folder " + path.string());
  // A file URI: the argument can never be read as an option of xdg-open.
  gchar* uri = g_filename_to_uri(path.c_str(), nullptr, nullptr);
  if (!uri) throw PluginError("url launcher: cannot open " + path.string());
  std::string u(uri);
  g_free(uri);
  start_detached({"xdg-open", u});
}

}  // namespace zevo::kit
