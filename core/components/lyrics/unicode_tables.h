#pragma once
// Character tables that GLib does not expose.

#include <cstddef>

namespace zevo::core::lyrics {

struct CodeRange {
  char32_t first;
  char32_t last;
};

extern const CodeRange kOtherAlphabetic[];
extern const std::size_t kOtherAlphabeticCount;

}  // namespace zevo::core::lyrics
