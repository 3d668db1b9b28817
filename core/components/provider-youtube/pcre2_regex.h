#pragma once
// A compiled PCRE2 pattern (UTF-8, no JIT needed), move-only.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct pcre2_real_code_8;
struct pcre2_real_match_data_8;

namespace zevo::core::youtube {

class Pcre2Regex {
 public:
  // Throws std::invalid_argument with PCRE2's message for a bad pattern
  // (patterns are ours, never outside input).
  explicit Pcre2Regex(std::string_view pattern);
  ~Pcre2Regex();
  Pcre2Regex(Pcre2Regex&& other) noexcept : code_(other.code_) { other.code_ = nullptr; }
  Pcre2Regex& operator=(Pcre2Regex&&) = delete;
  Pcre2Regex(const Pcre2Regex&) = delete;
  Pcre2Regex& operator=(const Pcre2Regex&) = delete;

  // Every non-overlapping match of capture group `group` (0 = whole match)
  // in `subject`, in order. Invalid UTF-8 in the subject is matched as bytes.
  std::vector<std::string_view> find_all(std::string_view subject, int group = 0) const;

 private:
  pcre2_real_code_8* code_ = nullptr;
};

}  // namespace zevo::core::youtube
