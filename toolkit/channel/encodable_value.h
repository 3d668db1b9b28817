#pragma once
// Values carried by the standard message codec: null, bool, 32/64-bit
// integers, doubles, UTF-8 texts, typed arrays, lists and maps.
//
// Maps keep their insertion order, because the order of entries is part of
// the encoded bytes (a peer sees entries in the order they were written).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace zevo::kit {

class EncodableValue;
using EncodableList = std::vector<EncodableValue>;

// An insertion-ordered map with value keys. Lookups are linear: maps on the
// channels are small (a handful of named arguments).
class EncodableMap {
 public:
  using Entry = std::pair<EncodableValue, EncodableValue>;

  EncodableMap() = default;
  EncodableMap(std::initializer_list<Entry> entries);

  // Replaces the value of an existing key in place, else appends.
  void set(EncodableValue key, EncodableValue value);
  // Appends without looking for the key (decoding: input may repeat a key,
  // and then the later entry wins, as it would on the peer).
  void append(EncodableValue key, EncodableValue value);
  // The last entry with the key; nullptr when the key is absent.
  const EncodableValue* find(const EncodableValue& key) const;
  const EncodableValue* find(std::string_view text_key) const;
  const EncodableValue* find(const char* text_key) const { return find(std::string_view(text_key)); }

  // Defined below EncodableValue: the entries' type must be complete first.
  size_t size() const;
  bool empty() const;
  std::vector<Entry>::const_iterator begin() const;
  std::vector<Entry>::const_iterator end() const;

  bool operator==(const EncodableMap& other) const;

 private:
  std::vector<Entry> entries_;
};

using EncodableVariant =
    std::variant<std::monostate, bool, int32_t, int64_t, double, std::string,
                 std::vector<uint8_t>, std::vector<int32_t>, std::vector<int64_t>,
                 std::vector<double>, EncodableList, EncodableMap, std::vector<float>>;

class EncodableValue : public EncodableVariant {
 public:
  using EncodableVariant::EncodableVariant;
  using EncodableVariant::operator=;

  EncodableValue() = default;
  // Text literals are texts, not bools.
  EncodableValue(const char* text) : EncodableVariant(std::string(text)) {}
  EncodableValue(std::string_view text) : EncodableVariant(std::string(text)) {}

  // An integer in the narrowest wire form that holds it (32-bit when it fits).
  static EncodableValue integer(int64_t v);

  bool is_null() const { return std::holds_alternative<std::monostate>(*this); }
  bool is_bool() const { return std::holds_alternative<bool>(*this); }
  bool is_integer() const {
    return std::holds_alternative<int32_t>(*this) || std::holds_alternative<int64_t>(*this);
  }
  bool is_string() const { return std::holds_alternative<std::string>(*this); }
  bool is_map() const { return std::holds_alternative<EncodableMap>(*this); }
  bool is_list() const { return std::holds_alternative<EncodableList>(*this); }

  // Typed reads; nullopt / nullptr when the value has another type.
  std::optional<bool> as_bool() const;
  std::optional<int64_t> as_integer() const;
  const std::string* as_string() const;
  const EncodableMap* as_map() const;
  const EncodableList* as_list() const;

  bool operator==(const EncodableValue& other) const {
    return static_cast<const EncodableVariant&>(*this) ==
           static_cast<const EncodableVariant&>(other);
  }
};

inline size_t EncodableMap::size() const { return entries_.size(); }
inline bool EncodableMap::empty() const { return entries_.empty(); }
inline std::vector<EncodableMap::Entry>::const_iterator EncodableMap::begin() const { return entries_.begin(); }
inline std::vector<EncodableMap::Entry>::const_iterator EncodableMap::end() const { return entries_.end(); }

// A short human-readable rendering for logs and test failure messages.
std::string describe(const EncodableValue& value);

}  // namespace zevo::kit
