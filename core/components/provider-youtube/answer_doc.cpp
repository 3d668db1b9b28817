/*
 * Parses a JSON answer into a simdjson document and gives readers a view of its objects sorted by
 * key, with repeated keys reduced to the last. The sorted view is built anew for each walk on a
 * stack that belongs to the calling thread, while single lookups scan the object directly. Both
 * paths must resolve repeated keys alike, or a walk and a lookup would disagree about the same
 * object.
 */
#include "core/components/provider-youtube/answer_doc.h"

#include <algorithm>

#include "core/components/provider-youtube/bounded_json.h"

namespace zevo::core::youtube {

namespace detail {

std::vector<KeyedMember>& member_stack() {
  thread_local std::vector<KeyedMember> stack;
  return stack;
}

void push_members_in_key_order(simdjson::dom::object object, std::vector<KeyedMember>& stack) {
  const size_t base = stack.size();
  bool ascending = true;  // strictly: a repeated key needs the slow path
  for (auto field : object) {
    // Only members above base belong to this object; those below are lists of outer walks still in
    // progress and must not be compared or moved.
    if (ascending && stack.size() > base && !(stack.back().key < field.key)) ascending = false;
    stack.push_back({field.key, field.value});
  }
  if (ascending) return;
  const auto first = stack.begin() + static_cast<std::ptrdiff_t>(base);
  auto less = [](const KeyedMember& a, const KeyedMember& b) { return a.key < b.key; };
  // Stable, so of equal keys the later stays later.
  if (stack.end() - first <= 24) {
    // Insertion sort: no allocation for the usual small objects.
    for (auto it = first + 1; it < stack.end(); ++it) {
      // Copied first, because the shifting below overwrites the slot that it points to.
      const KeyedMember m = *it;
      auto hole = it;
      for (; hole != first && less(m, *(hole - 1)); --hole) *hole = *(hole - 1);
      *hole = m;
    }
  } else {
    std::stable_sort(first, stack.end(), less);
  }
  // Compacts in place: sorted keys a, a, b become the later a, then b. The kept > base test stops
  // the first member from replacing one of an outer walk's list.
  size_t kept = base;
  for (size_t i = base; i < stack.size(); ++i) {
    if (kept > base && stack[kept - 1].key == stack[i].key)
      stack[kept - 1] = stack[i];
    else
      stack[kept++] = stack[i];
  }
  stack.resize(kept);
}

}  // namespace detail

std::optional<std::string_view> AnswerValue::text() const {
  if (!is_string()) return std::nullopt;
  return element_.get_string().value_unsafe();
}

size_t AnswerValue::size() const {
  return is_array() ? element_.get_array().value_unsafe().size() : 0;
}

AnswerValue AnswerValue::element(size_t i) const {
  if (!is_array()) return {};
  auto at = element_.get_array().value_unsafe().at(i);
  if (at.error()) return {};
  return AnswerValue(at.value_unsafe());
}

AnswerValue AnswerValue::find(std::string_view key) const {
  if (!is_object()) return {};
  AnswerValue found;
  const simdjson::dom::object object = element_.get_object().value_unsafe();
  // Runs to the end even after a match, so that a later repeat of the key wins.
  for (auto field : object)
    if (field.key == key) found = AnswerValue(field.value);
  return found;
}

std::expected<std::unique_ptr<AnswerDoc>, std::string> AnswerDoc::parse(const std::string& text) {
  if (text.size() > kMaxJsonBytes) return std::unexpected(std::string("answer too large"));
  // simdjson counts the depth of values, the root being 1: with the limit
  // as its maximum, arrays and objects nest at most kMaxJsonDepth deep.
  simdjson::dom::parser parser(kMaxJsonBytes);
  auto fail = [](simdjson::error_code e) {
    switch (e) {
      case simdjson::DEPTH_ERROR:
        return std::string("answer nested too deeply");
      case simdjson::CAPACITY:
        return std::string("answer too large");
      case simdjson::MEMALLOC:
        return std::string("out of memory");
      default:
        return std::string("malformed JSON");
    }
  };
  if (auto e = parser.allocate(std::max<size_t>(text.size(), 64), kMaxJsonDepth))
    return std::unexpected(fail(e));
  // The document owns its tape and string buffer, so it outlives both the local parser and text.
  std::unique_ptr<AnswerDoc> doc(new AnswerDoc);
  if (auto e = parser.parse_into_document(doc->doc_, text).error()) return std::unexpected(fail(e));
  return doc;
}

}  // namespace zevo::core::youtube
