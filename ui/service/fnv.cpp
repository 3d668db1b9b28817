/*
 * Turns a UTF-8 text into a 64-bit FNV-1a hash and prints it as signed hexadecimal. The text is
 * decoded one code point at a time, each is mixed in as one or two UTF-16 units, and fnv1a64Hex
 * formats the final value.
 */
#include "ui/service/fnv.h"

#include <fmt/format.h>

namespace zevo::ui {
namespace {

constexpr std::uint64_t kOffset = 0xcbf29ce484222325ULL;
constexpr std::uint64_t kPrime = 0x100000001b3ULL;
constexpr char32_t kReplacement = 0xFFFD;

// Decodes one code point at `i` and advances `i`; malformed or overlong
// sequences and surrogates give U+FFFD and consume one byte.
char32_t next_code_point(std::string_view s, std::size_t& i) {
  const auto b0 = static_cast<unsigned char>(s[i]);
  if (b0 < 0x80) {
    ++i;
    return b0;
  }
  int len = 0;
  char32_t cp = 0;
  if ((b0 & 0xE0) == 0xC0) {
    len = 2;
    cp = b0 & 0x1F;
  } else if ((b0 & 0xF0) == 0xE0) {
    len = 3;
    cp = b0 & 0x0F;
  } else if ((b0 & 0xF8) == 0xF0) {
    len = 4;
    cp = b0 & 0x07;
  } else {
    ++i;
    return kReplacement;
  }
  // A sequence cut off by the end of the text costs one byte per replacement: E2 82 alone gives
  // U+FFFD twice, as the stray 82 matches no lead pattern.
  if (i + len > s.size()) {
    ++i;
    return kReplacement;
  }
  for (int k = 1; k < len; ++k) {
    const auto b = static_cast<unsigned char>(s[i + k]);
    if ((b & 0xC0) != 0x80) {
      ++i;
      return kReplacement;
    }
    cp = (cp << 6) | (b & 0x3F);
  }
  const char32_t min = len == 2 ? 0x80 : len == 3 ? 0x800 : 0x10000;
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
    ++i;
    return kReplacement;
  }
  i += len;
  return cp;
}

void mix(std::uint64_t& h, std::uint16_t unit) {
  h ^= unit;
  h *= kPrime;
}

}  // namespace

std::uint64_t fnv1a64Utf16(std::string_view utf8) {
  std::uint64_t h = kOffset;
  for (std::size_t i = 0; i < utf8.size();) {
    const char32_t cp = next_code_point(utf8, i);
    if (cp >= 0x10000) {
      // Splits into a surrogate pair: U+1F600 leaves 0xF600, mixed as 0xD83D, then 0xDE00.
      const char32_t v = cp - 0x10000;
      mix(h, static_cast<std::uint16_t>(0xD800 + (v >> 10)));
      mix(h, static_cast<std::uint16_t>(0xDC00 + (v & 0x3FF)));
    } else {
      mix(h, static_cast<std::uint16_t>(cp));
    }
  }
  return h;
}

std::string fnv1a64Hex(std::string_view utf8) {
  const std::uint64_t h = fnv1a64Utf16(utf8);
  // Unsigned arithmetic keeps the lowest value defined: 0x8000000000000000 prints as
  // "-8000000000000000", and all bits set as "-1".
  if (h >> 63) return fmt::format("-{:x}", ~h + 1);  // two's complement magnitude
  return fmt::format("{:x}", h);
}

}  // namespace zevo::ui
