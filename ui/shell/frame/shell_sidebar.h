#pragma once
// The main shell's sidebar: the header with the hide button, the section
// entries, the sidebar playlists with their menus, "Новый плейлист" and the
// account card. A highlight glides behind the selected entry or playlist;
// a newly selected entry's icon pops; entries shrink to 0.97 while pressed. The full form shows
// labels and section titles; the compact rail (below 1040 logical pixels) shows icons with the
// labels as tooltips. Main thread only.

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "contract/records.h"
#include "toolkit/ui/foundation/key.h"
#include "toolkit/ui/widgets/view.h"
#include "ui/base/app_ports.h"
#include "ui/base/desktop_nav_state.h"
#include "ui/common/tracks/shared_track_list.h"
#include "ui/shell/frame/shell_slots.h"

namespace zevo::ui {

inline constexpr double kSidebarEntryHeight = 42;
inline constexpr double kSidebarPlaylistHeight = 40;
inline constexpr double kSidebarPressedScale = 0.97;

// One navigation entry of the sidebar; `tab` none for entries that open a
// dialog or sheet instead of a tab.
struct SidebarEntry {
  std::string_view label;  // Russian, shown through translate
  std::string_view icon;   // icon font ligature
  std::optional<DesktopNavTab> tab;
};
// The entries above the first divider, then those of "Ещё" (the last two,
// "Слушать вместе" and "Обратная связь", open a dialog and a sheet).
const std::vector<SidebarEntry>& sidebarMainEntries();
const std::vector<SidebarEntry>& sidebarMoreEntries();

// What the highlight sits behind.
struct SidebarHighlight {
  enum class Kind { none, tab, playlist } kind = Kind::none;
  DesktopNavTab tab = DesktopNavTab::home;
  std::string playlistId;
  bool operator==(const SidebarHighlight&) const = default;
};
// None on the tabs without an entry; on the library with a collection, that
// playlist when the sidebar lists it, else the library entry; otherwise the
// current tab's entry.
SidebarHighlight sidebarHighlight(DesktopNavTab tab, const std::optional<std::string>& collectionId,
                                  const std::vector<core::Playlist>& playlists);

// Sorts playlists by their position in the tile order; a playlist the order
// does not name ranks 9999, after all others; ties keep their order.
std::vector<core::Playlist> orderSidebarPlaylists(std::vector<core::Playlist> playlists,
                                                  const std::vector<std::string>& tileOrder);
// Whether orderSidebarPlaylists would leave `playlists` as they are.
bool sidebarOrderKeeps(const std::vector<core::Playlist>& playlists,
                       const std::vector<std::string>& tileOrder);
// The playlists in the order orderSidebarPlaylists gives them, as a view of
// the shared list (its own order when the tile order changes nothing).
OrderedPlaylists sidebarPlaylistsInOrder(SharedPlaylistList playlists,
                                         const std::vector<std::string>& tileOrder);

struct SidebarModel {
  // The keys of the tab entries (by the tab's index) and of the playlist
  // rows, which the selection highlight glides to; the shell keeps them.
  std::array<kit::GlobalKey, kDesktopNavTabCount> tabKeys;
  std::map<std::string, kit::GlobalKey> playlistKeys;
  DesktopNavTab tab = DesktopNavTab::home;
  std::optional<std::string> collectionId;
  bool compact = false;
  // In the sidebar's order, shared with the rows, which keep it alive.
  OrderedPlaylists playlists;
  std::optional<std::string> username;  // the signed-in user's, when known
  // The signed-in user as the account card shows them; without it the card
  // goes by `username` alone.
  std::optional<SessionPort::UserCard> user;
  // The room "Слушать вместе" follows: outside the compact rail a badge
  // with the unread chat count, else a dot while the user is in a room.
  std::function<RoomIndicator()> room;
  std::function<void(DesktopNavTab)> openTab;
  std::function<void()> hideSidebar, openRoom, openFeedback, newPlaylist;
  std::function<void(const core::Playlist&)> openPlaylist, renamePlaylist, sharePlaylist,
      deletePlaylist;
  // Handed the row's shared copy, which the queue then shares.
  std::function<void(const std::shared_ptr<const core::Playlist>&)> playPlaylist;
};

kit::ViewPtr shellSidebar(SidebarModel model);

// Section titles show in capitals of the translated text.
std::string sectionTitle(std::string_view russian);

}  // namespace zevo::ui
