#pragma once
// What the queue and similar-tracks panels compute from the player's loaded
// window on every build: the clamped current position, the count of tracks
// after it, the rows of the list and the search over the loaded tracks, and
// the time texts of a row. Pure; main thread or not.

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "contract/track.h"
#include "ui/common/helpers/player_time.h"

namespace zevo::ui {

// The current position clamped to 0 … length − 1 (0 when none or empty).
int clampedQueueIndex(std::optional<int> index, int length);
// Loaded tracks after the current one: max(0, length − current − 1).
int upcomingCount(int length, int current);
// Items of the plain queue list: caption, current row, header, then the
// upcoming rows, or the end text when none follow.
int queueListItemCount(int upcoming);

// The effective search: trimmed and lower-cased (Unicode-aware).
std::string queueSearchKey(std::string_view query);
// Every loaded track, played and current ones included, whose lower-cased
// title or artist contains `key`, with its position; in queue order.
std::vector<std::pair<int, core::Track>> searchLoadedQueue(const std::vector<core::Track>& loaded,
                                                           std::string_view key);

// Upper-cased text as SectionCaption shows it.
std::string upperCased(std::string_view text);

}  // namespace zevo::ui
