/*
 * Lays out the top bar as a single row and switches the side panel. The bar keeps no state: each
 * call takes a fresh model, appends buttons from left to right as its flags allow, and passes the
 * model's callbacks on to them. The panel switch is separate and changes the navigation state
 * directly.
 */
#include "ui/shell/frame/shell_top_bar.h"

#include "toolkit/ui/animation/curves.h"
#include "toolkit/ui/widgets/gestures.h"
#include "toolkit/ui/widgets/implicit_animations.h"
#include "toolkit/ui/widgets/views.h"
#include "ui/base/i18n/translate.h"
#include "ui/shell/frame/shell_widgets.h"

namespace zevo::ui {

using i18n::translate;

kit::ViewPtr shellTopBar(TopBarModel m) {
  kit::Children row;
  if (m.navHidden) {
    row.push_back(shellToolbarButton(translate("Показать боковую панель"), "left_panel_open", false, m.showSidebar));
    row.push_back(kit::sizedBox(8, std::nullopt));
  }
  // The player tab hides the search area: it fades out (ease-in) and back
  // in (ease-out) over 160 ms, at once with animations off, and takes no
  // input meanwhile.
  kit::ViewPtr searchArea = m.searchArea ? m.searchArea : kit::sizedBox(std::nullopt, std::nullopt);
  kit::ImplicitOptions fade;
  fade.duration = m.animationsOff ? kit::Duration(0) : std::chrono::milliseconds(160);
  fade.curve = m.onPlayer ? kit::curves::easeInCubic() : kit::curves::easeOutCubic();
  // At opacity 0 the area still fills the free width, so the buttons after it keep to the right
  // edge.
  row.push_back(kit::expanded(
      kit::ignorePointer(m.onPlayer, kit::animatedOpacity(m.onPlayer ? 0.0 : 1.0, searchArea, fade))));
  if (m.onPlayer) row.push_back(shellToolbarButton(translate("Свернуть"), "collapse_content", false, m.collapsePlayer));
  row.push_back(shellToolbarButton(translate("Уведомления"), "notifications", m.onNotifications, m.openNotifications,
                                   m.unread, /*filled=*/m.unread > 0 || m.onNotifications));
  if (m.rightSideEnabled) {
    row.push_back(shellToolbarButton(translate("Очередь и текст"), "right_panel_open", m.sidePanelVisible,
                                     m.toggleSidePanel));
  }
  // 14 px above and below a 40 px button add up to the 68 px of kTopBarHeight.
  return kit::padding(kit::EdgeInsets::symmetric(16, 14),
                      kit::row(std::move(row), {.crossAxisAlignment = kit::CrossAxisAlignment::center}));
}

void toggleShellSidePanel(DesktopNavState& n) {
  if (n.tab == DesktopNavTab::player) {
    n.toggleSideOverPlayer();
  } else {
    // Handing setSideMode the mode already shown closes the panel; lastSideMode brings back the
    // one shown before.
    n.setSideMode(n.sidePanelVisible() ? n.sideMode : n.lastSideMode);
  }
}

}  // namespace zevo::ui
