/*
 * Supplies three base addresses, each replaceable through an environment variable, and
 * percent-encodes text one byte at a time.
 */
#include <cctype>
#include <cstdlib>

#include "core/components/import/import_readers.h"

namespace zevo::core::import {

namespace {

std::string setting(const char* env, std::string_view fallback) {
  const char* v = std::getenv(env);
  // A variable set to the empty string counts as unset.
  std::string out = (v && *v) ? std::string(v) : std::string(fallback);
  if (!out.ends_with('/')) out += '/';
  return out;
}

}  // namespace

ImportEndpoints import_endpoints() {
  return {
      setting("ZEVO_SPOTIFY_WEB_BASE", "https://open.spotify.com/"),
      setting("ZEVO_YANDEX_MUSIC_API_BASE", "https://api.music.yandex.net/"),
      setting("ZEVO_YANDEX_MUSIC_SITE_BASE", "https://music.yandex.ru/"),
  };
}

std::string percent_encode(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (char ch : text) {
    // isalnum is undefined for negative values, and a negative shift result would index before
    // kHex. UTF-8 "é" becomes %C3%A9.
    const auto c = static_cast<unsigned char>(ch);
    if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
      out += ch;
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

}  // namespace zevo::core::import
