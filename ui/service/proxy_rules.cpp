/*
 * Turns proxy settings as people write them into one route string per URL. normalizeProxyAddress
 * reduces each address to host:port, whether it comes from proxyFromEnvironment or from the scan
 * in parsePacProxy. routeFor then sends local and bypassed hosts directly and picks a proxy from
 * ProxySettings for the rest. The functions share no state; hosts taken from URLs are lowered by
 * host_of, and the matching functions expect them so.
 */
#include "ui/service/proxy_rules.h"

#include <gio/gio.h>
#ifndef PCRE2_CODE_UNIT_WIDTH
// pcre2.h needs the width defined before it is included; 8 maps the pcre2_ names to the functions
// for byte strings.
#define PCRE2_CODE_UNIT_WIDTH 8
#endif
#include <pcre2.h>

#include <charconv>
#include <cstdlib>
#include <initializer_list>

#include "ui/service/text_util.h"

namespace zevo::ui {
namespace {

using text::lower;
using text::trim;

bool is_ip_literal(std::string_view host) {
  std::string h(host);
  // GLib's parser takes an IPv6 address without brackets, so [::1] is tried as ::1.
  if (h.size() > 2 && h.front() == '[' && h.back() == ']') h = h.substr(1, h.size() - 2);
  GInetAddress* a = g_inet_address_new_from_string(h.c_str());
  if (!a) return false;
  g_object_unref(a);
  return true;
}

std::optional<int> parse_int(std::string_view s) {
  int v = 0;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  // The whole text must be a number: 80a, an empty string and a value too large for int give none.
  // A minus sign passes, so callers check the range themselves.
  if (ec != std::errc{} || p != s.data() + s.size() || s.empty()) return std::nullopt;
  return v;
}

// Empty pieces are kept, so a..b gives three parts. The views point into s and must not outlive
// it.
std::vector<std::string_view> split_dots(std::string_view s) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= s.size(); ++i) {
    if (i == s.size() || s[i] == '.') {
      parts.push_back(s.substr(start, i - start));
      start = i + 1;
    }
  }
  return parts;
}

std::optional<std::string> host_of(std::string_view url, std::string* scheme) {
  GUri* uri = g_uri_parse(std::string(trim(url)).c_str(), G_URI_FLAGS_NONE, nullptr);
  if (!uri) return std::nullopt;
  const char* h = g_uri_get_host(uri);
  const char* s = g_uri_get_scheme(uri);
  std::optional<std::string> host = h ? std::optional<std::string>(lower(h)) : std::nullopt;
  // Written only when the URL parses; otherwise the caller's string keeps its value.
  if (scheme) *scheme = s ? lower(s) : "";
  g_uri_unref(uri);
  return host;
}

}  // namespace

std::optional<std::string> normalizeProxyAddress(std::optional<std::string_view> value) {
  if (!value) return std::nullopt;
  std::string_view v = trim(*value);
  if (v.empty()) return std::nullopt;
  for (auto socks : {"socks://", "socks4://", "socks5://", "socks5h://"})
    if (text::starts_with_icase(v, socks)) return std::nullopt;
  if (text::starts_with_icase(v, "http://"))
    v.remove_prefix(7);
  else if (text::starts_with_icase(v, "https://"))
    v.remove_prefix(8);
  // The http and https prefixes are gone by now, so a remaining :// means some other scheme.
  if (v.find("://") != std::string_view::npos) return std::nullopt;
  if (auto slash = v.find('/'); slash != std::string_view::npos) v = v.substr(0, slash);
  // The path was cut first, so an @ in it does not count here. Taking the last @ copes with one
  // inside the password: user:p@w@host:3128 becomes host:3128.
  if (auto at = v.rfind('@'); at != std::string_view::npos) v = v.substr(at + 1);
  v = trim(v);
  // The last colon splits off the port even after a bracketed IPv6 host: [::1]:3128 gives [::1]
  // and 3128. An address without a port is refused, as no default is assumed.
  const auto colon = v.rfind(':');
  if (colon == std::string_view::npos) return std::nullopt;
  const auto port = parse_int(v.substr(colon + 1));
  const std::string_view host = trim(v.substr(0, colon));
  if (!port || *port < 1 || *port > 65535 || host.empty()) return std::nullopt;
  // The port is printed from its number, so 03128 comes out as 3128.
  return std::string(host) + ":" + std::to_string(*port);
}

bool isLocalDestination(std::string_view host) {
  if (host == "localhost" || host == "127.0.0.1" || host == "::1" || host == "[::1]" ||
      host == "0.0.0.0")
    return true;
  if (host.ends_with(".local") || host.ends_with(".localhost")) return true;
  if (!is_ip_literal(host)) return false;
  if (host.starts_with("127.") || host.starts_with("10.") || host.starts_with("192.168."))
    return true;
  if (host.starts_with("172.")) {
    const auto parts = split_dots(host);
    if (parts.size() != 4) return false;
    const auto second = parse_int(parts[1]);
    return second && *second >= 16 && *second <= 31;
  }
  return false;
}

bool matchesNoProxy(std::string_view host, const std::vector<std::string>& entries) {
  for (const auto& raw : entries) {
    const std::string e = lower(trim(raw));
    if (e.empty()) continue;
    if (e == "*") return true;
    if (e == "<local>") {
      // Any host without a dot counts, which includes an IPv6 literal such as fe80::1.
      if (host.find('.') == std::string_view::npos) return true;
      continue;
    }
    if (e.starts_with("*.")) {
      // For *.example.com the suffix tested is .example.com, and the second test lets example.com
      // itself match; badexample.com fits neither.
      if (host.ends_with(e.substr(1)) || host == e.substr(2)) return true;
      continue;
    }
    if (e.starts_with(".")) {
      if (host.ends_with(e) || host == e.substr(1)) return true;
      continue;
    }
    if (e == host) return true;
  }
  return false;
}

std::optional<std::string> parsePacProxy(std::string_view pac) {
  // The only group captures host:port. SOCKS entries do not match, and the closing \b rejects a
  // port of six digits.
  static constexpr char kPattern[] = R"(\b(?:PROXY|HTTPS)\s+([A-Za-z0-9.\-\[\]:]+:\d{1,5})\b)";
  int err = 0;
  PCRE2_SIZE off = 0;
  pcre2_code* re = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(kPattern), PCRE2_ZERO_TERMINATED, 0,
                                 &err, &off, nullptr);
  if (!re) return std::nullopt;
  pcre2_match_data* md = pcre2_match_data_create_from_pattern(re, nullptr);
  std::optional<std::string> found;
  PCRE2_SIZE start = 0;
  while (start <= pac.size()) {
    const int rc = pcre2_match(re, reinterpret_cast<PCRE2_SPTR>(pac.data()), pac.size(), start, 0,
                               md, nullptr);
    // A match returns 2, the whole text plus one group; no match and errors are negative.
    if (rc < 2) break;
    const PCRE2_SIZE* ov = pcre2_get_ovector_pointer(md);
    // A match can still fail, for example on port 99999; the scan then goes on to the next entry.
    if (auto p = normalizeProxyAddress(pac.substr(ov[2], ov[3] - ov[2]))) {
      found = std::move(p);
      break;
    }
    // Going on from the end of the match keeps the loop moving; the + 1 would do so for an empty
    // match.
    start = ov[1] > ov[0] ? ov[1] : ov[0] + 1;
  }
  pcre2_match_data_free(md);
  pcre2_code_free(re);
  return found;
}

bool isLoopbackPacUrl(std::string_view url) {
  std::string scheme;
  const auto host = host_of(url, &scheme);
  if (!host || (scheme != "http" && scheme != "https")) return false;
  return *host == "127.0.0.1" || *host == "localhost" || *host == "::1" || *host == "[::1]";
}

std::string routeFor(const ProxySettings& s, std::string_view url) {
  std::string scheme;
  const auto host = host_of(url, &scheme);
  if (!host || host->empty() || isLocalDestination(*host)) return "DIRECT";
  if (!s.hasProxy() || matchesNoProxy(*host, s.noProxy)) return "DIRECT";
  const bool secure = scheme == "https" || scheme == "wss";
  const auto& first = secure ? s.httpsProxy : s.httpProxy;
  const auto& second = secure ? s.httpProxy : s.httpsProxy;
  // When only one of the two addresses is set, it serves both kinds of URL.
  const auto& proxy = first ? first : second;
  if (!proxy || proxy->empty()) return "DIRECT";
  // Entries are tried from left to right: a proxy found by auto-configuration is only the
  // fallback, while a configured one goes first.
  return s.fromPac ? "DIRECT; PROXY " + *proxy : "PROXY " + *proxy + "; DIRECT";
}

std::string describeProxy(const ProxySettings& s) {
  if (!s.hasProxy()) return "direct";
  const std::string p = s.httpsProxy ? *s.httpsProxy : s.httpProxy.value_or("");
  return (s.fromPac ? "direct+pac:" : "proxy:") + p;
}

ProxySettings proxyFromEnvironment(EnvLookup lookup, void* ctx) {
  auto candidate = [&](std::initializer_list<const char*> names) -> std::optional<std::string> {
    for (const char* n : names) {
      auto v = lookup(n, ctx);
      // The first name with a non-blank value wins, before its address is checked: a SOCKS address
      // in HTTPS_PROXY gives none here and does not fall through to ALL_PROXY.
      if (v && !trim(*v).empty()) return std::string(trim(*v));
    }
    return std::nullopt;
  };
  auto normalised = [&](std::initializer_list<const char*> names) -> std::optional<std::string> {
    auto c = candidate(names);
    return c ? normalizeProxyAddress(*c) : std::nullopt;
  };
  const auto https = normalised({"HTTPS_PROXY", "https_proxy", "ALL_PROXY", "all_proxy"});
  const auto http = normalised({"HTTP_PROXY", "http_proxy", "ALL_PROXY", "all_proxy"});
  if (!https && !http) return {};
  ProxySettings s;
  if (auto np = candidate({"NO_PROXY", "no_proxy"})) {
    std::string piece;
    auto flush = [&] {
      const auto t = trim(piece);
      if (!t.empty()) s.noProxy.emplace_back(t);
      piece.clear();
    };
    for (char c : *np) {
      if (c == ';' || c == ',' || text::is_space(c))
        flush();
      else
        piece.push_back(c);
    }
    // The last entry has no separator after it and would be lost without this call. The list
    // "a.com, b.com;;c" gives three entries, as flush skips empty pieces.
    flush();
  }
  // Each side borrows the other's address, so both are set once either is.
  s.httpProxy = http ? http : https;
  s.httpsProxy = https ? https : http;
  return s;
}

ProxySettings proxyFromProcessEnvironment() {
  return proxyFromEnvironment(
      [](const char* name, void*) -> std::optional<std::string> {
        const char* v = std::getenv(name);
        return v ? std::optional<std::string>(v) : std::nullopt;
      },
      nullptr);
}

}  // namespace zevo::ui
