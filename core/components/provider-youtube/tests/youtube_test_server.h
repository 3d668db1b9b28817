/*
 * Stands in for the YouTube sites in tests. A test registers the saved answers on a local server,
 * then builds a provider whose endpoints are derived from that server's base URL. The "/music"
 * prefix in the routes therefore has to match what YouTubeEndpoints::all_at() puts in front of
 * music calls.
 */
#pragma once
// A loopback stand-in for the YouTube sites, serving the saved answers under
// tests/fixtures/youtube, and a provider pointed at it.

#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "core/components/provider-youtube/youtube_provider.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_server.h"

namespace zevo::core::youtube::testing {

inline std::string fixture_text(const std::string& name) {
  return zevo::test::read_file(zevo::test::fixture("youtube/" + name));
}

inline nlohmann::json body_of(const zevo::test::RecordedRequest& r) { return nlohmann::json::parse(r.body); }

// Routes of the web site (sw.js_data) and the music site (search, next,
// browse) on `server`; player answers are set by each test.
inline void serve_youtube_sites(zevo::test::TestServer& server) {
  using zevo::test::Reply;
  server.route("GET", "/sw.js_data", Reply::text(200, fixture_text("sw_js_data.txt"), "text/javascript"));
  server.route("POST", "/music/youtubei/v1/search", [](const zevo::test::RecordedRequest& r) {
    auto body = body_of(r);
    // Song and artist searches share one path and differ only in "params"; a body without it gets
    // the songs.
    if (body.value("params", "") == kArtistsFilter) return Reply::json(fixture_text("music_search_artists.json"));
    return Reply::json(fixture_text("music_search_songs.json"));
  });
  server.route("POST", "/music/youtubei/v1/next", Reply::json(fixture_text("music_next_radio.json")));
  server.route("POST", "/music/youtubei/v1/browse", [](const zevo::test::RecordedRequest& r) {
    auto body = body_of(r);
    // Tested before the id, so a continuation request gets page two whatever else its body holds.
    if (body.contains("continuation")) return Reply::json(fixture_text("music_browse_playlist_page2.json"));
    std::string id = body.value("browseId", "");
    if (id.starts_with("VL")) return Reply::json(fixture_text("music_browse_playlist_page1.json"));
    if (id == "UCiMhD4jzUqG-IgPzUmmytRQ") return Reply::json(fixture_text("music_browse_artist.json"));
    // An unknown id gets valid JSON without a header, which artist_page() turns into not_found
    // rather than a parse error.
    return Reply::json(R"({"responseContext": {}, "contents": {}})");
  });
  server.route("POST", "/youtubei/v1/next", Reply::json(fixture_text("web_next_heatmap.json")));
}

// With `tools` left empty there is no yt-dlp, so a test that needs that path has to pass one in.
inline std::shared_ptr<YouTubeProvider> provider_for(const zevo::test::TestServer& server, ToolPaths tools = {},
                                                     std::filesystem::path base_dir = {}) {
  YouTubeOptions o;
  o.endpoints = YouTubeEndpoints::all_at(server.base_url());
  o.tools = std::move(tools);
  o.base_dir = std::move(base_dir);
  // Shorter than the 60 second default of ToolLimits, so a hanging tool fails the test sooner.
  o.tool_limits.timeout = std::chrono::seconds(10);
  return std::make_shared<YouTubeProvider>(std::move(o));
}

// The id that extract_visitor_id() picks out of sw_js_data.txt, which is what the sw.js_data route
// serves.
inline constexpr const char* kVisitor = "CgtZWGZhS3RvMW9fUSiAgqS7BjIKCgJVUxIEGgAgOQ%3D%3D";

}  // namespace zevo::core::youtube::testing
