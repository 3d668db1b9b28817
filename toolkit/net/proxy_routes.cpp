/*
 * Answers GIO's proxy lookups from a rule that can be swapped while the process runs. Both the
 * blocking and the async lookup go through lookup_uris, which asks find_proxy for a route list and
 * has route_list_to_proxy_uris turn it into the URIs GIO expects. The rule in g_finder is the
 * state that set_proxy_finder and find_proxy share, so both touch it under g_mutex.
 */
#include "toolkit/net/proxy_routes.h"

#include <gio/gio.h>

#include <cctype>
#include <mutex>

namespace zevo::kit::net {
namespace {

std::mutex g_mutex;
ProxyFinder g_finder;  // guarded by g_mutex

std::string_view trim(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return s;
}

// Only `s` is upper-cased, so `p` must be given in upper case: "direct" matches "DIRECT", but a
// lower-case `p` would match nothing.
bool iprefix(std::string_view s, std::string_view p) {
  if (s.size() < p.size()) return false;
  for (size_t i = 0; i < p.size(); ++i)
    if (std::toupper(static_cast<unsigned char>(s[i])) != p[i]) return false;
  return true;
}

// host:port with a port in 1..65535 and no characters that could change
// what the URI means.
bool valid_host_port(std::string_view hp) {
  // The last colon splits off the port, so a bracketed IPv6 host keeps its own colons:
  // "[::1]:8080" gives "[::1]" and "8080".
  auto colon = hp.rfind(':');
  if (colon == std::string_view::npos || colon == 0 || colon + 1 >= hp.size()) return false;
  for (char c : hp.substr(0, colon))
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == '[' || c == ']' || c == ':'))
      return false;
  int port = 0;
  for (char c : hp.substr(colon + 1)) {
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    port = port * 10 + (c - '0');
    // Checked after each digit, so a long run of digits returns here before `port` can overflow.
    if (port > 65535) return false;
  }
  return port > 0;
}

// --- The GProxyResolver type -------------------------------------------

struct RuleResolver {
  GObject parent;
};
struct RuleResolverClass {
  GObjectClass parent_class;
};

gchar** lookup_uris(const gchar* uri) {
  auto uris = route_list_to_proxy_uris(find_proxy(uri ? uri : ""));
  if (uris.empty()) uris.push_back("direct://");
  // One slot more than the URIs; g_new0 zeroes it, which leaves the NULL terminator that
  // g_strfreev stops at.
  gchar** out = g_new0(gchar*, uris.size() + 1);
  for (size_t i = 0; i < uris.size(); ++i) out[i] = g_strdup(uris[i].c_str());
  return out;
}

gboolean rule_is_supported(GProxyResolver*) { return TRUE; }

gchar** rule_lookup(GProxyResolver*, const gchar* uri, GCancellable*, GError**) { return lookup_uris(uri); }

void rule_lookup_async(GProxyResolver* self, const gchar* uri, GCancellable* cancellable, GAsyncReadyCallback cb,
                       gpointer data) {
  GTask* task = g_task_new(self, cancellable, cb, data);
  g_task_return_pointer(task, lookup_uris(uri), reinterpret_cast<GDestroyNotify>(g_strfreev));
  // Drops only the creator's reference; the task keeps itself alive until its callback has run.
  g_object_unref(task);
}

gchar** rule_lookup_finish(GProxyResolver*, GAsyncResult* result, GError** error) {
  return static_cast<gchar**>(g_task_propagate_pointer(G_TASK(result), error));
}

void rule_resolver_iface_init(GProxyResolverInterface* iface) {
  iface->is_supported = rule_is_supported;
  iface->lookup = rule_lookup;
  iface->lookup_async = rule_lookup_async;
  iface->lookup_finish = rule_lookup_finish;
}

G_DEFINE_TYPE_WITH_CODE(RuleResolver, rule_resolver, G_TYPE_OBJECT,
                        G_IMPLEMENT_INTERFACE(G_TYPE_PROXY_RESOLVER, rule_resolver_iface_init))

void rule_resolver_class_init(RuleResolverClass*) {}
void rule_resolver_init(RuleResolver*) {}

}  // namespace

void set_proxy_finder(ProxyFinder finder) {
  std::lock_guard lock(g_mutex);
  g_finder = std::move(finder);
}

std::string find_proxy(const std::string& url) {
  ProxyFinder f;
  {
    std::lock_guard lock(g_mutex);
    // The copy lets the finder run without the lock, so one that calls set_proxy_finder does not
    // deadlock.
    f = g_finder;
  }
  if (!f) return "DIRECT";
  try {
    return f(url);
  } catch (...) {
    return "DIRECT";  // a broken rule must not break every connection
  }
}

std::vector<std::string> route_list_to_proxy_uris(std::string_view routes) {
  std::vector<std::string> out;
  while (!routes.empty()) {
    auto semi = routes.find(';');
    std::string_view entry = trim(routes.substr(0, semi));
    routes = semi == std::string_view::npos ? std::string_view{} : routes.substr(semi + 1);
    // The rest after the six letters must be blank, so "DIRECTLY" is not taken for a direct route.
    if (iprefix(entry, "DIRECT") && trim(entry.substr(6)).empty()) {
      out.emplace_back("direct://");
    } else if (iprefix(entry, "PROXY ")) {
      // "PROXY " with its space is six characters as well; the entry is already trimmed, so a bare
      // "PROXY" never gets here.
      std::string_view hp = trim(entry.substr(6));
      if (valid_host_port(hp)) out.push_back("http://" + std::string(hp));
    }
  }
  return out;
}

GProxyResolver* process_proxy_resolver() {
  static GProxyResolver* resolver = G_PROXY_RESOLVER(g_object_new(rule_resolver_get_type(), nullptr));
  return resolver;
}

}  // namespace zevo::kit::net
