#pragma once
// Scripted neighbours of the album resolver for tests: the native core's
// catalogue calls and the service's album endpoints, each counted, with
// latencies on the installed clock (a VirtualClock in most tests).

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "tests/support/main_loop.h"
#include "toolkit/async/timer.h"
#include "ui/catalogue/albums/album_sources.h"
#include "ui/catalogue/albums/catalogue_native.h"
#include "ui/service/api_exception.h"

namespace zevo::ui::test {

inline Track makeTrack(std::string source, std::string id, std::string title,
                       std::string artist = {}, double duration = 0) {
  Track t;
  t.source = std::move(source);
  t.id = std::move(id);
  t.title = std::move(title);
  t.artist = std::move(artist);
  t.duration_sec = duration;
  if (!t.id.empty() && !t.source.empty()) t.url = "http://127.0.0.1:9/t/" + t.source + "/" + t.id;
  return t;
}

// trackFromLink answers the reference as a playable track (ids in
// `invalid` fail); searchProvider answers from `searches` by provider and
// query (missing: empty) after `searchDelay`.
class FakeNative final : public CatalogueNative {
 public:
  kit::Task<std::vector<Track>> searchProvider(std::string provider, std::string query) override {
    ++searchCalls;
    searchLog.push_back(provider + ":" + query);
    if (searchDelay.count() > 0) co_await kit::delay(searchDelay);
    auto it = searches.find(provider + ":" + query);
    co_return it == searches.end() ? std::vector<Track>{} : it->second;
  }
  kit::Task<Track> trackFromLink(std::string source, std::string id, std::string title,
                                 std::string artist, std::optional<std::string> artwork) override {
    ++linkCalls;
    ++linksRunning;
    maxLinksRunning = std::max(maxLinksRunning, linksRunning);
    struct Done {
      int& n;
      ~Done() { --n; }
    } done{linksRunning};
    if (linkDelay.count() > 0) co_await kit::delay(linkDelay);
    if (invalid.count(id)) throw std::runtime_error("no such track");
    Track t = makeTrack(source, id, title, artist, durations.count(id) ? durations[id] : 0);
    t.artwork = artwork;
    co_return t;
  }

  std::map<std::string, std::vector<Track>> searches;
  std::map<std::string, double> durations;
  std::set<std::string> invalid;
  std::chrono::milliseconds searchDelay{0}, linkDelay{0};
  int searchCalls = 0, linkCalls = 0, linksRunning = 0, maxLinksRunning = 0;
  std::vector<std::string> searchLog;
};

// Each endpoint answers by a script: a JSON answer, or a thrown error.
class FakeSources final : public AlbumSources {
 public:
  using Script = std::function<Json(const Track&)>;
  bool signedIn() const override { return signedInFlag; }
  kit::Task<Json> fetchAlbumResolve(Track t) override {
    ++resolveCalls;
    if (resolveDelay.count() > 0) co_await kit::delay(resolveDelay);
    co_return resolve ? resolve(t) : Json::object();
  }
  kit::Task<Json> fetchMusicAlbum(Track t, bool force) override {
    ++musicAlbumCalls;
    lastForce = force;
    co_return musicAlbum ? musicAlbum(t) : Json::object();
  }
  kit::Task<Json> fetchArtistAlbums(std::string name) override {
    ++artistCalls;
    co_return artistAlbums ? artistAlbums(name) : Json::object();
  }
  kit::Task<Json> fetchAlbum(std::string id) override {
    ++albumByIdCalls;
    co_return albumById ? albumById(id) : Json::object();
  }

  bool signedInFlag = false;
  Script resolve, musicAlbum;
  std::function<Json(const std::string&)> artistAlbums, albumById;
  std::chrono::milliseconds resolveDelay{0};
  int resolveCalls = 0, musicAlbumCalls = 0, artistCalls = 0, albumByIdCalls = 0;
  bool lastForce = false;
};

// A service "album" object of playable entries.
inline Json serviceAlbum(const std::string& title, const std::vector<std::string>& ids,
                         const std::string& source = "youtube") {
  Json tracks = Json::array();
  for (const auto& id : ids)
    tracks.push_back({{"source", source}, {"id", id}, {"title", "Song " + id}});
  return Json{
      {"album",
       {{"id", "svc-" + title}, {"title", title}, {"artist", "Nova Fields"}, {"tracks", tracks}}}};
}

}  // namespace zevo::ui::test
