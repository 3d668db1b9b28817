#pragma once
// The view palettes (controls, dialogs, settings, the shell frame) carry
// theme colour roles as plain 0xAARRGGBB values, so view code needs no theme
// colour type. copySchemeRoles fills every member of a palette that is named
// after a scheme role with that role's value; members of other names are
// left to the caller.

#include <cstdint>

#include "toolkit/theme/scheme.h"

namespace zevo::ui {

template <class Palette>
constexpr void copySchemeRoles(const kit::ColorScheme& s, Palette& p) {
  auto role = [](std::uint32_t& out, const kit::ArgbColor& c) { out = c.argb; };
  // One line a role; a palette without that member skips it.
#define ZEVO_SCHEME_ROLE(name) \
  if constexpr (requires { role(p.name, s.name); }) role(p.name, s.name);
  ZEVO_SCHEME_ROLE(primary)
  ZEVO_SCHEME_ROLE(onPrimary)
  ZEVO_SCHEME_ROLE(primaryContainer)
  ZEVO_SCHEME_ROLE(onPrimaryContainer)
  ZEVO_SCHEME_ROLE(secondary)
  ZEVO_SCHEME_ROLE(onSecondary)
  ZEVO_SCHEME_ROLE(secondaryContainer)
  ZEVO_SCHEME_ROLE(onSecondaryContainer)
  ZEVO_SCHEME_ROLE(tertiary)
  ZEVO_SCHEME_ROLE(onTertiary)
  ZEVO_SCHEME_ROLE(tertiaryContainer)
  ZEVO_SCHEME_ROLE(onTertiaryContainer)
  ZEVO_SCHEME_ROLE(error)
  ZEVO_SCHEME_ROLE(onError)
  ZEVO_SCHEME_ROLE(errorContainer)
  ZEVO_SCHEME_ROLE(onErrorContainer)
  ZEVO_SCHEME_ROLE(surface)
  ZEVO_SCHEME_ROLE(onSurface)
  ZEVO_SCHEME_ROLE(surfaceDim)
  ZEVO_SCHEME_ROLE(surfaceBright)
  ZEVO_SCHEME_ROLE(surfaceContainerLowest)
  ZEVO_SCHEME_ROLE(surfaceContainerLow)
  ZEVO_SCHEME_ROLE(surfaceContainer)
  ZEVO_SCHEME_ROLE(surfaceContainerHigh)
  ZEVO_SCHEME_ROLE(surfaceContainerHighest)
  ZEVO_SCHEME_ROLE(onSurfaceVariant)
  ZEVO_SCHEME_ROLE(outline)
  ZEVO_SCHEME_ROLE(outlineVariant)
#undef ZEVO_SCHEME_ROLE
}

}  // namespace zevo::ui
