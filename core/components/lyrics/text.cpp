/*
 * Decodes, classifies, lower-cases and trims UTF-8 text, and reduces it to words or to a compact
 * key for comparison. The forward walks decode one character at a byte offset and advance by the
 * length the decoder returned, which is at least 1, so they end even on broken input. Character
 * classes come from GLib's categories plus a range table. Lower-casing has two forms: to_lower
 * looks at neighbouring letters and feeds match_words and compact_key, while
 * lowercase_with_offsets maps each character alone and records where it came from.
 */
#include "core/components/lyrics/text.h"

#include <glib.h>

#include <algorithm>

#include "core/components/lyrics/unicode_tables.h"

namespace zevo::core::lyrics {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool in_other_alphabetic(char32_t c) {
  const CodeRange* begin = kOtherAlphabetic;
  const CodeRange* end = kOtherAlphabetic + kOtherAlphabeticCount;
  // Finds the first range that starts after c, so the range just before it is the one that can
  // hold c. This needs the table sorted by first code point and free of overlaps.
  auto it =
      std::upper_bound(begin, end, c, [](char32_t v, const CodeRange& r) { return v < r.first; });
  return it != begin && c <= (it - 1)->last;
}

bool is_cased(char32_t c) {
  return g_unichar_isupper(c) || g_unichar_islower(c) || g_unichar_istitle(c);
}

// Characters that the final-sigma search in to_lower looks past. Some are listed by value because
// their category does not give them away: the apostrophe and the full stop are plain punctuation
// to GLib.
bool is_case_ignorable(char32_t c) {
  switch (c) {
    case 0x27:
    case 0x2E:
    case 0x3A:
    case 0x5E:
    case 0x60:
    case 0xA8:
    case 0xAD:
    case 0xAF:
    case 0xB4:
    case 0xB7:
    case 0xB8:
    case 0x387:
    case 0x5F4:
    case 0x2018:
    case 0x2019:
    case 0x2024:
    case 0x2027:
    case 0xFE13:
    case 0xFE52:
    case 0xFE55:
    case 0xFF07:
    case 0xFF0E:
    case 0xFF1A:
      return true;
    default:
      break;
  }
  switch (g_unichar_type(c)) {
    case G_UNICODE_NON_SPACING_MARK:
    case G_UNICODE_ENCLOSING_MARK:
    case G_UNICODE_FORMAT:
    case G_UNICODE_MODIFIER_LETTER:
    case G_UNICODE_MODIFIER_SYMBOL:
      return true;
    default:
      return false;
  }
}

}  // namespace

// A failed decode returns U+FFFD with length 1, so the caller resumes at the very next byte. A
// real U+FFFD in the text has length 3, and callers use that difference to tell the two apart.
Utf8Char utf8_at_slow(std::string_view s, std::size_t i) {
  auto b = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned char c0 = b(i);
  if (c0 < 0x80) return {c0, 1};
  std::size_t n;
  char32_t cp;
  char32_t min;
  // 0xC0 and 0xC1 could only start overlong forms and bytes above 0xF4 would pass U+10FFFF, so
  // none of them counts as a lead byte.
  if (c0 >= 0xC2 && c0 <= 0xDF) {
    n = 2, cp = c0 & 0x1F, min = 0x80;
  } else if (c0 >= 0xE0 && c0 <= 0xEF) {
    n = 3, cp = c0 & 0x0F, min = 0x800;
  } else if (c0 >= 0xF0 && c0 <= 0xF4) {
    n = 4, cp = c0 & 0x07, min = 0x10000;
  } else {
    return {kReplacement, 1};
  }
  if (i + n > s.size()) return {kReplacement, 1};
  for (std::size_t k = 1; k < n; ++k) {
    const unsigned char ck = b(i + k);
    if ((ck & 0xC0) != 0x80) return {kReplacement, 1};
    cp = (cp << 6) | (ck & 0x3F);
  }
  // Refuses overlong forms, values past the Unicode range and surrogates. E0 80 80 decodes to 0,
  // below the minimum of 0x800 for three bytes; ED A0 80 decodes to the surrogate 0xD800.
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return {kReplacement, 1};
  return {cp, n};
}

// Does not check c, so the caller must pass a Unicode scalar value. U+0451 takes the two-byte
// branch: 0xC0 | 0x11 and 0x80 | 0x11 give D1 91.
void append_utf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

std::size_t utf8_length(std::string_view s) {
  std::size_t n = 0;
  for (std::size_t i = 0; i < s.size(); i += utf8_at(s, i).len) ++n;
  return n;
}

std::vector<char32_t> code_points(std::string_view s) {
  std::vector<char32_t> out;
  // The byte count is an upper bound, as a character takes at least one byte.
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) {
    auto ch = utf8_at(s, i);
    out.push_back(ch.cp);
    i += ch.len;
  }
  return out;
}

bool utf8_is_valid(std::string_view s) {
  if (g_utf8_validate(s.data(), static_cast<gssize>(s.size()), nullptr)) return true;
  // g_utf8_validate also refuses NUL bytes, which are valid UTF-8.
  for (std::size_t i = 0; i < s.size();) {
    if (static_cast<unsigned char>(s[i]) < 0x80) {
      ++i;
      continue;
    }
    auto ch = utf8_at_slow(s, i);
    if (ch.cp == kReplacement && ch.len == 1) return false;  // an undecodable byte
    i += ch.len;
  }
  return true;
}

std::string make_valid_utf8(std::string_view s) {
  if (utf8_is_valid(s)) return std::string(s);
  std::string out;
  out.reserve(s.size() + 8);
  for (std::size_t i = 0; i < s.size();) {
    auto ch = utf8_at(s, i);
    if (ch.cp == kReplacement && ch.len == 1)
      append_utf8(out, kReplacement);
    else
      out.append(s.substr(i, ch.len));
    i += ch.len;
  }
  return out;
}

bool is_white_space_slow(char32_t c) {
  switch (c) {
    case 0x09:
    case 0x0A:
    case 0x0B:
    case 0x0C:
    case 0x0D:
    case 0x20:
    case 0x85:
    case 0xA0:
    case 0x1680:
    case 0x2028:
    case 0x2029:
    case 0x202F:
    case 0x205F:
    case 0x3000:
      return true;
    default:
      // The range stops at U+200A, which leaves out the zero-width space U+200B.
      return c >= 0x2000 && c <= 0x200A;
  }
}

bool is_alphabetic(char32_t c) {
  if (c < 0x80) return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
  switch (g_unichar_type(c)) {
    case G_UNICODE_LOWERCASE_LETTER:
    case G_UNICODE_UPPERCASE_LETTER:
    case G_UNICODE_TITLECASE_LETTER:
    case G_UNICODE_MODIFIER_LETTER:
    case G_UNICODE_OTHER_LETTER:
    case G_UNICODE_LETTER_NUMBER:
      return true;
    default:
      // Marks such as Devanagari vowel signs are alphabetic although their category is not a
      // letter, so the table decides for them.
      return in_other_alphabetic(c);
  }
}

bool is_alphanumeric(char32_t c) {
  if (c < 0x80) return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
  switch (g_unichar_type(c)) {
    case G_UNICODE_DECIMAL_NUMBER:
    case G_UNICODE_LETTER_NUMBER:
    case G_UNICODE_OTHER_NUMBER:
      return true;
    default:
      return is_alphabetic(c);
  }
}

bool is_upper_case(char32_t c) {
  if (c < 0x80) return c >= 'A' && c <= 'Z';
  return g_unichar_isupper(c);
}

// Returns a view into s, as trim_end and trim do, so the text behind it must outlive the result.
std::string_view trim_start(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size()) {
    const auto b = static_cast<unsigned char>(s[i]);
    if (b < 0x80) {
      if (b != ' ' && (b < 0x09 || b > 0x0D)) break;
      ++i;
      continue;
    }
    auto ch = utf8_at_slow(s, i);
    if (!is_white_space(ch.cp)) break;
    i += ch.len;
  }
  return s.substr(i);
}

std::string_view trim_end(std::string_view s) {
  // Step back one character at a time: the start of the last character is
  // the last byte that is not a continuation byte, at most three back.
  std::size_t end = s.size();
  while (end > 0) {
    const auto last = static_cast<unsigned char>(s[end - 1]);
    if (last < 0x80) {
      if (last != ' ' && (last < 0x09 || last > 0x0D)) break;
      --end;
      continue;
    }
    std::size_t start = end - 1;
    while (start > 0 && end - start < 4 && (static_cast<unsigned char>(s[start]) & 0xC0) == 0x80)
      --start;
    auto ch = utf8_at(s, start);
    // The decoded character must end exactly at end. If it does not, the last byte belongs to no
    // character and is read as U+FFFD, which is not white space, so trimming stops there.
    if (start + ch.len != end) ch = {0xFFFD, 1}, start = end - 1;  // a stray byte
    if (!is_white_space(ch.cp)) break;
    end = start;
  }
  return s.substr(0, end);
}

std::string_view trim(std::string_view s) {
  return trim_end(trim_start(s));
}

void append_lower(std::string& out, char32_t c) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c));
  } else if (c == 0x130) {
    // The one unconditional multi-character lower-case mapping.
    out += "i\xCC\x87";
  } else {
    append_utf8(out, g_unichar_tolower(c));
  }
}

std::string to_lower(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  // Decoded up front because the sigma rule has to look both ways. An undecodable byte becomes
  // U+FFFD here and is written out in its three-byte form.
  const auto cps = code_points(s);
  for (std::size_t i = 0; i < cps.size(); ++i) {
    const char32_t c = cps[i];
    if (c != 0x3A3) {
      append_lower(out, c);
      continue;
    }
    // Final sigma: after a cased letter and not before one, skipping
    // case-ignorable characters on both sides.
    bool before = false;
    // Counts down without wrapping below zero: k is tested before it is decremented. In "ΟΔΟΣ" the
    // search meets a cased letter before the sigma and none after, giving "ς"; in "ΣΑ" there is
    // none before, giving "σ".
    for (std::size_t k = i; k-- > 0;) {
      if (is_case_ignorable(cps[k])) continue;
      before = is_cased(cps[k]);
      break;
    }
    bool after = false;
    for (std::size_t k = i + 1; k < cps.size(); ++k) {
      if (is_case_ignorable(cps[k])) continue;
      after = is_cased(cps[k]);
      break;
    }
    append_utf8(out, before && !after ? 0x3C2 : 0x3C3);
  }
  return out;
}

std::string ascii_lower(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  return out;
}

std::size_t alnum_count(std::string_view s) {
  std::size_t n = 0;
  for (std::size_t i = 0; i < s.size();) {
    auto ch = utf8_at(s, i);
    if (is_alphanumeric(ch.cp)) ++n;
    i += ch.len;
  }
  return n;
}

std::string yo_to_e(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) {
    auto ch = utf8_at(s, i);
    if (ch.cp == 0x451 || ch.cp == 0x401)
      out += "\xD0\xB5";
    else
      out.append(s.substr(i, ch.len));
    i += ch.len;
  }
  return out;
}

// Lower-casing comes first, then the ё fold, so word tables compared with the result need
// lower-case entries spelled with "е". "don't" splits into "don" and "t".
std::vector<std::string> match_words(std::string_view s) {
  const std::string lowered = yo_to_e(to_lower(s));
  std::vector<std::string> words;
  std::string cur;
  for (std::size_t i = 0; i < lowered.size();) {
    auto ch = utf8_at(lowered, i);
    if (is_alphanumeric(ch.cp)) {
      cur.append(lowered, i, ch.len);
    } else if (!cur.empty()) {
      words.push_back(std::move(cur));
      cur.clear();
    }
    i += ch.len;
  }
  // A word that runs to the end of the text has no separator after it to store it.
  if (!cur.empty()) words.push_back(std::move(cur));
  return words;
}

// Binary search works because each character adds at least one byte, so the lowered offsets rise
// strictly. With the table (0,0), (3,2), (4,3) of "İa", 3 gives 2, while 1 falls inside the
// lowered "i̇" and gives npos.
std::size_t LoweredText::original_offset(std::size_t lowered) const {
  auto it = std::lower_bound(table.begin(), table.end(), lowered,
                             [](const auto& pair, std::size_t v) { return pair.first < v; });
  if (it == table.end() || it->first != lowered) return std::string_view::npos;
  return it->second;
}

// Sizes can differ between the two texts, so an offset found in the lowered one must go through
// the table before it is used on s. The final-sigma rule is left out, so a capital sigma becomes
// "σ" here even where to_lower writes "ς".
LoweredText lowercase_with_offsets(std::string_view s) {
  LoweredText out;
  out.text.reserve(s.size());
  out.table.reserve(s.size() + 1);
  out.table.emplace_back(0, 0);
  for (std::size_t i = 0; i < s.size();) {
    auto ch = utf8_at(s, i);
    if (ch.cp == 0xFFFD && ch.len == 1)
      out.text.push_back(s[i]);  // keep an undecodable byte as it is
    else
      append_lower(out.text, ch.cp);
    i += ch.len;
    out.table.emplace_back(out.text.size(), i);
  }
  return out;
}

// Lower-cases before dropping anything, since the sigma rule needs the spaces that mark word ends.
// Combining marks that are not alphabetic vanish as well: "Cafe" with a combining acute gives
// "cafe". Word boundaries are lost, and text without alphanumeric characters gives an empty key.
std::string compact_key(std::string_view s) {
  const std::string lowered = to_lower(s);
  std::string out;
  out.reserve(lowered.size());
  for (std::size_t i = 0; i < lowered.size();) {
    auto ch = utf8_at(lowered, i);
    if (ch.cp == 0x451 || ch.cp == 0x401)
      out += "\xD0\xB5";
    else if (is_alphanumeric(ch.cp))
      out.append(lowered, i, ch.len);
    i += ch.len;
  }
  return out;
}

}  // namespace zevo::core::lyrics
