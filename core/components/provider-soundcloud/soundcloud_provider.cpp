#include "core/components/provider-soundcloud/soundcloud_provider.h"

#include <fmt/core.h>

#include <set>

#include "core/components/provider-soundcloud/native.h"
#include "core/components/provider-soundcloud/outside_text.h"
#include "core/components/shared/http_client.h"
#include "core/components/shared/text_helpers.h"
#include "core/components/shared/tool_run.h"

namespace zevo::core::soundcloud {

using nlohmann::json;

namespace {

constexpr int kCommentPage = 200;
constexpr int kCommentPages = 3;

ProviderError bad_id() {
  return ProviderError::not_found("bad soundcloud id");
}

const json& collection_of(const json& answer) {
  static const json kEmpty = json::array();
  const json* c = outside::member(answer, "collection");
  return c && c->is_array() ? *c : kEmpty;
}

std::vector<ProviderTrack> records_of(std::vector<ScTrackItem> items) {
  std::vector<ProviderTrack> out;
  out.reserve(items.size());
  for (auto& i : items) out.push_back(std::move(i.track));
  return out;
}

std::string trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return std::string(s);
}

}  // namespace

bool is_soundcloud_id(std::string_view id) {
  if (id.empty() || id.size() > 20) return false;
  for (char c : id) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

SoundCloudProvider::SoundCloudProvider(SoundCloudOptions options) : options_(std::move(options)) {}

ProviderResult<std::string> SoundCloudProvider::track_id_of(std::string_view id_or_link) {
  if (is_soundcloud_id(id_or_link)) return std::string(id_or_link);
  std::string link(id_or_link);
  auto host = outside::http_url_host(link);
  bool ours = link.starts_with("https://") && host && outside::host_is(*host, "soundcloud.com");
  if (!ours && !link.starts_with(client().endpoints().site_base + "/"))
    return std::unexpected(bad_id());
  auto answer = client().api_get("/resolve", {{"url", link}});
  if (!answer) return std::unexpected(answer.error());
  if (outside::text_of(*answer, "kind") != "track")
    return std::unexpected(ProviderError::not_found(link));
  auto id = outside::id_of(*answer, "id");
  if (!id) return std::unexpected(ProviderError::not_found(link));
  return *id;
}

ProviderResult<std::vector<ScTrackItem>> SoundCloudProvider::search_items(std::string_view query) {
  auto answer = client().api_get("/search/tracks", {{"q", std::string(query)}, {"limit", "25"}});
  if (!answer) return std::unexpected(answer.error());
  return sc_json_to_tracks(collection_of(*answer));
}

ProviderResult<std::vector<ProviderTrack>> SoundCloudProvider::search(std::string_view query) {
  auto items = search_items(query);
  if (!items) return std::unexpected(items.error());
  return records_of(std::move(*items));
}

ProviderResult<ProviderTrack> SoundCloudProvider::track_details(std::string_view id) {
  auto tid = track_id_of(id);
  if (!tid) return std::unexpected(tid.error());
  auto answer = client().api_get("/tracks/" + *tid, {});
  if (!answer) return std::unexpected(answer.error());
  auto rec = sc_track_record(*answer);
  if (!rec)
    return std::unexpected(ProviderError::not_found(fmt::format("SoundCloud: no track {}", *tid)));
  return *rec;
}

ProviderResult<std::vector<ProviderTrack>> SoundCloudProvider::related(std::string_view id) {
  auto tid = track_id_of(id);
  if (!tid) return std::unexpected(tid.error());
  auto answer = client().api_get("/tracks/" + *tid + "/related", {});
  if (!answer) return std::unexpected(answer.error());
  return records_of(sc_json_to_tracks(collection_of(*answer)));
}

ProviderResult<std::vector<ProviderTrack>> SoundCloudProvider::charts() {
  auto answer = client().api_get(
      "/charts", {{"kind", "trending"}, {"genre", "soundcloud:genres:all-music"}, {"limit", "50"}});
  if (!answer) return std::unexpected(answer.error());
  return records_of(sc_json_to_tracks(collection_of(*answer)));
}

ProviderResult<std::vector<std::string>> SoundCloudProvider::suggestions(std::string_view query) {
  auto answer = client().api_get("/search/queries", {{"q", std::string(query)}, {"limit", "8"}});
  if (!answer) return std::unexpected(answer.error());
  std::vector<std::string> out;
  for (const auto& item : collection_of(*answer)) {
    auto text = outside::text_of(item, "output");
    if (!text.empty()) out.push_back(std::move(text));
  }
  return out;
}

ProviderResult<HeatmapData> SoundCloudProvider::heatmap_data(std::string_view id) {
  auto tid = track_id_of(id);
  if (!tid) return std::unexpected(tid.error());
  HeatmapData data;
  size_t read = 0;
  for (int page = 0; page < kCommentPages; ++page) {
    auto answer =
        client().api_get("/tracks/" + *tid + "/comments", {{"limit", std::to_string(kCommentPage)},
                                                           {"offset", std::to_string(read)},
                                                           {"threaded", "0"},
                                                           {"filter_replies", "1"}});
    if (!answer) {
      if (page == 0) return std::unexpected(answer.error());
      break;  // what the earlier pages gave stands
    }
    const json& list = collection_of(*answer);
    for (const auto& c : list) {
      if (auto ms = outside::number_of(c, "timestamp"))
        data.comment_times_sec.push_back(*ms / 1000.0);
    }
    read += list.size();
    bool more = outside::text_of(*answer, "next_href").size() > 0;
    if (list.size() < static_cast<size_t>(kCommentPage) || !more) break;
  }
  return data;
}

ProviderResult<ArtistPage> SoundCloudProvider::artist_page(
    std::string_view name, const std::optional<std::string>& artist_id) {
  json user;
  if (artist_id && is_soundcloud_id(*artist_id)) {
    auto answer = client().api_get("/users/" + *artist_id, {});
    if (!answer) {
      if (answer.error().kind == ProviderError::Kind::NotFound)
        return std::unexpected(
            ProviderError::not_found(fmt::format("SoundCloud: no user {}", *artist_id)));
      return std::unexpected(answer.error());
    }
    user = std::move(*answer);
  } else if (std::string link = artist_id ? *artist_id : std::string(name);
             outside::is_http_url(link)) {
    auto answer = client().api_get("/resolve", {{"url", link}});
    if (!answer) return std::unexpected(answer.error());
    if (outside::text_of(*answer, "kind") != "user")
      return std::unexpected(
          ProviderError::not_found(fmt::format("SoundCloud: {} is no artist page", link)));
    user = std::move(*answer);
  } else {
    auto answer = client().api_get("/search/users", {{"q", std::string(name)}, {"limit", "10"}});
    if (!answer) return std::unexpected(answer.error());
    std::string wanted = trim(name);
    const json* best = nullptr;
    for (const auto& u : collection_of(*answer)) {
      if (!u.is_object() || !outside::id_of(u, "id")) continue;
      if (ascii_iequals(trim(outside::text_of(u, "username")), wanted) ||
          ascii_iequals(outside::text_of(u, "permalink"), wanted)) {
        best = &u;
        break;
      }
    }
    if (!best)
      return std::unexpected(
          ProviderError::not_found(fmt::format("SoundCloud: no artist named {}", name)));
    user = *best;
  }
  auto uid = outside::id_of(user, "id");
  if (!uid)
    return std::unexpected(
        ProviderError::not_found(fmt::format("SoundCloud: no artist named {}", name)));

  ArtistPage page;
  page.name = outside::text_of(user, "username");
  if (page.name.empty()) page.name = std::string(name);
  if (auto avatar = outside::text_of(user, "avatar_url"); !avatar.empty())
    page.avatar_url = artwork_500(avatar);
  if (auto followers = outside::id_of(user, "followers_count")) page.subtitle = *followers;
  std::set<std::string> seen;
  for (const char* list : {"/toptracks", "/tracks"}) {
    auto answer = client().api_get("/users/" + *uid + list, {{"limit", "50"}});
    if (!answer) {
      if (answer.error().kind == ProviderError::Kind::NotFound) continue;
      return std::unexpected(answer.error());
    }
    for (auto& item : sc_json_to_tracks(collection_of(*answer))) {
      if (!item.playable || !seen.insert(item.track.external_id).second) continue;
      page.tracks.push_back(std::move(item.track));
    }
  }
  return page;
}

std::vector<std::string> SoundCloudProvider::yt_dlp_args(const std::string& page_url) {
  return {"--no-playlist",
          "--no-warnings",
          "--quiet",
          "--no-progress",
          "-f",
          "bestaudio[protocol^=http][acodec=mp3]/bestaudio[protocol^=http]/bestaudio",
          "-g",
          "--",
          page_url};
}

ProviderResult<ResolvedStream> SoundCloudProvider::stream_from_music_api(std::string_view id) {
  HttpRequest req;
  req.url = client().endpoints().music_api_base + "/stream?id=" + outside::percent_encode(id);
  req.total_timeout = std::chrono::seconds(8);
  req.max_body_bytes = 1u << 20;
  auto res = http_client().send(req);
  if (!res) return std::unexpected(ProviderError::network(res.error().text));
  if (res->status < 200 || res->status > 299)
    return std::unexpected(
        ProviderError::network(fmt::format("answered {}", http_status_text(res->status))));
  auto parsed = outside::parse_json(res->body, 1u << 20);
  if (!parsed) return std::unexpected(ProviderError::network(parsed.error()));
  std::string url = outside::text_of(*parsed, "url");
  if (!outside::outside_address_allowed(url, client().endpoints().music_api_base))
    return std::unexpected(ProviderError::network("answer has no stream url"));
  ResolvedStream s;
  s.kind = ResolvedStream::Kind::Ranged;
  s.url = url;
  s.content_type = outside::text_of(*parsed, "content_type");
  return s;
}

ProviderResult<ResolvedStream> SoundCloudProvider::stream_from_yt_dlp(const std::string& page_url) {
  if (!options_.tools.yt_dlp)
    return std::unexpected(ProviderError::external_tool("yt-dlp not found"));
  auto run = run_tool_collect(*options_.tools.yt_dlp, yt_dlp_args(page_url), options_.tool_timeout);
  if (!run)
    return std::unexpected(ProviderError::external_tool(fmt::format("yt-dlp: {}", run.error())));
  const auto& [info, out] = *run;
  if (info.exit_code != 0)
    return std::unexpected(ProviderError::external_tool(
        fmt::format("yt-dlp exited with {}: {}", info.exit_code, trim(info.err.substr(0, 300)))));
  std::string url = trim(out.substr(0, out.find('\n')));
  if (!outside::outside_address_allowed(url, page_url) &&
      !outside::outside_address_allowed(url, client().endpoints().site_base))
    return std::unexpected(ProviderError::external_tool("yt-dlp printed no stream URL"));
  if (url.find(".m3u8") != std::string::npos) {
    return hls_stream(url, false, HlsOptions{client().timeout(), options_.tools.ffmpeg});
  }
  ResolvedStream s;
  s.kind = ResolvedStream::Kind::Ranged;
  s.url = url;
  return s;
}

ProviderResult<ResolvedStream> SoundCloudProvider::stream_source(std::string_view id) {
  // A track made from a link (the service's, a pasted one) is named by its
  // page; it streams like the id that page resolves to.
  auto resolved = track_id_of(id);
  if (!resolved) return std::unexpected(resolved.error());
  const std::string tid = std::move(*resolved);
  std::string page_url = "https://api.soundcloud.com/tracks/" + tid;
  std::string native_error;
  auto track = client().api_get("/tracks/" + tid, {});
  if (track) {
    if (outside::text_of(*track, "policy") == "SNIP")
      return std::unexpected(
          ProviderError::not_found(fmt::format("SoundCloud: track {} is a preview only", tid)));
    if (auto link = outside::text_of(*track, "permalink_url"); link.starts_with("https://"))
      page_url = link;
    auto native =
        native_stream(client(), *track, HlsOptions{client().timeout(), options_.tools.ffmpeg});
    if (native) return native;
    native_error = native.error().display();
  } else {
    if (track.error().kind == ProviderError::Kind::NotFound) return std::unexpected(track.error());
    native_error = track.error().display();
  }
  auto api = stream_from_music_api(tid);
  if (api) return api;
  auto tool = stream_from_yt_dlp(page_url);
  if (tool) return tool;
  return std::unexpected(ProviderError{
      tool.error().kind, fmt::format("no playable stream for {}: {}; local music API: {}; {}", tid,
                                     native_error, api.error().text, tool.error().text)});
}

ProviderResult<std::vector<ProviderTrack>> soundcloud_search_tracks(std::string_view query) {
  SoundCloudProvider p({});
  return p.search(query);
}

}  // namespace zevo::core::soundcloud

namespace zevo::core {

ProviderPtr make_soundcloud_provider(const std::filesystem::path& base_dir) {
  soundcloud::SoundCloudOptions options;
  options.tools = find_sc_tools(base_dir);
  return std::make_shared<soundcloud::SoundCloudProvider>(std::move(options));
}

}  // namespace zevo::core
