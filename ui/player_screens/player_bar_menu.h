#pragma once
// The desktop player bar's "Ещё" menu: the current track's actions, then
// the progress-bar style, the sleep timer, the equaliser and the output
// device; and the progress-bar style dialog. Entries whose screen is not
// part of the program are shown disabled. Main thread only.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "contract/track.h"
#include "toolkit/async/task.h"
#include "toolkit/ui/overlays/navigator.h"
#include "toolkit/ui/widgets/view.h"
#include "ui/base/desktop_nav_state.h"
#include "ui/base/ui_preferences.h"

namespace zevo::ui {

class PlayerController;

// The short style names of the menu ("Стандарт", "Машинка", "Уточка",
// "Nyan", "Космос"), translated except "Nyan".
std::string companionName(ProgressBarCompanion c);
// The stored names: none, car, duck, nyan, cosmic.
const char* companionKey(ProgressBarCompanion c);

// Sets progressBarCompanion when it differs, then stores it under
// "ui_desktop_progress_companion"; a failing write is ignored.
kit::Task<void> setProgressBarCompanion(ProgressBarCompanion c);
// Where the choice is stored; the native settings when empty.
void setCompanionStoreForTest(std::function<kit::Task<void>(std::string, std::string)> store);

// Opens the "Стиль прогресс-бара" dialog over `ctx`.
void openProgressStyleDialog(kit::BuildContext& ctx);
kit::ViewPtr progressStyleDialog();

// The menu's rows for the current state; `where` answers the bar's
// context while it is mounted.
std::vector<kit::MenuItem> playerBarMenuItems(std::function<kit::BuildContext*()> where,
                                              PlayerController* c,
                                              const std::optional<core::Track>& track,
                                              DesktopNavState* nav);

// The track menus' own screens, filled in by the module that has them; an
// entry whose link is empty is shown disabled.
struct PlayerMenuLinks {
  std::function<void(kit::BuildContext&, const core::Track&)> addToPlaylist, share;
};
PlayerMenuLinks& playerMenuLinks();

// "Волна по треку", "Добавить в плейлист", "Исполнитель" (a non-blank
// artist only) and "Поделиться" of `t`, as both player menus list them.
void appendTrackItems(std::vector<kit::MenuItem>& items, std::function<kit::BuildContext*()> where,
                      PlayerController* c, const core::Track& t, DesktopNavState* nav,
                      kit::Color plain);

// A menu row's icon at 18 px.
kit::ViewPtr menuIcon(const std::string& name, kit::Color colour);
// The 8 px dot at the end of a row whose setting is on.
kit::ViewPtr menuDot(kit::Color colour);
// The menus of the player screens: the panel tint, its card border and
// radius, a deep shadow and no inner space.
kit::MenuOptions playerMenuOptions(kit::BuildContext& ctx, double width);

// Where the bar's menu opens from its button's top-left corner: upwards
// from the bar, (0, −396) with a current track and (0, −220) without.
kit::Offset playerBarMenuOffset(bool withTrack);

// A 34 px round "Ещё" button that opens the menu `items` builds, each time
// anew: at `menuOffset` from the button's top-left corner, or at the
// button when none.
kit::ViewPtr moreMenuButton(
    kit::Color iconColor,
    std::function<std::vector<kit::MenuItem>(std::function<kit::BuildContext*()>)> items,
    std::string key = "more_menu", std::optional<kit::Offset> menuOffset = std::nullopt);

}  // namespace zevo::ui
