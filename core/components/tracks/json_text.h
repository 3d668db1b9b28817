#pragma once
// Reading text members of outside JSON without throwing.

#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

namespace zevo::core {

// The member's text when `value` is an object whose member `name` is a
// string; otherwise "".
std::string json_text_or_empty(const nlohmann::json& value, std::string_view name);

}  // namespace zevo::core
