#include "ui/common/theme/app_scheme.h"
#include "ui/common/theme_colors/theme_colors.h"
#include "ui/common/tracks/track_list_palette.h"

namespace zevo::ui::testing_fixture {

TrackListPalette violetTrackList() {
  ThemeContext ctx;
  ctx.theme = appThemeFromScheme(presetScheme(*findThemePreset("obsidian_violet")));
  ctx.presetId = "obsidian_violet";
  return trackListPalette(ctx);
}

}  // namespace zevo::ui::testing_fixture
