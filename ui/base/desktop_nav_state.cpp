/*
 * Moves the desktop window between pages and keeps its side panel, sidebar and zoom settings.
 * Calls that open a page update previousTab while tab still names the page being left, then set
 * the new page's argument, change tab and notify last, so listeners see a complete state. Going
 * back uses that single remembered page, not a stack. Stored settings are strings: loadPrefs() and
 * loadUiZoom() parse and bound them, while the setters change the field and notify first, then
 * await the write, whose failure is swallowed.
 */
#include "ui/base/desktop_nav_state.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>

namespace zevo::ui {

namespace {

std::string_view trimmed(std::string_view s) {
  const char* ws = " \t\r\n\v\f";
  auto b = s.find_first_not_of(ws);
  if (b == std::string_view::npos) return {};
  return s.substr(b, s.find_last_not_of(ws) - b + 1);
}

// Takes the number only when strtod consumes the whole trimmed text: "236.0" parses, "236px" gives
// none. The copy supplies the terminating zero that strtod needs and a view may lack. "inf" and
// "nan" do parse, so callers must check for finite values.
std::optional<double> parseReal(std::string_view s) {
  s = trimmed(s);
  if (s.empty()) return std::nullopt;
  std::string owned(s);
  char* end = nullptr;
  double v = std::strtod(owned.c_str(), &end);
  if (end != owned.c_str() + owned.size()) return std::nullopt;
  return v;
}

}  // namespace

// On the player page the panel also needs sideOverPlayer. sideMode stays set there, so the panel
// is back once another page is selected.
bool DesktopNavState::sidePanelVisible() const {
  return rightSideEnabled && sideMode != DesktopSideMode::none &&
         (tab != DesktopNavTab::player || sideOverPlayer);
}

void DesktopNavState::select(DesktopNavTab t) {
  const bool toPlayer = t == DesktopNavTab::player;
  // Selecting the current tab again still counts as a change while a collection is open: it closes
  // the collection and shows the plain library page.
  if (t == tab && !collectionId && !sideOverPlayer && (toPlayer || !playerExpanded)) return;
  if (t != tab && tab != DesktopNavTab::player) previousTab = tab;
  playerExpanded = toPlayer;
  sideOverPlayer = false;
  tab = t;
  collectionId.reset();
  notify_listeners();
}

void DesktopNavState::openUserProfile(std::string handle) {
  // Must run before tab changes. Moving from one profile to another keeps previousTab: home,
  // profile A, profile B, then goBack() gives home.
  rememberUnless(DesktopNavTab::userProfile);
  leavePlayer();
  userHandle = std::move(handle);
  collectionId.reset();
  tab = DesktopNavTab::userProfile;
  notify_listeners();
}

void DesktopNavState::openSharedPlaylist(std::string id) {
  rememberUnless(DesktopNavTab::sharedPlaylist);
  leavePlayer();
  sharedPlaylistId = std::move(id);
  collectionId.reset();
  tab = DesktopNavTab::sharedPlaylist;
  notify_listeners();
}

void DesktopNavState::openArtist(std::string name, std::optional<native::Track> seed) {
  rememberUnless(DesktopNavTab::artist);
  leavePlayer();
  artistName = std::move(name);
  // A missing seed clears the one left by the artist opened before.
  artistSeed = std::move(seed);
  collectionId.reset();
  tab = DesktopNavTab::artist;
  notify_listeners();
}

void DesktopNavState::openLibraryCollection(std::string id) {
  if (tab == DesktopNavTab::library && collectionId == id && !playerExpanded && !sideOverPlayer)
    return;
  if (tab != DesktopNavTab::player) previousTab = tab;
  leavePlayer();
  tab = DesktopNavTab::library;
  collectionId = std::move(id);
  notify_listeners();
}

void DesktopNavState::openAlbumForTrack(native::Track track) {
  rememberUnless(DesktopNavTab::album);
  leavePlayer();
  albumTrack = std::move(track);
  // Drops the record and key that an earlier openAlbum() left, so this page is identified by its
  // track alone.
  album.reset();
  albumKey.clear();
  collectionId.reset();
  tab = DesktopNavTab::album;
  notify_listeners();
}

void DesktopNavState::openAlbum(std::any hit, std::string key, std::optional<native::Track> seed) {
  rememberUnless(DesktopNavTab::album);
  leavePlayer();
  albumTrack = std::move(seed);
  album = std::move(hit);
  // An empty key becomes "#1", "#2" and so on. Albums and mixes draw from the same counter, so two
  // openings without a key differ.
  albumKey = keyOrSerial(std::move(key));
  collectionId.reset();
  tab = DesktopNavTab::album;
  notify_listeners();
}

void DesktopNavState::openCollection(std::any mix, std::string key) {
  rememberUnless(DesktopNavTab::collection);
  leavePlayer();
  collection = std::move(mix);
  collectionKey = keyOrSerial(std::move(key));
  collectionId.reset();
  tab = DesktopNavTab::collection;
  notify_listeners();
}

void DesktopNavState::openSettingsSection(int section) {
  settingsSection = section;
  ++settingsRequest;
  rememberUnless(DesktopNavTab::settings);
  leavePlayer();
  collectionId.reset();
  tab = DesktopNavTab::settings;
  notify_listeners();
}

void DesktopNavState::setSearchQuery(std::string q) {
  if (q == searchQuery) return;
  searchQuery = std::move(q);
  notify_listeners();
}

void DesktopNavState::goBack() {
  leavePlayer();
  collectionId.reset();
  DesktopNavTab target = previousTab;
  // previousTab is not changed here, so a second call finds it equal to tab and goes home: from
  // library to an artist, back gives library, back again gives home. rememberUnless() may have
  // stored the player, which is not a page to go back to.
  if (target == DesktopNavTab::player || target == tab) target = DesktopNavTab::home;
  tab = target;
  notify_listeners();
}

// Keeps playerExpanded and the player tab in step. Opening drops collectionId, so closing returns
// to the previous tab without the collection that was open in it.
void DesktopNavState::setPlayerExpanded(bool expanded) {
  if (expanded) {
    if (playerExpanded && tab == DesktopNavTab::player) return;
    if (tab != DesktopNavTab::player) previousTab = tab;
    playerExpanded = true;
    sideOverPlayer = false;
    tab = DesktopNavTab::player;
    collectionId.reset();
  } else {
    if (!playerExpanded && tab != DesktopNavTab::player) return;
    playerExpanded = false;
    sideOverPlayer = false;
    if (tab == DesktopNavTab::player)
      tab = previousTab == DesktopNavTab::player ? DesktopNavTab::home : previousTab;
  }
  notify_listeners();
}

void DesktopNavState::setSideMode(DesktopSideMode m) {
  if (!rightSideEnabled) return;
  DesktopSideMode next;
  if (sideMode == DesktopSideMode::none) {
    next = m != DesktopSideMode::none ? m : lastSideMode;
    if (next == DesktopSideMode::none) next = DesktopSideMode::queue;
  } else {
    next = (m == DesktopSideMode::none || m == sideMode) ? DesktopSideMode::none : m;
  }
  // Closing leaves lastSideMode alone, so a later none can reopen it: with lyrics open, none
  // closes the panel and none again shows lyrics.
  if (next != DesktopSideMode::none) lastSideMode = next;
  if (next != sideMode) {
    sideMode = next;
    notify_listeners();
  }
}

void DesktopNavState::setSideTab(DesktopSideMode m) {
  if (m != DesktopSideMode::none) lastSideMode = m;
  // A disabled panel only remembers the tab for when it opens.
  if (!rightSideEnabled) return;
  if (m != sideMode) {
    sideMode = m;
    notify_listeners();
  }
}

bool DesktopNavState::openQueueForWideWindow(double windowWidth) {
  // The negated comparison also turns away a NaN width.
  if (!rightSideEnabled || !(windowWidth >= kQueueAtStartWidth) || sideMode != DesktopSideMode::none) return false;
  setSideTab(DesktopSideMode::queue);
  return true;
}

void DesktopNavState::toggleSideOverPlayer() {
  if (!rightSideEnabled || tab != DesktopNavTab::player) return;
  // Closing over the player keeps sideMode, so the panel still shows on other pages. Opening sets
  // sideMode as well, so the panel stays visible after leaving the player.
  if (sideOverPlayer) {
    sideOverPlayer = false;
  } else {
    DesktopSideMode mode = sideMode != DesktopSideMode::none ? sideMode : lastSideMode;
    if (mode == DesktopSideMode::none) mode = DesktopSideMode::queue;
    lastSideMode = sideMode = mode;
    sideOverPlayer = true;
  }
  notify_listeners();
}

// The strings are taken by value so that the coroutine frame owns them while the write is
// suspended. After a failure the new value lives in memory only.
kit::Task<void> DesktopNavState::write(std::string key, std::string value) {
  try {
    co_await settings_->set(std::move(key), std::move(value));
  } catch (...) {
  }
}

kit::Task<void> DesktopNavState::loadPrefs() {
  bool changed = false;
  // Each preference has its own try block, so one failed read does not stop the others.
  try {
    auto v = co_await settings_->get("ui_desktop_nav_hidden");
    // Only "1" hides the sidebar; an absent or different value shows it. The right side below is
    // the reverse: only "0" disables it.
    const bool hidden = v && trimmed(*v) == "1";
    if (hidden != navHidden) {
      navHidden = hidden;
      changed = true;
    }
  } catch (...) {
  }
  try {
    auto v = co_await settings_->get("ui_desktop_right_side_enabled");
    const bool enabled = !v || trimmed(*v) != "0";
    if (enabled != rightSideEnabled) {
      rightSideEnabled = enabled;
      if (!enabled) {
        sideMode = DesktopSideMode::none;
        sideOverPlayer = false;
      }
      changed = true;
    }
  } catch (...) {
  }
  // Capturing by reference works because both calls are awaited before the locals of loadPrefs()
  // end. A missing, unparsable or non-finite value leaves the field alone; "400" for the sidebar
  // becomes 360.
  auto loadWidth = [&](const char* key, double lo, double hi, double& field) -> kit::Task<void> {
    try {
      auto v = co_await settings_->get(key);
      if (!v) co_return;
      auto w = parseReal(*v);
      if (!w || !std::isfinite(*w)) co_return;
      const double c = std::clamp(*w, lo, hi);
      if (std::abs(c - field) > 0.1) {
        field = c;
        changed = true;
      }
    } catch (...) {
    }
  };
  co_await loadWidth("ui_desktop_nav_width", kNavWidthMin, kNavWidthMax, navWidth);
  co_await loadWidth("ui_desktop_side_width", kSideWidthMin, kSideWidthMax, sideWidth);
  if (changed) notify_listeners();
}

kit::Task<void> DesktopNavState::setNavHidden(bool hidden) {
  if (hidden == navHidden) co_return;
  navHidden = hidden;
  notify_listeners();
  co_await write("ui_desktop_nav_hidden", hidden ? "1" : "0");
}

kit::Task<void> DesktopNavState::setRightSideEnabled(bool enabled) {
  if (enabled == rightSideEnabled) co_return;
  rightSideEnabled = enabled;
  if (enabled) {
    sideMode = lastSideMode != DesktopSideMode::none ? lastSideMode : DesktopSideMode::queue;
  } else {
    // Saved before sideMode is cleared: with lyrics open, disabling and enabling again shows
    // lyrics.
    if (sideMode != DesktopSideMode::none) lastSideMode = sideMode;
    sideMode = DesktopSideMode::none;
    sideOverPlayer = false;
  }
  notify_listeners();
  co_await write("ui_desktop_right_side_enabled", enabled ? "1" : "0");
}

kit::Task<void> DesktopNavState::setNavWidth(double width, bool persist) {
  // clamp() cannot bound a NaN, so it is turned away first.
  if (!std::isfinite(width)) co_return;
  const double w = std::clamp(width, kNavWidthMin, kNavWidthMax);
  if (std::abs(w - navWidth) > 0.01) {
    navWidth = w;
    notify_listeners();
  }
  // Runs even when the width did not move, so a series of unsaved steps ended by one call with
  // persist stores the final width. The bounded field is written, not the argument.
  if (persist) co_await write("ui_desktop_nav_width", formatWidth(navWidth));
}

kit::Task<void> DesktopNavState::setSideWidth(double width, bool persist) {
  if (!std::isfinite(width)) co_return;
  const double w = std::clamp(width, kSideWidthMin, kSideWidthMax);
  if (std::abs(w - sideWidth) > 0.01) {
    sideWidth = w;
    notify_listeners();
  }
  if (persist) co_await write("ui_desktop_side_width", formatWidth(sideWidth));
}

std::string profileHandleOf(const std::optional<std::string>& username, long long id) {
  if (username && !username->empty()) return *username;
  if (id >= 1) return "id:" + std::to_string(id);
  return {};
}

void openProfileByHandle(
    DesktopNavState* nav, std::string handle, const std::optional<UserCard>& user,
    const std::optional<UserCard>& signedIn,
    const std::function<void(const std::string&, const std::optional<UserCard>&)>&
        pushProfilePage) {
  if (handle.empty() && user) handle = profileHandleOf(user->username, user->id);
  if (handle.empty()) return;
  if (signedIn) {
    // Matches by username, by "id:" handle or by the card's id. Ids below 1 count as unset, so two
    // cards with the default id 0 are not taken for the same user. Usernames are compared exactly,
    // including case.
    const bool own =
        (signedIn->username && !signedIn->username->empty() && *signedIn->username == handle) ||
        (signedIn->id >= 1 && handle == "id:" + std::to_string(signedIn->id)) ||
        (user && signedIn->id >= 1 && user->id == signedIn->id);
    if (own) {
      if (nav) nav->select(DesktopNavTab::profile);
      return;
    }
  }
  if (nav) {
    nav->openUserProfile(handle);
  } else if (pushProfilePage) {
    pushProfilePage(handle, user);
  }
}

std::string formatWidth(double w) {
  return fmt::format("{:.1f}", w);
}

kit::ValueNotifier<double>& uiZoom() {
  // Allocated once and not freed, so the reference stays valid through shutdown.
  static auto* zoom = new kit::ValueNotifier<double>(1.0);
  return *zoom;
}

// Takes the closest step: 1.2 is 0.1 from 1.1 but 0.05 from 1.25, so it gives 1.25. Values beyond
// the ends take the nearest end, and the strict comparison keeps the smaller step on a tie.
double nearestUiZoom(double z) {
  if (!std::isfinite(z)) return 1.0;
  constexpr double steps[] = {0.9, 1.0, 1.1, 1.25};
  double best = steps[0];
  for (double s : steps)
    if (std::abs(s - z) < std::abs(best - z)) best = s;
  return best;
}

kit::Task<void> loadUiZoom(SettingsStore& settings) {
  try {
    auto v = co_await settings.get("ui_desktop_zoom");
    // Blank or unparsable text leaves the current zoom as it is.
    if (!v || trimmed(*v).empty()) co_return;
    if (auto z = parseReal(*v)) uiZoom().set(nearestUiZoom(*z));
  } catch (...) {
  }
}

}  // namespace zevo::ui
