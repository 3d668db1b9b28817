#pragma once
// Wires the listening statistics into the program: the player's counted
// listens into the store, the history loader of the quick search and the
// catalogue pages, the statistics document's merge and apply in the sync
// pass, the pages of the week and history tabs and the per-user resets.
// Nothing here runs a request or reads the store before it is used.

namespace zevo::ui {

struct ShellSlots;
void installStatsModule(ShellSlots& slots);

}  // namespace zevo::ui
