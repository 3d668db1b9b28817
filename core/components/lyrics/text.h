#pragma once
// Text basics of the lyrics engine: UTF-8 walking, Unicode classes, case
// mapping and the reduced forms in which names are compared. Every function
// is pure and never fails; a byte that is not valid UTF-8 reads as U+FFFD and
// is copied through unchanged where text is copied.

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zevo::core::lyrics {

// One decoded character: its code point and its length in bytes (1 to 4).
struct Utf8Char {
  char32_t cp;
  std::size_t len;
};

// Decodes the character that starts at byte i (i < s.size()).
Utf8Char utf8_at_slow(std::string_view s, std::size_t i);
inline Utf8Char utf8_at(std::string_view s, std::size_t i) {
  const auto c = static_cast<unsigned char>(s[i]);
  return c < 0x80 ? Utf8Char{c, 1} : utf8_at_slow(s, i);
}
void append_utf8(std::string& out, char32_t c);
// Number of characters (Unicode scalar values).
std::size_t utf8_length(std::string_view s);
std::vector<char32_t> code_points(std::string_view s);
bool utf8_is_valid(std::string_view s);
// The text with invalid UTF-8 sequences replaced by U+FFFD.
std::string make_valid_utf8(std::string_view s);

// Unicode White_Space property.
bool is_white_space_slow(char32_t c);
inline bool is_white_space(char32_t c) {
  if (c < 0x80) return c == ' ' || (c >= 0x09 && c <= 0x0D);
  return is_white_space_slow(c);
}
// Alphabetic property (letters, letter numbers, alphabetic marks).
bool is_alphabetic(char32_t c);
// Alphabetic, or of category Nd, Nl or No.
bool is_alphanumeric(char32_t c);
// Lu category (and the ASCII capitals).
bool is_upper_case(char32_t c);

std::string_view trim(std::string_view s);
std::string_view trim_start(std::string_view s);
std::string_view trim_end(std::string_view s);

// Full lower-case mapping of one character, without context rules.
void append_lower(std::string& out, char32_t c);
// Full lower-casing of a text, with the final-sigma rule.
std::string to_lower(std::string_view s);
// ASCII letters only.
std::string ascii_lower(std::string_view s);

std::size_t alnum_count(std::string_view s);
// "ё" and "Ё" become "е"; nothing else changes.
std::string yo_to_e(std::string_view s);
// Lower-cased words (maximal runs of alphanumeric characters), ё folded.
std::vector<std::string> match_words(std::string_view s);

// Pairs (byte offset in the lowered text, byte offset in the text as given),
// one per character boundary, starting with (0, 0).
using OffsetTable = std::vector<std::pair<std::size_t, std::size_t>>;
struct LoweredText {
  std::string text;
  OffsetTable table;
  // The offset in the text as given of a lowered offset that falls on a
  // character boundary, or npos.
  std::size_t original_offset(std::size_t lowered) const;
};
LoweredText lowercase_with_offsets(std::string_view s);

// Lower-cased, ё folded, alphanumeric characters only; may be empty.
std::string compact_key(std::string_view s);

// Whether `w` equals one of the words of `table` (an array or range of
// string views), byte for byte.
template <class Table>
bool in(const Table& table, std::string_view w) {
  for (auto t : table)
    if (t == w) return true;
  return false;
}

}  // namespace zevo::core::lyrics
