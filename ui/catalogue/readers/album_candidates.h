#pragma once
// Album candidates from the iTunes and Deezer song searches: every song of
// an answer scored against the asked track's identity, the album name's own
// bonus or penalty, one candidate per album, and the merge of both
// catalogues into at most three. Pure; a malformed answer gives nothing.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ui/catalogue/readers/json_fields.h"
#include "ui/common/matching/track_identity.h"

namespace zevo::ui {

struct AlbumCandidate {
  double score = 0;
  std::string artist;
  std::string title;
  std::optional<int64_t> itunesId;
  std::optional<std::string> country;
  std::optional<int64_t> deezerId;
  std::optional<int64_t> trackCount;
};

std::vector<AlbumCandidate> parseItunesSongSearch(const Json& answer, const std::string& country,
                                                  const TrackIdentity& identity,
                                                  std::string_view referenceTitle,
                                                  std::optional<double> referenceDuration,
                                                  bool titleOnly);
std::vector<AlbumCandidate> parseDeezerSongSearch(const Json& answer, const TrackIdentity& identity,
                                                  std::string_view referenceTitle,
                                                  std::optional<double> referenceDuration,
                                                  bool titleOnly);
double albumNameScore(std::string_view referenceTitle, std::string_view identityTitle,
                      std::string_view albumName, std::optional<int64_t> trackCount);
std::vector<AlbumCandidate> mergeAlbumCandidates(std::vector<AlbumCandidate> candidates,
                                                 bool preferCyrillic);

}  // namespace zevo::ui
