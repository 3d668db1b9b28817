#pragma once
// MusicSearch: the catalogue's client of three outside catalogues (the
// YouTube Music web API, the iTunes Search API, the Deezer API) and the
// album search built on them: a track's album through the YouTube Music
// "next" and song-search roads and the iTunes/Deezer candidate road, and
// outside track lists matched to playable provider tracks.
//
// Nothing here fails towards its callers: every request has its own time
// limit, is tried at most twice and ends in none or an empty list. Answers
// are read through the bounded JSON reader. Main thread only; the object
// outlives the searches it starts.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "toolkit/async/task.h"
#include "ui/catalogue/albums/catalogue_native.h"
#include "ui/catalogue/albums/track_conversion.h"
#include "ui/catalogue/readers/album_candidates.h"
#include "ui/catalogue/readers/catalog_album.h"
#include "ui/service/outside_http.h"

namespace zevo::ui {

class MusicSearch {
 public:
  static constexpr auto kMusicApiLimit = std::chrono::milliseconds(3200);
  static constexpr auto kVisitorPageLimit = std::chrono::milliseconds(2500);
  static constexpr auto kCatalogueLimit = std::chrono::milliseconds(3500);
  static constexpr auto kProviderSearchLimit = std::chrono::milliseconds(2600);
  static constexpr auto kMatchStageLimit = std::chrono::seconds(7);
  static constexpr int64_t kVisitorLifetimeMs = 21'600'000;
  static constexpr const char* kClientVersion = "1.20241118.01.00";
  static constexpr size_t kMaxAnswerBytes = size_t(8) << 20;

  MusicSearch(OutsideHttp& http, CatalogueNative& native);

  // --- Requests ------------------------------------------------------------
  // A YouTube Music answer keeps its own key order (see music_json.h).
  kit::Task<std::optional<OrderedJson>> musicApiRequest(std::string endpoint, Json body);
  kit::Task<std::optional<std::string>> visitorData();
  void forgetVisitorData() { visitor_.reset(); }
  kit::Task<std::optional<Json>> getJson(std::string url);
  kit::Task<std::vector<AlbumCandidate>> searchItunesSongs(std::string query, std::string country,
                                                           bool strict,
                                                           const TrackIdentity& identity,
                                                           Track asked);
  kit::Task<std::vector<AlbumCandidate>> searchDeezerSongs(std::string query, bool strict,
                                                           const TrackIdentity& identity,
                                                           Track asked);
  kit::Task<std::optional<CatalogAlbum>> fetchItunesAlbum(AlbumCandidate candidate);
  kit::Task<std::optional<CatalogAlbum>> fetchDeezerAlbum(AlbumCandidate candidate);
  kit::Task<std::optional<CatalogAlbum>> fetchCandidateAlbum(AlbumCandidate candidate,
                                                             bool cyrillic);

  // --- Album search ----------------------------------------------------------
  kit::Task<std::optional<AlbumInfo>> findAlbum(Track track);
  kit::Task<std::optional<AlbumInfo>> findAlbumViaNext(Track track);
  kit::Task<std::optional<AlbumInfo>> findAlbumViaSongSearch(TrackIdentity identity, Track track);
  kit::Task<std::optional<AlbumInfo>> browseAlbum(std::string browseId, Track track);
  kit::Task<std::optional<AlbumInfo>> albumFromBrowsePage(std::string browseId, OrderedJson page,
                                                          Track track);
  kit::Task<std::vector<AlbumCandidate>> findAlbumCandidates(TrackIdentity identity, Track track);
  kit::Task<std::optional<AlbumInfo>> albumFromCandidates(std::vector<AlbumCandidate> candidates,
                                                          TrackIdentity identity, Track track);
  kit::Task<std::optional<AlbumInfo>> fetchAndMatchCandidates(
      std::vector<AlbumCandidate> candidates, Track track, bool cyrillic);
  kit::Task<std::optional<AlbumInfo>> searchAlbumOnMusicApi(AlbumCandidate candidate,
                                                            TrackIdentity identity, Track track);

  // --- Matching an outside track list ---------------------------------------
  kit::Task<std::optional<AlbumInfo>> matchCatalogAlbum(CatalogAlbum album, Track asked);
  kit::Task<std::vector<Track>> quickProviderSearch(std::string query, std::string provider);

  TrackConversion& conversion() { return conversion_; }
  CatalogueNative& native() { return native_; }

 private:
  struct MatchState;
  kit::Task<void> matchRemaining(std::shared_ptr<MatchState> state);
  kit::Task<void> matchWorker(std::shared_ptr<MatchState> state);

  std::string musicBase() const;
  // One exchange; none on a transport failure or its time limit.
  kit::Task<std::optional<OutsideResponse>> sendOnce(OutsideRequest request);
  OutsideHttp& http_;
  CatalogueNative& native_;
  TrackConversion conversion_;
  struct Visitor {
    std::string data;
    int64_t readAtMs = 0;
  };
  std::optional<Visitor> visitor_;
  // Roads of a search that may outlive it (their results are dropped);
  // last, so they die before the state they use.
  kit::TaskScope scope_;
};

// "query" joined as key=value&… with standard query encoding.
std::string encodeQuery(const std::vector<std::pair<std::string, std::string>>& params);

// The outside catalogues' request addresses and YouTube Music bodies.
std::string itunesSongSearchUrl(const std::string& query, const std::string& country);
std::string itunesLookupUrl(int64_t id, const std::optional<std::string>& country);
std::string itunesAlbumSearchUrl(const std::string& name);
std::string deezerSongSearchUrl(const std::string& query);
std::string deezerAlbumUrl(int64_t id);
std::string deezerArtistSearchUrl(const std::string& name);
std::string deezerArtistAlbumsUrl(int64_t id);
Json musicNextBody(const std::string& videoId);
Json musicSearchBody(const std::string& query, const std::string& params);
Json musicBrowseBody(const std::string& browseId);

}  // namespace zevo::ui
