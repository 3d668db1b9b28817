#pragma once
// Another user's profile dressed in that user's theme: a colour scheme from
// the theme's accent or colour (or, for an artwork theme without either,
// from the artwork's accent), the theme's background painted behind the
// page, and the page told whether that background is active so cards turn
// translucent. The own profile needs none: the whole app follows the
// signed-in user's theme. Main thread only.

#include <functional>
#include <optional>
#include <string>

#include "toolkit/ui/widgets/view.h"
#include "ui/shell/ambient/profile_theme.h"

namespace zevo::ui {

// The theme to show: mode off without a theme; a pinned theme takes the
// showcase's first artwork when that is an https address.
ProfileTheme effectiveBackdropTheme(const std::optional<ProfileTheme>& theme,
                                    const std::optional<std::string>& fallbackArt);

// Artwork address → its accent, at most 24, the first inserted dropped first.
void clearBackdropPaletteCache();

kit::ViewPtr profileBackdrop(std::optional<ProfileTheme> theme,
                             std::optional<std::string> fallbackArt,
                             std::function<kit::ViewPtr(kit::BuildContext&, bool active)> builder);

}  // namespace zevo::ui
