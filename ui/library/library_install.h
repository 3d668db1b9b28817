#pragma once
// Puts the library into the shell: the library and favourites tabs' page
// slots, the playlist page the album sheet opens, the tile order behind the
// sidebar's playlists, the removal of a deleted playlist's tile, the synced
// "tiles_layout" document and the sign-out reset of the library's caches.
// Called once before the root view is built. Main thread only.

namespace zevo::ui {

struct ShellSlots;
class SyncService;

void installLibraryPages(ShellSlots& slots);

// The shared tile layout's part in `sync`: a persisted change schedules a
// pass, a pulled "tiles_layout" document is applied, an account change
// resets it. installLibraryPages wires the process's service.
void wireTilesLayoutSync(SyncService& sync);

}  // namespace zevo::ui
