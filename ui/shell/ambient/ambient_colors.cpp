/*
 * Reduces the app's colour scheme to the roles the ambient layers paint with, and computes the
 * strong and mixed colours that the app background turns into glows.
 */
#include "ui/shell/ambient/ambient_colors.h"

#include <algorithm>

#include "toolkit/theme/color.h"
#include "ui/base/theme/app_scheme.h"
#include "ui/base/theme/scheme_roles.h"

namespace zevo::ui {
namespace {

using kit::ArgbColor;

ArgbColor grey(double lightness) {
  return kit::fromHsl({0, 0, std::clamp(lightness, 0.0, 1.0), 1});
}

}  // namespace

AmbientScheme ambientSchemeFor(std::string_view accentName, std::string_view presetId,
                               std::optional<std::uint32_t> dynamicAccent) {
  std::optional<ArgbColor> dynamic;
  if (dynamicAccent) dynamic = ArgbColor(*dynamicAccent);
  const kit::ColorScheme s = selectAppScheme(accentName, presetId, dynamic);
  AmbientScheme a;
  copySchemeRoles(s, a);
  // A tertiary of 0 counts as unset, and the secondary stands in for it.
  a.tertiary = s.tertiary.argb != 0 ? s.tertiary.argb : s.secondary.argb;
  a.dark = kit::relativeLuminance(s.surface) < 0.5;
  return a;
}

std::uint32_t vividBaseColor(std::uint32_t argb, double upper, double lower) {
  const ArgbColor c = ArgbColor(argb).opaque();
  const kit::Hsl hsl = kit::toHsl(c);
  if (isNearlyNeutralColor(c.argb)) {
    // Near-black neutrals ignore `lower`: with the defaults a lightness of 0.1 stays 0.1 rather
    // than rising to 0.34.
    if (hsl.l <= 0.14) return grey(0.1).argb;
    if (hsl.l >= 0.8) return grey(upper).argb;
    return grey(kit::clampd(hsl.l, lower, upper)).argb;
  }
  const kit::Hsv hsv = kit::toHsv(c);
  // Saturation times value gives dark colours less saturation: 0.5 × 0.8 ends at 0.36, while a
  // product under about 0.31 is lifted to 0.28.
  const double sat = kit::clampd(0.9 * kit::clampd(hsv.s * hsv.v, 0, 1), 0.28, 0.92);
  return kit::fromHsl({hsv.h, sat, kit::clampd(hsl.l, lower, upper), 1}).argb;
}

std::uint32_t mixColors(std::uint32_t a, std::uint32_t b, double t) {
  return kit::mix(ArgbColor(a), ArgbColor(b), t).argb;
}

}  // namespace zevo::ui
