// addToPlaylist and createPlaylistWithDialog.
#include "ui/base/app_revisions.h"
#include "ui/base/i18n/translate.h"
#include "ui/menus/add_to_playlist.h"
#include "ui/menus/track_actions.h"
#include "ui/shell/frame/shell_playlists.h"

namespace zevo::ui {

kit::Task<std::optional<core::Playlist>> createPlaylistWithDialog(ActionScope scope) {
  kit::BuildContext* ctx = scope.dialogContext();
  const auto& ask = playlistBackend().askName;
  // Without a dialog context or an installed name prompt there is nothing to ask with, so the
  // result is empty, the same as after a cancel.
  if (!ctx || !ask) co_return std::nullopt;
  NameDialogRequest request;
  request.title = "Новый плейлист";
  request.submitLabel = "Создать";
  request.trimResult = false;  // created with the name as typed
  const std::optional<std::string> name = co_await ask(*ctx, request);
  if (!name) co_return std::nullopt;
  // An empty or all-blank name creates nothing, while " Rock" passes and keeps its leading space.
  if (name->find_first_not_of(" \t\r\n") == std::string::npos) co_return std::nullopt;
  core::Playlist made = co_await trackActionDeps().createPlaylist(*name);
  // Reached only when createPlaylist did not throw; an error goes to the caller and leaves the
  // revision as it was.
  bump(libraryRevision());
  co_return made;
}

kit::Task<bool> addToPlaylist(ActionScope scope, std::vector<core::Track> tracks,
                              bool desktopShell) {
  if (desktopShell) co_return co_await showAddToPlaylistDialog(std::move(scope), std::move(tracks));
  co_return co_await showPlaylistPickerSheet(std::move(scope), std::move(tracks));
}

}  // namespace zevo::ui
