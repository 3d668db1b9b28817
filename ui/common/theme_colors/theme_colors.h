#pragma once
// Colours and panel decorations derived from the app theme and the app
// background state: surface tints, glass panels, panel borders, the dialog
// surface and theme, and the text colour that contrasts with a colour.
// Pure; nothing is cached, so every build sees the current theme.

#include <optional>
#include <string>

#include "ui/base/theme/theme_preset.h"
#include "ui/common/theme_colors/app_theme.h"

namespace zevo::ui {

// What a view context knows when colours are derived: the app theme and the
// app background state the shell publishes.
struct ThemeContext {
  AppTheme theme;
  std::string presetId;               // "custom" or "" for an accent theme
  std::optional<Color> appBaseColor;  // the profile or cover colour; none: primary
  bool backgroundActive = false;      // a profile background is shown behind the UI
  bool vivid = false;                 // its vivid flag (only while active)
  bool disableAnimations = false;     // the platform asks that animations stop
};

inline constexpr Color kPanelMixTarget{0xFF161618u};
inline constexpr Color kRaisedPanelMixTarget{0xFF1F1F22u};
inline constexpr Color kDarkText{0xFF141318u};
inline constexpr Color kWhite{0xFFFFFFFFu};
inline constexpr double kPanelRadius = 28;

// The preset of the context's preset id; none for a custom theme.
const ThemePreset* activeThemePreset(const ThemeContext& ctx);

// The five surface tints: the preset's own opaque surfaces, or primary at
// 3/5/7/9/12 % over the opaque surface container roles of an accent theme.
Color surfaceLowestColor(const ThemeContext& ctx);
Color surfaceLowColor(const ThemeContext& ctx);
Color surfaceContainerColor(const ThemeContext& ctx);
Color surfaceMidColor(const ThemeContext& ctx);
Color surfaceHighColor(const ThemeContext& ctx);

// Glass defaults to whether the app background is active.
Color surfaceColor(const ThemeContext& ctx, std::optional<bool> glass = std::nullopt);
Color glassSurfaceColor(const ThemeContext& ctx, std::optional<bool> glass = std::nullopt);

// A border of one width on all four sides.
struct PanelBorder {
  Color color;
  double width = 1;
  bool operator==(const PanelBorder&) const = default;
};
PanelBorder panelBorder(const ThemeContext& ctx, std::optional<bool> glass = std::nullopt);

struct PanelDecoration {
  Color fill;
  PanelBorder border;
  double radius = kPanelRadius;  // all four corners
  bool operator==(const PanelDecoration&) const = default;
};
// A negative or not-finite radius gives the default radius.
PanelDecoration panelDecoration(const ThemeContext& ctx, std::optional<bool> glass = std::nullopt,
                                std::optional<Color> color = std::nullopt,
                                double radius = kPanelRadius);

// The profile or cover colour, else the theme's primary; always opaque.
Color appBaseColor(const ThemeContext& ctx);
Color dialogSurfaceColor(const ThemeContext& ctx);
// The context's theme with the dialog's surfaces, opaque containers, card
// colour and dialog background.
AppTheme dialogTheme(const ThemeContext& ctx);
CardStyle cardStyleWithColor(const CardStyle& style, Color color,
                             std::optional<RoundedShape> shape = std::nullopt);

// #141318 on backgrounds whose WCAG luminance is above 0.42, else white.
Color contrastTextColor(Color background);

bool animationsDisabled(const ThemeContext& ctx);

}  // namespace zevo::ui
