#pragma once
// JSON from outside (provider and catalogue answers, pages, cache files)
// read with a size and a nesting limit, so that a huge or deeply nested
// answer is an error value and never a crash or a stack overflow. Walks
// over the parsed tree that recurse stay within the nesting limit checked
// here. Shared by the core and the UI; depends on nothing but nlohmann-json.

#include <cstddef>
#include <expected>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace zevo::kit {

inline constexpr size_t kMaxOutsideJsonBytes = 16u << 20;
inline constexpr int kMaxOutsideJsonDepth = 128;

// The deepest nesting of arrays and objects in `text` (strings skipped), or
// -1 once it passes `limit`.
int json_nesting_depth(std::string_view text, int limit);

// The reason of a refusal for size (of the text or of its tree), which a
// caller tells apart from a malformed text.
inline constexpr std::string_view kAnswerTooLargeReason = "answer too large";

// Parses `text`; fails with a short reason (kAnswerTooLargeReason, "answer
// nested too deeply", "malformed JSON").
std::expected<nlohmann::json, std::string> parse_bounded_json(
    std::string_view text, size_t max_bytes = kMaxOutsideJsonBytes,
    int max_depth = kMaxOutsideJsonDepth);

// The members of an object a reader uses: each named member with the
// members it uses of it in turn; no fields keeps the whole value. The name
// "*" stands for every member. Fields apply to objects only: a list applies
// them to each of its elements, and any other value is kept as it is.
struct JsonFields {
  std::string name;
  std::vector<JsonFields> fields;
};

struct JsonReadLimits {
  size_t max_bytes = kMaxOutsideJsonBytes;
  int max_depth = kMaxOutsideJsonDepth;
  // What the parsed tree may cost in memory (estimated for nlohmann's
  // layout); dense text takes some 25 times its size, so this bounds the
  // peak of a large answer where the text limit alone cannot.
  size_t max_tree_bytes = 48u << 20;
  // Only these members of the top object are kept (and counted); null keeps
  // everything.
  const JsonFields* keep = nullptr;
};

// Parses `text` into a tree of the members `limits.keep` names, without
// building the rest; fails with the reasons of parse_bounded_json, the
// tree's cost over its limit being "answer too large". Repeated keys keep
// the last, as parse_bounded_json does.
std::expected<nlohmann::json, std::string> parse_bounded_json(std::string_view text,
                                                              const JsonReadLimits& limits);

}  // namespace zevo::kit
