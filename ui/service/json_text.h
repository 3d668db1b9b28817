#pragma once
// The text member of an answer's object: a member that is absent or not a
// string reads as the fallback, so an odd answer never throws from here.

#include <nlohmann/json.hpp>

#include <string>

namespace zevo::ui {

inline std::string jsonText(const nlohmann::json& o, const char* key, std::string fallback = {}) {
  if (!o.is_object()) return fallback;
  auto it = o.find(key);
  return it != o.end() && it->is_string() ? it->get<std::string>() : fallback;
}

}  // namespace zevo::ui
