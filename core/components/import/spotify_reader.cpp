// The Spotify reader: the public embed page's start-up JSON document, no
// account or key. Two attempts with different user agents; the outcome of
// both decides the error text.
#include <nlohmann/json.hpp>

#include <algorithm>
#include <optional>

#include "core/components/import/import_readers.h"
#include "core/components/import/import_resolution.h"
#include "core/components/import/utf8_text.h"
#include "core/components/shared/http_client.h"
#include "core/components/shared/text_helpers.h"

namespace zevo::core::import {

namespace {

using nlohmann::json;

constexpr const char* kChromeWindows =
    "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/131.0.0.0 "
    "Safari/537.36";
constexpr const char* kChromeMac =
    "Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7) AppleWebKit/537.36 (KHTML, like Gecko) "
    "Chrome/131.0.0.0 Safari/537.36";
constexpr std::chrono::milliseconds kSecondAttemptPause{650};
constexpr int kMaxEntityDepth = 14;

const json* at_pointer(const json& doc, const char* pointer) {
  try {
    json::json_pointer p(pointer);
    if (!doc.contains(p)) return nullptr;
    return &doc.at(p);
  } catch (const json::exception&) {
    return nullptr;
  }
}

bool is_blocked(long code) { return code == 403 || code == 429 || code == 451 || (code >= 500 && code <= 599); }

std::optional<std::string_view> text_member(const json& obj, const char* key) {
  if (!obj.is_object()) return std::nullopt;
  auto it = obj.find(key);
  if (it == obj.end() || !it->is_string()) return std::nullopt;
  return std::string_view(it->get_ref<const std::string&>());
}

std::string artist_names(const json& obj) {
  std::string out;
  auto it = obj.find("artists");
  if (it == obj.end() || !it->is_array()) return out;
  bool first = true;
  for (const auto& a : *it) {
    auto name = text_member(a, "name");
    if (!name) continue;
    if (!first) out += ", ";
    out += *name;
    first = false;
  }
  return out;
}

double duration_of(const json& obj) {
  auto it = obj.find("duration");
  if (it == obj.end()) it = obj.find("duration_ms");
  if (it == obj.end() || !it->is_number()) return 0;
  return it->get<double>() / 1000.0;
}

// The JSON text of the page's "__NEXT_DATA__" script element.
std::optional<std::string_view> next_data_text(std::string_view page) {
  size_t at = page.find("id=\"__NEXT_DATA__\"");
  size_t marker = std::string_view("id=\"__NEXT_DATA__\"").size();
  if (at == std::string_view::npos) at = page.find("id='__NEXT_DATA__'");
  if (at == std::string_view::npos) return std::nullopt;
  size_t gt = page.find('>', at + marker);
  if (gt == std::string_view::npos) return std::nullopt;
  size_t end = page.find("</script>", gt + 1);
  if (end == std::string_view::npos) return std::nullopt;
  return page.substr(gt + 1, end - gt - 1);
}

}  // namespace

const json* find_playlist_entity(const json& value, int depth) {
  if (depth > kMaxEntityDepth) return nullptr;
  if (value.is_object()) {
    auto e = value.find("entity");
    if (e != value.end() && e->is_object() && (e->contains("trackList") || e->contains("name") || e->contains("title")))
      return &*e;
    auto tl = value.find("trackList");
    if (tl != value.end() && tl->is_array()) return &value;
    for (const auto& [k, v] : value.items())
      if (const json* hit = find_playlist_entity(v, depth + 1)) return hit;
    return nullptr;
  }
  if (value.is_array()) {
    for (const auto& v : value)
      if (const json* hit = find_playlist_entity(v, depth + 1)) return hit;
  }
  return nullptr;
}

std::optional<ImportEntry> read_spotify_track_item(const json& el) {
  if (!el.is_object()) return std::nullopt;
  std::optional<std::string_view> title;
  if (el.contains("title"))
    title = text_member(el, "title");
  else
    title = text_member(el, "name");
  if (!title) return std::nullopt;
  std::string_view t = trim_white_space(*title);
  if (t.empty()) return std::nullopt;
  ImportEntry e;
  e.title = std::string(t);
  if (auto sub = text_member(el, "subtitle"); sub && !trim_white_space(*sub).empty())
    e.artist = std::string(trim_white_space(*sub));
  else
    e.artist = artist_names(el);
  e.duration_sec = duration_of(el);
  return e;
}

SpotifyPage read_spotify_page(std::string_view body, long status) {
  SpotifyPage out;
  auto classify_status = [&] {
    if (is_blocked(status))
      out.blocked = true;
    else if (status == 404)
      out.not_found = true;
  };
  auto text = next_data_text(body);
  if (!text) {
    classify_status();
    return out;
  }
  json doc = json::parse(*text, nullptr, false);
  if (doc.is_discarded()) {
    classify_status();
    return out;
  }
  const json* entity = at_pointer(doc, "/props/pageProps/state/data/entity");
  if (!entity) entity = find_playlist_entity(doc, 0);
  if (entity) {
    const json* name_value = nullptr;
    if (entity->is_object()) {
      auto it = entity->find("name");
      if (it == entity->end()) it = entity->find("title");
      if (it != entity->end()) name_value = &*it;
    }
    std::string name = "Spotify";
    if (name_value && name_value->is_string() && has_visible_char(name_value->get_ref<const std::string&>()))
      name = name_value->get<std::string>();

    ImportPreview preview{"spotify", name, {}};
    const json* list = nullptr;
    if (entity->is_object()) {
      auto it = entity->find("trackList");
      if (it != entity->end() && it->is_array()) list = &*it;
    }
    if (list) {
      for (const auto& el : *list)
        if (auto e = read_spotify_track_item(el)) preview.entries.push_back(std::move(*e));
      if (!preview.entries.empty()) {
        out.preview = std::move(preview);
        return out;
      }
    } else {
      ImportEntry e;
      e.title = name;
      if (entity->is_object()) {
        e.artist = artist_names(*entity);
        if (e.artist.empty())
          if (auto sub = text_member(*entity, "subtitle")) e.artist = std::string(*sub);
        e.duration_sec = duration_of(*entity);
      }
      preview.entries.push_back(std::move(e));
      out.preview = std::move(preview);
      return out;
    }
  }
  // Classification by the page's own code and the HTTP status.
  long page_code = status;
  const json* code = at_pointer(doc, "/props/pageProps/statusCode");
  if (!code) code = at_pointer(doc, "/props/pageProps/state/data/status");
  if (code && code->is_number_integer() && (code->is_number_unsigned() || code->get<int64_t>() >= 0))
    page_code = static_cast<long>(std::min<uint64_t>(code->get<uint64_t>(), 1'000'000));
  if (is_blocked(page_code) || is_blocked(status))
    out.blocked = true;
  else if (status == 404 || page_code == 404)
    out.not_found = true;
  return out;
}

Result<ImportPreview> fetch_spotify_list(std::string_view kind, std::string_view id) {
  const std::string base = import_endpoints().spotify_web;
  const std::string page_url = base + "embed/" + std::string(kind) + "/" + std::string(id);
  bool blocked = false, not_found = false;
  std::optional<HttpError> last_transport;
  for (int attempt = 1; attempt <= 2; ++attempt) {
    if (attempt == 2) import_clock().sleep_for(kSecondAttemptPause);
    HttpHeaders headers;
    headers.add("User-Agent", attempt == 1 ? kChromeWindows : kChromeMac);
    headers.add("Accept", "text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8");
    headers.add("Accept-Language", "en-US,en;q=0.9");
    headers.add("Referer", base);
    auto resp = http_client().get(attempt == 1 ? page_url : page_url + "?utm_source=generator", headers);
    if (!resp) {
      last_transport = resp.error();
      continue;
    }
    SpotifyPage page = read_spotify_page(resp->body, resp->status);
    if (page.preview) return std::move(*page.preview);
    blocked = blocked || page.blocked;
    not_found = not_found || page.not_found;
  }
  if (blocked) return fail(kSpotifyBlocked);
  if (not_found) return fail(kListClosed);
  if (last_transport) return fail(error_from_http(*last_transport));
  return fail(kListClosed);
}

}  // namespace zevo::core::import
