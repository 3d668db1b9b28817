#pragma once
// The parts of the lyrics value that need the catalogue's text rules or the
// UI language: the display name of a source, the engine's answer as a
// result, and the fitting of synced lines to the duration that is played.

#include <optional>
#include <string>

#include "contract/records.h"
#include "contract/track.h"
#include "ui/common/records/lyrics_result.h"

namespace zevo::ui {

// "LRCLIB", "Musixmatch", "YouTube Music", "NetEase", "Genius", the
// translated "Файл .lrc" for "local"/"lrc", none for "none" or blank; the
// aliases "mxm", "youtube", "youtube music", "163"; any other id as given
// (trimmed).
std::optional<std::string> lyricsSourceName(const std::optional<std::string>& id);

// The engine's record as a result: lines normalised, source "lrclib",
// aligned (the engine already chose lyrics fitting the track).
LyricsResult lyricsFromEngine(const core::Lyrics& lyrics);

// Fits synced lines to the played duration `played` (else the track's):
// sped-up and slowed versions are rescaled by their factor or the duration
// ratio, a track 8..40 s longer keeps its timing, any other mismatch over
// 8 s drops the lines (keeping the text). Aligned or speed-scaled results
// and results without lines come back unchanged.
LyricsResult scaleLyricsToDuration(const LyricsResult& r, const core::Track& track,
                                   std::optional<double> played = {});

}  // namespace zevo::ui
