#pragma once
// The program's lyrics: the chain over the native core (lyrics engine,
// imported tracks, settings, file reads off the main thread) and the
// side panel's lyrics tab and the full player's. Nothing runs before a
// view asks for lyrics.

#include "toolkit/ui/widgets/view.h"
#include "ui/lyrics/lyrics_fetch.h"

namespace zevo::ui {

LyricsCore nativeLyricsCore();
void installLyricsModules();

struct OverlaySlot;
// The full player's "Текст" tab: PlayerLyricsView publishing its options
// bar into the page's corner slot.
kit::ViewPtr playerLyricsTab(const core::Track& track, OverlaySlot& slot);

}  // namespace zevo::ui
