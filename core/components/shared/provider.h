#pragma once
// The music providers (SoundCloud, Bandcamp, YouTube) behind one interface,
// and the process-wide registry that holds them.
//
// Threads: every operation but id/display_name BLOCKS its calling thread
// (network, external tools). Callers run them as tasks on the core runtime:
//   core_runtime().spawn_blocking([p] { return p->search("x"); })
// and join the handle, with a limit where the caller wants one. A provider is
// shared by many tasks at once, so its operations must be thread-safe.
//
// Failures are ProviderError values (core/components/shared/error.h); no
// operation throws on outside input. A thrown exception is a fault and is
// caught by the runtime task that ran the operation.

#include <atomic>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/components/shared/error.h"
#include "core/components/shared/http_client.h"

namespace zevo::core {

template <class T>
using ProviderResult = std::expected<T, ProviderError>;

// A provider's track record: what search, track details, related lists and
// artist pages give. normalize_track turns it into the playable Track.
struct ProviderTrack {
  std::string provider_id;  // "soundcloud", "bandcamp", "youtube"
  std::string external_id;  // the provider's id of the track (for Bandcamp its page URL)
  std::string title;
  std::optional<std::string> artist;
  std::optional<std::string> album;
  std::optional<std::string> artwork_url;
  std::optional<double> duration_sec;
  std::optional<std::string> permalink_url;  // the track's page on the provider's site

  bool operator==(const ProviderTrack&) const = default;
};

// The upstream audio of one track, as the stream proxy fetches it.
struct ResolvedStream {
  enum class Kind {
    // A plain HTTP(S) resource that honours Range: fetched in 1 MiB ranges.
    Ranged,
    // A plain HTTP(S) resource read from start to end in one GET (no Range).
    Whole,
    // A local file the provider already holds (e.g. made by an external
    // tool); read directly, never copied into the cache.
    File,
    // The provider writes the bytes itself (e.g. joined HLS segments):
    // `write_to` calls the sink with each piece in order; the sink answers
    // false to stop early.
    Custom,
  };
  Kind kind = Kind::Ranged;
  std::string url;              // Ranged, Whole
  HttpHeaders headers;          // extra request headers for url
  std::filesystem::path path;   // File
  std::function<ProviderResult<void>(const std::function<bool(std::string_view)>& sink)> write_to;
  std::string content_type;                    // empty when the provider does not know it
  std::optional<uint64_t> content_length;      // when known in advance
  std::optional<double> gain_db;               // loudness gain to apply, when known
};

// One "most replayed" marker of a track: [start_sec, start_sec + length_sec).
struct ReplayMarker {
  double start_sec = 0;
  double length_sec = 0;
  double intensity = 0;
};

// The raw data of a seek-bar heatmap: markers (YouTube) or timed comments
// (SoundCloud, seconds from the start). Empty when the provider has none.
struct HeatmapData {
  std::vector<ReplayMarker> markers;
  std::vector<double> comment_times_sec;
};

// An artist's page: name, avatar, subtitle (e.g. subscriber count), tracks.
struct ArtistPage {
  std::string name;
  std::optional<std::string> avatar_url;
  std::optional<std::string> subtitle;
  std::vector<ProviderTrack> tracks;
};

class Provider {
 public:
  virtual ~Provider() = default;

  // "soundcloud", "bandcamp", "youtube" (the Track source text).
  virtual std::string id() const = 0;
  // "SoundCloud", "Bandcamp", "YouTube".
  virtual std::string display_name() const = 0;
  // Tracks for a search text, in the provider's order.
  virtual ProviderResult<std::vector<ProviderTrack>> search(std::string_view query) = 0;
  // The record of one track by its id.
  virtual ProviderResult<ProviderTrack> track_details(std::string_view id) = 0;
  // Tracks related to one track; the default is an empty list at once.
  virtual ProviderResult<std::vector<ProviderTrack>> related(std::string_view id);
  // Where the audio of one track comes from.
  virtual ProviderResult<ResolvedStream> stream_source(std::string_view id) = 0;
  // Writes the audio of one track to `dest` (whole: a temp file beside it,
  // then a rename). The default fetches stream_source through the core HTTP
  // client; an answer shorter than its Content-Length is an error and leaves
  // nothing at dest.
  virtual ProviderResult<void> download(std::string_view id, const std::filesystem::path& dest);

  // Further services the core orchestrates; each default says the provider
  // offers none (an empty answer, or NotFound for an artist page).
  // The provider's charts (trending tracks).
  virtual ProviderResult<std::vector<ProviderTrack>> charts();
  // An artist's page by id (when given) or else by name.
  virtual ProviderResult<ArtistPage> artist_page(std::string_view name,
                                                 const std::optional<std::string>& artist_id);
  // Query completions, in the provider's order.
  virtual ProviderResult<std::vector<std::string>> suggestions(std::string_view query);
  // Heatmap data of one track.
  virtual ProviderResult<HeatmapData> heatmap_data(std::string_view id);
};

using ProviderPtr = std::shared_ptr<Provider>;
using ProviderList = std::vector<ProviderPtr>;

// Factories of the real providers, each defined by its provider's module.
// `base_dir` is the app's data folder, where the providers look for their
// external tools. The weak defaults answer nullptr: a provider whose module
// is not linked, or whose creation fails, is left out of the registry.
ProviderPtr make_soundcloud_provider(const std::filesystem::path& base_dir);
ProviderPtr make_bandcamp_provider(const std::filesystem::path& base_dir);
ProviderPtr make_youtube_provider(const std::filesystem::path& base_dir);

// The process-wide providers, in the order SoundCloud, Bandcamp, YouTube.
// Built on first use from the factories with `provider_base_dir()`, unless
// the process defines the C symbol
//   void zevo_core_provider_override(zevo::core::ProviderList* out)
// (exported from the executable; test programs that drive the real core
// library with scripted providers), which then fills the list instead. Any
// thread may read it. The answer is a snapshot that stays valid after a
// later install.
std::shared_ptr<const ProviderList> providers();
// The provider whose id() equals `id`, or nullptr.
ProviderPtr find_provider(std::string_view id);
// Replaces the registry (tests, or a core that builds its own list).
void install_providers(ProviderList list);
// The folder given to the factories: set_provider_base_dir's value, else
// $ZEVO_PROVIDERS_DIR, else empty. init_library sets it to the data folder;
// providers the factories made with another folder are made again on the
// next use (an installed list is kept).
void set_provider_base_dir(std::filesystem::path dir);
std::filesystem::path provider_base_dir();

// The preferred stream bitrate in kbit/s that set_stream_kbps stores (0 at
// start: no preference). One writer stores, readers load without a lock; the
// YouTube provider's choice of stream format uses it times 1000 as bit/s.
std::atomic<uint32_t>& preferred_stream_kbps();

}  // namespace zevo::core
