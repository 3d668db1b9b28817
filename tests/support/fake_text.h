// Text helpers the fake services share when they read requests.
#pragma once

#include <glib.h>

#include <string>

namespace zevo::test {

inline std::string asciiLower(std::string s) {
  for (auto& c : s) c = static_cast<char>(g_ascii_tolower(c));
  return s;
}

// A percent-decoded path segment or query value; empty when it is malformed.
inline std::string uriUnescape(const std::string& s) {
  char* out = g_uri_unescape_string(s.c_str(), nullptr);
  std::string v = out ? out : "";
  g_free(out);
  return v;
}

}  // namespace zevo::test
