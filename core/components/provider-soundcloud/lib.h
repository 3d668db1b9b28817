#pragma once
// The SoundCloud API v2 client: the public client id (read from the site's
// scripts, cached in memory and in a private per-user file), sc_api_get with
// the 401/403 refresh, and the readers of track objects.
//
// Outside addresses, each a setting with the real default and an environment
// override (read once, on first use of the process-wide client):
//   ZEVO_SC_API_URL      https://api-v2.soundcloud.com   API v2
//   ZEVO_SC_SITE_URL     https://soundcloud.com          public site (client id)
//   QUORVANE_SC_API_URL  the local music API's SoundCloud base; else
//                        $QUORVANE_API_URL + "/soundcloud"; else
//                        http://127.0.0.1:8000/soundcloud
// Values are used without a trailing "/".
//
// Threads: a client may be used from any thread at once; every request
// blocks its caller. The client id is guarded by one mutex, held across a
// discovery so that concurrent 401s refresh it once.

#include <chrono>
#include <filesystem>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/components/shared/provider.h"

namespace zevo::core::soundcloud {

struct SoundCloudEndpoints {
  std::string api_base;
  std::string site_base;
  std::string music_api_base;

  static SoundCloudEndpoints defaults();
  static SoundCloudEndpoints from_environment();
  // Every address on one base (tests): base, base + "/site", base + "/local/soundcloud".
  static SoundCloudEndpoints all_at(const std::string& base);
};

using QueryPairs = std::vector<std::pair<std::string, std::string>>;

// The client-id cache file "client_id" in a private folder (0700, owned by
// this user, not a link) with the file itself 0600, written whole through a
// temp file and a rename. A file that is not ours or not private is ignored.
class ClientIdCache {
 public:
  explicit ClientIdCache(std::filesystem::path dir) : dir_(std::move(dir)) {}
  // "zevo-sc-" + uid in the temporary directory ($TMPDIR, else /tmp).
  static std::filesystem::path default_dir();

  std::optional<std::string> load() const;
  // Failures are dropped: the cache only saves a discovery.
  void store(std::string_view id) const;
  void clear() const;
  const std::filesystem::path& dir() const { return dir_; }

 private:
  bool ensure_dir() const;
  std::filesystem::path dir_;
};

// A plausible client id: 20 to 64 ASCII letters and digits.
bool is_client_id(std::string_view s);

class SoundCloudClient {
 public:
  struct Options {
    SoundCloudEndpoints endpoints = SoundCloudEndpoints::from_environment();
    std::filesystem::path cache_dir = ClientIdCache::default_dir();
    std::chrono::milliseconds timeout{15'000};
  };
  explicit SoundCloudClient(Options options);

  // GET api_base + path with the query pairs and "client_id"; the parsed
  // answer or a ProviderError (see sc_api_get).
  ProviderResult<nlohmann::json> api_get(std::string_view path, const QueryPairs& query);
  // The same for an absolute URL that must lie under api_base (the
  // transcoding URLs that track objects carry).
  ProviderResult<nlohmann::json> api_get_url(std::string_view url, const QueryPairs& query);

  // The cached client id, else the cache file's, else a discovery.
  ProviderResult<std::string> client_id();
  // Drops `stale` (memory and file) and discovers a fresh id, unless another
  // caller has already replaced it.
  ProviderResult<std::string> refresh_client_id(const std::string& stale);

  const SoundCloudEndpoints& endpoints() const { return options_.endpoints; }
  std::chrono::milliseconds timeout() const { return options_.timeout; }

 private:
  ProviderResult<std::string> discover_client_id_locked();
  ProviderResult<nlohmann::json> get_with_client_id(std::string url, const QueryPairs& query);

  Options options_;
  ClientIdCache cache_;
  std::mutex mutex_;
  std::optional<std::string> client_id_;  // guarded by mutex_
};

// The process-wide client (endpoints from the environment), built on first
// use and never destroyed. The SoundCloud provider and the import readers
// share it, and with it the client id.
SoundCloudClient& soundcloud_client();

// GET of an API v2 path through the process-wide client. A 2xx answer is
// parsed as JSON; on 401 or 403 the client id is dropped and the request is
// repeated once with a fresh one; 404 fails as NotFound; other statuses fail
// with "SoundCloud: HTTP " and the status; transport and JSON failures with
// "SoundCloud: " and their text.
ProviderResult<nlohmann::json> sc_api_get(std::string_view path, const QueryPairs& query);

// One track record with SoundCloud's own verdict on playing it.
struct ScTrackItem {
  ProviderTrack track;
  bool playable = false;
};

// Track records of the JSON values of an array, in order: an object whose
// "kind" is "track" is taken itself, any other object its member "track";
// elements that give no track record (no non-negative integer "id") are
// dropped. Not an array: nothing.
std::vector<ScTrackItem> sc_json_to_tracks(const nlohmann::json& values);
// One track object's record, or nothing without an id.
std::optional<ProviderTrack> sc_track_record(const nlohmann::json& track);
// False for previews (policy "SNIP") and when no transcoding can be chosen
// (none at all, or only encrypted ones).
bool sc_track_playable(const nlohmann::json& track);
// The transcoding to stream, or nullptr: progressive MP3 first, then HLS MP3,
// then HLS AAC; encrypted protocols, snipped ones and ones without a URL never.
const nlohmann::json* choose_transcoding(const nlohmann::json& track);
// An artwork or avatar URL with its size part ("-large" and the like)
// rewritten to "-t500x500".
std::string artwork_500(std::string url);

}  // namespace zevo::core::soundcloud
