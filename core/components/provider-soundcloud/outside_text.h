#pragma once
// Readers for outside answers (SoundCloud and Bandcamp): JSON with a size and
// a nesting limit, PCRE2 patterns over pages, and small URL helpers. A huge
// or deeply nested answer is an error value, never a crash; the tree walks of
// these providers recurse at most kMaxJsonDepth deep.

#include <cstddef>
#include <expected>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct pcre2_real_code_8;

namespace zevo::core::outside {

inline constexpr size_t kMaxJsonBytes = 16u << 20;
inline constexpr size_t kMaxPageBytes = 8u << 20;
inline constexpr int kMaxJsonDepth = 128;

// Parses `text`; fails with a short reason ("answer too large", "answer
// nested too deeply", "malformed JSON").
std::expected<nlohmann::json, std::string> parse_json(std::string_view text,
                                                      size_t max_bytes = kMaxJsonBytes);

// Member helpers that never throw.
std::string text_of(const nlohmann::json& obj, std::string_view key);  // "" unless a text member
std::optional<double> number_of(const nlohmann::json& obj, std::string_view key);
// A non-negative integer member (or a text of decimal digits), as decimal text.
std::optional<std::string> id_of(const nlohmann::json& obj, std::string_view key);
const nlohmann::json* member(const nlohmann::json& obj, std::string_view key);

// A compiled PCRE2 pattern (UTF-8 off: pages are matched as bytes), move-only.
class Regex {
 public:
  // Throws std::invalid_argument for a bad pattern (patterns are ours).
  explicit Regex(std::string_view pattern);
  ~Regex();
  Regex(Regex&& other) noexcept : code_(std::exchange(other.code_, nullptr)) {}
  Regex& operator=(Regex&&) = delete;
  Regex(const Regex&) = delete;
  Regex& operator=(const Regex&) = delete;

  // Capture group `group` of every non-overlapping match, in order; at most
  // `limit` matches.
  std::vector<std::string_view> find_all(std::string_view subject, int group = 0,
                                         size_t limit = 10000) const;
  std::optional<std::string_view> find_first(std::string_view subject, int group = 0) const;

 private:
  pcre2_real_code_8* code_ = nullptr;
};

// "%XX" for every byte outside the URL-unreserved set.
std::string percent_encode(std::string_view s);
// base + "?" (or "&") + the encoded pairs.
std::string with_query(std::string base,
                       const std::vector<std::pair<std::string, std::string>>& query);
// True for "http://" and "https://" addresses.
bool is_http_url(std::string_view url);
// `ref` resolved against `base` (absolute, "//host", "/path" or relative).
std::string resolve_url(std::string_view base, std::string_view ref);
// The host of an http(s) URL in lower case, or nothing.
std::optional<std::string> url_host(std::string_view url);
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
// Decodes the HTML entities &quot; &amp; &lt; &gt; &#39; &#NNN; &#xHH;.
std::string html_unescape(std::string_view s);

}  // namespace zevo::core::outside
