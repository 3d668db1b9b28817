#pragma once
// Tolerant field reads of outside JSON: a reader never throws on an answer's
// shape. Objects only: on anything else every field is missing.

#include <cmath>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace zevo::ui {

using Json = nlohmann::json;

// The value under `key` of an object, or null.
inline const Json* fieldOf(const Json& object, std::string_view key) {
  if (!object.is_object()) return nullptr;
  auto it = object.find(key);
  return it == object.end() ? nullptr : &*it;
}

// A text as it stands; another value in its JSON text form; missing or
// null as "".
inline std::string textOf(const Json* v) {
  if (!v || v->is_null()) return "";
  if (v->is_string()) return v->get<std::string>();
  return v->dump(-1, ' ', false, Json::error_handler_t::replace);
}
inline std::string textField(const Json& object, std::string_view key) {
  return textOf(fieldOf(object, key));
}

// A JSON number with an integral value (floats truncated when finite).
inline std::optional<int64_t> integerOf(const Json* v) {
  if (!v) return std::nullopt;
  if (v->is_number_integer()) return v->get<int64_t>();
  if (v->is_number_unsigned()) {
    const auto u = v->get<uint64_t>();
    if (u > uint64_t(INT64_MAX)) return std::nullopt;
    return static_cast<int64_t>(u);
  }
  if (v->is_number_float()) {
    const double d = v->get<double>();
    if (!std::isfinite(d) || std::abs(d) > 9.0e15) return std::nullopt;
    return static_cast<int64_t>(d);
  }
  return std::nullopt;
}
inline std::optional<int64_t> integerField(const Json& object, std::string_view key) {
  return integerOf(fieldOf(object, key));
}

inline std::optional<double> numberOf(const Json* v) {
  if (!v || !v->is_number()) return std::nullopt;
  const double d = v->get<double>();
  if (!std::isfinite(d)) return std::nullopt;
  return d;
}
inline std::optional<double> numberField(const Json& object, std::string_view key) {
  return numberOf(fieldOf(object, key));
}

// The object under `key`, or null when missing or not an object.
inline const Json* objectField(const Json& object, std::string_view key) {
  const Json* v = fieldOf(object, key);
  return v && v->is_object() ? v : nullptr;
}
inline const Json* listField(const Json& object, std::string_view key) {
  const Json* v = fieldOf(object, key);
  return v && v->is_array() ? v : nullptr;
}

}  // namespace zevo::ui
