#pragma once
// How a run of text looks. Sizes and spacing are in logical pixels.

#include <optional>
#include <string>
#include <vector>

#include "toolkit/ui/foundation/color.h"

namespace zevo::kit {

// The app font first; fontconfig falls back per character (emoji, flags,
// other scripts). No emoji font is named here: Pango would then take digits,
// which have emoji forms, from it instead of from the app font.
inline constexpr const char* kDefaultFontFamily = "Onest, DejaVu Sans";
// The icon font: glyphs by ligature name ("play_arrow"), FILL axis 0..1.
inline constexpr const char* kIconFontFamily = "Material Symbols Rounded";

enum class TextAlign { start, center, end };

struct TextStyle {
  std::string family = kDefaultFontFamily;
  double size = 14;
  int weight = 400;  // 100..900
  bool italic = false;
  Color color = kBlack;
  double letterSpacing = 0;
  bool tabularFigures = false;  // "tnum": digits of equal width
  std::optional<double> height;  // line height as a multiple of the size
  bool underline = false;
  bool strikethrough = false;
  // OpenType variation axes of a variable font, e.g. "FILL=1,wght=500".
  std::string variations;
  bool operator==(const TextStyle&) const = default;

  TextStyle withSize(double s) const { auto t = *this; t.size = s; return t; }
  TextStyle withWeight(int w) const { auto t = *this; t.weight = w; return t; }
  TextStyle withColor(Color c) const { auto t = *this; t.color = c; return t; }
};

// One styled run of a paragraph; fields left unset inherit the paragraph's.
struct TextSpan {
  std::string text;
  std::optional<Color> color;
  std::optional<int> weight;
  std::optional<double> size;
  std::optional<bool> italic;
  bool operator==(const TextSpan&) const = default;
};

struct ParagraphOptions {
  TextAlign align = TextAlign::start;
  int maxLines = 0;       // 0: unlimited
  bool ellipsis = true;   // with maxLines or one unbroken line too wide
  bool softWrap = true;
  double textScale = 1;   // clamped by the media layer, applied to sizes
  // One line (softWrap off or maxLines 1) wider than the box is drawn smaller, down to
  // `minShrink` of its size, before it is cut (a title that must fit).
  bool shrinkToFit = false;
  double minShrink = 0.5;
  bool upperCase = false;  // shown in capitals, whatever the script
  bool operator==(const ParagraphOptions&) const = default;
};

}  // namespace zevo::kit
