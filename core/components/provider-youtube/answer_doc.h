#pragma once
// A large outside answer (InnerTube search and browse pages run to a
// megabyte) read by simdjson's DOM parser, and the value handle the list
// readers walk it with. simdjson keeps members in document order and finds
// the first of repeated keys; AnswerValue gives every reader of ours the
// same view as the general tree: members in key order (byte-wise), the last
// of repeated keys.
//
// The size and nesting limits of parse_bounded_json apply. An AnswerDoc is
// immutable after parsing and may be read from any thread; an AnswerValue
// points into its document and is valid while that document lives (parse
// hands documents out behind a unique_ptr, so they never move).

#include <simdjson.h>

#include <cstddef>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zevo::core::youtube {

class AnswerValue;

namespace detail {

struct KeyedMember {
  std::string_view key;
  simdjson::dom::element value;
};

// This thread's stack of member lists being walked; each walk of an object
// pushes its list on top and pops it when done, so nested walks allocate
// nothing once the stack has grown.
std::vector<KeyedMember>& member_stack();
// Pushes the object's members in key order, without the earlier of repeated
// keys.
void push_members_in_key_order(simdjson::dom::object object, std::vector<KeyedMember>& stack);

}  // namespace detail

class AnswerValue {
 public:
  AnswerValue() = default;  // "not found"
  explicit AnswerValue(simdjson::dom::element e) : element_(e), present_(true) {}

  explicit operator bool() const { return present_; }
  bool is_object() const { return is(simdjson::dom::element_type::OBJECT); }
  bool is_array() const { return is(simdjson::dom::element_type::ARRAY); }
  bool is_string() const { return is(simdjson::dom::element_type::STRING); }
  bool is_structured() const { return is_object() || is_array(); }

  // The text of a string; nothing for other types.
  std::optional<std::string_view> text() const;
  // Elements of an array; 0 otherwise.
  size_t size() const;
  // Array element i, or "not found"; linear in i.
  AnswerValue element(size_t i) const;
  // The member named `key` of an object (the last of repeated keys), or
  // "not found".
  AnswerValue find(std::string_view key) const;

  // f(key, value) for each member of an object in key order; f(value) for
  // each element of an array in order. f answers true to stop; each_*
  // answers whether it stopped. Nothing for other types.
  template <class F>
  bool each_member(F&& f) const;
  template <class F>
  bool each_element(F&& f) const;

 private:
  bool is(simdjson::dom::element_type t) const { return present_ && element_.type() == t; }

  simdjson::dom::element element_;
  bool present_ = false;
};

class AnswerDoc {
 public:
  // Fails with "answer too large", "answer nested too deeply" or
  // "malformed JSON" (also for invalid UTF-8 and lone surrogates, which the
  // general tree refuses too). `text` is read in place when it has
  // simdjson's padding to spare beyond its end, else copied once.
  static std::expected<std::unique_ptr<AnswerDoc>, std::string> parse(const std::string& text);

  AnswerValue root() const { return AnswerValue(doc_.root()); }

 private:
  AnswerDoc() = default;

  simdjson::dom::document doc_;
};

template <class F>
bool AnswerValue::each_member(F&& f) const {
  if (!is_object()) return false;
  auto& stack = detail::member_stack();
  const size_t base = stack.size();
  struct Pop {
    std::vector<detail::KeyedMember>& stack;
    size_t base;
    ~Pop() { stack.resize(base); }
  } pop{stack, base};
  detail::push_members_in_key_order(element_.get_object().value_unsafe(), stack);
  for (size_t i = base, end = stack.size(); i < end; ++i) {
    // Copied out: f's own walks push above `end` and may move the stack.
    const detail::KeyedMember m = stack[i];
    if (f(m.key, AnswerValue(m.value))) return true;
  }
  return false;
}

template <class F>
bool AnswerValue::each_element(F&& f) const {
  if (!is_array()) return false;
  const simdjson::dom::array array = element_.get_array().value_unsafe();
  for (simdjson::dom::element e : array)
    if (f(AnswerValue(e))) return true;
  return false;
}

}  // namespace zevo::core::youtube
