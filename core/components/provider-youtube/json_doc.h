#pragma once
// A fast read-only JSON document for large outside answers (InnerTube
// search and browse pages run to a megabyte). One parse builds a compact
// node table; strings without escapes point into the document's own copy of
// the text. Object members are kept in key order (byte-wise; of repeated
// keys the last wins), the order the list readers walk in.
//
// The same size and nesting limits as parse_bounded_json apply. A JsonDoc is
// immutable after parsing and may be read from any thread; a JsonRef holds
// its document's address and is valid while that document lives (parse
// hands documents out behind a unique_ptr, so they never move).

#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zevo::core::youtube {

class JsonDoc;

class JsonRef {
 public:
  enum class Type : uint8_t { Null, False, True, Number, String, Array, Object };

  JsonRef() = default;
  // False for the "not found" ref.
  explicit operator bool() const { return doc_ != nullptr; }

  Type type() const;
  bool is_object() const { return doc_ && type() == Type::Object; }
  bool is_array() const { return doc_ && type() == Type::Array; }
  bool is_string() const { return doc_ && type() == Type::String; }
  bool is_number() const { return doc_ && type() == Type::Number; }
  bool is_structured() const { return is_object() || is_array(); }

  // The string's text (unescaped); empty for other types.
  std::string_view str() const;
  double number() const;
  // Elements of an array, members of an object; 0 otherwise.
  size_t size() const;
  // Array element i (no check beyond i < size()).
  JsonRef element(size_t i) const;
  // Object member i in key order.
  std::string_view key_at(size_t i) const;
  JsonRef value_at(size_t i) const;
  // The member named `key` of an object, or the "not found" ref.
  JsonRef find(std::string_view key) const;

 private:
  friend class JsonDoc;
  JsonRef(const JsonDoc* doc, uint32_t index) : doc_(doc), index_(index) {}
  const JsonDoc* doc_ = nullptr;
  uint32_t index_ = 0;
};

class JsonDoc {
 public:
  // Fails with "answer too large", "answer nested too deeply" or
  // "malformed JSON".
  static std::expected<std::unique_ptr<JsonDoc>, std::string> parse(std::string text);

  JsonRef root() const { return JsonRef(this, 0); }

 private:
  friend class JsonRef;
  friend class JsonDocParser;
  JsonDoc() = default;

  struct Node {
    JsonRef::Type type;
    bool in_scratch = false;  // String: its bytes live in scratch_, not text_
    uint32_t a = 0;           // String: offset; Array/Object: first child slot
    uint32_t b = 0;           // String: length; Array/Object: count
    double number = 0;
  };
  struct Member {
    uint32_t key_offset;
    uint32_t key_length;
    bool key_in_scratch;
    uint32_t value;
  };
  std::string_view bytes(bool scratch, uint32_t offset, uint32_t length) const {
    return std::string_view(scratch ? scratch_ : text_).substr(offset, length);
  }

  std::string text_;
  std::string scratch_;  // unescaped strings
  std::vector<Node> nodes_;
  std::vector<uint32_t> elements_;  // array children, contiguous per array
  std::vector<Member> members_;     // object members, contiguous and sorted per object
};

}  // namespace zevo::core::youtube
