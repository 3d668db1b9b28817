#pragma once
// Followed artists: the line form shared by the core's store and the
// "followed" sync document, the service's follows calls, and the one
// operation that follows or unfollows an artist everywhere. Main thread
// only.
//
// Line form: one artist a line, "source␟name␟avatar" (␟ = U+001F), each
// line ended by LF; inside a field U+001F, U+001E, CR and LF become spaces
// and the field is trimmed; an empty source is "soundcloud".

#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "toolkit/async/task.h"
#include "ui/base/native/core_api.h"

namespace zevo::ui {

class ApiClient;
using FollowedArtist = native::FollowedArtist;

std::string encodeFollowedArtists(const std::vector<FollowedArtist>& list);
std::vector<FollowedArtist> decodeFollowedArtists(const std::string& text);
// An artist's identity for reconciliation: the name trimmed, in lower case.
std::string followKey(const std::string& name);

// POST /api/follows {"source","name","avatar"} (avatar null when none).
kit::Task<nlohmann::json> addFollowedArtist(ApiClient& api, std::string source, std::string name,
                                            std::optional<std::string> avatar);
// GET /api/follows (5 s). The reconciliations read it fresh: no cached and
// no stale answer may stand for the service's list.
enum class FollowsRead { mayUseCache, fresh };
kit::Task<nlohmann::json> fetchFollowedArtists(ApiClient& api,
                                               FollowsRead read = FollowsRead::mayUseCache);
// DELETE /api/follows/<source>/<name>, both percent-encoded as components.
kit::Task<nlohmann::json> deleteFollowedArtist(ApiClient& api, std::string source,
                                               std::string name);
std::string followPath(const std::string& source, const std::string& name);
// Sends a POST or DELETE of the follows without waiting for it (its failure
// ignored), after every one sent before it has been answered: sent side by
// side, an unfollow's DELETE could overtake the POST of the follow just
// before it, leave the artist followed on the service, and the next pass
// would follow it here again.
void sendFollowRequest(kit::Task<nlohmann::json> request);

// The core's follow operations; tests and the program use the binding.
struct FollowStore {
  std::function<kit::Task<std::vector<FollowedArtist>>()> list;
  std::function<kit::Task<bool>(std::string, std::string, std::optional<std::string>)> follow;
  std::function<kit::Task<bool>(std::string, std::string)> unfollow;
};
FollowStore nativeFollowStore();

// Removes (source, trimmed name) and every entry whose trimmed, lower-cased
// name equals it, whatever its source, each pair once; with tellService and
// a signed-in client each pair also gets its DELETE (not awaited, failure
// ignored). Throws when a core call fails.
enum class TellService { no, yes };
kit::Task<void> unfollowArtistEverywhere(const FollowStore& store, ApiClient& api, std::string name,
                                         std::string source, TellService tell);

// Follows or unfollows from the artist page, sheet or list. The source is
// "youtube" for that provider, else "soundcloud". A blank name changes
// nothing. After the core changed: followsChangedHook() (the sync layer's:
// marks the follows changed and asks for a sync), then profileRevision.
// Throws when a core call fails (before anything is announced).
kit::Task<void> setArtistFollowed(std::optional<std::string> avatar, bool follow, std::string name,
                                  std::string provider);
kit::Task<void> setArtistFollowed(const FollowStore& store, ApiClient& api,
                                  std::optional<std::string> avatar, bool follow, std::string name,
                                  std::string provider);

std::function<void()>& followsChangedHook();

}  // namespace zevo::ui
