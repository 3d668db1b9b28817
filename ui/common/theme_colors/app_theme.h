#pragma once
// The app theme that every view context reads: the colour roles of the
// scheme, the text theme, and the styles of cards, dialogs and the other
// standard components. Built by the root view from the preset, the accent
// or dynamic colour, and the profile tint (selectAppTheme, then
// tintThemeForProfile). Pure values; nothing is cached.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "toolkit/theme/scheme.h"

namespace zevo::ui {

using Color = kit::ArgbColor;  // 8-bit ARGB theme colour
using kit::ColorScheme;

enum class ClipBehavior { none, hardEdge, antiAlias };

struct EdgeInsets {
  double left = 0, top = 0, right = 0, bottom = 0;
  bool operator==(const EdgeInsets&) const = default;
};

// A rounded-rectangle shape with an optional solid border drawn inside it;
// the only shape cards and dialogs use.
struct RoundedShape {
  double radius = 12;
  std::optional<Color> borderColor;  // none: no border
  double borderWidth = 0;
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

// A text style as the theme sets it; unset fields keep the toolkit's.
struct ThemeTextStyle {
  std::string family;                 // empty: the text theme's family
  std::vector<std::string> fallback;  // fonts tried in order after the family
  std::optional<double> size;
  std::optional<int> weight;          // 100..900
  std::optional<double> letterSpacing;
  std::optional<Color> color;
  bool operator==(const ThemeTextStyle&) const = default;
};

enum class TextRole {
  displayLarge, displayMedium, displaySmall,
  headlineLarge, headlineMedium, headlineSmall,
  titleLarge, titleMedium, titleSmall,
  bodyLarge, bodyMedium, bodySmall,
  labelLarge, labelMedium, labelSmall,
};
inline constexpr int kTextRoleCount = 15;

struct TextTheme {
  ThemeTextStyle styles[kTextRoleCount];
  const ThemeTextStyle& operator[](TextRole r) const { return styles[int(r)]; }
  ThemeTextStyle& operator[](TextRole r) { return styles[int(r)]; }
  bool operator==(const TextTheme&) const = default;
};

struct NavigationBarStyle {
  std::optional<Color> background;
  std::optional<Color> indicator;
  ThemeTextStyle label;  // the same in every state
  std::optional<Color> selectedIcon, unselectedIcon;
  bool operator==(const NavigationBarStyle&) const = default;
};

struct SearchBarStyle {
  std::optional<double> elevation;
  std::optional<Color> background;
  bool stadium = false;  // a pill without border
  std::optional<double> minHeight;
  bool operator==(const SearchBarStyle&) const = default;
};

struct SnackBarStyle {
  std::optional<Color> background;
  std::optional<Color> action;
  ThemeTextStyle text;
  std::optional<double> elevation;
  std::optional<RoundedShape> shape;
  bool floating = false;
  bool operator==(const SnackBarStyle&) const = default;
};

struct ListTileStyle {
  std::optional<RoundedShape> shape;
  std::optional<Color> tileColor;
  bool operator==(const ListTileStyle&) const = default;
};

struct AppBarStyle {
  std::optional<Color> background;
  std::optional<Color> surfaceTint;
  bool operator==(const AppBarStyle&) const = default;
};

struct BottomSheetStyle {
  std::optional<Color> background;
  std::optional<Color> modalBackground;
  bool operator==(const BottomSheetStyle&) const = default;
};

struct BottomNavigationStyle {
  std::optional<Color> background;
  bool operator==(const BottomNavigationStyle&) const = default;
};

enum class PageTransition { toolkitDefault, fadeForwards };
struct PageTransitionStyle {
  PageTransition android = PageTransition::toolkitDefault;
  PageTransition otherPlatforms = PageTransition::toolkitDefault;
  std::optional<Color> background;  // of the fade-forwards transition
  bool operator==(const PageTransitionStyle&) const = default;
};

struct AppTheme {
  ColorScheme colors;
  std::string fontFamily;  // "Onest"
  TextTheme text;
  std::optional<Color> scaffoldBackground;
  CardStyle card;
  DialogStyle dialog;
  NavigationBarStyle navigationBar;
  SearchBarStyle searchBar;
  SnackBarStyle snackBar;
  ListTileStyle listTile;
  AppBarStyle appBar;
  BottomSheetStyle bottomSheet;
  BottomNavigationStyle bottomNavigation;
  PageTransitionStyle pageTransitions;
  bool operator==(const AppTheme&) const = default;
};

inline constexpr std::string_view kAppFontFamily = "Onest";
// Tried in this order after the family for every text style.
const std::vector<std::string>& appFontFallback();

// The dark theme of a finished scheme: "Onest" with the fallback list on
// every text style, the heavier headlines, and the app's component styles
// (scaffold, navigation bar, search bar, snack bars, list tiles, cards at
// the toolkit's defaults, dialogs with radius 28).
AppTheme finishAppTheme(const ColorScheme& scheme);
// The same as finishAppTheme; kept for the callers that name it so.
inline AppTheme appThemeFromScheme(const ColorScheme& scheme) { return finishAppTheme(scheme); }

// The theme of a built-in preset, an accent or the dynamic colour, in that
// order (see selectAppScheme): a preset id that names a preset wins; then
// accent "system" with a dynamic colour; else the accent name (palette name,
// "#rrggbb", anything else gives violet).
AppTheme selectAppTheme(std::string_view accentName, std::string_view presetId,
                        std::optional<Color> dynamicAccent);
// The theme of one accent colour (violet #8B6CFF takes the vibrant variant).
AppTheme buildAccentTheme(Color accent);

// Makes the surfaces translucent so that the app background shows through;
// called on top of selectAppTheme while a profile background is shown or the
// profile theme follows the track.
AppTheme tintThemeForProfile(const AppTheme& theme, bool vivid);

}  // namespace zevo::ui
