#pragma once
// The program's lyrics: the chain over the native core (lyrics engine,
// imported tracks, settings, file reads off the main thread). The side
// panel and the full player mount the lyrics views in their own tabs.
// Nothing runs before a view asks for lyrics.

#include "toolkit/ui/widgets/view.h"
#include "ui/lyrics/lyrics_fetch.h"

namespace zevo::ui {

LyricsCore nativeLyricsCore();
void installLyricsModules();

}  // namespace zevo::ui
