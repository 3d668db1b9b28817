#pragma once
// What the lyrics views do with the fetch entry: a plain text carrying LRC
// time tags shown as synced lines, lyrics refitted when the file that plays
// is a slowed or sped-up version of the track, and the step to the track's
// next lyrics variant. Main thread only.

#include <optional>

#include "contract/track.h"
#include "toolkit/async/task.h"
#include "ui/lyrics/lyrics_fetch.h"

namespace zevo::ui {

// A result without synced lines whose plain text has time tags gets the
// parsed lines; anything else comes back unchanged.
LyricsResult promoteTimedPlain(const LyricsResult& r, const core::Track& track);

// Refits the cached synced lines of a slowed or sped-up track to the real
// duration (more than 3 s off the nominal one); true when it stored them.
bool rescaleLyricsForDuration(const core::Track& track, double realDuration);

// The next variant of the track's lyrics (1, 2, 0 without a complete
// candidate list, else modulo its size); a changed text resets the
// track's offset and tempo.
kit::Task<OptLyrics> nextLyricsVariant(core::Track track, std::optional<double> realDuration);

}  // namespace zevo::ui
