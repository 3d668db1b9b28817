#pragma once
// Pure proxy rules: address normalisation, local destinations, the bypass
// list, the auto-configuration file scan and the route of one URL.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zevo::ui {

struct ProxySettings {
  std::optional<std::string> httpProxy;   // "host:port", plain URLs
  std::optional<std::string> httpsProxy;  // "host:port", secure URLs
  std::vector<std::string> noProxy;       // bypass entries, trimmed, non-empty
  bool fromPac = false;

  bool hasProxy() const {
    return (httpProxy && !httpProxy->empty()) || (httpsProxy && !httpsProxy->empty());
  }
  bool operator==(const ProxySettings&) const = default;
};

// "http://user:pw@host:3128/path" → "host:3128"; SOCKS, other schemes, a
// missing host or a port outside 1..65535 give none.
std::optional<std::string> normalizeProxyAddress(std::optional<std::string_view> value);

// Loopback, private-range IPv4 literals and ".local"/".localhost" names.
// Address ranges are checked on IP literals only: "10.example.com" is a name.
bool isLocalDestination(std::string_view host_lower);

bool matchesNoProxy(std::string_view host_lower, const std::vector<std::string>& entries);

// The first "PROXY host:port" or "HTTPS host:port" entry that normalises.
// The file is scanned, never run.
std::optional<std::string> parsePacProxy(std::string_view pac);

// "http"/"https" to 127.0.0.1, localhost or ::1.
bool isLoopbackPacUrl(std::string_view url);

// "DIRECT", "PROXY h:p; DIRECT" or (auto-configured) "DIRECT; PROXY h:p".
std::string routeFor(const ProxySettings& settings, std::string_view url);

// "direct", "proxy:h:p" or "direct+pac:h:p".
std::string describeProxy(const ProxySettings& settings);

// A reader of environment variables (tests give a table).
using EnvLookup = std::optional<std::string> (*)(const char* name, void* ctx);
ProxySettings proxyFromEnvironment(EnvLookup lookup, void* ctx);
// The process environment.
ProxySettings proxyFromProcessEnvironment();

}  // namespace zevo::ui
