/*
 * Picks the app scheme and copies its roles into plain ShellColors numbers; a missing dynamic
 * accent reaches the scheme as an empty optional.
 */
#include "ui/shell/frame/shell_colors.h"

#include "ui/base/theme/app_scheme.h"
#include "ui/base/theme/scheme_roles.h"

namespace zevo::ui {

ShellColors selectShellColors(std::string_view accentName, std::string_view presetId,
                              std::optional<std::uint32_t> dynamicAccent) {
  std::optional<Color> dynamic;
  if (dynamicAccent) dynamic = Color(*dynamicAccent);
  ShellColors c;
  copySchemeRoles(selectAppScheme(accentName, presetId, dynamic), c);
  return c;
}

}  // namespace zevo::ui
