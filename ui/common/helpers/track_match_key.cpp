/*
 * Builds a track's identity string from source and id when both are set, else from normalised
 * artist and title plus whole seconds, so that tracks without an id can still be compared.
 */
#include "ui/common/helpers/track_match_key.h"

#include <glib.h>

#include <cmath>
#include <string_view>

namespace zevo::ui {
namespace {

std::string trimmedLower(std::string_view s) {
  const auto first = s.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return "";
  s = s.substr(first, s.find_last_not_of(" \t\r\n") - first + 1);
  std::string valid(s);
  // g_utf8_strdown needs valid UTF-8, so broken bytes are replaced first.
  if (!g_utf8_validate(valid.data(), gssize(valid.size()), nullptr)) {
    gchar* fixed = g_utf8_make_valid(valid.data(), gssize(valid.size()));
    valid = fixed;
    g_free(fixed);
  }
  gchar* lower = g_utf8_strdown(valid.c_str(), -1);
  std::string out = lower;
  g_free(lower);
  return out;
}

}  // namespace

std::string trackMatchKey(const core::Track& t) {
  if (!t.source.empty() && !t.id.empty()) return t.source + ":" + t.id;
  // NaN and infinity have no rounded value and count as 0; 199.5 becomes 200.
  const long long seconds = std::isfinite(t.duration_sec) ? std::llround(t.duration_sec) : 0;
  return trimmedLower(t.artist) + "|" + trimmedLower(t.title) + "|" + std::to_string(seconds);
}

}  // namespace zevo::ui
