/*
 * Works on raw bytes where it can and decodes UTF-8 just for trimming, where white space may take
 * several bytes. The header helpers trim before they compare or count digits, and
 * regular_file_path has canonical_path resolve both paths before is_under compares them. Nothing
 * is kept between calls except in the set the caller passes to keep_first_sync_line. The
 * string_view results point into the caller's text, which must outlive them.
 */
#include "core/components/shared/text_helpers.h"

#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <functional>

namespace zevo::core {
namespace {

// Takes a decoded code point, not a byte: 0xA0 is a no-break space, but the byte A0 also ends the
// letter Р (D0 A0), which must not be trimmed.
bool is_white_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F ||
         c == 0x205F || c == 0x3000;
}

// Decodes the code point starting at s[i] (valid UTF-8 assumed; a stray
// byte counts as itself) and its byte length.
std::pair<char32_t, size_t> code_point_at(std::string_view s, size_t i) {
  const auto b = static_cast<unsigned char>(s[i]);
  size_t n = b < 0x80 ? 1 : b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
  // A sequence cut off by the end of the text falls back to one byte, which keeps the loop below
  // from reading past the view.
  if (i + n > s.size()) n = 1;
  // Drops the length bits of the lead byte. For C2 A0, n is 2: C2 & 1F gives 02, and 02 << 6 | 20
  // gives A0.
  char32_t c = n == 1 ? b : (b & (0x7F >> n));
  for (size_t k = 1; k < n; ++k) c = (c << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
  return {c, n};
}

std::string_view trim_start(std::string_view s) {
  size_t i = 0;
  while (i < s.size()) {
    auto [c, n] = code_point_at(s, i);
    if (!is_white_space(c)) break;
    i += n;
  }
  return s.substr(i);
}

bool is_under(std::string_view base, std::string_view path) {
  // The root already ends in a slash, so the check below for a slash after the base would refuse
  // /etc.
  if (base == "/") return !path.empty() && path.front() == '/';
  if (path.size() < base.size() || path.compare(0, base.size(), base) != 0) return false;
  return path.size() == base.size() || path[base.size()] == '/';
}

}  // namespace

std::string_view trim_white_space(std::string_view s) {
  s = trim_start(s);
  size_t end = 0;  // just past the last code point that is not white space
  for (size_t i = 0; i < s.size();) {
    auto [c, n] = code_point_at(s, i);
    i += n;
    if (!is_white_space(c)) end = i;
  }
  return s.substr(0, end);
}

std::vector<std::string_view> split_lines(std::string_view text) {
  std::vector<std::string_view> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t lf = text.find('\n', start);
    if (lf == std::string_view::npos) {
      lines.push_back(text.substr(start));
      break;
    }
    size_t end = lf;
    // The test end > start keeps an empty line from looking at the byte before it, which does not
    // exist when the text begins with LF.
    if (end > start && text[end - 1] == '\r') --end;
    lines.push_back(text.substr(start, end - start));
    start = lf + 1;
  }
  return lines;
}

bool contains_text(std::string_view text, std::string_view pattern) {
  if (pattern.empty()) return true;
  if (pattern.size() > text.size()) return false;
  if (pattern.size() == 1) return text.find(pattern.front()) != std::string_view::npos;
  return std::search(text.begin(), text.end(),
                     std::boyer_moore_horspool_searcher(pattern.begin(), pattern.end())) !=
         text.end();
}

std::optional<std::string> canonical_path(const std::optional<std::string>& path) {
  // realpath takes a C string and would stop at the NUL, resolving a shorter path than the one
  // given.
  if (!path || path->find('\0') != std::string::npos) return std::nullopt;
  char* real = ::realpath(path->c_str(), nullptr);
  if (!real) return std::nullopt;
  std::string out(real);
  ::free(real);
  return out;
}

std::optional<std::pair<std::string, std::string>> regular_file_path(
    const std::optional<std::pair<std::string, std::string>>& pair) {
  if (!pair) return std::nullopt;
  auto base = canonical_path(pair->first);
  auto candidate = canonical_path(pair->second);
  if (!base || !candidate || !is_under(*base, *candidate)) return std::nullopt;
  struct stat st{};
  if (::stat(candidate->c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  return pair;
}

std::optional<std::pair<std::string, std::string>> split_path_segment(
    const std::optional<std::string_view>& text) {
  if (!text) return std::nullopt;
  size_t slash = text->find('/');
  if (slash == std::string_view::npos) return std::nullopt;
  return std::pair<std::string, std::string>(text->substr(0, slash), text->substr(slash + 1));
}

bool is_range_from_start(const std::optional<std::string_view>& range) {
  return !range || trim_white_space(*range) == "bytes=0-";
}

bool content_range_from_start(const std::optional<std::string_view>& content_range) {
  if (!content_range) return false;
  return trim_start(*content_range).starts_with("bytes 0-");
}

std::optional<uint64_t> parse_header_u64(const std::optional<std::string_view>& value) {
  if (!value) return std::nullopt;
  std::string_view s = trim_white_space(*value);
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  if (s.empty()) return std::nullopt;
  uint64_t v = 0;
  for (char ch : s) {
    if (ch < '0' || ch > '9') return std::nullopt;
    const uint64_t d = static_cast<uint64_t>(ch - '0');
    // Checked before the multiplication, as unsigned overflow wraps silently. With v at
    // 1844674407370955161 a last digit of 5 just fits, while for 6 the bound drops to
    // 1844674407370955160 and the value is refused.
    if (v > (UINT64_MAX - d) / 10) return std::nullopt;
    v = v * 10 + d;
  }
  return v;
}

std::string encode_stored_text(std::string_view text) {
  std::string out(text);
  // These four bytes are ASCII, and the bytes of longer UTF-8 sequences are 0x80 or above, so
  // other characters stay intact.
  for (char& c : out)
    if (c == '\x1F' || c == '\x1E' || c == '\n' || c == '\r') c = ' ';
  return out;
}

std::string replace_line_breaks(std::string_view text, std::string_view replacement) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    if (c == '\n' || c == '\r') {
      out += replacement;
    } else {
      out += c;
    }
  }
  return out;
}

bool keep_first_sync_line(std::string_view kind, std::set<std::string>& seen,
                          std::string_view line) {
  if (line.empty()) return false;
  std::string key;
  if (kind == "favorites" || kind == "followed") {
    size_t first = line.find('\x1F');
    if (first == std::string_view::npos) {
      key = std::string(line);
    } else {
      size_t second = line.find('\x1F', first + 1);
      std::string_view a = line.substr(0, first);
      // For youtube, U+001F, abc, U+001F, Title: first is 7 and second is 11, so b takes 3 bytes
      // from position 8. With no second separator it runs to the end of the line.
      std::string_view b = line.substr(first + 1, second == std::string_view::npos
                                                      ? std::string_view::npos
                                                      : second - first - 1);
      key = std::string(a) + (kind == "favorites" ? ":" : "\x1F") + std::string(b);
    }
  } else {
    key = std::string(line);
  }
  // insert reports whether the key was new, so the test and the recording are one step.
  return seen.insert(std::move(key)).second;
}

bool ascii_iequals(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  auto low = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  for (size_t i = 0; i < a.size(); ++i)
    if (low(a[i]) != low(b[i])) return false;
  return true;
}

}  // namespace zevo::core
