#pragma once
// AlbumResolver: the album of any track, and the full album of an artist's
// listed release, answered once per key and kept:
//   - a memory cache of lookups (a hit lives 30 min, a miss 5 s; at most
//     128 keys), times on the monotonic clock;
//   - one running lookup per key and force flag, shared by every caller;
//   - a lookup ahead of time for the playing track, 1.2 s after it became
//     current (prefetchFor);
//   - the album cache file behind the outside catalogues (AlbumCache).
// A lookup asks the service's resolver, then the album cache and the
// outside catalogues (MusicSearch.findAlbum, within 14 s), then, signed in,
// the service's album endpoint; at most two attempts, the second 250 ms
// after a retryable failure. Lookups never fail towards their callers.
// Main thread only; the resolver outlives the lookups it starts.

#include <cstdint>
#include <exception>
#include <functional>
#include <optional>
#include <string>

#include "toolkit/async/in_flight.h"
#include "toolkit/async/task.h"
#include "toolkit/async/timer.h"
#include "ui/catalogue/albums/album_cache.h"
#include "ui/catalogue/albums/album_sources.h"
#include "ui/catalogue/albums/music_search.h"
#include "ui/catalogue/readers/artist_albums_readers.h"
#include "ui/service/lru_map.h"

namespace zevo::ui {

// source ":" id when both are set, then "|" artist "|" title, each trimmed,
// lower case, "ё" as "е", white space runs as one space.
std::string albumLookupKey(const Track& track);
// "catalog|" source ":" id "|" key of a listed release.
std::string albumCatalogKey(const ArtistAlbum& album);
std::string normalizeKeyPart(std::string_view text);
// A transport failure (timeout, connection, reset, handshake) or a service
// code of that kind or 5xx; never "not_found", "http_404" or a cancel.
bool isRetryableError(std::exception_ptr error);
bool isNotFoundError(std::exception_ptr error);
// The seed track of a listed release: its title, artist and artwork.
Track trackFromSearchHit(const ArtistAlbum& album);

class AlbumResolver {
 public:
  static constexpr int64_t kHitLifetimeMs = 1'800'000;
  static constexpr int64_t kMissLifetimeMs = 5'000;
  static constexpr size_t kMaxEntries = 128;
  static constexpr auto kPrefetchDelay = std::chrono::milliseconds(1200);
  static constexpr auto kRetryDelay = std::chrono::milliseconds(250);
  static constexpr auto kCatalogueLimit = std::chrono::seconds(14);

  struct Options {
    // Prefetch stays silent while this answers true (the UI's test harness).
    std::function<bool()> testEnvironment;
    // The outside-catalogue search; empty: MusicSearch.findAlbum.
    std::function<kit::Task<std::optional<AlbumInfo>>(Track)> findAlbum;
  };

  AlbumResolver(AlbumSources& sources, MusicSearch& search, AlbumCache& cache,
                Options options = {});

  std::optional<AlbumInfo> cachedFor(const Track& track);
  std::optional<AlbumInfo> cached(const ArtistAlbum& album);
  bool hasFreshEntry(const std::string& key);
  kit::Future<std::optional<AlbumInfo>> lookup(Track track, bool force = false);
  kit::Future<std::optional<AlbumInfo>> resolve(ArtistAlbum album, bool force = false);
  void remember(const std::string& key, std::optional<AlbumInfo> album);
  AlbumInfo rememberAlbumTracks(const std::string& key, const AlbumInfo& album);
  // The playing track (none when playback stopped or the user signed out).
  void prefetchFor(const std::optional<Track>& track);
  bool prefetchScheduled() const { return prefetchTimer_.active(); }
  // Forgets every remembered lookup, artist list and the scheduled
  // prefetch (a sign-out: the service answered for that user); lookups
  // still running then keep nothing.
  void clearMemory();
  size_t memoryEntries() const { return entries_.size(); }

  // The album resolver's steps (exposed for tests).
  kit::Task<std::optional<AlbumInfo>> runLookup(Track track, bool force);
  kit::Task<std::optional<AlbumInfo>> attempt(Track track, bool force, kit::Duration timeout);
  kit::Task<std::optional<AlbumInfo>> resolveOnService(Track track);
  kit::Task<std::optional<AlbumInfo>> fetchServiceAlbum(Track track, bool force);
  kit::Task<std::optional<AlbumInfo>> findInCatalogues(Track track, bool force,
                                                       kit::Duration timeout);
  kit::Task<std::optional<AlbumInfo>> albumFromServiceJson(Json album, Track track);
  kit::Task<std::optional<AlbumInfo>> customAlbumFromJson(Json album, std::optional<Track> seed);
  kit::Task<std::optional<AlbumInfo>> resolveArtistAlbum(ArtistAlbum album, bool force);
  kit::Task<std::optional<AlbumInfo>> resolveAndRemember(ArtistAlbum album, bool force);

  // An artist's releases (at most 32), memoised per artist for 30 min.
  kit::Task<std::vector<ArtistAlbum>> loadArtistAlbums(std::string name);
  kit::Task<std::vector<ArtistAlbum>> deezerArtistAlbums(std::string name);
  kit::Task<std::vector<ArtistAlbum>> itunesArtistAlbums(std::string name);
  void clearArtistAlbums() { artistAlbums_.clear(); }

  AlbumCache& cache() { return cache_; }
  MusicSearch& search() { return search_; }

 private:
  struct Entry {
    std::optional<AlbumInfo> album;
    int64_t atMs = 0;
  };
  const Entry* liveEntry(const std::string& key);
  void firePrefetch();

  AlbumSources& sources_;
  MusicSearch& search_;
  AlbumCache& cache_;
  Options options_;
  LruMap<Entry> entries_{kMaxEntries};
  kit::InFlight<std::string, std::optional<AlbumInfo>> inFlight_;
  std::optional<Track> prefetchTrack_;
  std::optional<std::string> prefetchKey_;
  kit::Timer prefetchTimer_;
  LruMap<std::pair<std::vector<ArtistAlbum>, int64_t>> artistAlbums_{64};
  int generation_ = 0;  // raised by clearMemory
};

}  // namespace zevo::ui
