/*
 * Resolves the accent, the preset and an optional dynamic accent to a colour scheme, then copies
 * the roles the shell uses into a flat struct of plain colour numbers.
 */
#include "ui/app/shell_colors.h"

#include "ui/common/theme/app_scheme.h"

namespace zevo::ui {

ShellColors selectShellColors(std::string_view accentName, std::string_view presetId,
                              std::optional<std::uint32_t> dynamicAccent) {
  std::optional<Color> dynamic;
  // Presence decides, not the value: an accent of 0 is still passed on.
  if (dynamicAccent) dynamic = Color(*dynamicAccent);
  const ColorScheme s = selectAppScheme(accentName, presetId, dynamic);
  // A field added to ShellColors needs its own line here, or it keeps its initial value.
  ShellColors c;
  c.surface = s.surface.argb;
  c.surfaceContainerLow = s.surfaceContainerLow.argb;
  c.surfaceContainer = s.surfaceContainer.argb;
  c.onSurface = s.onSurface.argb;
  c.onSurfaceVariant = s.onSurfaceVariant.argb;
  c.outlineVariant = s.outlineVariant.argb;
  c.surfaceContainerHigh = s.surfaceContainerHigh.argb;
  c.surfaceContainerHighest = s.surfaceContainerHighest.argb;
  c.outline = s.outline.argb;
  c.primary = s.primary.argb;
  c.onPrimary = s.onPrimary.argb;
  c.primaryContainer = s.primaryContainer.argb;
  c.onPrimaryContainer = s.onPrimaryContainer.argb;
  c.error = s.error.argb;
  c.onError = s.onError.argb;
  return c;
}

}  // namespace zevo::ui
