/*
 * Turns an address and a switch into a ServiceConfig that either holds a base URL or says why it
 * has none. fromEnvironment reads the two variables and hands them to parse, which judges the
 * address step by step and asks isLoopbackHost about plain http. describe puts the resulting state
 * into words.
 */
#include "ui/service/service_config.h"

#include <gio/gio.h>

#include <cstdlib>

#include "ui/service/text_util.h"

namespace zevo::ui {
namespace {

using text::lower;

}  // namespace

// Compares the text as it is, so the caller lowers the host first, as parse does.
bool isLoopbackHost(std::string_view host) {
  if (host == "localhost" || host == "::1" || host == "[::1]") return true;
  if (host.starts_with("127.")) {
    // Only a real IPv4 literal: "127.example.com" is a name.
    GInetAddress* a = g_inet_address_new_from_string(std::string(host).c_str());
    if (!a) return false;
    const bool loop = g_inet_address_get_is_loopback(a);
    g_object_unref(a);
    return loop;
  }
  return false;
}

std::string ServiceConfig::describe() const {
  switch (state) {
    case State::configured:
      return "service " + base_url;
    case State::missing:
      return "service not configured (ZEVO_SERVICE_URL is not set)";
    case State::invalid:
      return "service not configured (ZEVO_SERVICE_URL is not an http(s) address)";
    case State::insecure:
      return "service not configured (plain http to a remote host needs "
             "ZEVO_SERVICE_ALLOW_INSECURE=1)";
  }
  return {};
}

ServiceConfig ServiceConfig::parse(std::optional<std::string_view> url, bool allow_insecure) {
  ServiceConfig c;
  if (!url) return c;
  std::string text(text::trim(*url));
  if (text.empty()) return c;
  // Set ahead of the checks, so that an early return below reports a refused address unless it
  // sets another state.
  c.state = State::invalid;
  GUri* uri = g_uri_parse(text.c_str(), G_URI_FLAGS_NONE, nullptr);
  if (!uri) return c;
  const std::string scheme = lower(g_uri_get_scheme(uri) ? g_uri_get_scheme(uri) : "");
  const std::string host = lower(g_uri_get_host(uri) ? g_uri_get_host(uri) : "");
  const bool has_user = g_uri_get_userinfo(uri) != nullptr;
  g_uri_unref(uri);
  if ((scheme != "http" && scheme != "https") || host.empty() || has_user) return c;
  if (scheme == "http" && !isLoopbackHost(host) && !allow_insecure) {
    c.state = State::insecure;
    return c;
  }
  while (!text.empty() && text.back() == '/') text.pop_back();
  c.state = State::configured;
  // Keeps the case as typed and drops only the slashes at the end: an address ending in "//" loses
  // both.
  c.base_url = std::move(text);
  return c;
}

ServiceConfig ServiceConfig::fromEnvironment() {
  const char* url = std::getenv("ZEVO_SERVICE_URL");
  const char* insecure = std::getenv("ZEVO_SERVICE_ALLOW_INSECURE");
  // An unset variable becomes nullopt, which parse reports as missing, like a blank one. Only the
  // exact text "1" allows insecure, not "true".
  return parse(url ? std::optional<std::string_view>(url) : std::nullopt,
               insecure && std::string_view(insecure) == "1");
}

}  // namespace zevo::ui
