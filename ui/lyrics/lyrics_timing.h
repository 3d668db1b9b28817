#pragma once
// Per-track lyrics timing: the offset (s) and tempo (factor) a user set for
// a track's synced lyrics, by trackMatchKey. Loaded once on first async use
// from the settings "lyrics_offsets_v1" and "lyrics_tempo_v1" (JSON objects
// of numbers), at most 400 keys each, neutral values never stored; every
// change rewrites its whole preference through one serial chain per
// preference, so writes land in the order made. Main thread only.

#include <string>

#include "toolkit/async/task.h"

namespace zevo::ui {

kit::Task<void> ensureLyricsTemposLoaded();
kit::Task<void> ensureLyricsOffsetsLoaded();
// Synchronous: neutral before the load has finished.
double lyricsTempoFor(const std::string& key);
double lyricsOffsetFor(const std::string& key);
kit::Task<double> readLyricsTempo(std::string key);
kit::Task<double> readLyricsOffset(std::string key);
// Absolute values, normalised here; raise lyricsRevision when they change.
kit::Task<void> setLyricsTempo(std::string key, double tempo);
kit::Task<void> setLyricsOffset(std::string key, double seconds);

// Forgets both maps (tests).
void resetLyricsTimingForTest();

}  // namespace zevo::ui
