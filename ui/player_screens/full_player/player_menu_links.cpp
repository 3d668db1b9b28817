/*
 * Fills the hooks through which the player's menus and bar reach the add-to-playlist dialog,
 * sharing and the download button. Each hook is a lambda that captures nothing and works from the
 * track and context passed at the call, so installing again merely replaces the hooks.
 */
#include "ui/player_screens/full_player/player_menu_links.h"

#include <string>
#include <vector>

#include "toolkit/ui/widgets/focus.h"
#include "ui/downloads/action_scope.h"
#include "ui/downloads/download_button.h"
#include "ui/menus/add_to_playlist.h"
#include "ui/menus/track_actions.h"
#include "ui/player_screens/desktop_player_bar.h"
#include "ui/player_screens/player_bar_menu.h"

namespace zevo::ui {
namespace {

// Both parameters are taken by value, so the coroutine owns them while the dialog is awaited.
kit::Task<void> addTracksVia(ActionScope scope, std::vector<core::Track> tracks) {
  co_await showAddToPlaylistDialog(std::move(scope), std::move(tracks));
}

}  // namespace

void installPlayerMenuLinks() {
  PlayerMenuLinks& links = playerMenuLinks();
  links.addToPlaylist = [](kit::BuildContext& ctx, const core::Track& track) {
    std::vector<core::Track> tracks{track};
    // The scope is resolved from `ctx` before the task is spawned, so the task itself does not
    // hold the menu's context.
    kit::spawn(addTracksVia(ActionScope::of(ctx), std::move(tracks)));
  };
  links.share = [](kit::BuildContext& ctx, const core::Track& track) {
    const ActionScope scope = ActionScope::of(ctx);
    kit::BuildContext* dialogs = scope.dialogContext();
    kit::spawn(shareTrack(scope, track, [dialogs](std::string text) {
      if (dialogs && dialogs->mounted()) kit::focusManagerOf(*dialogs).clipboard().setText(text);
    }));
  };
  // Beside the player bar's play/pause button, the bar's 34 px buttons.
  playerBarDownloadSlot() = [](const core::Track& track) {
    return downloadButton({.track = track, .size = 34});
  };
}

}  // namespace zevo::ui
