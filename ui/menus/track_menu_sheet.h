#pragma once
// The full track menu: play next and queue (room-aware), the caller's
// entries and removal, share and copy link, radio, repeat-one, the download
// entries, removal from the library, add to a playlist, the artist's page
// and hiding the artist from My Wave. Installed with setTrackMenuBuilder;
// every entry closes the sheet, then acts. Main thread only.

#include <optional>
#include <string>
#include <vector>

#include "ui/common/tracks/track_menu.h"

namespace zevo::ui {

enum class TrackMenuItemId {
  playNext,
  addToQueue,
  extra,
  remove,
  share,
  copyLink,
  radio,
  repeatOne,
  download,
  redownload,
  deleteDownload,
  removeFromLibrary,
  addToPlaylist,
  artist,
  hideArtist,
};

struct TrackMenuItem {
  TrackMenuItemId id;
  std::string label;  // translated
  std::string icon;
  int extraIndex = -1;   // for extra
  bool checked = false;  // repeat-one while repeating
  bool operator==(const TrackMenuItem&) const = default;
};

// What the menu worked out when it was built; downloaded and inLibrary stay
// unknown until their questions are answered.
struct TrackMenuFacts {
  bool inRoom = false, repeating = false, signedIn = false, shareable = false;
  std::optional<bool> downloaded, inLibrary;
};

std::vector<TrackMenuItem> fullTrackMenuItems(const TrackMenuRequest& request,
                                              const TrackMenuFacts& facts);

// Installs the full menu as the app's track menu.
void installTrackMenu();

}  // namespace zevo::ui
