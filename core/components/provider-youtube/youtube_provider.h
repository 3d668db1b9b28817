#pragma once
// The YouTube provider: YouTube Music search, track details, radio lists,
// artist pages and most-replayed markers through InnerTube; streams through
// InnerTube's direct audio formats, else the local music API service, else
// yt-dlp.
//
// Threads: every operation blocks its calling thread; any number may run at
// once. The cached visitor id is guarded by visitor_mutex_.

#include <chrono>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "core/components/provider-youtube/innertube.h"
#include "core/components/provider-youtube/tool_process.h"
#include "core/components/shared/tools.h"
#include "core/components/provider-youtube/youtube_endpoints.h"
#include "core/components/shared/provider.h"

namespace zevo::core::youtube {

// The "params" of a YouTube Music search that keep only songs, and only artists.
inline constexpr std::string_view kSongsFilter = "EgWKAQIIAWoMEA4QChADEAQQCRAF";
inline constexpr std::string_view kArtistsFilter = "EgWKAQIgAWoMEA4QChADEAQQCRAF";

struct YouTubeOptions {
  YouTubeEndpoints endpoints = youtube_endpoints();
  ToolPaths tools;
  // Where yt-dlp was looked for ("<base_dir>/bin"), for error texts.
  std::filesystem::path base_dir;
  // The HTTP client; youtube_http_client() when null. Must outlive the provider.
  const HttpClient* http = nullptr;
  ToolLimits tool_limits = {};
};

class YouTubeProvider final : public Provider {
 public:
  explicit YouTubeProvider(YouTubeOptions options);

  std::string id() const override { return "youtube"; }
  std::string display_name() const override { return "YouTube"; }
  ProviderResult<std::vector<ProviderTrack>> search(std::string_view query) override;
  ProviderResult<ProviderTrack> track_details(std::string_view id) override;
  ProviderResult<std::vector<ProviderTrack>> related(std::string_view id) override;
  ProviderResult<ResolvedStream> stream_source(std::string_view id) override;
  ProviderResult<void> download(std::string_view id, const std::filesystem::path& dest) override;
  ProviderResult<ArtistPage> artist_page(std::string_view name, const std::optional<std::string>& artist_id) override;
  ProviderResult<HeatmapData> heatmap_data(std::string_view id) override;

  // The cached visitor id (read again after 6 hours or after a 400/403).
  ProviderResult<std::string> visitor_id();
  // A YouTube Music InnerTube request with the music context filled in;
  // retried once with a fresh visitor id after 400 or 403.
  ProviderResult<std::unique_ptr<AnswerDoc>> music_request(std::string_view endpoint,
                                                           nlohmann::json body);

  // The three stream steps, each on its own (the order lives in stream_source).
  ProviderResult<ResolvedStream> stream_from_innertube(std::string_view id);
  ProviderResult<ResolvedStream> stream_from_music_api(std::string_view id);
  ProviderResult<ResolvedStream> stream_from_yt_dlp(std::string_view id);

  // yt-dlp's arguments (after the program path) for the stream URL of a
  // video, and for writing its audio to `out` (a path of ours).
  std::vector<std::string> yt_dlp_url_args(std::string_view id) const;
  std::vector<std::string> yt_dlp_download_args(std::string_view id, const std::filesystem::path& out) const;

 private:
  const HttpClient& http() const { return *http_; }
  void forget_visitor_id();
  std::string watch_url(std::string_view id) const;

  YouTubeOptions options_;
  const HttpClient* http_;
  std::mutex visitor_mutex_;
  std::optional<std::string> visitor_;                    // guarded by visitor_mutex_
  std::chrono::steady_clock::time_point visitor_time_{};  // guarded by visitor_mutex_
};

// The YouTube Music song search of the process-wide client (environment
// addresses, the shared HTTP client, one visitor id cache); what the playlist
// import's matching asks. Blocks; any thread.
ProviderResult<std::vector<ProviderTrack>> youtube_music_search(std::string_view query);

// Most-replayed markers in a "next" answer of the web client (the entity
// list and the older heat-marker renderers), in seconds.
std::vector<ReplayMarker> replay_markers(const nlohmann::json& next_answer);

}  // namespace zevo::core::youtube
