#pragma once
// Small text rules of the downloads and menus screens: trimming, lower
// case for search (GLib's, any script) and the plain text style.

#include <string>

#include "toolkit/ui/foundation/color.h"
#include "toolkit/ui/text/text_style.h"

namespace zevo::ui {

// Without leading and trailing spaces, tabs and line breaks.
std::string trimmedText(const std::string& s);
// Lower case by GLib's rules (Cyrillic included).
std::string loweredText(const std::string& s);
kit::TextStyle plainStyle(double size, int weight, kit::Color color);

}  // namespace zevo::ui
