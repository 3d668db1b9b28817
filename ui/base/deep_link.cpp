/*
 * Turns shared text into a WinDeepLink, or none when a required part does not fit. The text is
 * trimmed and unquoted, parsed by GLib with its escapes kept, checked against the scheme and the
 * service's host and port, and then matched by its path segments. The one-argument overload reads
 * host and port from the environment on each call. Going the other way, encodePathSegment escapes
 * text so that it stays a single segment.
 */
#include "ui/base/deep_link.h"

#include <glib.h>

#include <cstdlib>
#include <memory>
#include <vector>

namespace zevo::ui {

namespace {

constexpr std::string_view kScheme = "redadarur";

struct GFreeDeleter {
  void operator()(void* p) const { g_free(p); }
};
using GString_ = std::unique_ptr<char, GFreeDeleter>;

struct UriDeleter {
  void operator()(GUri* u) const { g_uri_unref(u); }
};
struct TableDeleter {
  void operator()(GHashTable* t) const { g_hash_table_unref(t); }
};

std::string_view trim(std::string_view s) {
  const char* ws = " \t\r\n\v\f";
  auto b = s.find_first_not_of(ws);
  if (b == std::string_view::npos) return {};
  return s.substr(b, s.find_last_not_of(ws) - b + 1);
}

std::string lower(std::string_view s) {
  GString_ l(g_ascii_strdown(s.data(), static_cast<gssize>(s.size())));
  return l.get();
}

// Path segments, each percent-decoded after splitting, without empty ones.
// None when a segment does not decode (an escaped NUL, bad escapes).
std::optional<std::vector<std::string>> segmentsOf(const char* encodedPath) {
  std::vector<std::string> out;
  std::string_view path = encodedPath ? encodedPath : "";
  std::size_t start = 0;
  // The bound is inclusive so that the piece after the last slash is seen too. "/p/abc" splits
  // into "", "p" and "abc"; start then becomes 7, past the size of 6, and the loop ends.
  while (start <= path.size()) {
    auto end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    std::string raw(path.substr(start, end - start));
    if (!raw.empty()) {
      // Decoding after the split keeps an escaped slash inside its segment: "a%2Fb" stays one
      // segment, "a/b".
      GString_ decoded(g_uri_unescape_string(raw.c_str(), nullptr));
      if (!decoded) return std::nullopt;
      if (*decoded.get() != '\0') out.emplace_back(decoded.get());
    }
    start = end + 1;
  }
  return out;
}

bool isBase64Char(char c) {
  return g_ascii_isalnum(c) || c == '+' || c == '/' || c == '-' || c == '_';
}

// Base64 (standard or URL-safe alphabet, padding optional) of UTF-8 text.
std::optional<std::string> decodeBase64Text(std::string_view ref) {
  std::string s;
  s.reserve(ref.size() + 3);
  std::size_t i = 0;
  for (; i < ref.size() && ref[i] != '='; ++i) {
    char c = ref[i];
    // Checked by hand because g_base64_decode skips characters it does not know instead of
    // failing.
    if (!isBase64Char(c)) return std::nullopt;
    s.push_back(c == '-' ? '+' : c == '_' ? '/' : c);
  }
  for (; i < ref.size(); ++i)
    if (ref[i] != '=') return std::nullopt;
  // Four characters carry three bytes, so a remainder of 1 leaves 6 bits, too few for a byte.
  // Remainders of 2 and 3 are padded: "YWI" becomes "YWI=" and decodes to "ab".
  if (s.empty() || s.size() % 4 == 1) return std::nullopt;
  while (s.size() % 4 != 0) s.push_back('=');
  gsize len = 0;
  std::unique_ptr<guchar, GFreeDeleter> bytes(g_base64_decode(s.c_str(), &len));
  if (!bytes || len == 0) return std::nullopt;
  std::string text(reinterpret_cast<const char*>(bytes.get()), len);
  if (text.find('\0') != std::string::npos) return std::nullopt;
  if (!g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr)) return std::nullopt;
  return text;
}

std::optional<std::string> param(GHashTable* params, const char* first, const char* second) {
  if (!params) return std::nullopt;
  for (const char* key : {first, second}) {
    if (auto* v = static_cast<const char*>(g_hash_table_lookup(params, key))) return std::string(v);
  }
  return std::nullopt;
}

}  // namespace

// Empty when the variable is unset, does not parse or has no host; parseShareLink then refuses
// http and https links.
std::string serviceWebHost() {
  const char* url = std::getenv("ZEVO_SERVICE_URL");
  if (!url || !*url) return {};
  std::unique_ptr<GUri, UriDeleter> uri(g_uri_parse(url, G_URI_FLAGS_NONE, nullptr));
  if (!uri || !g_uri_get_host(uri.get())) return {};
  return lower(g_uri_get_host(uri.get()));
}

int serviceWebPort() {
  const char* url = std::getenv("ZEVO_SERVICE_URL");
  if (!url || !*url) return -1;
  std::unique_ptr<GUri, UriDeleter> uri(g_uri_parse(url, G_URI_FLAGS_NONE, nullptr));
  // GLib also gives -1 for a URL without a port. An explicit port in a link never equals -1, so
  // such a service accepts only the scheme's default.
  return uri ? g_uri_get_port(uri.get()) : -1;
}

std::optional<WinDeepLink> parseShareLink(std::string_view text) {
  return parseShareLink(text, serviceWebHost(), serviceWebPort());
}

std::optional<WinDeepLink> parseShareLink(std::string_view input, std::string_view webHost,
                                          int webPort) {
  std::string_view text = trim(input);
  // The size check keeps a lone quote from counting as both ends, where size() - 2 would wrap
  // around.
  if (text.size() >= 2 && ((text.front() == '"' && text.back() == '"') ||
                           (text.front() == '\'' && text.back() == '\''))) {
    text = trim(text.substr(1, text.size() - 2));
  }
  if (text.empty()) return std::nullopt;
  const std::string owned(text);
  // Escapes are left in place here; segmentsOf and g_uri_parse_params decode their own parts
  // later, after splitting.
  std::unique_ptr<GUri, UriDeleter> uri(g_uri_parse(owned.c_str(), G_URI_FLAGS_ENCODED, nullptr));
  if (!uri) return std::nullopt;
  const std::string scheme = lower(g_uri_get_scheme(uri.get()));
  const char* rawHost = g_uri_get_host(uri.get());
  const std::string host = rawHost ? lower(rawHost) : std::string();

  auto segments = segmentsOf(g_uri_get_path(uri.get()));
  if (!segments) return std::nullopt;
  if (scheme == "https" || scheme == "http") {
    if (webHost.empty() || host != webHost) return std::nullopt;
    // A service at host:port shares links that carry its port; another
    // port is another server.
    const int port = g_uri_get_port(uri.get());
    const int schemeDefault = scheme == "https" ? 443 : 80;
    // With webPort 8443, an https link passes with no port, 443 or 8443, and 9000 is refused.
    if (port != -1 && port != schemeDefault && port != webPort) return std::nullopt;
  } else if (scheme == kScheme) {
    if (!host.empty() && host != webHost) segments->insert(segments->begin(), host);
  } else {
    return std::nullopt;
  }

  const auto& seg = *segments;
  WinDeepLink link;
  // Each form needs its exact number of segments, so extra parts end in none, while a trailing
  // slash does not count because empty segments were dropped.
  if (seg.size() == 2 && seg[0] == "s") {
    link.kind = WinDeepLinkKind::shortTrack;
    link.id = seg[1];
    return link;
  }
  if (seg.size() == 2 && (seg[0] == "p" || seg[0] == "playlist")) {
    link.kind = WinDeepLinkKind::playlist;
    link.id = seg[1];
    return link;
  }
  if (seg.size() == 2 && seg[0] == "u") {
    link.kind = WinDeepLinkKind::profile;
    link.handle = seg[1];
    return link;
  }
  if (seg.size() == 3 && (seg[0] == "t" || seg[0] == "track")) {
    const std::string& provider = seg[1];
    if (provider != "youtube" && provider != "soundcloud" && provider != "bandcamp")
      return std::nullopt;
    std::string ref = seg[2];
    // A plain URL can arrive as one segment when its slashes were escaped. Other refs must decode
    // as Base64, except under "track" with "youtube", where text that does not decode is kept as
    // it is.
    if (!ref.starts_with("https://")) {
      if (auto decoded = decodeBase64Text(ref)) {
        ref = *decoded;
      } else if (!(seg[0] == "track" && provider == "youtube")) {
        return std::nullopt;
      }
    }
    if (ref.empty()) return std::nullopt;
    std::unique_ptr<GHashTable, TableDeleter> params;
    if (const char* q = g_uri_get_query(uri.get())) {
      // A query that does not parse leaves the table null. The link is still returned, with empty
      // title and artist and no artwork.
      params.reset(g_uri_parse_params(q, -1, "&", G_URI_PARAMS_NONE, nullptr));
    }
    link.kind = WinDeepLinkKind::track;
    link.provider = provider;
    link.trackRef = ref;
    link.title = param(params.get(), "t", "title").value_or("");
    link.artist = param(params.get(), "a", "artist").value_or("");
    link.artwork = param(params.get(), "i", "artwork");
    return link;
  }
  return std::nullopt;
}

std::string encodePathSegment(std::string_view segment) {
  const std::string owned(segment);
  // Reserved characters are escaped too: "/" and "." of ".." included.
  GString_ escaped(g_uri_escape_string(owned.c_str(), nullptr, FALSE));
  std::string out = escaped.get();
  std::string result;
  result.reserve(out.size());
  for (char c : out) {
    // GLib leaves the dot alone as an unreserved character, so it is escaped here: "a.b/c" comes
    // out as "a%2Eb%2Fc".
    if (c == '.') {
      result += "%2E";
    } else {
      result.push_back(c);
    }
  }
  return result;
}

}  // namespace zevo::ui
