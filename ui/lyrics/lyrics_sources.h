#pragma once
// The outside lyrics services asked from the client (LRCLIB, Musixmatch,
// YouTube Music, NetEase, Genius) and the chain's outside-source step: a
// disk-cache hit, a stored candidate list, else a first pass (LRCLIB,
// Musixmatch, YouTube Music) accepted when its best text is good enough,
// else a second pass (NetEase, Genius) over the ranked whole. Every
// source's failure is "no candidate"; Musixmatch pauses 15 min after a
// refusal. Main thread only.

#include <optional>
#include <vector>

#include "contract/track.h"
#include "toolkit/async/task.h"
#include "ui/common/matching/track_identity.h"
#include "ui/lyrics/lyrics_fetch.h"

namespace zevo::ui {

kit::Task<std::vector<LyricsCandidate>> fetchLrclibCandidates(core::Track track,
                                                              TrackIdentity identity);
kit::Task<std::optional<LyricsCandidate>> fetchMusixmatchCandidate(core::Track track,
                                                                   TrackIdentity identity);
kit::Task<std::optional<LyricsCandidate>> fetchYoutubeMusicCandidate(core::Track track);
kit::Task<std::optional<LyricsCandidate>> fetchNeteaseCandidate(core::Track track,
                                                                TrackIdentity identity);
kit::Task<std::optional<LyricsCandidate>> fetchGeniusCandidate(core::Track track,
                                                               TrackIdentity identity);
kit::Task<std::optional<std::string>> musixmatchUserToken();
// Forgets the Musixmatch token and pause (tests).
void resetMusixmatchState();

std::vector<LyricsCandidate> rankLyricsCandidates(std::vector<LyricsCandidate> candidates);
std::vector<LyricsCandidate> putCurrentLyricsFirst(std::vector<LyricsCandidate> ranked,
                                                   const OptLyrics& current);

kit::Task<OptLyrics> fetchLyricsFromProviders(core::Track track, int variant, OptLyrics current,
                                              bool refresh);

// "RedaDarur/1.4 (<service address>)", the core engine's rule.
std::string lrclibUserAgent();

}  // namespace zevo::ui
