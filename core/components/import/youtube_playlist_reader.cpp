/*
 * Collects a playlist's title and tracks by asking the music browse endpoint for one answer after
 * another. A visitor id is fetched first and goes into the context that all the browse requests
 * share; the first request names the list, and each later one carries the token found in the
 * answer before it. The same item list and `seen` set are handed to the parser for each page, so
 * the result grows in place. A failed request on a later page gives up the whole list and returns
 * the error, not the tracks gathered so far.
 */
#include "core/components/import/youtube_playlist_reader.h"

#include <unordered_set>

#include "core/components/provider-youtube/innertube.h"
#include "core/components/provider-youtube/yt_json.h"

namespace zevo::core::import {

namespace {

constexpr size_t kMaxItems = 1000;
constexpr int kMaxAnswers = 40;

std::string header_title(const nlohmann::json& answer) {
  const nlohmann::json* header = nullptr;
  for (const char* key : {"musicResponsiveHeaderRenderer", "musicDetailHeaderRenderer",
                          "musicEditablePlaylistDetailHeaderRenderer"}) {
    header = youtube::find_json_key(answer, key);
    if (header) break;
  }
  if (!header || !header->is_object()) return {};
  auto title = header->find("title");
  if (title == header->end()) return {};
  return youtube::yt_text(*title).value_or(std::string());
}

// The continuation token; nullopt ends the paging (none, or not a text).
std::optional<std::string> continuation_token(const nlohmann::json& answer) {
  const nlohmann::json* token = nullptr;
  if (const auto* cmd = youtube::find_json_key(answer, "continuationCommand");
      cmd && cmd->is_object() && cmd->contains("token"))
    token = &(*cmd)["token"];
  else if (const auto* next = youtube::find_json_key(answer, "nextContinuationData");
           next && next->is_object() && next->contains("continuation"))
    token = &(*next)["continuation"];
  if (!token || !token->is_string()) return std::nullopt;
  // Copied out because `token` points into `answer`, which the caller overwrites with the next
  // page.
  return token->get<std::string>();
}

}  // namespace

ProviderResult<ProviderList> read_youtube_playlist(std::string_view list_id) {
  const auto& http = youtube::youtube_http_client();
  auto visitor = youtube::fetch_visitor_id(http);
  if (!visitor) return std::unexpected(visitor.error());
  // An id "PLabc" becomes "VLPLabc"; one that already starts with "VL" is sent unchanged.
  const std::string browse_id = list_id.starts_with("VL") ? std::string(list_id) : "VL" + std::string(list_id);
  const nlohmann::json context = youtube::music_client_context(*visitor);
  auto answer = youtube::innertube_music_request(http, "browse", {{"context", context}, {"browseId", browse_id}});
  if (!answer) return std::unexpected(answer.error());

  ProviderList out;
  out.name = header_title(*answer);
  std::unordered_set<std::string> seen;
  nlohmann::json current = std::move(*answer);
  for (int page = 1;; ++page) {
    youtube::parse_yt_item(current, out.items, seen);
    if (out.items.size() >= kMaxItems) break;
    auto token = continuation_token(current);
    // `page` counts answers from 1, so the 40th is still parsed but no 41st is requested.
    if (!token || page >= kMaxAnswers) break;
    auto next = youtube::innertube_music_request(http, "browse", {{"context", context}, {"continuation", *token}});
    if (!next) return std::unexpected(next.error());
    current = std::move(*next);
  }
  // The size is tested only after a whole page: 950 items plus 100 more make 1050, cut here to
  // 1000.
  if (out.items.size() > kMaxItems) out.items.resize(kMaxItems);
  return out;
}

}  // namespace zevo::core::import
