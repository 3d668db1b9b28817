#pragma once
// The unified search field of the main shell's top bar and its dropdown of
// quick results, over a QuickSearch (quick_search.h). The shell mounts them
// through its search slot (unified_search_slot.h: installUnifiedSearch), or
// directly:
//
//   topBar: ... unifiedSearchField(search) ...
//   over the page area (a stack filling the content column, top bar
//   included):
//     quickResultsLayer(search, {.sidebarHidden = nav.navHidden,
//                                .sidePanelAllowed = nav.rightSideEnabled})
//
// Both belong to one tap-region group: a press outside them takes the focus
// from the field, a press inside the dropdown does not. Colours come from the
// ShellColors the root view provides. Main thread only; `search` outlives
// the views.

#include "toolkit/ui/widgets/view.h"
#include "ui/shell/search/quick_search.h"

namespace zevo::ui {

inline constexpr double kSearchBoxHeight = 48;
inline constexpr const char* kSearchGroup = "searchGroup";

// The rounded box: search icon, the field, a clear button while there is
// text, the scope chip of filter pages.
kit::ViewPtr unifiedSearchField(QuickSearch& search);

struct QuickResultsPlacement {
  bool sidebarHidden = false;
  bool sidePanelAllowed = true;
};
// A positioned child for a stack that fills the content column (top bar
// included): the dropdown (keyed "quick_results") 70 px below the column's
// top, inset on the left by 72 while the sidebar is hidden (22 otherwise)
// and on the right by 118 while the side panel is allowed (72 otherwise);
// shown while the state is open and has something to show (an empty box
// otherwise).
kit::ViewPtr quickResultsLayer(QuickSearch& search, QuickResultsPlacement placement);

// The dropdown panel alone (headless tests and other hosts).
kit::ViewPtr quickResultsPanel(QuickSearch& search);

}  // namespace zevo::ui
