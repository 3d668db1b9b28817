#include "core/components/provider-youtube/yt_json.h"

#include <array>
#include <charconv>

#include "core/components/provider-youtube/youtube_endpoints.h"

namespace zevo::core::youtube {

using nlohmann::json;

const json* find_json_key(const json& value, std::string_view key) {
  if (value.is_object()) {
    if (auto it = value.find(key); it != value.end()) return &*it;
    for (const auto& [name, member] : value.get_ref<const json::object_t&>()) {
      if (!member.is_structured()) continue;
      if (const json* hit = find_json_key(member, key)) return hit;
    }
  } else if (value.is_array()) {
    for (const auto& element : value) {
      if (!element.is_structured()) continue;
      if (const json* hit = find_json_key(element, key)) return hit;
    }
  }
  return nullptr;
}

namespace {

// The first member `key` that is a string, depth-first.
const std::string* find_text_key(const json& value, std::string_view key) {
  if (value.is_object()) {
    if (auto it = value.find(key); it != value.end() && it->is_string()) return it->get_ptr<const std::string*>();
    for (const auto& [name, member] : value.get_ref<const json::object_t&>()) {
      if (!member.is_structured()) continue;
      if (const std::string* hit = find_text_key(member, key)) return hit;
    }
  } else if (value.is_array()) {
    for (const auto& element : value) {
      if (!element.is_structured()) continue;
      if (const std::string* hit = find_text_key(element, key)) return hit;
    }
  }
  return nullptr;
}

const json* at_path(const json& value, std::initializer_list<std::string_view> path) {
  const json* cur = &value;
  for (auto name : path) {
    if (!cur->is_object()) return nullptr;
    auto it = cur->find(name);
    if (it == cur->end()) return nullptr;
    cur = &*it;
  }
  return cur;
}

std::string_view trim(std::string_view s) {
  // ASCII white space and whole no-break spaces (two bytes in UTF-8).
  for (;;) {
    size_t before = s.size();
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r' || s.front() == '\n'))
      s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n'))
      s.remove_suffix(1);
    if (s.starts_with("\u00a0")) s.remove_prefix(2);
    if (s.ends_with("\u00a0")) s.remove_suffix(2);
    if (s.size() == before) return s;
  }
}

// Splits a byline at "•" and "·" into its non-empty trimmed parts.
std::vector<std::string_view> byline_parts(std::string_view text) {
  std::vector<std::string_view> parts;
  static constexpr std::array<std::string_view, 2> separators{"\u2022", "\u00b7"};
  size_t start = 0;
  size_t i = 0;
  while (i < text.size()) {
    size_t sep_len = 0;
    for (auto sep : separators) {
      if (text.substr(i, sep.size()) == sep) sep_len = sep.size();
    }
    if (sep_len == 0) {
      ++i;
      continue;
    }
    if (auto part = trim(text.substr(start, i - start)); !part.empty()) parts.push_back(part);
    i += sep_len;
    start = i;
  }
  if (auto part = trim(text.substr(start)); !part.empty()) parts.push_back(part);
  return parts;
}

// The item-type word that leads a song row's byline.
bool is_song_word(std::string_view part) {
  return part == "Song" || part == "Songs" || part == "Песня" || part == "Трек";
}

}  // namespace

std::optional<std::string> yt_text(const json& value) {
  if (!value.is_object()) return std::nullopt;
  if (auto it = value.find("simpleText"); it != value.end() && it->is_string()) return it->get<std::string>();
  const json* runs = at_path(value, {"runs"});
  if (!runs) runs = at_path(value, {"text", "runs"});
  if (!runs) runs = at_path(value, {"musicResponsiveListItemFlexColumnRenderer", "text", "runs"});
  if (!runs || !runs->is_array()) return std::nullopt;
  std::string out;
  for (const auto& run : *runs) {
    if (!run.is_object()) continue;
    if (auto it = run.find("text"); it != run.end() && it->is_string()) out += it->get_ref<const std::string&>();
  }
  return out;
}

std::optional<double> parse_duration_text(std::string_view text) {
  text = trim(text);
  if (text.empty() || text.size() > 12) return std::nullopt;
  double total = 0;
  int fields = 0;
  size_t start = 0;
  for (;;) {
    size_t colon = text.find(':', start);
    std::string_view field = text.substr(start, colon == std::string_view::npos ? std::string_view::npos : colon - start);
    if (field.empty() || field.size() > 2) return std::nullopt;
    unsigned n = 0;
    auto [ptr, ec] = std::from_chars(field.data(), field.data() + field.size(), n);
    if (ec != std::errc{} || ptr != field.data() + field.size()) return std::nullopt;
    if (fields > 0 && (n >= 60 || field.size() != 2)) return std::nullopt;
    total = total * 60 + n;
    ++fields;
    if (colon == std::string_view::npos) break;
    start = colon + 1;
  }
  if (fields < 2 || fields > 3) return std::nullopt;
  return total;
}

std::optional<std::string> last_thumbnail_url(const json& value) {
  const json* thumbs = find_json_key(value, "thumbnails");
  if (!thumbs || !thumbs->is_array()) return std::nullopt;
  for (auto it = thumbs->rbegin(); it != thumbs->rend(); ++it) {
    if (!it->is_object()) continue;
    if (auto u = it->find("url"); u != it->end() && u->is_string() && !u->get_ref<const std::string&>().empty()) {
      std::string url = u->get<std::string>();
      if (url.starts_with("//")) url.insert(0, "https:");
      return url;
    }
  }
  return std::nullopt;
}

bool is_valid_video_id(std::string_view id) {
  if (id.size() < 6 || id.size() > 20) return false;
  for (char c : id) {
    bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
    if (!ok) return false;
  }
  return true;
}

std::optional<ProviderTrack> track_from_list_item(const json& item) {
  const std::string* video_id = find_text_key(item, "videoId");
  if (!video_id || video_id->empty()) return std::nullopt;
  ProviderTrack t;
  t.provider_id = "youtube";
  t.external_id = *video_id;

  const json* columns = at_path(item, {"flexColumns"});
  bool has_columns = columns && columns->is_array();
  if (has_columns && !columns->empty()) {
    if (auto title = yt_text((*columns)[0])) t.title = *title;
  }
  if (t.title.empty()) {
    if (const json* title = at_path(item, {"title"})) {
      if (auto text = yt_text(*title)) t.title = *text;
    }
  }

  std::optional<std::string> byline;
  if (has_columns && columns->size() > 1) byline = yt_text((*columns)[1]);
  if (!byline) {
    if (const json* b = at_path(item, {"longBylineText"})) byline = yt_text(*b);
  }
  if (!byline) {
    if (const json* b = at_path(item, {"shortBylineText"})) byline = yt_text(*b);
  }
  if (byline) {
    auto parts = byline_parts(*byline);
    size_t first = (!parts.empty() && is_song_word(parts.front())) ? 1 : 0;
    for (size_t i = first; i < parts.size(); ++i) {
      if (auto d = parse_duration_text(parts[i])) {
        if (!t.duration_sec) t.duration_sec = *d;
      } else if (!t.artist) {
        t.artist = std::string(parts[i]);
      }
    }
  }
  if (!t.duration_sec) {
    if (const json* length = at_path(item, {"lengthText"})) {
      if (auto text = yt_text(*length)) t.duration_sec = parse_duration_text(*text);
    }
  }

  t.artwork_url = last_thumbnail_url(item);
  if (!t.artwork_url && is_valid_video_id(t.external_id))
    t.artwork_url = youtube_endpoints().image_base + "/vi/" + t.external_id + "/hqdefault.jpg";
  if (is_valid_video_id(t.external_id))
    t.permalink_url = youtube_endpoints().music_base + "/watch?v=" + t.external_id;
  return t;
}

void parse_yt_item(const json& answer, std::vector<ProviderTrack>& items, std::unordered_set<std::string>& seen) {
  if (answer.is_object()) {
    for (const auto& [name, member] : answer.get_ref<const json::object_t&>()) {
      if (!member.is_structured()) continue;
      if ((name == "musicResponsiveListItemRenderer" || name == "playlistPanelVideoRenderer") && member.is_object()) {
        if (auto track = track_from_list_item(member)) {
          if (seen.insert(track->external_id).second) items.push_back(std::move(*track));
          continue;
        }
      }
      parse_yt_item(member, items, seen);
    }
  } else if (answer.is_array()) {
    for (const auto& element : answer) {
      if (element.is_structured()) parse_yt_item(element, items, seen);
    }
  }
}

}  // namespace zevo::core::youtube
