/*
 * Turns song-search answers from iTunes and Deezer into a short ranked list of albums that may
 * hold a given track. Each parser skips unusable entries, adds the song's match score to a score
 * for the album's name and size, and keeps the best song per album id. The merge then joins albums
 * of similar name and artist across the lists and returns at most three. The functions share no
 * state and work only on their arguments.
 */
#include "ui/catalogue/readers/album_candidates.h"

#include <algorithm>
#include <map>

namespace zevo::ui {
namespace {

// Matches case-sensitively and inside words, so the text must be lower-cased first; in return a
// stem such as "симфон" also finds "симфония".
bool containsAny(std::string_view text, std::initializer_list<std::string_view> words) {
  for (std::string_view w : words)
    if (text.find(w) != std::string_view::npos) return true;
  return false;
}

// The map holds each album's position in kept, so kept must not be sorted or shortened until the
// last call. A better song replaces the entry in place; on a tie the earlier one stays.
void keepBest(std::vector<AlbumCandidate>& kept, std::map<int64_t, size_t>& at, int64_t id,
              AlbumCandidate c) {
  auto it = at.find(id);
  if (it == at.end()) {
    at.emplace(id, kept.size());
    kept.push_back(std::move(c));
  } else if (c.score > kept[it->second].score) {
    kept[it->second] = std::move(c);
  }
}

// Stable, so candidates with equal scores keep the order they came in.
void sortBest(std::vector<AlbumCandidate>& list) {
  std::stable_sort(list.begin(), list.end(), [](const AlbumCandidate& a, const AlbumCandidate& b) {
    return a.score > b.score;
  });
}

// Zero or a negative duration means unknown here; passed on as it is, it would be compared as a
// real length.
std::optional<double> positive(std::optional<double> d) {
  if (d && *d > 0) return d;
  return std::nullopt;
}

}  // namespace

double albumNameScore(std::string_view referenceTitle, std::string_view identityTitle,
                      std::string_view albumName, std::optional<int64_t> trackCount) {
  const std::string r = foldYo(lowerText(referenceTitle));
  const std::string a = foldYo(lowerText(albumName));
  const bool single = a.ends_with(" - single") || a.ends_with(" (single)");
  double v = 0;
  // Without a count the name has to do: a marked single gets -0.32, an album named like the song
  // -0.14, anything else 0.1.
  if (!trackCount) {
    if (single)
      v = -0.32;
    else if (!identityTitle.empty() &&
             titleSimilarity(stripReleaseSuffix(albumName), identityTitle) >= 0.92)
      v = -0.14;
    else
      v = 0.1;
  } else {
    const int64_t n = *trackCount;
    if (n >= 7 && !single)
      v = 0.34;
    else if (n >= 4 && n <= 6 && !single)
      v = 0.18;
    else if (n > 2)
      v = 0;
    else
      v = -0.32;
    // A marked single with 8 tracks misses the two bonuses above, gets 0 and ends at -0.2; one
    // with 2 tracks stays at -0.32.
    if (single && n > 2) v -= 0.2;
  }
  if (containsAny(a, {"greatest hits", "best of", "the highlights", "essential ", "anthology",
                      "compilation", "сборник", "mixtape king", "karaoke", "караоке", "tribute",
                      "lullaby", "instrumental"}))
    v -= 0.48;
  // This deduction and the three after it are waived when the reference title itself names that
  // kind of version, so a live track can still lead to a live album.
  if (!containsAny(r, {"live", "лайв", "концерт"}) &&
      containsAny(a, {"live at ", "live in ", "live from ", "(live)", "[live]", "unplugged"}))
    v -= 0.45;
  if (!containsAny(r, {"remix", "rmx", "ремикс"}) && containsAny(a, {"remixes", "remix"}))
    v -= 0.42;
  if (!containsAny(r, {"soundtrack", "ost", "саундтрек"}) &&
      containsAny(a, {"soundtrack", "саундтрек", "из сериала", "motion picture"}))
    v -= 0.35;
  if (!containsAny(r, {"symphon", "симфон", "оркестр"}) && containsAny(a, {"симфония", "symphony"}))
    v -= 0.45;
  // "super deluxe" also contains "deluxe", so the larger deduction is tested first and the else
  // keeps it from paying both.
  if (containsAny(a, {"super deluxe", "anniversary", "expanded"}))
    v -= 0.04;
  else if (containsAny(a, {"deluxe", "bonus edition"}))
    v -= 0.02;
  return v;
}

std::vector<AlbumCandidate> parseItunesSongSearch(const Json& answer, const std::string& country,
                                                  const TrackIdentity& identity,
                                                  std::string_view referenceTitle,
                                                  std::optional<double> referenceDuration,
                                                  bool titleOnly) {
  const Json* results = listField(answer, "results");
  if (!results) return {};
  std::vector<AlbumCandidate> kept;
  std::map<int64_t, size_t> at;
  for (const Json& e : *results) {
    if (!e.is_object()) continue;
    auto collection = integerField(e, "collectionId");
    if (!collection || *collection < 1) continue;
    const std::string song = textField(e, "trackName"), artist = textField(e, "artistName");
    const std::string album = trimText(textField(e, "collectionName"));
    if (album.empty()) continue;
    std::optional<double> duration;
    // Milliseconds to seconds: 215500 becomes 215.5.
    if (auto ms = numberField(e, "trackTimeMillis"); ms && *ms > 0) duration = *ms / 1000;
    auto s = identity.scoreCandidate(referenceTitle, positive(referenceDuration), song, artist,
                                     duration, titleOnly);
    // No score means the song does not match the track, so its album is dropped.
    if (!s) continue;
    auto count = integerField(e, "trackCount");
    // An impossible count becomes unknown; kept, it would be scored like a release of one or two
    // tracks.
    if (count && *count < 1) count.reset();
    AlbumCandidate c;
    c.score = *s + albumNameScore(referenceTitle, identity.title, album, count);
    c.artist = artist;
    c.title = album;
    c.itunesId = collection;
    c.country = country;
    c.trackCount = count;
    keepBest(kept, at, *collection, std::move(c));
  }
  sortBest(kept);
  return kept;
}

// Works like the iTunes parser, but the album is a nested object and durations are used
// unconverted. No track count is passed, so the name score is at most 0.1. A missing artist
// becomes an empty name and the entry is still scored.
std::vector<AlbumCandidate> parseDeezerSongSearch(const Json& answer, const TrackIdentity& identity,
                                                  std::string_view referenceTitle,
                                                  std::optional<double> referenceDuration,
                                                  bool titleOnly) {
  const Json* data = listField(answer, "data");
  if (!data) return {};
  std::vector<AlbumCandidate> kept;
  std::map<int64_t, size_t> at;
  for (const Json& e : *data) {
    if (!e.is_object()) continue;
    const Json* album = objectField(e, "album");
    if (!album) continue;
    auto id = integerField(*album, "id");
    if (!id || *id < 1) continue;
    const std::string albumTitle = trimText(textField(*album, "title"));
    if (albumTitle.empty()) continue;
    const std::string song = textField(e, "title");
    const Json* artistObj = objectField(e, "artist");
    const std::string artist = artistObj ? textField(*artistObj, "name") : "";
    auto duration = numberField(e, "duration");
    auto s = identity.scoreCandidate(referenceTitle, positive(referenceDuration), song, artist,
                                     positive(duration), titleOnly);
    if (!s) continue;
    AlbumCandidate c;
    c.score = *s + albumNameScore(referenceTitle, identity.title, albumTitle, std::nullopt);
    c.artist = artist;
    c.title = albumTitle;
    c.deezerId = id;
    keepBest(kept, at, *id, std::move(c));
  }
  sortBest(kept);
  return kept;
}

std::vector<AlbumCandidate> mergeAlbumCandidates(std::vector<AlbumCandidate> candidates,
                                                 bool preferCyrillic) {
  // Best first, so the strongest candidate of a group founds its entry and gives it its title and
  // artist.
  sortBest(candidates);
  std::vector<AlbumCandidate> merged;
  for (auto& c : candidates) {
    AlbumCandidate* into = nullptr;
    for (auto& m : merged) {
      // Two candidates are one album from a title similarity of 0.78 and an artist similarity of
      // 0.6; a missing artist does not stand in the way. The first fitting entry is taken, not the
      // closest.
      if (titleSimilarity(stripReleaseSuffix(m.title), stripReleaseSuffix(c.title)) < 0.78)
        continue;
      if (m.artist.empty() || c.artist.empty() || artistSimilarity(m.artist, c.artist) >= 0.6) {
        into = &m;
        break;
      }
    }
    if (!into) {
      merged.push_back(std::move(c));
      continue;
    }
    AlbumCandidate& m = *into;
    const bool agree = (m.itunesId && c.deezerId) || (m.deezerId && c.itunesId);
    // Only gaps are filled, so the founding candidate's values win. The iTunes parser sets id and
    // country together, so the country stays the one its id was found in.
    if (!m.itunesId) m.itunesId = c.itunesId;
    if (!m.country) m.country = c.country;
    if (!m.deezerId) m.deezerId = c.deezerId;
    if (!m.trackCount) m.trackCount = c.trackCount;
    if (preferCyrillic) {
      if (!hasCyrillic(m.artist) && hasCyrillic(c.artist)) m.artist = c.artist;
      if (!hasCyrillic(m.title) && hasCyrillic(c.title)) m.title = c.title;
    }
    // Agreement between the two services is rewarded: 0.85 and 0.8 become 0.93, which overtakes a
    // lone 0.9. That is why the list is sorted again, and it is cut only after merging so that
    // duplicates take up no places.
    m.score = std::max(m.score, c.score) + (agree ? 0.08 : 0);
  }
  sortBest(merged);
  if (merged.size() > 3) merged.resize(3);
  return merged;
}

}  // namespace zevo::ui
