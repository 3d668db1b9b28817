#pragma once
// What a track most likely is, whatever its source called it: the real
// title and artist behind "Artist - Title (Official Video)" uploads and
// channel names, with the speed hint and version tags, and the one score
// every catalogue candidate is judged by. Pure functions, no failure.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "contract/track.h"
#include "ui/common/matching/text_match.h"

namespace zevo::ui {

using Track = core::Track;

// The comparison forms of an identity's fields, see track_identity.cpp.
struct IdentityForms;

struct TrackIdentity {
  std::string title;    // cleaned title part
  std::string artist;   // may be empty
  std::string channel;  // the artist field, cleaned; may be empty
  std::vector<std::string> artists;
  bool artistFromTitle = false;
  CatalogSpeedHint speedHint = CatalogSpeedHint::none;
  std::vector<std::string> tags;
  std::string titleForMatch;  // cleanTitleForMatch(title), kept for the scores
  // Made by parseTrackIdentity so that scoring many candidates prepares the
  // identity's side once; used only while the fields above still hold what
  // it was made from.
  std::shared_ptr<const IdentityForms> forms;

  double artistScore(std::string_view candidate) const;
  bool artistMatches(std::string_view candidate, double score) const;
  // None when the candidate is not the same recording. Durations in
  // seconds; values not above 0 count as unknown.
  std::optional<double> scoreCandidate(std::string_view referenceTitle,
                                       std::optional<double> referenceDuration,
                                       std::string_view candidateTitle,
                                       std::string_view candidateArtist,
                                       std::optional<double> candidateDuration,
                                       bool titleOnly = false) const;
};

TrackIdentity parseTrackIdentity(std::string_view title, std::string_view artist);

// "id:source:id" when both are set, else the "at:" form.
std::string identityKey(const Track& track);
// "at:" + artist key + "|" + title key, or "" without a title key.
std::string artistTitleKey(const Track& track);

double versionPenalty(std::string_view referenceTitle, std::string_view candidateTitle,
                      std::string_view candidateArtist);

// The index of `track` in an album's list: by id (same source first), else
// by title (at least 0.72); none otherwise.
std::optional<int> findTrackInAlbum(const std::vector<Track>& tracks, const Track& track);
// The text before the first "?" or "#", trailing "/" removed.
std::string stripUrlTail(std::string_view text);

}  // namespace zevo::ui
