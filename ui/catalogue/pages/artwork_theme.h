#pragma once
// Re-themes a subtree with the colour scheme of an artwork: the scheme of
// the artwork's accent (the process's accent cache: 64 newest addresses,
// one computation per address, failures not kept) with the surrounding
// theme's surface colour. Until the accent is known, and without a
// loadable address, the subtree keeps the surrounding theme; the change
// fades over 200 ms. Main thread only.

#include <optional>
#include <string>

#include "toolkit/ui/widgets/view.h"
#include "ui/common/theme_colors/theme_colors.h"

namespace zevo::ui {

// `base` with the scheme of `accent`, keeping base's surface colour.
ThemeContext artworkThemeContext(const ThemeContext& base, Color accent);

kit::ViewPtr artworkTheme(std::optional<std::string> address, kit::ViewPtr child);

}  // namespace zevo::ui
