#pragma once
// The track list's row colours from the theme colours.

#include "ui/common/tracks/track_list.h"

namespace zevo::ui {

struct ThemeContext;

// Rows on the low surface tint; selected rows in the primary container,
// the playing row tinted with the accent.
TrackListPalette trackListPalette(const ThemeContext& ctx);

}  // namespace zevo::ui
