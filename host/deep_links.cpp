#include "host/deep_links.h"

#include <glib.h>

#include <cstdlib>

namespace zevo::host {

namespace {

bool starts_with_ci(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() &&
         g_ascii_strncasecmp(text.data(), prefix.data(), prefix.size()) == 0;
}

}  // namespace

std::string service_web_host() {
  const char* url = std::getenv("ZEVO_SERVICE_URL");
  if (!url || !*url) return {};
  GUri* uri = g_uri_parse(url, G_URI_FLAGS_NONE, nullptr);
  if (!uri) return {};
  std::string host;
  if (const char* h = g_uri_get_host(uri)) {
    gchar* lower = g_ascii_strdown(h, -1);
    host = lower;
    g_free(lower);
  }
  g_uri_unref(uri);
  return host;
}

bool is_deep_link(std::string_view arg, std::string_view web_host) {
  if (starts_with_ci(arg, "redadarur://")) return true;
  if (web_host.empty()) return false;
  for (std::string_view scheme : {"https://", "http://"}) {
    std::string prefix = std::string(scheme) + std::string(web_host) + "/";
    if (starts_with_ci(arg, prefix)) return true;
  }
  return false;
}

}  // namespace zevo::host
