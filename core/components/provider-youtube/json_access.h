#pragma once
// One read interface over the two JSON trees of this module (nlohmann::json
// and AnswerDoc), so each reader is written once as a template. A handle is
// `const nlohmann::json*` or an AnswerValue; the empty handle means
// "absent". Internal to the provider.

#include <nlohmann/json.hpp>
#include <optional>
#include <string_view>

#include "core/components/provider-youtube/answer_doc.h"

namespace zevo::core::youtube::detail {

struct NlohmannAccess {
  using H = const nlohmann::json*;
  static bool present(H h) { return h != nullptr; }
  static bool is_object(H h) { return h && h->is_object(); }
  static bool is_array(H h) { return h && h->is_array(); }
  static bool is_structured(H h) { return h && h->is_structured(); }
  static H find(H h, std::string_view key) {
    if (!is_object(h)) return nullptr;
    auto it = h->find(key);
    return it == h->end() ? nullptr : &*it;
  }
  static std::optional<std::string_view> text(H h) {
    if (h && h->is_string()) return std::string_view(h->get_ref<const std::string&>());
    return std::nullopt;
  }
  static size_t size(H h) { return is_structured(h) ? h->size() : 0; }
  static H element(H h, size_t i) { return &(*h)[i]; }
  // f(key, value) answers true to stop; each_* answers whether it stopped.
  template <class F>
  static bool each_member(H h, F&& f) {
    for (const auto& [k, v] : h->get_ref<const nlohmann::json::object_t&>())
      if (f(std::string_view(k), &v)) return true;
    return false;
  }
  template <class F>
  static bool each_element(H h, F&& f) {
    for (const auto& v : *h)
      if (f(&v)) return true;
    return false;
  }
};

struct AnswerAccess {
  using H = AnswerValue;
  static bool present(H h) { return static_cast<bool>(h); }
  static bool is_object(H h) { return h.is_object(); }
  static bool is_array(H h) { return h.is_array(); }
  static bool is_structured(H h) { return h.is_structured(); }
  static H find(H h, std::string_view key) { return h.find(key); }
  static std::optional<std::string_view> text(H h) { return h.text(); }
  static size_t size(H h) { return h.size(); }
  static H element(H h, size_t i) { return h.element(i); }
  template <class F>
  static bool each_member(H h, F&& f) {
    return h.each_member(std::forward<F>(f));
  }
  template <class F>
  static bool each_element(H h, F&& f) {
    return h.each_element(std::forward<F>(f));
  }
};

// The value of `key` in this object, else the first match depth-first.
template <class A>
typename A::H find_key(typename A::H v, std::string_view key) {
  using H = typename A::H;
  if (A::is_object(v)) {
    if (H hit = A::find(v, key); A::present(hit)) return hit;
    H found{};
    A::each_member(v, [&](std::string_view, H member) {
      if (!A::is_structured(member)) return false;
      found = find_key<A>(member, key);
      return A::present(found);
    });
    return found;
  }
  if (A::is_array(v)) {
    H found{};
    A::each_element(v, [&](H element) {
      if (!A::is_structured(element)) return false;
      found = find_key<A>(element, key);
      return A::present(found);
    });
    return found;
  }
  return H{};
}

}  // namespace zevo::core::youtube::detail
