/*
 * Walks UTF-8 text one character at a time, to find white space and to strip invisible marks. One
 * decoder serves the three text functions: it moves the caller's index past what it read, and they
 * cut the original bytes between the old and the new index. Text is never encoded again, so
 * malformed input passes through unchanged.
 */
#include "core/components/import/utf8_text.h"

namespace zevo::core::import {

namespace {

// Decodes one character at `i` and advances; an invalid byte reads as itself
// (never white space) so that nothing is lost.
char32_t next_char(std::string_view s, size_t& i) {
  const auto b0 = static_cast<unsigned char>(s[i]);
  auto cont = [&](size_t k) { return i + k < s.size() && (static_cast<unsigned char>(s[i + k]) & 0xC0) == 0x80; };
  auto byte = [&](size_t k) { return static_cast<char32_t>(static_cast<unsigned char>(s[i + k]) & 0x3F); };
  // Lead bytes C0 and C1 are left out, since they could only start overlong forms. For example, C2
  // A0 gives (2 << 6) | 0x20 = 0xA0, the no-break space.
  if (b0 >= 0xC2 && b0 <= 0xDF && cont(1)) {
    char32_t c = (static_cast<char32_t>(b0 & 0x1F) << 6) | byte(1);
    i += 2;
    return c;
  }
  if (b0 >= 0xE0 && b0 <= 0xEF && cont(1) && cont(2)) {
    char32_t c = (static_cast<char32_t>(b0 & 0x0F) << 12) | (byte(1) << 6) | byte(2);
    i += 3;
    return c;
  }
  if (b0 >= 0xF0 && b0 <= 0xF4 && cont(1) && cont(2) && cont(3)) {
    char32_t c = (static_cast<char32_t>(b0 & 0x07) << 18) | (byte(1) << 12) | (byte(2) << 6) | byte(3);
    i += 4;
    return c;
  }
  ++i;
  // A stray byte such as 0xA0 must not be returned as its own value, because that would read as
  // white space. Moving on by one byte keeps every loop finite.
  return b0 < 0x80 ? b0 : 0xFFFD;
}

}  // namespace

bool is_white_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

std::string_view up_to_white_space(std::string_view text) {
  size_t i = 0;
  while (i < text.size()) {
    size_t start = i;
    // The result is a view into the caller's text, so it lives only as long as that text.
    if (is_white_space(next_char(text, i))) return text.substr(0, start);
  }
  return text;
}

std::string remove_invisible_marks(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    size_t start = i;
    char32_t c = next_char(text, i);
    if (c == 0x200B || c == 0x200C || c == 0x200D || c == 0x2060 || c == 0xFEFF) continue;
    out.append(text.substr(start, i - start));
  }
  return out;
}

bool has_visible_char(std::string_view text) {
  size_t i = 0;
  while (i < text.size())
    if (!is_white_space(next_char(text, i))) return true;
  return false;
}

}  // namespace zevo::core::import
