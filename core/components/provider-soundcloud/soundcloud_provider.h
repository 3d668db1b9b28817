#pragma once
// The SoundCloud provider: search, track details, related tracks, charts,
// artist pages, query completions and comment times through the API v2
// client; streams natively (progressive MP3, HLS rewrapped as ADTS), else
// through the local music API, else through yt-dlp. Thread-safe: its state
// is the shared client and the fixed tool paths.

#include <memory>

#include "core/components/provider-soundcloud/lib.h"
#include "core/components/shared/provider.h"
#include "core/components/shared/tools.h"

namespace zevo::core::soundcloud {

struct SoundCloudOptions {
  std::shared_ptr<SoundCloudClient> client;  // nullptr: the process-wide client
  ToolPaths tools;
  std::chrono::milliseconds tool_timeout{60'000};
};

class SoundCloudProvider final : public Provider {
 public:
  explicit SoundCloudProvider(SoundCloudOptions options);

  std::string id() const override { return "soundcloud"; }
  std::string display_name() const override { return "SoundCloud"; }
  ProviderResult<std::vector<ProviderTrack>> search(std::string_view query) override;
  ProviderResult<ProviderTrack> track_details(std::string_view id) override;
  ProviderResult<std::vector<ProviderTrack>> related(std::string_view id) override;
  ProviderResult<ResolvedStream> stream_source(std::string_view id) override;
  ProviderResult<std::vector<ProviderTrack>> charts() override;
  ProviderResult<ArtistPage> artist_page(std::string_view name,
                                         const std::optional<std::string>& artist_id) override;
  ProviderResult<std::vector<std::string>> suggestions(std::string_view query) override;
  ProviderResult<HeatmapData> heatmap_data(std::string_view id) override;

  // The track search with its playable flags (the import readers' form).
  ProviderResult<std::vector<ScTrackItem>> search_items(std::string_view query);
  // yt-dlp's arguments for printing the stream address of a track page.
  static std::vector<std::string> yt_dlp_args(const std::string& page_url);

 private:
  SoundCloudClient& client() { return options_.client ? *options_.client : soundcloud_client(); }
  // A numeric id as it is, a SoundCloud link through "/resolve".
  ProviderResult<std::string> track_id_of(std::string_view id_or_link);
  ProviderResult<ResolvedStream> stream_from_music_api(std::string_view id);
  ProviderResult<ResolvedStream> stream_from_yt_dlp(const std::string& page_url);

  SoundCloudOptions options_;
};

// A SoundCloud numeric id: 1 to 20 decimal digits.
bool is_soundcloud_id(std::string_view id);

// The SoundCloud track search of the process-wide provider client: "/search/tracks"
// with "q" and "limit" "25".
ProviderResult<std::vector<ProviderTrack>> soundcloud_search_tracks(std::string_view query);

}  // namespace zevo::core::soundcloud
