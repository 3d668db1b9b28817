#pragma once
// How the statistics read the stored JSON values: a member (null when
// absent or not an object), an integer (a real truncated, anything else 0),
// a real (0 for what is not a finite number) and a text member ("" unless
// it is a text).

#include <cstdint>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>

namespace zevo::ui {

const nlohmann::json& jsonMember(const nlohmann::json& object, const char* key);
std::int64_t jsonInt(const nlohmann::json& value);
double jsonReal(const nlohmann::json& value);
std::string jsonText(const nlohmann::json& object, const char* key);
// The object with only its `cap` members of the highest count (which of
// equal counts stay is not fixed).
nlohmann::json keepHighest(const nlohmann::json& object, std::size_t cap,
                           const std::function<std::int64_t(const nlohmann::json&)>& count);

}  // namespace zevo::ui
