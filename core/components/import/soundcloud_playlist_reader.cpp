#include <algorithm>
#include <map>

#include "core/components/import/youtube_playlist_reader.h"
#include "core/components/provider-soundcloud/lib.h"

namespace zevo::core::import {

namespace {

using nlohmann::json;

constexpr size_t kMaxSetElements = 1000;
constexpr size_t kIdsPerRequest = 50;
constexpr size_t kMaxUserTracks = 200;

std::optional<uint64_t> non_negative_id(const json& obj) {
  if (!obj.is_object()) return std::nullopt;
  auto it = obj.find("id");
  if (it == obj.end() || !it->is_number_integer()) return std::nullopt;
  if (it->is_number_unsigned()) return it->get<uint64_t>();
  int64_t v = it->get<int64_t>();
  if (v < 0) return std::nullopt;
  return static_cast<uint64_t>(v);
}

std::string text_or_empty(const json& obj, const char* key) {
  if (!obj.is_object()) return {};
  auto it = obj.find(key);
  return (it != obj.end() && it->is_string()) ? it->get<std::string>() : std::string();
}

json set_tracks(const json& answer) {
  json full = json::array();
  std::vector<std::string> queue;
  std::map<uint64_t, size_t> place;
  auto tracks = answer.find("tracks");
  if (tracks != answer.end() && tracks->is_array()) {
    for (size_t i = 0; i < tracks->size(); ++i)
      if (auto id = non_negative_id((*tracks)[i])) place.emplace(*id, i);
    for (size_t i = 0; i < tracks->size() && i < kMaxSetElements; ++i) {
      const json& el = (*tracks)[i];
      if (!el.is_object()) continue;
      if (el.contains("title")) {
        full.push_back(el);
      } else if (auto id = non_negative_id(el)) {
        queue.push_back(std::to_string(*id));
      }
    }
  }
  for (size_t at = 0; at < queue.size(); at += kIdsPerRequest) {
    std::string ids;
    for (size_t k = at; k < queue.size() && k < at + kIdsPerRequest; ++k) {
      if (!ids.empty()) ids += ",";
      ids += queue[k];
    }
    auto batch = soundcloud::sc_api_get("/tracks", {{"ids", ids}});
    if (!batch || !batch->is_array()) continue;
    for (auto& el : *batch) full.push_back(std::move(el));
  }
  auto place_of = [&](const json& el) -> size_t {
    auto id = non_negative_id(el);
    if (!id) return SIZE_MAX;
    auto it = place.find(*id);
    return it == place.end() ? SIZE_MAX : it->second;
  };
  std::vector<json> sorted(full.begin(), full.end());
  std::stable_sort(sorted.begin(), sorted.end(),
                   [&](const json& a, const json& b) { return place_of(a) < place_of(b); });
  return json(sorted);
}

}  // namespace

ProviderResult<SoundcloudList> read_soundcloud_playlist(std::string_view link) {
  std::string_view trimmed = link;
  while (trimmed.ends_with('/')) trimmed.remove_suffix(1);
  bool likes = false;
  std::string target(link);
  if (trimmed.size() > 5 && trimmed.ends_with("/likes")) {
    likes = true;
    std::string_view rest = trimmed.substr(0, trimmed.size() - 6);
    while (rest.ends_with('/')) rest.remove_suffix(1);
    target = std::string(rest);
  }
  auto answer = soundcloud::sc_api_get("/resolve", {{"url", target}});
  if (!answer) return std::unexpected(answer.error());
  const json& obj = *answer;
  const std::string kind = text_or_empty(obj, "kind");
  auto not_found = [&] { return std::unexpected(ProviderError::not_found(std::string(link))); };

  SoundcloudList out;
  json elements = json::array();
  if (kind == "user") {
    auto id = non_negative_id(obj);
    if (!id) return not_found();
    out.name = (likes ? "Лайки " : "Треки ") + text_or_empty(obj, "username");
    auto list = soundcloud::sc_api_get("/users/" + std::to_string(*id) + (likes ? "/likes" : "/tracks"),
                                       {{"limit", "200"}});
    if (!list) return std::unexpected(list.error());
    if (list->is_object()) {
      auto c = list->find("collection");
      if (c != list->end() && c->is_array())
        for (size_t i = 0; i < c->size() && i < kMaxUserTracks; ++i) elements.push_back((*c)[i]);
    }
  } else if (kind == "track") {
    out.name = text_or_empty(obj, "title");
    elements.push_back(obj);
  } else if (kind == "playlist" || kind == "system-playlist") {
    out.name = text_or_empty(obj, "title");
    elements = set_tracks(obj);
  } else {
    return not_found();
  }
  for (auto& item : soundcloud::sc_json_to_tracks(elements)) out.items.emplace_back(std::move(item.track), item.playable);
  return out;
}

}  // namespace zevo::core::import
