#pragma once
// The page area's rules: which page record the navigation state names, the
// page's order number (the page switch slides towards the higher number),
// and the view the slots give for a record, a side-panel mode, the player
// bar and the sign-in screen, falling back to the place's plain frame.
// Main thread only.

#include <string>
#include <vector>

#include "contract/records.h"
#include "toolkit/ui/widgets/view.h"
#include "ui/base/desktop_nav_state.h"
#include "ui/shell/frame/shell_slots.h"

namespace zevo::ui {

inline constexpr int kPageSwitchMs = 115;

ShellPageRecord shellPageRecord(const DesktopNavState& nav);

// home 0, search 1, library 2 (a playlist: 10 plus its place in the
// sidebar's `playlists`, 10 when it is not there), favorites 3, week 4,
// history 5, notifications 50, together 51, the pages of one object 60 (a
// mix 61), profile 70, account 71, settings 72, player 80.
int shellPageOrder(const ShellPageRecord& record, const OrderedPlaylists& playlists);

// The page of `args.record` from its slot. An album page with neither a
// track nor an album, a mix page without a mix, and an album or mix slot
// that answers null show the home page; an empty slot (or a null answer)
// shows pageFrame(pageTitle(nav)).
kit::ViewPtr shellPage(const ShellSlots& slots, const ShellPageArgs& args);
kit::ViewPtr shellSidePanel(const ShellSlots& slots, DesktopNavState& nav, DesktopSideMode mode);
kit::ViewPtr shellPlayerBarSlot(const ShellSlots& slots, const ShellPlayerBarArgs& args);
// The sign-in screen's content (without the window frame).
kit::ViewPtr shellSignInPage(const ShellSlots& slots);

}  // namespace zevo::ui
