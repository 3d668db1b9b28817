#pragma once
// Tolerant readers of YouTube Music answers (deep trees of renderer
// objects whose shape varies): text nodes, key searches, thumbnails, album
// header artists, album browse ids, clock durations and id tests. Every
// walk is depth-first in document order and bounded in depth (deeper
// branches are not entered), so no tree can exhaust the stack; nothing
// throws.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ui/catalogue/readers/json_fields.h"

namespace zevo::ui {

inline constexpr int kMaxMusicJsonDepth = 128;

// A YouTube Music answer as an object with its keys in the order written:
// valid UTF-8, at most `maxBytes`, nested at most kMaxOutsideJsonDepth;
// anything else is none.
std::optional<OrderedJson> parseMusicAnswer(std::string_view body, size_t maxBytes);

// The tree readers take either tree: OrderedJson walks an answer in the
// order it was written (what "the first" means to an outside answer); Json
// in key order.
template <class J>
std::optional<std::string> musicText(const J& node);
template <class J>
const J* findJsonKey(const J& node, std::string_view key);
template <class J>
void collectJsonKey(const J& node, std::string_view key, std::vector<const J*>& out);
template <class J>
std::optional<std::string> findTextWithPrefix(const J& node, std::string_view prefix);
template <class J>
std::optional<std::string> bestThumbnailUrl(const J& node);
template <class J>
std::string headerArtist(const J& header);
bool isSubtitleMetaPart(std::string_view part);
template <class J>
std::string entryArtist(const J& entry);
template <class J>
std::optional<std::string> albumBrowseIdOf(const J& item);
template <class J>
std::optional<std::string> albumBrowseIdInRuns(const J& runs);
bool isAlbumBrowseId(const std::optional<std::string>& text);
// Trimmed, exactly 11 of [A-Za-z0-9_-].
bool isYoutubeVideoId(const std::optional<std::string>& text);
std::optional<double> parseClockDuration(const std::optional<std::string>& text);

// The subtitle split at "•" or "·", trimmed parts that are not metadata,
// joined with ", ".
std::string artistFromSubtitle(std::string_view subtitle);
// The first part of a subtitle (split at "•" or "·") that reads as a clock
// duration.
std::optional<double> durationFromSubtitle(std::string_view subtitle);

}  // namespace zevo::ui
