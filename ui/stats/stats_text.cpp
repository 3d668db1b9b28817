/*
 * Cleans and compares the names used in statistics; each text is first made valid UTF-8, because
 * the GLib character functions that follow require it.
 */
#include "ui/stats/stats_text.h"

#include <glib.h>

#include "ui/base/i18n/translate.h"

namespace zevo::ui {

namespace {

std::string validUtf8(std::string_view s) {
  // The length is passed because a string_view need not end in a zero byte; GLib allocates the
  // result, so it is freed after the copy.
  gchar* v = g_utf8_make_valid(s.data(), gssize(s.size()));
  std::string out(v);
  g_free(v);
  return out;
}

}  // namespace

bool statsInRussian() {
  return i18n::uiLanguage().value() == "ru";
}

std::string trimmedStatsText(std::string_view raw) {
  const std::string s = validUtf8(raw);
  const char* begin = s.c_str();
  const char* end = begin + s.size();
  while (begin < end && g_unichar_isspace(g_utf8_get_char(begin))) begin = g_utf8_next_char(begin);
  while (end > begin) {
    // Steps back by a whole character, as a Unicode space can take several bytes.
    const char* prev = g_utf8_find_prev_char(begin, end);
    if (!prev || !g_unichar_isspace(g_utf8_get_char(prev))) break;
    end = prev;
  }
  return std::string(begin, end);
}

std::string loweredStatsText(std::string_view raw) {
  const std::string s = validUtf8(raw);
  gchar* l = g_utf8_strdown(s.c_str(), gssize(s.size()));
  std::string out(l);
  g_free(l);
  return out;
}

bool isPseudoArtist(std::string_view name) {
  const std::string n = loweredStatsText(trimmedStatsText(name));
  return n.empty() || n == "soundcloud" || n == "youtube" || n == "bandcamp" || n == "local" ||
         n == "скачанный трек" || n == "downloaded track";
}

}  // namespace zevo::ui
