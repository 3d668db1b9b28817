#pragma once
// Small UTF-8 helpers of the import readers. White space is the Unicode
// White_Space set.

#include <string>
#include <string_view>

namespace zevo::core::import {

bool is_white_space(char32_t c);
// The text up to its first white space character (or all of it).
std::string_view up_to_white_space(std::string_view text);
// The text without U+200B, U+200C, U+200D, U+2060 and U+FEFF.
std::string remove_invisible_marks(std::string_view text);
// True when the text holds a character that is not white space.
bool has_visible_char(std::string_view text);

}  // namespace zevo::core::import
