#pragma once
// Published playlists: the publishing call, the one loader both shared
// playlist pages use (tracks checked and built by the native core, name and
// owner trimmed, a saved copy looked up among the local playlists), the
// like count (never below 0) and its toggle, and saving a copy into the
// library. Main thread only.

#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "contract/records.h"
#include "toolkit/async/task.h"
#include "toolkit/json/bounded_json.h"
#include "ui/common/tracks/shared_track_list.h"

namespace zevo::ui {

class ApiClient;

// POST /api/share/playlist; the public link ("url"). Throws ApiException,
// also for an answer without a link.
kit::Task<std::string> apiSharePlaylist(ApiClient& api, std::string localId, std::string name,
                                        std::vector<core::Track> tracks);

struct SharedPlaylistData {
  std::string name, owner;  // trimmed; name "" when the service gives none
  // One copy, shared by the page's views and the queue it plays.
  SharedTrackList tracks;
  std::optional<std::string> savedId;  // a local copy, when there is one
};

// GET /api/share/playlist/<code>; each track map goes through the native
// core (rejected ones are left out) and takes the map's "duration_sec"
// (else "duration") when the built track has none. Throws when the
// playlist cannot be loaded or read.
kit::Task<SharedPlaylistData> loadSharedPlaylist(ApiClient& api, std::string code);

// The tracks' keys joined by "|".
std::string tracksSignature(const std::vector<core::Track>& tracks);
// The first local playlist with the trimmed name, the same tracks in the same
// order; none when there is none.
std::optional<std::string> savedCopyOf(const std::vector<core::Playlist>& playlists,
                                       std::string_view name,
                                       const std::vector<core::Track>& tracks);

struct SharedLikes {
  bool liked = false;
  long long likes = 0;  // never below 0
};
// A likes answer: "liked" true, the integer part of "likes" (`fallback`
// when missing), never below 0.
SharedLikes sharedLikesOf(const nlohmann::json& answer, long long fallback = 0);
kit::Task<SharedLikes> fetchSharedLikes(ApiClient& api, std::string code);
kit::Task<SharedLikes> toggleSharedLike(ApiClient& api, std::string code, long long current);

// A new local playlist with the name and the tracks; its id.
kit::Task<std::string> saveSharedPlaylist(std::string name, std::vector<core::Track> tracks);

// The path of a share code, encoded as one segment.
std::string sharedPlaylistPath(std::string_view code);
// The members of its answer the loader reads.
std::shared_ptr<const kit::JsonFields> sharedPlaylistFields();

}  // namespace zevo::ui
