#include "ui/player_screens/player_screens.h"

#include "ui/base/app_ports.h"
#include "ui/player_screens/cover_tint.h"
#include "ui/player_screens/desktop_player_bar.h"
#include "ui/player_screens/now_playing_page.h"
#include "ui/player_screens/track_heatmap_cache.h"

namespace zevo::ui {

void installPlayerScreens(ShellSlots& slots) {
  slots.playerBar = [](const ShellPlayerBarArgs& args) -> kit::ViewPtr {
    return desktopPlayerBar({.nav = args.nav, .openRoom = args.openRoom});
  };
  slots.pageFor(DesktopNavTab::player) = [](const ShellPageArgs& args) -> kit::ViewPtr {
    return nowPlayingPage(args.nav);
  };
  // The heatmaps and the bar's cover tints are kept by the tracks this
  // user played.
  addUserStateReset([]() -> kit::Task<void> {
    trackHeatmapCache().clear();
    coverTints().clear();
    co_return;
  });
}

}  // namespace zevo::ui
