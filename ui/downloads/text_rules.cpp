/*
 * Trims by a fixed set of ASCII blanks, lowers through GLib and fills a text style, keeping no
 * state.
 */
#include "ui/downloads/text_rules.h"

#include <glib.h>

namespace zevo::ui {

std::string trimmedText(const std::string& s) {
  const auto a = s.find_first_not_of(" \t\r\n");
  // Empty or blank input ends here, so find_last_not_of below always finds a character.
  if (a == std::string::npos) return "";
  return s.substr(a, s.find_last_not_of(" \t\r\n") - a + 1);
}

std::string loweredText(const std::string& s) {
  gchar* f = g_utf8_strdown(s.c_str(), -1);
  std::string out(f);
  g_free(f);
  return out;
}

kit::TextStyle plainStyle(double size, int weight, kit::Color color) {
  kit::TextStyle t;
  t.size = size;
  t.weight = weight;
  t.color = color;
  return t;
}

}  // namespace zevo::ui
