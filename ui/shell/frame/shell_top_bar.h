#pragma once
// The main shell's top bar (68 px): "Показать боковую панель" while the
// sidebar is hidden, the search area (faded out and inert on the player
// tab), "Свернуть" on the player tab, "Уведомления" with its badge, and
// "Очередь и текст" while the right side panel is enabled. Main thread only.

#include <functional>

#include "toolkit/ui/widgets/view.h"
#include "ui/base/desktop_nav_state.h"

namespace zevo::ui {

inline constexpr double kTopBarHeight = 68;

struct TopBarModel {
  bool navHidden = false;
  bool onPlayer = false;
  bool onNotifications = false;
  bool rightSideEnabled = true;
  bool sidePanelVisible = false;
  bool animationsOff = false;
  int unread = 0;
  kit::ViewPtr searchArea;  // null: an empty box
  std::function<void()> showSidebar, collapsePlayer, openNotifications, toggleSidePanel;
};

kit::ViewPtr shellTopBar(TopBarModel model);

// The side-panel button: on the player tab toggles the panel over the
// player; elsewhere closes the visible panel or reopens the last mode.
void toggleShellSidePanel(DesktopNavState& nav);

}  // namespace zevo::ui
