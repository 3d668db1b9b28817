#pragma once
// Outside JSON read with a size and a nesting limit, so that a huge or
// deeply nested answer is an error value and never a crash. The tree walks
// of this module recurse, and they stay within the nesting limit checked here.

#include <cstddef>
#include <expected>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace zevo::core::youtube {

inline constexpr size_t kMaxJsonBytes = 16u << 20;
inline constexpr int kMaxJsonDepth = 200;

// The deepest nesting of arrays and objects in `text` (strings skipped), or
// -1 once it passes `limit`.
int json_nesting_depth(std::string_view text, int limit = kMaxJsonDepth);

// Parses `text`; fails with a short reason ("answer too large", "answer
// nested too deeply", "malformed JSON: ...").
std::expected<nlohmann::json, std::string> parse_bounded_json(std::string_view text);

}  // namespace zevo::core::youtube
