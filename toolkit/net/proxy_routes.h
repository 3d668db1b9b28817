#pragma once
// The process-wide route rule of every UI HTTP and WebSocket connection.
//
// A finder maps a URL to a route list: routes separated by ";", each
// "DIRECT" or "PROXY host:port", tried in order until a connection succeeds
// ("PROXY 127.0.0.1:8080; DIRECT" falls back to a direct connection).
// The rule may be replaced at any time; connections opened afterwards use
// the new one. With no finder every connection is direct.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

typedef struct _GProxyResolver GProxyResolver;

namespace zevo::kit::net {

using ProxyFinder = std::function<std::string(const std::string& url)>;

// Thread-safe. The finder itself may be called on any thread that opens a
// connection and must not block.
void set_proxy_finder(ProxyFinder finder);
// The route list for one URL under the current rule.
std::string find_proxy(const std::string& url);

// "PROXY h:p; DIRECT" → {"http://h:p", "direct://"}, GIO's proxy URIs.
// Unknown or malformed entries are skipped; an empty result means direct.
std::vector<std::string> route_list_to_proxy_uris(std::string_view routes);

// A GProxyResolver that asks the process-wide rule; one per process, never
// freed. Sessions of HttpClient use it.
GProxyResolver* process_proxy_resolver();

}  // namespace zevo::kit::net
