#pragma once
// Reading the outside lyrics services' answers into scored candidates: the
// common candidate score, one LRCLIB item, a Musixmatch lyrics body and
// refusal, YouTube Music's lyrics page, Genius hits and pages, and HTML
// character references. Pure; a value of a wrong type in an item throws
// std::invalid_argument (the request code treats that as no candidate).

#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "contract/track.h"
#include "ui/common/matching/track_identity.h"
#include "ui/lyrics/lyrics_fetch.h"

namespace zevo::ui {

double durationFitBonus(std::optional<double> candidate, CatalogSpeedHint hint, double track);
// None: reject.
std::optional<double> versionMismatchPenalty(const std::vector<std::string>& identityTags,
                                             const std::string& candidateTitle);
std::optional<double> scoreLyricsCandidate(const std::string& artist,
                                           std::optional<double> duration, const std::string& title,
                                           bool synced, bool instrumental,
                                           const TrackIdentity& identity, double trackDuration);

// One lookup's LRCLIB reader: the track, its identity, the candidates so
// far and the ids already read.
struct LrclibLookup {
  core::Track track;
  TrackIdentity identity;
  std::vector<LyricsCandidate> candidates;
  std::set<long long> seen;
  void readItem(const nlohmann::json& item, bool exact);
};

std::optional<std::string> cleanMusixmatchBody(const std::string& text);
bool isMusixmatchRefusal(int status, const std::optional<std::string>& hint);

std::optional<std::string> findYtmLyricsBrowseId(const nlohmann::json& node);
std::optional<LyricsResult> ytmLyricsFromBrowse(const nlohmann::json& answer);

std::vector<nlohmann::json> geniusSongHits(const nlohmann::json& answer);
bool isGeniusSongUrl(const std::string& url);
bool isGeniusTranslationArtist(const std::string& name);
std::optional<std::string> extractGeniusLyrics(const std::string& html);
// Single pass; surrogate and out-of-range code points and unknown names
// stay as they stand.
std::string decodeHtmlEntities(const std::string& text);

}  // namespace zevo::ui
