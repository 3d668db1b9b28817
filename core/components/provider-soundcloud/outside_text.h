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

#include "core/components/shared/outside_address.h"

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
// `ref` resolved against `base` (absolute, "//host", "/path" or relative).
std::string resolve_url(std::string_view base, std::string_view ref);
// The address checks are shared with the other providers.
using core::host_is;
using core::is_http_url;
using core::is_public_host;
using core::outside_address_allowed;
using core::http_url_host;
// Decodes the HTML entities &quot; &amp; &lt; &gt; &#39; &#NNN; &#xHH;.
std::string html_unescape(std::string_view s);

}  // namespace zevo::core::outside
