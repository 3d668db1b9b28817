#pragma once
// A compiled PCRE2 pattern for the catalogue's text rules: UTF-8 with
// Unicode properties (\b, \w, \s and \d count every script), invalid bytes
// in a subject never match. Patterns are ours, never outside input. Immutable
// once built; main thread only.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct pcre2_real_code_8;

namespace zevo::ui {

class TextRegex {
 public:
  enum Flags : unsigned { none = 0, caseless = 1 };
  // Throws std::invalid_argument for a bad pattern.
  explicit TextRegex(std::string_view pattern, unsigned flags = none);
  ~TextRegex();
  TextRegex(const TextRegex&) = delete;
  TextRegex& operator=(const TextRegex&) = delete;

  struct Match {
    size_t begin = 0, end = 0;                            // of the whole match, in bytes
    std::vector<std::optional<std::string_view>> groups;  // [0] is the whole match
  };
  bool matches(std::string_view subject) const;
  // The first match at or after byte `from`.
  std::optional<Match> find(std::string_view subject, size_t from = 0) const;
  // Every non-overlapping match, left to right.
  std::vector<Match> findAll(std::string_view subject) const;
  // Every match (or only the first) replaced by `with` (literal text).
  std::string replaceAll(std::string_view subject, std::string_view with) const;
  std::string replaceFirst(std::string_view subject, std::string_view with) const;

 private:
  // The whole match at or after `from`, in bytes.
  bool span(std::string_view subject, size_t from, size_t& begin, size_t& end) const;

  pcre2_real_code_8* code_ = nullptr;
  uint32_t pairs_ = 1;  // capture groups + the whole match
};

}  // namespace zevo::ui
