#pragma once
// Which font a family name stands for in this process: the faces Pango picks
// for a text in a style, through the same font map the text layer draws
// with (the app's registered fonts included). Main thread only.

#include <string>
#include <vector>

#include "toolkit/ui/text/text_style.h"

namespace zevo::kit {

// A font face as fontconfig resolved it: its family and its file.
struct FontFace {
  std::string family;
  std::string file;
  bool operator==(const FontFace&) const = default;
};

// The faces one line of `text` in `style` is drawn with, one per run in
// reading order (fallback faces for characters the family lacks included).
std::vector<FontFace> fontFacesFor(const std::string& text, const TextStyle& style);

}  // namespace zevo::kit
