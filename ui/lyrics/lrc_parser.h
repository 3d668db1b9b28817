#pragma once
// LRC text to lyrics: time tags in their several forms, the offset and
// length tags, meta tags and Chinese credit lines dropped, word timing
// removed, untimed lines between timed ones given interpolated times. Also
// which .lrc files sit next to a local track. Never fails: what cannot be
// read is skipped. Main thread only (the patterns are compiled once).

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "contract/track.h"
#include "ui/common/records/lyrics_result.h"

namespace zevo::ui {

// Source "local", not aligned; duration = the length tag's value. None when
// no line carries text. `duration` (the track's, when known and > 0) only
// decides how a three-part tag without a point is read.
std::optional<LyricsResult> parseLrc(std::string_view text, std::optional<double> duration = {});

// The content of one time tag (between "[" and "]") in seconds.
std::optional<double> parseLrcTime(std::string_view tag, std::optional<double> duration = {});

// The .lrc files to try for an audio path: the path itself when it already
// ends in .lrc, else its base with ".lrc" then ".LRC".
std::vector<std::string> lrcPathsFor(const std::string& path);

// The paths of a track that may have .lrc files beside them: its id (local
// tracks), its url and its id, without web addresses and repeats; file://
// URIs become paths.
std::vector<std::string> localLyricsPaths(const core::Track& track);

}  // namespace zevo::ui
