#pragma once
// The main shell's navigation state offered to the shell's subtree, and the
// page openers that go through it. Main thread only.

#include <functional>

#include "contract/track.h"
#include "toolkit/ui/widgets/view.h"
#include "ui/base/desktop_nav_state.h"

namespace zevo::ui {

// Provides `nav` (owned by the shell, which outlives the scope) to `child`;
// `revision` changes on every change of the state, so that views that read
// it rebuild.
kit::ViewPtr desktopNavScope(DesktopNavState* nav, int revision, kit::ViewPtr child);

// The navigation state above `ctx` (making `ctx` rebuild on its changes), or
// null outside the desktop shell.
DesktopNavState* desktopNavOf(kit::BuildContext& ctx);

// Makes `ctx` depend on the navigation scope and answers true: callers that
// could open a page in the shell or as a pushed route take the shell's way.
bool dependOnNavState(kit::BuildContext& ctx);

// The pages pushed for a track where no shell is around the caller: its
// artist and its album. The catalogue pages install them; empty: nothing
// opens there.
struct PushedCataloguePages {
  std::function<void(const core::Track&)> artistOf;
  std::function<void(const core::Track&)> albumOf;
};
PushedCataloguePages& pushedCataloguePages();

// Opens the artist page of the track's artist: nothing for an artist of only
// spaces; in the shell through DesktopNavState::openArtist (the artist text
// unchanged, the track as seed); elsewhere through `pushArtistPage` when
// given, else the pushed artist page.
void openArtistOf(kit::BuildContext& ctx, const core::Track& track,
                  const std::function<void(const core::Track&)>& pushArtistPage = {});
// The same for callers that hold the shell's navigation state (null: no
// shell around them).
void openArtistFor(DesktopNavState* nav, const core::Track& track);

}  // namespace zevo::ui
