#pragma once
// The quick menus of one track: the library page's row menu and the home
// page's card menu, popup menus at a point whose entries run the shared
// track actions. Installed as the app's quick track menu. Main thread only.

#include <string>
#include <vector>

#include "contract/track.h"
#include "ui/common/tracks/quick_track_menu.h"

namespace zevo::ui {

struct QuickMenuEntry {
  std::string id;            // "" for a divider
  std::string label;         // translated
  bool destructive = false;  // icon and label in the theme's error colour
  std::string icon;          // the rounded icon's name
  bool accent = false;       // the icon in the theme's accent colour
  bool operator==(const QuickMenuEntry&) const = default;
};

struct QuickMenuFacts {
  bool liked = false, downloaded = false, webLink = false;
};

// The library row's entries, in order.
std::vector<QuickMenuEntry> libraryTrackMenuEntries(const QuickTrackMenuRequest& request,
                                                    const QuickMenuFacts& facts);
// The home card's entries, in order (no dividers).
std::vector<QuickMenuEntry> homeTrackMenuEntries(const core::Track& track,
                                                 const QuickMenuFacts& facts);

void installQuickTrackMenus();

}  // namespace zevo::ui
