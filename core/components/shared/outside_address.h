#pragma once
// Checks on addresses that outside answers (provider pages, API answers,
// tool output) name: such an address must not aim our requests at this
// machine or the local network.

#include <optional>
#include <string>
#include <string_view>

namespace zevo::core {

// True for "http://" and "https://" addresses.
bool is_http_url(std::string_view url);
// The host of an http(s) URL in lower case, or nothing.
std::optional<std::string> http_url_host(std::string_view url);
// False for "localhost" and for a literal address of this machine or of a
// private network (loopback, unspecified, RFC 1918, shared, link-local,
// unique-local, IPv4-mapped forms of these; the short and numeric IPv4
// forms curl accepts included); true for any other host.
bool is_public_host(std::string_view host);
// An http(s) address an outside answer may send us to: its host is public,
// or the host of `trusted` (the address the answer came from, or a
// configured base, which tests point at loopback). Keeps an answer from
// aiming our requests at this machine or the local network.
bool outside_address_allowed(std::string_view url, std::string_view trusted);
// True when host equals domain or ends with "." + domain.
bool host_is(std::string_view host, std::string_view domain);

}  // namespace zevo::core
