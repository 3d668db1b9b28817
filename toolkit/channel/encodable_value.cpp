/*
 * Holds the code behind channel values: an ordered map, typed reads and a text rendering. The map
 * is a flat vector of pairs, so a lookup compares keys one by one, and equality covers the stored
 * type as well as the content. Pointers returned by the reads and lookups point into the value or
 * map itself, so they must not be kept once it is changed or destroyed.
 */
#include "toolkit/channel/encodable_value.h"

#include <fmt/format.h>

#include <limits>

namespace zevo::kit {

// Goes through set(), so a key repeated in the list keeps its first position and takes its last
// value: {a:1, b:2, a:3} becomes {a:3, b:2}.
EncodableMap::EncodableMap(std::initializer_list<Entry> entries) {
  for (const auto& e : entries) set(e.first, e.second);
}

void EncodableMap::set(EncodableValue key, EncodableValue value) {
  for (auto& e : entries_) {
    if (e.first == key) {
      e.second = std::move(value);
      return;
    }
  }
  entries_.emplace_back(std::move(key), std::move(value));
}

void EncodableMap::append(EncodableValue key, EncodableValue value) {
  entries_.emplace_back(std::move(key), std::move(value));
}

// Walks backwards so that, of two entries stored by append() under one key, the later is met
// first. An int64 1 does not find a key held as int32 1, because variants holding different types
// are unequal.
const EncodableValue* EncodableMap::find(const EncodableValue& key) const {
  for (auto it = entries_.rbegin(); it != entries_.rend(); ++it) {
    if (it->first == key) return &it->second;
  }
  return nullptr;
}

const EncodableValue* EncodableMap::find(std::string_view text_key) const {
  for (auto it = entries_.rbegin(); it != entries_.rend(); ++it) {
    // Keys that are not texts give null here and are passed over.
    const std::string* k = it->first.as_string();
    if (k && *k == text_key) return &it->second;
  }
  return nullptr;
}

// Order counts, as it does in the encoded bytes: {a:1, b:2} and {b:2, a:1} are unequal.
bool EncodableMap::operator==(const EncodableMap& other) const {
  return entries_ == other.entries_;
}

EncodableValue EncodableValue::integer(int64_t v) {
  // 2147483647 still becomes an int32, 2147483648 an int64.
  if (v >= std::numeric_limits<int32_t>::min() && v <= std::numeric_limits<int32_t>::max()) {
    return EncodableValue(static_cast<int32_t>(v));
  }
  return EncodableValue(v);
}

std::optional<bool> EncodableValue::as_bool() const {
  if (const bool* b = std::get_if<bool>(this)) return *b;
  return std::nullopt;
}

// Widens either integer type, so callers need not care which width arrived. Bools and doubles are
// not converted; they give nullopt.
std::optional<int64_t> EncodableValue::as_integer() const {
  if (const int32_t* i = std::get_if<int32_t>(this)) return *i;
  if (const int64_t* l = std::get_if<int64_t>(this)) return *l;
  return std::nullopt;
}

const std::string* EncodableValue::as_string() const { return std::get_if<std::string>(this); }
const EncodableMap* EncodableValue::as_map() const { return std::get_if<EncodableMap>(this); }
const EncodableList* EncodableValue::as_list() const { return std::get_if<EncodableList>(this); }

namespace {

template <class T>
std::string describe_array(const char* name, const std::vector<T>& v) {
  std::string out = fmt::format("{}[", name);
  for (size_t i = 0; i < v.size(); ++i) out += fmt::format("{}{}", i ? ", " : "", v[i]);
  return out + "]";
}

}  // namespace

std::string describe(const EncodableValue& value) {
  struct Visitor {
    std::string operator()(std::monostate) const { return "null"; }
    std::string operator()(bool b) const { return b ? "true" : "false"; }
    std::string operator()(int32_t i) const { return fmt::format("{}", i); }
    // The suffix shows the width: an int32 5 prints as 5, an int64 5 as 5L, and the two do not
    // compare equal.
    std::string operator()(int64_t i) const { return fmt::format("{}L", i); }
    std::string operator()(double d) const { return fmt::format("{}", d); }
    std::string operator()(const std::string& s) const { return fmt::format("\"{}\"", s); }
    std::string operator()(const std::vector<uint8_t>& v) const {
      return describe_array("u8", v);
    }
    std::string operator()(const std::vector<int32_t>& v) const {
      return describe_array("i32", v);
    }
    std::string operator()(const std::vector<int64_t>& v) const {
      return describe_array("i64", v);
    }
    std::string operator()(const std::vector<double>& v) const {
      return describe_array("f64", v);
    }
    std::string operator()(const std::vector<float>& v) const {
      return describe_array("f32", v);
    }
    std::string operator()(const EncodableList& l) const {
      std::string out = "[";
      for (size_t i = 0; i < l.size(); ++i) out += (i ? ", " : "") + describe(l[i]);
      return out + "]";
    }
    std::string operator()(const EncodableMap& m) const {
      std::string out = "{";
      bool first = true;
      for (const auto& [k, v] : m) {
        out += (first ? "" : ", ") + describe(k) + ": " + describe(v);
        first = false;
      }
      return out + "}";
    }
  };
  return std::visit(Visitor{}, static_cast<const EncodableVariant&>(value));
}

}  // namespace zevo::kit
