/*
 * Connects the menu code to the rest of the interface through hooks: one call registers the two
 * track menus, hands over the multi-select views and sets the callback for favourite toggles. That
 * callback looks up its dependencies each time it runs, so they may be set after installation.
 */
#include "ui/menus/menus_module.h"

#include "ui/common/tracks/favourites.h"
#include "ui/menus/quick_track_menus.h"
#include "ui/menus/track_actions.h"
#include "ui/menus/track_menu_sheet.h"
#include "ui/menus/track_selection_bar.h"
#include "ui/player/player_controller.h"

namespace zevo::ui {

void installMenusModule() {
  installTrackMenu();
  installQuickTrackMenus();
  selectionHostViews() = {
      .host = pageShellHooks,
      .selectAllToggle = selectAllToggle,
      .selectionBar = [](std::shared_ptr<TrackSelection> selection, RemoveTracks onRemove) {
        return trackSelectionBar(
            {.selection = std::move(selection), .onRemove = std::move(onRemove)});
      }};
  // Every heart, menu and page toggle tells My Wave "like" or "unlike".
  favouriteToggledHook() = [](const core::Track& t, bool liked) {
    auto& d = trackActionDeps();
    if (!d.queueWaveFeedback) return;
    // Having no player counts as not being in wave mode; the feedback is still queued.
    PlayerController* p = d.player ? d.player() : nullptr;
    d.queueWaveFeedback(WaveFeedback{t.source, t.id, t.title, t.artist, liked ? "like" : "unlike",
                                     p && p->waveMode(), std::nullopt});
    if (d.scheduleWaveFeedbackFlush) d.scheduleWaveFeedbackFlush();
  };
}

}  // namespace zevo::ui
