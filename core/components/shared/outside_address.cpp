/*
 * Judges a URL by its text: the host is cut out and lower-cased, then tested against the private
 * address ranges. outside_address_allowed joins these steps, and a non-public host passes there
 * only when it equals the host of the trusted URL. IPv4 addresses, and IPv6 ones that carry an
 * IPv4 address, all end in the same range table.
 */
#include "core/components/shared/outside_address.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <cstdint>
#include <cstring>
#include <string>

namespace zevo::core {

namespace {

bool private_v4(uint32_t a) {  // host byte order
  auto in = [a](uint32_t net, int bits) { return (a >> (32 - bits)) == (net >> (32 - bits)); };
  return in(0x00000000, 8) || in(0x0A000000, 8) || in(0x7F000000, 8) || in(0x64400000, 10) ||
         in(0xA9FE0000, 16) || in(0xAC100000, 12) || in(0xC0A80000, 16) || a == 0xFFFFFFFF;
}

}  // namespace

bool is_http_url(std::string_view url) {
  return url.starts_with("https://") || url.starts_with("http://");
}

std::optional<std::string> http_url_host(std::string_view url) {
  size_t skip = url.starts_with("https://") ? 8 : url.starts_with("http://") ? 7 : 0;
  if (!skip) return std::nullopt;
  auto rest = url.substr(skip);
  auto end = rest.find_first_of("/?#");
  auto host = rest.substr(0, end);
  if (host.empty() || host.find_first_of("@\\") != std::string_view::npos) return std::nullopt;
  // "example.com:8080" becomes "example.com". A bracketed IPv6 literal has colons of its own, so
  // it is kept whole, port included.
  if (auto colon = host.rfind(':'); colon != std::string_view::npos && host.front() != '[')
    host = host.substr(0, colon);
  std::string out(host);
  for (auto& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  if (out.empty()) return std::nullopt;
  return out;
}

bool is_public_host(std::string_view host) {
  if (host.size() >= 2 && host.front() == '[') {
    auto close = host.find(']');
    if (close == std::string_view::npos) return false;
    host = host.substr(1, close - 1);
  }
  while (!host.empty() && host.back() == '.') host.remove_suffix(1);
  std::string h(host);
  for (auto& c : h) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  if (h.empty() || h == "localhost" || h.ends_with(".localhost")) return false;
  in_addr v4{};
  // inet_aton also reads short, hex and single-number forms: "127.1" and "2130706433" both give
  // 127.0.0.1.
  if (::inet_aton(h.c_str(), &v4) != 0) return !private_v4(ntohl(v4.s_addr));
  in6_addr v6{};
  if (::inet_pton(AF_INET6, h.c_str(), &v6) == 1) {
    const uint8_t* b = v6.s6_addr;
    static constexpr uint8_t kMapped[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF};
    static constexpr uint8_t kZero[12] = {};
    if (std::memcmp(b, kMapped, 12) == 0 || std::memcmp(b, kZero, 12) == 0) {
      uint32_t a = (uint32_t{b[12]} << 24) | (uint32_t{b[13]} << 16) | (uint32_t{b[14]} << 8) | b[15];
      return !private_v4(a);  // ::, ::1 and the mapped forms
    }
    if ((b[0] & 0xFE) == 0xFC) return false;                  // fc00::/7
    if (b[0] == 0xFE && (b[1] & 0xC0) == 0x80) return false;  // fe80::/10
    return true;
  }
  return true;
}

bool outside_address_allowed(std::string_view url, std::string_view trusted) {
  if (!is_http_url(url)) return false;
  auto host = http_url_host(url);
  if (!host) return false;
  if (is_public_host(*host)) return true;
  auto own = http_url_host(trusted);
  // Both hosts went through http_url_host, so letter case does not matter, and for plain host
  // names neither does the port.
  return own && *own == *host;
}

bool host_is(std::string_view host, std::string_view domain) {
  if (host == domain) return true;
  // The dot test keeps "notexample.com" from matching "example.com"; the size test before it keeps
  // the index from wrapping below zero.
  return host.size() > domain.size() && host.ends_with(domain) &&
         host[host.size() - domain.size() - 1] == '.';
}

}  // namespace zevo::core
