#pragma once
// Where the desktop main window is: the page shown and its argument, the
// page to go back to, the shared search query, the side panel and the
// sidebar. Each operation that changes something notifies once, after all
// its fields are set. Main thread only.
#include <any>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>

#include "toolkit/async/listenable.h"
#include "toolkit/async/task.h"
#include "ui/base/native/core_api.h"
#include "ui/base/settings_store.h"

namespace zevo::ui {

// Declaration order is the index.
enum class DesktopNavTab {
  home,
  search,
  library,
  favorites,
  week,
  history,
  profile,
  settings,
  account,
  notifications,
  together,
  player,
  userProfile,
  artist,
  sharedPlaylist,
  album,
  collection
};
enum class DesktopSideMode { none, queue, lyrics, related };
inline constexpr std::size_t kDesktopNavTabCount = std::size_t(DesktopNavTab::collection) + 1;
inline constexpr std::size_t kDesktopSideModeCount = std::size_t(DesktopSideMode::related) + 1;

inline constexpr double kNavWidthMin = 180, kNavWidthMax = 360, kNavWidthDefault = 236;
// Windows from this width open the queue panel when the shell first shows.
inline constexpr double kQueueAtStartWidth = 1240;
inline constexpr double kSideWidthMin = 260, kSideWidthMax = 540, kSideWidthDefault = 340;
// The settings section of storage and updates.
inline constexpr int kSettingsUpdatesSection = 4;

class DesktopNavState : public kit::ChangeNotifier {
 public:
  // Preferences are read and written through `settings` (not owned).
  explicit DesktopNavState(SettingsStore& settings) : settings_(&settings) {}

  DesktopNavTab tab = DesktopNavTab::home;
  DesktopNavTab previousTab = DesktopNavTab::home;
  std::optional<std::string> collectionId;  // a playlist id or "__downloads__"
  std::optional<std::string> userHandle;    // a handle or "id:" and a user id
  std::optional<std::string> artistName;
  std::optional<native::Track> artistSeed;
  std::optional<std::string> sharedPlaylistId;
  std::optional<native::Track> albumTrack;
  std::any album;       // the album record of the search subsystem
  std::any collection;  // the home page's generated mix
  // Identities of the album record and the mix (the page record compares
  // them): the opener's key, else one of their own for each opening.
  std::string albumKey, collectionKey;
  std::string searchQuery;
  DesktopSideMode sideMode = DesktopSideMode::none;
  DesktopSideMode lastSideMode = DesktopSideMode::queue;
  bool playerExpanded = false;
  bool sideOverPlayer = false;
  bool navHidden = false;
  bool rightSideEnabled = true;
  double navWidth = kNavWidthDefault;
  double sideWidth = kSideWidthDefault;
  int settingsSection = 0;
  int settingsRequest = 0;
  // The last settingsRequest a settings page answered: a page made after a
  // request (the "update" notification opening the tab) still answers it.
  int settingsRequestAnswered = 0;

  // Whether the side panel shows now.
  bool sidePanelVisible() const;

  void select(DesktopNavTab t);
  void openUserProfile(std::string handle);
  void openSharedPlaylist(std::string id);
  void openArtist(std::string name, std::optional<native::Track> seed = std::nullopt);
  void openLibraryCollection(std::string id);
  void openAlbumForTrack(native::Track track);
  // `key` names the album or mix (its id); without one each opening counts
  // as a new page. `seed` is the album's seed track (a release's title,
  // artist and artwork), shown while the album loads.
  void openAlbum(std::any album, std::string key = {},
                 std::optional<native::Track> seed = std::nullopt);
  void openCollection(std::any mix, std::string key = {});
  // The settings page at `section`, with a new request so that it switches
  // even when it already showed that section once.
  void openSettingsSection(int section = kSettingsUpdatesSection);
  void setSearchQuery(std::string q);
  void goBack();
  void setPlayerExpanded(bool expanded);
  void togglePlayerExpanded() { setPlayerExpanded(!playerExpanded); }
  // The toggle rule: none on a closed panel opens the last mode; the open
  // mode (or none) closes it; another mode switches.
  void setSideMode(DesktopSideMode m);
  // Shows a mode without the toggle rule (none closes).
  void setSideTab(DesktopSideMode m);
  // The shell's first layout: a window at least 1240 px wide opens the
  // queue panel when the right side is enabled and no panel is open.
  // Returns whether it opened it.
  bool openQueueForWideWindow(double windowWidth);
  void toggleSideOverPlayer();

  // Stored preferences; each read or write failure is swallowed.
  kit::Task<void> loadPrefs();
  kit::Task<void> setNavHidden(bool hidden);
  kit::Task<void> toggleNavHidden() { return setNavHidden(!navHidden); }
  kit::Task<void> setRightSideEnabled(bool enabled);
  kit::Task<void> setNavWidth(double width, bool persist = false);
  kit::Task<void> setSideWidth(double width, bool persist = false);

 private:
  void rememberUnless(DesktopNavTab t) {
    if (tab != t) previousTab = tab;
  }
  void leavePlayer() {
    playerExpanded = false;
    sideOverPlayer = false;
  }
  kit::Task<void> write(std::string key, std::string value);
  std::string keyOrSerial(std::string key) {
    return key.empty() ? "#" + std::to_string(++openings_) : std::move(key);
  }

  SettingsStore* settings_;
  int openings_ = 0;
};

// The user card's handle: its username, else "id:" and its id (from 1), else "".
std::string profileHandleOf(const std::optional<std::string>& username, long long id);

struct UserCard {
  std::optional<std::string> username;
  long long id = 0;
};

// Opens a user's profile from anywhere. An empty handle takes the card's
// handle; nothing happens when that is empty too. The signed-in user's own
// handle (or id, or card) selects the profile tab when a navigation state
// exists and does nothing otherwise; anyone else opens the other-user page
// in the shell, or is pushed as a page through `pushProfilePage` outside it.
void openProfileByHandle(
    DesktopNavState* nav, std::string handle, const std::optional<UserCard>& user,
    const std::optional<UserCard>& signedIn,
    const std::function<void(const std::string&, const std::optional<UserCard>&)>& pushProfilePage);

// "236.0": one digit after the point.
std::string formatWidth(double w);

// The UI zoom factor, snapped to one of 0.9, 1.0, 1.1, 1.25.
kit::ValueNotifier<double>& uiZoom();
double nearestUiZoom(double z);
kit::Task<void> loadUiZoom(SettingsStore& settings);

}  // namespace zevo::ui
