/*
 * Recognises deep links among command-line arguments by their prefix, without parsing the
 * argument. The web host and port come from one environment variable, read again on each call, and
 * the caller passes them to is_deep_link().
 */
#include "host/deep_links.h"

#include <glib.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace zevo::host {

namespace {

bool starts_with_ci(std::string_view text, std::string_view prefix) {
  // The size test comes first so that the comparison never reads past the end of a shorter
  // argument.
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

int service_web_port() {
  const char* url = std::getenv("ZEVO_SERVICE_URL");
  if (!url || !*url) return -1;
  GUri* uri = g_uri_parse(url, G_URI_FLAGS_NONE, nullptr);
  if (!uri) return -1;
  const int port = g_uri_get_port(uri);
  g_uri_unref(uri);
  return port;
}

bool is_deep_link(std::string_view arg, std::string_view web_host, int web_port) {
  if (starts_with_ci(arg, "redadarur://")) return true;
  if (web_host.empty()) return false;
  std::vector<std::string> authorities{std::string(web_host)};
  if (web_port > 0) authorities.push_back(std::string(web_host) + ":" + std::to_string(web_port));
  for (std::string_view scheme : {"https://", "http://"}) {
    for (const std::string& authority : authorities) {
      // The closing slash ends the authority, so a longer host name that merely begins with
      // web_host does not match. For host h and port 8080 the authorities tried are h and h:8080.
      if (starts_with_ci(arg, std::string(scheme) + authority + "/")) return true;
    }
  }
  return false;
}

}  // namespace zevo::host
