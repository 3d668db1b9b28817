#pragma once
// Readers of InnerTube answers: key search, the text forms ("simpleText" or
// runs), and the track rows of music lists. Every walk is depth-first with
// array elements in order and object members in key order; the answers come
// from parse_bounded_json or AnswerDoc::parse, so the recursion depth is
// bounded.

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "core/components/provider-youtube/answer_doc.h"
#include "core/components/shared/provider.h"

namespace zevo::core::youtube {

// The value of `key` in this object, else the first match found depth-first
// in nested values; nullptr when there is none. Points into `value`.
const nlohmann::json* find_json_key(const nlohmann::json& value, std::string_view key);
// The same over an AnswerDoc; the "not found" value when there is none.
AnswerValue find_json_key(AnswerValue value, std::string_view key);

// "simpleText", else the joined "text" of the runs at "/runs", "/text/runs"
// or "/musicResponsiveListItemFlexColumnRenderer/text/runs".
std::optional<std::string> yt_text(const nlohmann::json& value);
std::optional<std::string> yt_text(AnswerValue value);

// "3:21" -> 201, "1:02:03" -> 3723; nothing for any other text.
std::optional<double> parse_duration_text(std::string_view text);

// The URL of the last (largest) entry of a "thumbnails" list found in `value`.
std::optional<std::string> last_thumbnail_url(const nlohmann::json& value);
std::optional<std::string> last_thumbnail_url(AnswerValue value);

// Appends a track for every "musicResponsiveListItemRenderer" and
// "playlistPanelVideoRenderer" with a video id not yet in `seen` (adding the
// id). The default artwork is the video's thumbnail on the image host.
void parse_yt_item(const nlohmann::json& answer, std::vector<ProviderTrack>& items,
                   std::unordered_set<std::string>& seen);
void parse_yt_item(AnswerValue answer, std::vector<ProviderTrack>& items,
                   std::unordered_set<std::string>& seen);

// The track record of one list row (the value of one of the two renderers),
// or nothing when it holds no video id.
std::optional<ProviderTrack> track_from_list_item(const nlohmann::json& renderer);
std::optional<ProviderTrack> track_from_list_item(AnswerValue renderer);

// 6 to 20 ASCII letters, digits, "-" or "_".
bool is_valid_video_id(std::string_view id);

}  // namespace zevo::core::youtube
