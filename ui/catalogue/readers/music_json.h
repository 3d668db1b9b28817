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

std::optional<std::string> musicText(const Json& node);
const Json* findJsonKey(const Json& node, std::string_view key);
void collectJsonKey(const Json& node, std::string_view key, std::vector<const Json*>& out);
std::optional<std::string> findTextWithPrefix(const Json& node, std::string_view prefix);
std::optional<std::string> bestThumbnailUrl(const Json& node);
std::string headerArtist(const Json& header);
bool isSubtitleMetaPart(std::string_view part);
std::string entryArtist(const Json& entry);
std::optional<std::string> albumBrowseIdOf(const Json& item);
std::optional<std::string> albumBrowseIdInRuns(const Json& runs);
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
