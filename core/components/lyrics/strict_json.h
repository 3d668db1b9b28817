#pragma once
// A strict reader for JSON from files and answers: one value with optional
// white space around it, no key twice in one object, at most kMaxJsonDepth
// nested arrays and objects. Objects keep their keys in text order.

#include <nlohmann/json.hpp>
#include <optional>
#include <string_view>

namespace zevo::core::lyrics {

inline constexpr std::size_t kMaxJsonDepth = 64;

std::optional<nlohmann::ordered_json> parse_strict_json(std::string_view text);

}  // namespace zevo::core::lyrics
