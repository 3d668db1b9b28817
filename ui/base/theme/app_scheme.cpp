/*
 * Builds the app's dark colour scheme and the glow colours derived from it. selectAppScheme picks
 * the source; presetScheme and, for accents other than the default violet, accentScheme start from
 * a generated scheme and overwrite chosen roles, so the roles they don't assign keep generated
 * values. backgroundGradientColors works on a finished scheme and relies on its caller for the
 * monochrome flag.
 */
#include "ui/base/theme/app_scheme.h"

#include <algorithm>
#include <cmath>

#include "ui/base/theme/accent.h"
#include "ui/base/theme/safe_clamp.h"

namespace zevo::ui {

using kit::SchemeVariant;

ColorScheme presetScheme(const ThemePreset& p) {
  // Generation has to come first, because the assignments below replace generated roles; error,
  // errorContainer and inverseSurface are among those that stay generated.
  ColorScheme s = kit::darkSchemeFromSeed(p.primary, SchemeVariant::fidelity);
  s.surface = p.surface;
  s.surfaceContainerLowest = p.surfaceContainerLowest;
  s.surfaceContainerLow = p.surfaceContainerLow;
  s.surfaceContainer = p.surfaceContainer;
  s.surfaceContainerHigh = p.surfaceContainerHigh;
  s.surfaceContainerHighest = p.surfaceContainerHighest;
  s.onSurface = p.onSurface;
  s.onSurfaceVariant = p.onSurfaceVariant;
  s.outline = p.outline;
  s.outlineVariant = p.outlineVariant;
  s.primary = s.surfaceTint = p.primary;
  s.onPrimary = p.onPrimary;
  s.primaryContainer = s.inversePrimary = p.primaryContainer;
  s.onPrimaryContainer = s.onSecondaryContainer = p.onPrimaryContainer;
  s.secondary = p.secondary;
  s.onSecondary = p.onSecondary;
  s.secondaryContainer = p.secondaryContainer;
  s.tertiary = p.tertiary;
  s.onTertiary = p.onTertiary;
  s.tertiaryContainer = p.tertiaryContainer;
  s.onTertiaryContainer = p.onTertiaryContainer;
  return s;
}

ColorScheme accentScheme(Color accent) {
  if (accent == kDefaultAccent) return kit::darkSchemeFromSeed(accent, SchemeVariant::vibrant);
  ColorScheme s = kit::darkSchemeFromSeed(accent, SchemeVariant::fidelity);
  Color c1 = accent.opaque();
  const kit::Hsv hsv = kit::toHsv(c1);
  // Saturation times value equals the spread between the largest and smallest channel, so dark
  // colours count as weakly coloured: #EF4444 gives (239 - 68) / 255 = 0.67, while #0A0A14 gives
  // 10 / 255 = 0.04 despite an HSV saturation of 0.5.
  const double sat = safeClamp(hsv.s * hsv.v, 0, 1);
  const double h = hsv.h;
  kit::Hsl lift = kit::toHsl(c1);
  // Only c1 is lifted; h and sat were read before and keep the values of the original accent.
  // #0A0A14 has lightness 0.06 and goes to 0.22.
  if (lift.l < 0.2) {
    lift.l = 0.22;
    c1 = kit::fromHsl(lift);
  }
  auto on = [](Color x) { return kit::relativeLuminance(x) > 0.42 ? Color(0xFF141318u) : Color(0xFFFFFFFFu); };
  auto hsl = [&](double hue, double a, double max, double l) {
    return kit::fromHsl({hue, std::max(0.0, std::min(a * sat, max)), l, 1.0});
  };
  // fmod wraps the shifted hue below 360: 350 gives 14.
  const double h2 = std::fmod(h + 24.0, 360.0);
  // Weakens the surface tints of dull accents without removing them: w runs from 0.35 at sat 0 to
  // 1 at sat 1, so surface takes between 0.014 and 0.04 of the accent.
  const double w = sat * 0.65 + 0.35;
  auto tint = [&](double opacity, uint32_t base) {
    return kit::over(c1.withOpacity(safeClamp(opacity * w, 0, 1)), Color(base));
  };
  s.primary = s.surfaceTint = c1;
  s.onPrimary = on(c1);
  s.primaryContainer = s.inversePrimary = hsl(h, 0.74, 0.78, 0.25);
  s.onPrimaryContainer = s.onSecondaryContainer = hsl(h, 0.9, 1.0, 0.92);
  s.secondary = hsl(h, 0.56, 0.65, 0.76);
  s.onSecondary = on(s.secondary);
  s.secondaryContainer = hsl(h, 0.52, 0.62, 0.23);
  s.tertiary = hsl(h2, 0.64, 0.78, 0.76);
  s.onTertiary = on(s.tertiary);
  s.tertiaryContainer = hsl(h2, 0.54, 0.65, 0.24);
  s.onTertiaryContainer = hsl(h2, 0.86, 1.0, 0.92);
  s.surface = tint(0.04, 0xFF141414u);
  s.surfaceContainerLowest = tint(0.03, 0xFF0F0F0Fu);
  s.surfaceContainerLow = tint(0.05, 0xFF191919u);
  s.surfaceContainer = tint(0.07, 0xFF1E1E1Eu);
  s.surfaceContainerHigh = tint(0.09, 0xFF262626u);
  s.surfaceContainerHighest = tint(0.11, 0xFF303030u);
  s.outlineVariant = tint(0.14, 0xFF454545u);
  s.onSurface = Color(0xFFEAEAEFu);
  s.onSurfaceVariant = Color(0xFFC7C7CFu);
  s.outline = Color(0xFF91919Au);
  return s;
}

ColorScheme selectAppScheme(std::string_view accentName, std::string_view presetId,
                            std::optional<Color> dynamicAccent) {
  if (const ThemePreset* p = findThemePreset(presetId)) return presetScheme(*p);
  // Without a dynamic colour, "system" falls through to the accent lookup, where it is neither a
  // palette name nor a hex text and so ends as violet.
  if (accentName == "system" && dynamicAccent)
    return kit::darkSchemeFromSeed(*dynamicAccent, SchemeVariant::tonalSpot);
  return accentScheme(accentColorByName(accentName));
}

GradientColors backgroundGradientColors(const ColorScheme& s, bool vivid, bool monochromePreset) {
  // The hue path below would give a grey primary coloured glows through its saturation floors;
  // this branch mixes the scheme's own colours instead.
  if (monochromePreset) {
    return {kit::mix(s.primary, Color(0xFFFFFFFFu), vivid ? 0.25 : 0.14).opaque(),
            kit::mix(s.tertiary, Color(0xFFFF6675u), vivid ? 0.24 : 0.14).opaque(),
            s.tertiaryContainer.opaque()};
  }
  const kit::Hsl p = kit::toHsl(s.primary.opaque());
  const double h1 = std::fmod(p.h + 18.0, 360.0);
  const double h2 = std::fmod(h1 + 34.0, 360.0);
  // Each saturation is clamped on its own, so a grey primary gives all three floors.
  const double s1 = p.s * (vivid ? 0.8 : 0.68);
  // A vivid primary of saturation 0.8 has s1 = 0.64, which gives 0.64, 0.56 and 0.46, each inside
  // its range.
  return {kit::fromHsl({h1, safeClamp(s1, 0.3, 0.76), vivid ? 0.84 : 0.78, 1.0}),
          kit::fromHsl({h2, safeClamp(0.88 * s1, 0.24, 0.68), vivid ? 0.87 : 0.81, 1.0}),
          kit::fromHsl({h1, safeClamp(0.72 * s1, 0.18, 0.48), 0.30, 1.0})};
}

}  // namespace zevo::ui
