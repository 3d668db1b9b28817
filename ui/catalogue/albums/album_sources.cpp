/*
 * Turns a track, an artist name or an album id into a request to the service's album endpoints and
 * returns the JSON as received. Query paths are built by servicePath, which leaves out blank
 * fields, while an album id becomes a path segment. Each fetch chooses its own time and cache
 * settings for api_. Nothing is caught here, so a failed request reaches the caller as an
 * exception.
 */
#include "ui/catalogue/albums/album_sources.h"

#include <glib.h>

#include <cmath>

#include "ui/catalogue/albums/music_search.h"
#include "ui/common/matching/text_match.h"
#include "ui/service/api_client.h"

namespace zevo::ui {

std::string servicePath(const std::string& path,
                        const std::vector<std::pair<std::string, std::string>>& params) {
  // Values are trimmed before the test, so "  " is dropped like "", and without any value left the
  // path gets no "?".
  std::vector<std::pair<std::string, std::string>> kept;
  for (const auto& [k, v] : params) {
    std::string t = trimText(v);
    if (!t.empty()) kept.emplace_back(k, std::move(t));
  }
  if (kept.empty()) return path;
  return path + "?" + encodeQuery(kept);
}

namespace {

std::string resolvePath(const Track& t) {
  return servicePath(
      "/api/albums/resolve",
      {{"artist", t.artist}, {"title", t.title}, {"source", t.source}, {"id", t.id}});
}

std::string musicAlbumPath(const Track& t) {
  // Stays empty for an unknown length, which removes the parameter; otherwise whole seconds, 215.6
  // becoming "216".
  std::string dur;
  if (t.duration_sec > 0)
    dur = std::to_string(static_cast<long long>(std::llround(t.duration_sec)));
  return servicePath(
      "/api/music/album",
      {{"source", t.source}, {"id", t.id}, {"title", t.title}, {"artist", t.artist}, {"dur", dur}});
}

std::string artistAlbumsPath(const std::string& name) {
  return servicePath("/api/albums/artist", {{"artist", name}});
}

}  // namespace

bool ServiceAlbumSources::signedIn() const {
  return api_.token().has_value();
}

kit::Task<Json> ServiceAlbumSources::fetchAlbumResolve(Track t) {
  ApiRequestOptions o;
  o.noCache = true;
  o.allowStale = false;
  o.timeout = std::chrono::milliseconds(2200);
  const std::string path = resolvePath(t);
  co_return co_await api_.request("GET", path, o);
}

kit::Task<Json> ServiceAlbumSources::fetchMusicAlbum(Track t, bool force) {
  const std::string path = musicAlbumPath(t);
  co_return co_await api_.get(path, std::chrono::seconds(8), force);
}

kit::Task<Json> ServiceAlbumSources::fetchArtistAlbums(std::string name) {
  ApiRequestOptions o;
  o.timeout = std::chrono::seconds(3);
  const std::string path = artistAlbumsPath(name);
  co_return co_await api_.request("GET", path, o);
}

kit::Task<Json> ServiceAlbumSources::fetchAlbum(std::string id) {
  // No reserved characters are exempted, so a "/" in the id becomes "%2F" and cannot add a path
  // segment. The string is copied before g_free releases GLib's buffer.
  gchar* e = g_uri_escape_string(trimText(id).c_str(), nullptr, FALSE);
  const std::string segment(e);
  g_free(e);
  ApiRequestOptions o;
  o.timeout = std::chrono::seconds(4);
  o.allowStale = true;
  co_return co_await api_.request("GET", "/api/albums/" + segment, o);
}

}  // namespace zevo::ui
