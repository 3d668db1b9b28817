/*
 * Tells HTTP addresses from local files and turns file URLs into paths. A file URL loses its
 * prefix, has its escapes decoded to bytes and is then repaired as UTF-8, while other locations
 * pass through untouched. The functions share no state.
 */
#include "core/src/win_audio_imp/track_location.h"

#include <cctype>

namespace zevo::core::audio {

namespace {

// Only s is folded, so the prefix must be given in lower case.
bool starts_with_nocase(std::string_view s, std::string_view prefix) {
  if (s.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(s[i])) != prefix[i]) return false;
  return true;
}

int hex(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::string to_valid_utf8(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  size_t i = 0;
  while (i < s.size()) {
    auto c = static_cast<unsigned char>(s[i]);
    // Stays 0 for bytes that cannot start a character: stray continuation bytes, C0, C1 and F5
    // upwards.
    size_t n = c < 0x80                   ? 1
               : (c >= 0xC2 && c <= 0xDF) ? 2
               : (c >> 4) == 0xE          ? 3
               : (c >= 0xF0 && c <= 0xF4) ? 4
                                          : 0;
    bool ok = n > 0 && i + n <= s.size();
    for (size_t k = 1; ok && k < n; ++k) {
      auto b = static_cast<unsigned char>(s[i + k]);
      if ((b & 0xC0) != 0x80) ok = false;
      // Overlong forms, surrogates and values past U+10FFFF.
      if (k == 1 && n == 3 && ((c == 0xE0 && b < 0xA0) || (c == 0xED && b >= 0xA0))) ok = false;
      if (k == 1 && n == 4 && ((c == 0xF0 && b < 0x90) || (c == 0xF4 && b >= 0x90))) ok = false;
    }
    if (ok) {
      out.append(s.substr(i, n));
      i += n;
    } else {
      out += "\xEF\xBF\xBD";
      // One replacement per maximal invalid prefix: skip continuation bytes.
      ++i;
      while (n > 1 && i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80 && --n > 1)
        ++i;
    }
  }
  return out;
}

std::string percent_decode(std::string_view s) {
  std::string bytes;
  bytes.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '%') {
      // A missing digit counts as invalid, so "100%" and "%zz" keep their percent sign.
      int hi = i + 1 < s.size() ? hex(s[i + 1]) : -1;
      int lo = i + 2 < s.size() ? hex(s[i + 2]) : -1;
      if (hi >= 0 && lo >= 0) {
        bytes += static_cast<char>(hi * 16 + lo);
        i += 2;
        continue;
      }
    }
    bytes += s[i];
  }
  // Checked only after all escapes are decoded, as one character may span several: "%D0%AD" is a
  // single letter.
  return to_valid_utf8(bytes);
}

bool is_remote_location(std::string_view l) {
  return starts_with_nocase(l, "http://") || starts_with_nocase(l, "https://");
}

std::string location_to_path(std::string_view l) {
  for (std::string_view prefix : {"file://localhost/", "file:///", "file://", "file:/"}) {
    if (!starts_with_nocase(l, prefix)) continue;
    std::string rest = percent_decode(l.substr(prefix.size()));
    if (rest.size() >= 2 && std::isalpha(static_cast<unsigned char>(rest[0])) && rest[1] == ':')
      return rest;
    // Leading slashes collapse into one, and an empty rest gives "/".
    size_t a = rest.find_first_not_of('/');
    return "/" + (a == std::string::npos ? std::string() : rest.substr(a));
  }
  return std::string(l);
}

}  // namespace zevo::core::audio
