#pragma once
// The program's lyrics: the chain over the native core (lyrics engine,
// imported tracks, settings, file reads off the main thread) and the
// side panel's lyrics tab. Nothing runs before a
// view asks for lyrics.

#include "ui/lyrics/lyrics_fetch.h"

namespace zevo::ui {

LyricsCore nativeLyricsCore();
void installLyricsModules();

}  // namespace zevo::ui
