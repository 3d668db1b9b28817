#pragma once
// Where other modules mount their views into the main shell and the root
// view: the unified search field, the status banner, the ambient layers,
// every page of the page area, the side panel of each mode, the player bar,
// the pages pushed over the shell and the sign-in screen. Each slot is empty
// until its module installs it; an empty view slot shows the place's plain
// frame (a page frame with its title), an empty layer slot leaves it out.
// Installed once before the root view is built (start-up or a test), read on
// every shell build; a factory runs only when its view is shown, so nothing
// of a page exists before it is first opened. Main thread only.

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "contract/records.h"
#include "toolkit/async/listenable.h"
#include "toolkit/ui/text/text_editing.h"
#include "toolkit/ui/widgets/focus.h"
#include "toolkit/ui/widgets/view.h"
#include "ui/base/desktop_nav_state.h"
#include "ui/common/tracks/shared_track_list.h"

namespace zevo::ui {

// The shell's own search state, handed to the search module. The shell owns
// all of it for its lifetime; the search module must not keep it longer
// than the ShellSearchSlot it makes.
struct ShellSearchHandles {
  DesktopNavState* nav = nullptr;
  std::shared_ptr<kit::FocusNode> searchFocus;  // label "DesktopSearchFocus"
  std::shared_ptr<kit::TextEditingController> searchText;
  // The shell's clear action: resets the quick results, empties the text
  // and the navigation query; stays on the current tab.
  std::function<void()> clearSearch;
  // A submitted search: raises the shell's submit serial, opens the search
  // tab with the typed query.
  std::function<void()> submitSearch;
  // True while the shell writes searchText itself (its own text listener and
  // the search module's ignore that change).
  const bool* settingSearchText = nullptr;
  // The sidebar's playlists as the shell last read them, shared rather than
  // read and kept a second time; none: the search reads them itself.
  std::function<OrderedPlaylists()> playlists;
};

// The unified search field as the shell sees it: the top bar's search area,
// the quick results floating over the page area, and the two questions the
// shell's Escape and navigation rules ask.
class ShellSearchSlot {
 public:
  virtual ~ShellSearchSlot() = default;
  // The search area of the top bar (takes the free width).
  virtual kit::ViewPtr field() = 0;
  // The quick results over the page area: a positioned child of a stack
  // that fills the content column (top bar included); null when none are
  // shown.
  virtual kit::ViewPtr quickResults() = 0;
  virtual bool quickResultsOpen() const = 0;
  // Cancels pending lookups, closes and empties the quick results.
  virtual void resetQuickResults() = 0;
  // Whether the quick results hold suggestions or tracks (open or not).
  virtual bool hasQuickContent() const { return quickResultsOpen(); }
};

using ShellSearchFactory = std::function<std::unique_ptr<ShellSearchSlot>(ShellSearchHandles)>;

// What identifies the page the page area shows; a new record starts the
// page afresh (its own state and scroll). Text fields are "" when unset.
struct ShellPageRecord {
  DesktopNavTab tab = DesktopNavTab::home;
  std::string collectionId, profileHandle, artistName, artistSource, sharedCode, albumKey,
      collectionKey;
  bool operator==(const ShellPageRecord&) const = default;
  // All fields joined: the page's view key.
  std::string key() const;
};

// What a page factory is given. `nav` lives as long as the shell; the
// factory's page must not keep the other members beyond its own life.
struct ShellPageArgs {
  DesktopNavState* nav = nullptr;
  ShellPageRecord record;
  // The search page: the shell's submit serial (it searches again when the
  // serial changes) and the shell's clear action.
  int submitSerial = 0;
  std::function<void()> clearSearch;
};
// A page for the arguments; null when it cannot show them (the shell then
// shows the place's plain frame).
using ShellPageFactory = std::function<kit::ViewPtr(const ShellPageArgs&)>;

// What the player bar is given: the navigation state and the action of its
// "Слушать вместе" button (the room dialog).
struct ShellPlayerBarArgs {
  DesktopNavState* nav = nullptr;
  std::function<void()> openRoom;
};

// The listen-together room the shell's "Слушать вместе" entries show: what
// notifies its changes (it must live for the process), whether the user is
// in a room and the unread chat messages.
struct RoomIndicator {
  const kit::Listenable* changes = nullptr;
  bool inRoom = false;
  int unread = 0;
};

struct ShellSlots {
  ShellSearchFactory search;
  // The page of each tab, by the tab's index (pageFor).
  std::array<ShellPageFactory, kDesktopNavTabCount> pages;
  ShellPageFactory& pageFor(DesktopNavTab t) { return pages[std::size_t(t)]; }
  const ShellPageFactory& pageFor(DesktopNavTab t) const { return pages[std::size_t(t)]; }
  // The side panel's content of each mode, by the mode's index (the none
  // entry is never used); empty: the mode's titled frame.
  std::array<std::function<kit::ViewPtr(DesktopNavState&)>, kDesktopSideModeCount> sidePanels;
  // The player bar at the bottom of the shell; empty: the shell's own bar.
  std::function<kit::ViewPtr(const ShellPlayerBarArgs&)> playerBar;
  // The room the sidebar's "Слушать вместе" follows; empty: no room shown.
  std::function<RoomIndicator()> roomIndicator;
  // Pages pushed over the shell: a shared playlist by its share code (deep
  // links) and a user's profile by handle (where no shell is mounted).
  std::function<kit::ViewPtr(const std::string& code)> sharedPlaylistPage;
  std::function<kit::ViewPtr(const std::string& handle)> profilePage;
  // The player bar at the foot of every page pushed over the shell.
  std::function<kit::ViewPtr()> pushedPagePlayerBar;
  // The full-screen player over the shell ("F"), given the shell's
  // navigation for its page.
  std::function<void(kit::BuildContext&, DesktopNavState*)> fullPlayer;
  // The sign-in screen, shown instead of the shell while a service is
  // configured and nobody is signed in.
  std::function<kit::ViewPtr()> signInPage;
  // The service status banner in its compact form, above the columns.
  std::function<kit::ViewPtr()> statusBanner;
  // The app background behind everything, fed with the playing track's
  // artwork address; returns `child` over the background.
  std::function<kit::ViewPtr(kit::ViewPtr child, std::optional<std::string> artworkUrl)>
      appBackground;
  // Whether the app background is showing (the scaffold is then transparent
  // and the panels translucent).
  std::function<bool()> appBackgroundActive;
  // The home header layer over the columns, on the home tab only; it takes
  // no pointer input.
  std::function<kit::ViewPtr()> homeAmbient;
  // The snow overlay over everything.
  std::function<kit::ViewPtr()> snowOverlay;
  // The profile theme's tint: its vivid flag while it has a background or
  // follows the track, none otherwise; the root view rebuilds when
  // `profileThemeChanges` notifies (it must live for the process).
  std::function<std::optional<bool>()> profileThemeTint;
  const kit::Listenable* profileThemeChanges = nullptr;
};

// The process-wide slots.
ShellSlots& shellSlots();

}  // namespace zevo::ui
