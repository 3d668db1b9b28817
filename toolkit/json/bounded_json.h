#pragma once
// JSON from outside (provider and catalogue answers, pages, cache files)
// read with a size and a nesting limit, so that a huge or deeply nested
// answer is an error value and never a crash or a stack overflow. Walks
// over the parsed tree that recurse stay within the nesting limit checked
// here. Shared by the core and the UI; depends on nothing but nlohmann-json.

#include <cstddef>
#include <expected>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace zevo::kit {

inline constexpr size_t kMaxOutsideJsonBytes = 16u << 20;
inline constexpr int kMaxOutsideJsonDepth = 128;

// The deepest nesting of arrays and objects in `text` (strings skipped), or
// -1 once it passes `limit`.
int json_nesting_depth(std::string_view text, int limit);

// Parses `text`; fails with a short reason ("answer too large", "answer
// nested too deeply", "malformed JSON").
std::expected<nlohmann::json, std::string> parse_bounded_json(
    std::string_view text, size_t max_bytes = kMaxOutsideJsonBytes,
    int max_depth = kMaxOutsideJsonDepth);

}  // namespace zevo::kit
