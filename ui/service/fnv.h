#pragma once
// 64-bit FNV-1a over a text's UTF-16 code units, printed as a signed
// lower-case hexadecimal number: the file names of cached covers and of
// cached service answers. The names are stored on disk, so the output must
// never change.

#include <cstdint>
#include <string>
#include <string_view>

namespace zevo::ui {

// `utf8` is decoded to UTF-16 code units (invalid bytes count as U+FFFD);
// each whole 16-bit unit is XORed into the hash before the multiply.
std::uint64_t fnv1a64Utf16(std::string_view utf8);
// The hash read as a signed 64-bit integer: "-" and the magnitude's digits
// when negative, no leading zeros ("abc" gives "-18e05de6fabea8b5").
std::string fnv1a64Hex(std::string_view utf8);

}  // namespace zevo::ui
