#include "ui/shell/ambient/ambient_colors.h"

#include <algorithm>

#include "toolkit/theme/color.h"
#include "ui/common/theme/app_scheme.h"
#include "ui/common/theme/scheme_roles.h"

namespace zevo::ui {
namespace {

using kit::ArgbColor;

ArgbColor grey(double lightness) { return kit::fromHsl({0, 0, std::clamp(lightness, 0.0, 1.0), 1}); }

}  // namespace

AmbientScheme ambientSchemeFor(std::string_view accentName, std::string_view presetId,
                               std::optional<std::uint32_t> dynamicAccent) {
  std::optional<ArgbColor> dynamic;
  if (dynamicAccent) dynamic = ArgbColor(*dynamicAccent);
  const kit::ColorScheme s = selectAppScheme(accentName, presetId, dynamic);
  AmbientScheme a;
  copySchemeRoles(s, a);
  a.tertiary = s.tertiary.argb != 0 ? s.tertiary.argb : s.secondary.argb;
  a.dark = kit::relativeLuminance(s.surface) < 0.5;
  return a;
}

bool isNearlyNeutralColor(std::uint32_t argb) {
  const ArgbColor c(argb);
  const kit::Hsv v = kit::toHsv(c);
  const kit::Hsl l = kit::toHsl(c);
  if (v.s <= 0.08) return true;
  if (v.v <= 0.12 && v.s <= 0.25) return true;
  return l.l >= 0.94 && l.s <= 0.25;
}

std::uint32_t vividBaseColor(std::uint32_t argb, double upper, double lower) {
  const ArgbColor c = ArgbColor(argb).opaque();
  const kit::Hsl hsl = kit::toHsl(c);
  if (isNearlyNeutralColor(c.argb)) {
    if (hsl.l <= 0.14) return grey(0.1).argb;
    if (hsl.l >= 0.8) return grey(upper).argb;
    return grey(kit::clampd(hsl.l, lower, upper)).argb;
  }
  const kit::Hsv hsv = kit::toHsv(c);
  const double sat = kit::clampd(0.9 * kit::clampd(hsv.s * hsv.v, 0, 1), 0.28, 0.92);
  return kit::fromHsl({hsv.h, sat, kit::clampd(hsl.l, lower, upper), 1}).argb;
}

std::uint32_t readableAccent(std::uint32_t argb, double minSaturation, double spread) {
  const ArgbColor c = ArgbColor(argb).opaque();
  const kit::Hsl hsl = kit::toHsl(c);
  const double lo = 0.5 - spread, hi = 0.5 + spread + 0.08;
  if (isNearlyNeutralColor(c.argb)) return grey(kit::clampd(hsl.l, lo, hi)).argb;
  return kit::fromHsl({hsl.h, std::max(hsl.s, minSaturation), kit::clampd(hsl.l, lo, hi), 1}).argb;
}

std::uint32_t mixColors(std::uint32_t a, std::uint32_t b, double t) {
  return kit::mix(ArgbColor(a), ArgbColor(b), t).argb;
}

CoverTilePalette coverTilePalette(std::uint32_t accent, bool colorMode, std::uint32_t base,
                                  std::uint32_t surface, bool vivid) {
  CoverTilePalette p;
  const std::uint32_t b = base | 0xFF000000u;
  p.neutral = isNearlyNeutralColor(b);
  const std::uint32_t lead = colorMode ? (vivid ? vividBaseColor(b) : b) : readableAccent(b);
  p.first = lead;
  const std::uint32_t towards = mixColors(b, accent | 0xFF000000u, 0.42);
  p.second = vivid ? vividBaseColor(towards, 0.5, 0.3) : readableAccent(towards);
  p.fill = mixColors(surface | 0xFF000000u, b, vivid ? 0.16 : 0.08) | 0xFF000000u;
  return p;
}

}  // namespace zevo::ui
