#pragma once
// The colour scheme of the app theme: from a built-in preset, from the
// system's dynamic colour, or from the accent colour.

#include <optional>
#include <string_view>

#include "toolkit/theme/scheme.h"
#include "ui/base/theme/theme_preset.h"

namespace zevo::ui {

using kit::ColorScheme;

// The fidelity scheme of the preset's primary with the preset's own 24 roles.
ColorScheme presetScheme(const ThemePreset& preset);
// The scheme built from one accent colour (violet #8B6CFF takes the vibrant
// variant; every other colour the fidelity variant with derived overrides).
ColorScheme accentScheme(Color accent);
// A built-in preset wins; then "system" with a dynamic colour; else the accent.
ColorScheme selectAppScheme(std::string_view accentName, std::string_view presetId,
                            std::optional<Color> dynamicAccent);

struct GradientColors {
  Color highlight, highlight2, deep;
  bool operator==(const GradientColors&) const = default;
};
// The three colours of the decorative glows behind players, home and sign-in.
GradientColors backgroundGradientColors(const ColorScheme& scheme, bool vivid, bool monochromePreset);

}  // namespace zevo::ui
