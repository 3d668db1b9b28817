#pragma once
// Where the maker's service is. There is no built-in address:
// ZEVO_SERVICE_URL names it. A plain-http (or ws) address is accepted only
// for a loopback host, unless ZEVO_SERVICE_ALLOW_INSECURE is "1": the bearer
// token must not cross the network in the clear by accident.

#include <optional>
#include <string>
#include <string_view>

namespace zevo::ui {

struct ServiceConfig {
  enum class State {
    configured,
    missing,   // no address given
    invalid,   // not an absolute http(s) URL
    insecure,  // plain http to a non-loopback host without the explicit switch
  };
  State state = State::missing;
  // Scheme, host and port with no trailing "/"; set only when configured.
  std::string base_url;

  bool configured() const { return state == State::configured; }
  // A line for logs and the settings page.
  std::string describe() const;

  // From an address and the explicit insecure switch.
  static ServiceConfig parse(std::optional<std::string_view> url, bool allow_insecure = false);
  // From ZEVO_SERVICE_URL and ZEVO_SERVICE_ALLOW_INSECURE.
  static ServiceConfig fromEnvironment();
};

// True for "127.0.0.1" (any 127.x address), "::1", "[::1]" and "localhost".
bool isLoopbackHost(std::string_view host_lower);

}  // namespace zevo::ui
