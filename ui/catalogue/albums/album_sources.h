#pragma once
// The service's album endpoints as the album resolver and the artist album
// lists ask them. ServiceAlbumSources answers through the one ApiClient;
// tests may answer otherwise. Every call throws the service's ApiException
// (or a transport failure) on failure. Main thread only.

#include <string>

#include "toolkit/async/task.h"
#include "ui/catalogue/readers/json_fields.h"
#include "ui/common/matching/track_identity.h"

namespace zevo::ui {

class ApiClient;

class AlbumSources {
 public:
  virtual ~AlbumSources() = default;
  // The ApiClient holds a bearer token.
  virtual bool signedIn() const = 0;
  // GET /api/albums/resolve (artist, title, source, id), 2.2 s, no cache.
  virtual kit::Task<Json> fetchAlbumResolve(Track track) = 0;
  // GET /api/music/album (source, id, title, artist, dur), 8 s; the answer
  // cache is bypassed only when forced.
  virtual kit::Task<Json> fetchMusicAlbum(Track track, bool force) = 0;
  // GET /api/albums/artist?artist=…, 3 s.
  virtual kit::Task<Json> fetchArtistAlbums(std::string name) = 0;
  // GET /api/albums/<id>, 4 s, a stale answer allowed.
  virtual kit::Task<Json> fetchAlbum(std::string id) = 0;
};

class ServiceAlbumSources final : public AlbumSources {
 public:
  explicit ServiceAlbumSources(ApiClient& api) : api_(api) {}
  bool signedIn() const override;
  kit::Task<Json> fetchAlbumResolve(Track track) override;
  kit::Task<Json> fetchMusicAlbum(Track track, bool force) override;
  kit::Task<Json> fetchArtistAlbums(std::string name) override;
  kit::Task<Json> fetchAlbum(std::string id) override;

 private:
  ApiClient& api_;
};

// "/path?k=v&…" with the non-empty trimmed values, in order.
std::string servicePath(const std::string& path,
                        const std::vector<std::pair<std::string, std::string>>& params);

}  // namespace zevo::ui
