#pragma once
// Links the player screens' "Ещё" menus to the track menus' own screens
// (the add-to-playlist dialog and sharing, the share text copied) and the
// player bar to the download button. Called once at start-up, before any
// menu opens or the bar shows. Main thread only.

namespace zevo::ui {

void installPlayerMenuLinks();

}  // namespace zevo::ui
