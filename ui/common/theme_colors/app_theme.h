#pragma once
// The app theme that every view context reads: the colour roles of the
// scheme, the card style and the dialog style. Built by the root view from
// the preset, the accent or dynamic colour, and the profile tint.

#include <optional>

#include "toolkit/theme/scheme.h"

namespace zevo::ui {

using Color = kit::ArgbColor;  // 8-bit ARGB theme colour
using kit::ColorScheme;

enum class ClipBehavior { none, hardEdge, antiAlias };

struct EdgeInsets {
  double left = 0, top = 0, right = 0, bottom = 0;
  bool operator==(const EdgeInsets&) const = default;
};

// A rounded-rectangle shape; the only shape cards and dialogs use.
struct RoundedShape {
  double radius = 12;
  bool operator==(const RoundedShape&) const = default;
};

struct CardStyle {
  std::optional<Color> color;
  std::optional<double> elevation;
  std::optional<RoundedShape> shape;
  std::optional<Color> shadowColor;
  std::optional<Color> surfaceTint;
  ClipBehavior clip = ClipBehavior::none;
  EdgeInsets margin{4, 4, 4, 4};
  bool operator==(const CardStyle&) const = default;
};

struct DialogStyle {
  std::optional<Color> backgroundColor;
  std::optional<Color> surfaceTint;
  std::optional<RoundedShape> shape;
  bool operator==(const DialogStyle&) const = default;
};

struct AppTheme {
  ColorScheme colors;
  CardStyle card;
  DialogStyle dialog;
  bool operator==(const AppTheme&) const = default;
};

// The theme of a scheme with the app's default card and dialog styles
// (cards: no elevation, radius 20; dialogs: radius 28).
AppTheme appThemeFromScheme(const ColorScheme& scheme);

}  // namespace zevo::ui
