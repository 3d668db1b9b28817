#pragma once
// The sidebar's playlist list and the actions of its rows: play, rename,
// delete, and "Новый плейлист", with their dialogs and notices; plus the
// room dialog and feedback sheet the sidebar opens. Each action checks that
// the shell is still mounted after every wait. Main thread only.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "contract/records.h"
#include "toolkit/async/task.h"
#include "toolkit/ui/widgets/view.h"
#include "ui/base/desktop_nav_state.h"
#include "ui/common/tracks/shared_track_list.h"
#include "ui/shell/frame/playlists_read.h"

namespace zevo::ui {

// What an action needs of the shell that started it.
struct PlaylistActionHost {
  std::function<bool()> mounted;
  std::function<kit::BuildContext*()> context;  // null once unmounted
  std::function<DesktopNavState*()> nav;        // null once unmounted
  std::function<void(const std::string&)> openPlaylist;
};

// The text dialogs of the actions.
struct NameDialogRequest {
  std::string title;        // Russian
  std::string submitLabel;  // Russian
  std::string initial;
  std::size_t maxLength = 80;
  bool trimResult = true;  // "Создать" trims, "Сохранить" keeps the text as typed
};

// The calls behind the actions; the defaults go to the native core and the
// app's dialogs, tests replace them.
struct PlaylistBackend {
  std::function<kit::Task<std::vector<core::Playlist>>()> myPlaylists;
  // The quick-tiles order of playlist ids; none known gives an empty list.
  std::function<kit::Task<std::vector<std::string>>()> tileOrder;
  std::function<kit::Task<core::Playlist>(std::string name)> createPlaylist;
  std::function<kit::Task<void>(std::string id)> deletePlaylist;
  std::function<kit::Task<std::string>(std::string kind)> syncExport;
  std::function<kit::Task<void>(std::string kind, std::string document)> syncImport;
  std::function<void(const std::string& id)> removeTile;                 // may be empty
  std::function<void()> scheduleSync;                                    // may be empty
  std::function<void(kit::BuildContext&, const core::Playlist&)> share;  // may be empty
  std::function<kit::Task<std::optional<std::string>>(kit::BuildContext&, NameDialogRequest)>
      askName;
  std::function<kit::Task<bool>(kit::BuildContext&, std::string title, std::string message)>
      confirmDelete;
  std::function<void(kit::BuildContext&, std::string text)> notice;  // 4 s, already translated
};
PlaylistBackend& playlistBackend();

// A new name as stored: U+001F, U+001E, CR and LF become spaces, then trimmed.
std::string sanitizePlaylistName(std::string_view name);
// The "playlists" sync document with the line of `id` renamed; none when no
// line has that id (and at least two fields).
std::optional<std::string> renameInPlaylistsDocument(std::string_view document, std::string_view id,
                                                     std::string_view name);

// Loads the playlists (readPlaylists `how`), ordered by the tile order, and
// hands them to `apply` (a view of the shared list, which a moved playlist
// does not copy); any failure leaves everything as it was.
kit::Task<void> reloadSidebarPlaylists(std::function<void(OrderedPlaylists)> apply,
                                       PlaylistsRead how = PlaylistsRead::fresh);

kit::Task<void> playPlaylist(PlaylistActionHost host,
                             std::shared_ptr<const core::Playlist> playlist);
kit::Task<void> promptRenamePlaylist(PlaylistActionHost host, core::Playlist playlist);
kit::Task<void> confirmDeletePlaylist(PlaylistActionHost host, core::Playlist playlist);
kit::Task<void> promptCreatePlaylist(PlaylistActionHost host);
void sharePlaylist(kit::BuildContext& ctx, const core::Playlist& playlist);

// The listen-together room dialog (its panel comes with the rooms screens)
// and the feedback sheet, each showing its title.
void showRoomDialog(kit::BuildContext& ctx);
// The rooms module's dialog; while empty showRoomDialog shows the titled frame.
std::function<void(kit::BuildContext&)>& roomDialogOpener();
// The together sheet (the full player's room button, another user's
// "Слушать вместе"); while the rooms module is absent, the room dialog.
void showRoomSheet(kit::BuildContext& ctx);
std::function<void(kit::BuildContext&)>& roomSheetOpener();
void showFeedbackSheet(kit::BuildContext& ctx);
// The feedback view on the user's tickets, `ticket` highlighted when given
// (feedbackTicketsOpener; until the settings module fills it, the sheet).
void showFeedbackTickets(kit::BuildContext& ctx, std::optional<long long> ticket);

}  // namespace zevo::ui
