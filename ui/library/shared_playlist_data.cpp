/*
 * Shared playlists travel both ways here: local tracks are posted to get a public link, and a
 * share code is turned back into playable tracks, with a check for a copy the user already has.
 * Likes are read and flipped through the same path, with one parser for both answers. Requests let
 * their exceptions reach the caller; only a track that can't be built and a failed lookup of the
 * saved copy are absorbed.
 */
#include "ui/library/shared_playlist_data.h"

#include <cmath>

#include "toolkit/async/combinators.h"
#include "ui/base/deep_link.h"
#include "ui/base/native/core_api.h"
#include "ui/common/matching/text_match.h"
#include "ui/service/api_client.h"
#include "ui/service/json_text.h"
#include "ui/shell/frame/shell_playlists.h"

namespace zevo::ui {
namespace {

// A missing key and a value that isn't a number both give nullopt. Zero and negative numbers are
// returned, so the caller tests the sign.
std::optional<double> positiveNumber(const Json& m, const char* key) {
  auto it = m.find(key);
  if (it == m.end() || !it->is_number()) return std::nullopt;
  return it->get<double>();
}

// One map of the answer as a playable track; none when the core refuses it.
kit::Task<std::optional<core::Track>> buildTrack(Json m) {
  std::optional<std::string> artwork;
  // A null, empty or non-string artwork counts as no artwork.
  if (auto it = m.find("artwork");
      it != m.end() && it->is_string() && !it->get<std::string>().empty())
    artwork = it->get<std::string>();
  std::optional<core::Track> built;
  try {
    const std::string source = jsonText(m, "source"), id = jsonText(m, "id");
    const std::string title = jsonText(m, "title"), artist = jsonText(m, "artist");
    built = co_await native::trackFromLink(source, id, title, artist, artwork);
  } catch (...) {
    co_return std::nullopt;
  }
  // "duration_sec" wins even when it is 0; "duration" only without it.
  std::optional<double> d = positiveNumber(m, "duration_sec");
  // The test is for the key, not for a usable value: with "duration_sec" null and "duration" 200,
  // the 200 is not used.
  if (!m.contains("duration_sec")) d = positiveNumber(m, "duration");
  // The answer's duration only fills a gap; a positive one already set by the core is kept.
  if (d && *d > 0 && std::isfinite(*d) && !(built->duration_sec > 0)) built->duration_sec = *d;
  co_return built;
}

}  // namespace

std::shared_ptr<const kit::JsonFields> sharedPlaylistFields() {
  // A long shared list is read as the tracks' own members, nothing more.
  static const auto fields =
      std::make_shared<const kit::JsonFields>(kit::JsonFields{"",
                                                              {{"name", {}},
                                                               {"owner", {}},
                                                               {"tracks",
                                                                {{"source", {}},
                                                                 {"id", {}},
                                                                 {"title", {}},
                                                                 {"artist", {}},
                                                                 {"artwork", {}},
                                                                 {"duration_sec", {}},
                                                                 {"duration", {}}}}}});
  return fields;
}

// The code is encoded as a single path segment, so a slash in it can't change which address is
// requested.
std::string sharedPlaylistPath(std::string_view code) {
  return "/api/share/playlist/" + encodePathSegment(code);
}

kit::Task<std::string> apiSharePlaylist(ApiClient& api, std::string localId, std::string name,
                                        std::vector<core::Track> tracks) {
  OrderedJson list = OrderedJson::array();
  for (const auto& t : tracks) {
    OrderedJson m = OrderedJson::object();
    m["source"] = t.source;
    m["id"] = t.id;
    m["title"] = t.title;
    m["artist"] = t.artist;
    // The key is sent for every track, with an explicit null when there is no artwork.
    m["artwork"] = t.artwork ? OrderedJson(*t.artwork) : OrderedJson(nullptr);
    list.push_back(std::move(m));
  }
  OrderedJson body = OrderedJson::object();
  body["local_id"] = std::move(localId);
  body["name"] = std::move(name);
  body["tracks"] = std::move(list);
  const Json answer = co_await api.post("/api/share/playlist", std::move(body));
  std::string url = jsonText(answer, "url");
  // An answer without a link becomes an ApiException, so callers handle it like a service refusal
  // and never copy an empty link.
  if (url.empty()) throw ApiException("bad_answer", answer);
  co_return url;
}

// Order counts: keys a and b give "a|b", while the reverse order gives "b|a", so a reordered
// playlist has another signature.
std::string tracksSignature(const std::vector<core::Track>& tracks) {
  std::string s;
  for (std::size_t i = 0; i < tracks.size(); ++i) {
    if (i) s += '|';
    s += tracks[i].key();
  }
  return s;
}

std::optional<std::string> savedCopyOf(const std::vector<core::Playlist>& playlists,
                                       std::string_view name,
                                       const std::vector<core::Track>& tracks) {
  // Without this, an empty shared list would match any empty playlist of the same name.
  if (tracks.empty()) return std::nullopt;
  const std::string wanted = trimText(name), signature = tracksSignature(tracks);
  for (const auto& p : playlists) {
    // Names are compared without outer spaces. The cheap size test comes before the signature is
    // built, and the first match wins, so of two identical copies the earlier one is returned.
    if (trimText(p.name) == wanted && p.tracks.size() == tracks.size() &&
        tracksSignature(p.tracks) == signature)
      return p.id;
  }
  return std::nullopt;
}

kit::Task<SharedPlaylistData> loadSharedPlaylist(ApiClient& api, std::string code) {
  ApiRequestOptions o;
  o.fields = sharedPlaylistFields();
  const Json answer = co_await api.request("GET", sharedPlaylistPath(code), std::move(o));
  std::vector<kit::Task<std::optional<core::Track>>> builds;
  if (auto it = answer.find("tracks"); it != answer.end() && it->is_array()) {
    for (const Json& m : *it) {
      // Entries that aren't objects are skipped before a build is started for them.
      if (m.is_object()) builds.push_back(buildTrack(m));
    }
  }
  std::vector<std::optional<core::Track>> built = co_await kit::when_all(std::move(builds));
  std::vector<core::Track> tracks;
  for (auto& t : built) {
    if (t) tracks.push_back(std::move(*t));
  }
  SharedPlaylistData d;
  d.tracks = std::move(tracks);
  d.name = trimText(jsonText(answer, "name"));
  d.owner = trimText(jsonText(answer, "owner"));
  // This runs after the name is trimmed and the refused tracks are dropped, so the comparison uses
  // the list the user will see. With no tracks left there is nothing to match, and the user's
  // playlists aren't loaded.
  if (!d.tracks.empty()) {
    try {
      const auto& mine = playlistBackend().myPlaylists;
      if (mine) d.savedId = savedCopyOf(co_await mine(), d.name, d.tracks);
    } catch (...) {
      d.savedId.reset();
    }
  }
  co_return d;
}

// `fallback` is used only when "likes" is missing or not a number. Anything but a true boolean in
// "liked" reads as not liked.
SharedLikes sharedLikesOf(const Json& answer, long long fallback) {
  SharedLikes l;
  auto liked = answer.find("liked");
  l.liked = liked != answer.end() && liked->is_boolean() && liked->get<bool>();
  l.likes = fallback;
  if (auto it = answer.find("likes"); it != answer.end() && it->is_number()) {
    const double v = it->get<double>();
    // The clamp comes before the cast because converting a double outside the range of long long
    // is undefined. So 2.9 becomes 2, 1e20 becomes 1e15, and -3 ends as 0 through the check below.
    l.likes = std::isfinite(v) ? (long long)std::trunc(std::clamp(v, -1e15, 1e15)) : 0;
  }
  if (l.likes < 0) l.likes = 0;
  return l;
}

kit::Task<SharedLikes> fetchSharedLikes(ApiClient& api, std::string code) {
  // The count changes under other users' hands: never a cached answer.
  ApiRequestOptions o;
  o.noCache = true;
  o.allowStale = false;
  const Json answer =
      co_await api.request("GET", sharedPlaylistPath(code) + "/likes", std::move(o));
  co_return sharedLikesOf(answer);
}

// `current` is the count to show if the answer to the flip brings none.
kit::Task<SharedLikes> toggleSharedLike(ApiClient& api, std::string code, long long current) {
  // The service flips the user's like; the request carries no body.
  ApiRequestOptions o;
  const Json answer =
      co_await api.request("POST", sharedPlaylistPath(code) + "/like", std::move(o));
  co_return sharedLikesOf(answer, current);
}

kit::Task<std::string> saveSharedPlaylist(std::string name, std::vector<core::Track> tracks) {
  // The playlist is created first because adding tracks needs its id, which is also what the
  // caller gets back.
  const core::Playlist created = co_await native::createPlaylist(name);
  co_await native::addTracksToPlaylist(created.id, tracks);
  co_return created.id;
}

}  // namespace zevo::ui
