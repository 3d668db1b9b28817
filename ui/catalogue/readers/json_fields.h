#pragma once
// Tolerant field reads of outside JSON: a reader never throws on an answer's
// shape. Objects only: on anything else every field is missing. The reads
// work on both trees: Json (keys sorted) and OrderedJson (keys in the
// answer's own order, for readers that walk an answer as it was written).

#include <cmath>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace zevo::ui {

using Json = nlohmann::json;
using OrderedJson = nlohmann::ordered_json;

// The value under `key` of an object, or null.
template <class J>
const J* fieldOf(const J& object, std::string_view key) {
  if (!object.is_object()) return nullptr;
  auto it = object.find(key);
  return it == object.end() ? nullptr : &*it;
}

// A text as it stands; another value in its JSON text form; missing or
// null as "".
template <class J>
std::string textOf(const J* v) {
  if (!v || v->is_null()) return "";
  if (v->is_string()) return v->template get<std::string>();
  return v->dump(-1, ' ', false, J::error_handler_t::replace);
}
template <class J>
std::string textField(const J& object, std::string_view key) {
  return textOf(fieldOf(object, key));
}

// A JSON number with an integral value (floats truncated when finite).
template <class J>
std::optional<int64_t> integerOf(const J* v) {
  if (!v) return std::nullopt;
  if (v->is_number_integer()) return v->template get<int64_t>();
  if (v->is_number_unsigned()) {
    const auto u = v->template get<uint64_t>();
    if (u > uint64_t(INT64_MAX)) return std::nullopt;
    return static_cast<int64_t>(u);
  }
  if (v->is_number_float()) {
    const double d = v->template get<double>();
    if (!std::isfinite(d) || std::abs(d) > 9.0e15) return std::nullopt;
    return static_cast<int64_t>(d);
  }
  return std::nullopt;
}
template <class J>
std::optional<int64_t> integerField(const J& object, std::string_view key) {
  return integerOf(fieldOf(object, key));
}

template <class J>
std::optional<double> numberOf(const J* v) {
  if (!v || !v->is_number()) return std::nullopt;
  const double d = v->template get<double>();
  if (!std::isfinite(d)) return std::nullopt;
  return d;
}
template <class J>
std::optional<double> numberField(const J& object, std::string_view key) {
  return numberOf(fieldOf(object, key));
}

// The object under `key`, or null when missing or not an object.
template <class J>
const J* objectField(const J& object, std::string_view key) {
  const J* v = fieldOf(object, key);
  return v && v->is_object() ? v : nullptr;
}
template <class J>
const J* listField(const J& object, std::string_view key) {
  const J* v = fieldOf(object, key);
  return v && v->is_array() ? v : nullptr;
}

}  // namespace zevo::ui
