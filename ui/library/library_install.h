#pragma once
// Puts the library into the shell: the library and favourites tabs' page
// slots, the tile order behind the sidebar's playlists, the removal of a
// deleted playlist's tile, the synced "tiles_layout" document and the
// sign-out reset of the library's caches. Called once before the root view
// is built. Main thread only.

namespace zevo::ui {

struct ShellSlots;

void installLibraryPages(ShellSlots& slots);

}  // namespace zevo::ui
