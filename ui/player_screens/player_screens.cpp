#include "ui/player_screens/player_screens.h"

#include "ui/player_screens/desktop_player_bar.h"
#include "ui/player_screens/now_playing_page.h"

namespace zevo::ui {

void installPlayerScreens(ShellSlots& slots) {
  slots.playerBar = [](const ShellPlayerBarArgs& args) -> kit::ViewPtr {
    return desktopPlayerBar({.nav = args.nav, .openRoom = args.openRoom});
  };
  slots.pageFor(DesktopNavTab::player) = [](const ShellPageArgs& args) -> kit::ViewPtr {
    return nowPlayingPage(args.nav);
  };
}

}  // namespace zevo::ui
