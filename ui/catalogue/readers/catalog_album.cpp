/*
 * Reads an iTunes lookup or a Deezer album into a CatalogAlbum, then helps to find something
 * playable for its tracks. bestPlayableMatch scores found tracks against one catalogue track, and
 * adoptCatalogMetadata joins the winner's address with the catalogue's names. PlayableMatches
 * remembers such results by artist and title for a limited time. Its callers pass the time in, so
 * remember and cached must be given values of the same clock, such as monotonicMs.
 */
#include "ui/catalogue/readers/catalog_album.h"

#include <algorithm>
#include <cmath>

#include "toolkit/async/clock.h"
#include "ui/catalogue/readers/artwork_urls.h"
#include "ui/common/matching/text_regex.h"

namespace zevo::ui {
namespace {

// When both parts come out empty the key is just "|", which cached and remember refuse, since
// unrelated tracks would share it.
std::string matchKey(std::string_view artist, std::string_view title) {
  return alnumKey(artist) + "|" + alnumKey(title);
}

// A name that consists of nothing but a release suffix is shown whole rather than as an empty
// title.
std::string shownTitle(const std::string& name) {
  std::string t = stripReleaseSuffix(name);
  return t.empty() ? name : t;
}

std::optional<double> positiveSeconds(std::optional<double> d) {
  if (d && std::isfinite(*d) && *d > 0) return d;
  return std::nullopt;
}

}  // namespace

std::optional<int> parseYear(const std::optional<std::string>& text) {
  if (!text || text->empty()) return std::nullopt;
  // The word boundaries keep digits inside a longer number from matching: "2019-05-01" gives 2019,
  // "120195" nothing. The four matched digits are also why stoi can't fail here.
  static const TextRegex year(R"(\b(19\d{2}|20\d{2})\b)");
  auto m = year.find(*text);
  if (!m) return std::nullopt;
  return std::stoi(std::string(*m->groups[1]));
}

std::optional<CatalogAlbum> parseItunesAlbumLookup(int64_t collectionId, const Json& answer) {
  const Json* results = listField(answer, "results");
  if (!results || results->empty()) return std::nullopt;
  const Json* collection = nullptr;
  for (const Json& e : *results)
    if (e.is_object() && textField(e, "wrapperType") == "collection") {
      collection = &e;
      break;
    }
  // Without a collection entry the first result serves as the source of the album fields, as
  // iTunes song entries name their collection too.
  if (!collection && (*results)[0].is_object()) collection = &(*results)[0];
  if (!collection) return std::nullopt;
  const std::string name = trimText(textField(*collection, "collectionName"));
  if (name.empty()) return std::nullopt;
  CatalogAlbum a;
  a.source = "itunes";
  a.id = std::to_string(collectionId);
  a.title = shownTitle(name);
  a.artist = trimText(textField(*collection, "artistName"));
  const Json* art = fieldOf(*collection, "artworkUrl100");
  // The smaller cover is read only when the larger field is absent, not when its address is
  // refused.
  if (!art) art = fieldOf(*collection, "artworkUrl60");
  if (art) a.artwork = normaliseArtworkUrl(textOf(art));
  a.year = parseYear(textField(*collection, "releaseDate"));
  struct Numbered {
    int64_t disc, number;
    CatalogTrack track;
  };
  std::vector<Numbered> songs;
  for (const Json& e : *results) {
    // The limit counts accepted songs and applies before sorting, so the order of the answer
    // decides which ones are kept.
    if (songs.size() >= kMaxAlbumTracks) break;
    if (!e.is_object() || textField(e, "wrapperType") != "track") continue;
    const Json* kind = fieldOf(e, "kind");
    // Other kinds, such as music videos, are dropped, but an entry without a kind is accepted.
    if (kind && textOf(kind) != "song") continue;
    CatalogTrack t;
    t.title = trimText(textField(e, "trackName"));
    if (t.title.empty()) continue;
    t.artist = trimText(textField(e, "artistName"));
    if (t.artist.empty()) t.artist = a.artist;
    // iTunes gives milliseconds and CatalogTrack holds seconds: 215000 becomes 215.
    if (auto ms = numberField(e, "trackTimeMillis"); ms && *ms > 0) t.duration = *ms / 1000;
    // A missing disc counts as disc 1, and a missing track number as 0, which places the song
    // before track 1.
    songs.push_back({integerField(e, "discNumber").value_or(1),
                     integerField(e, "trackNumber").value_or(0), std::move(t)});
  }
  if (songs.empty()) return std::nullopt;
  // Disc 1 track 12 comes before disc 2 track 1, and songs with equal numbers keep the order of
  // the answer.
  std::stable_sort(songs.begin(), songs.end(), [](const Numbered& x, const Numbered& y) {
    return x.disc != y.disc ? x.disc < y.disc : x.number < y.number;
  });
  for (auto& s : songs) a.tracks.push_back(std::move(s.track));
  // The raw name is passed, not a.title, because shownTitle may have cut off the suffix that tells
  // the kind. The tracks have to be filled in by now, as their count is passed too.
  a.kind = albumKindOf(name, static_cast<int>(a.tracks.size()));
  return a;
}

std::optional<CatalogAlbum> parseDeezerAlbum(int64_t albumId, const Json& answer) {
  // Deezer reports a failure as an object with an "error" field, so the presence of that field
  // ends the reading.
  if (!answer.is_object() || fieldOf(answer, "error")) return std::nullopt;
  const std::string name = trimText(textField(answer, "title"));
  if (name.empty()) return std::nullopt;
  CatalogAlbum a;
  a.source = "deezer";
  a.id = std::to_string(albumId);
  a.title = shownTitle(name);
  if (const Json* artist = objectField(answer, "artist"))
    a.artist = trimText(textField(*artist, "name"));
  for (const char* key : {"cover_xl", "cover_big", "cover_medium"}) {
    // The first cover that is not null ends the search, even if normaliseArtworkUrl then refuses
    // it.
    if (const Json* c = fieldOf(answer, key); c && !c->is_null()) {
      a.artwork = normaliseArtworkUrl(textOf(c));
      break;
    }
  }
  a.year = parseYear(textField(answer, "release_date"));
  const std::string release = textField(answer, "record_type");
  const Json* tracks = objectField(answer, "tracks");
  const Json* data = tracks ? listField(*tracks, "data") : nullptr;
  if (!data || data->empty()) return std::nullopt;
  for (const Json& e : *data) {
    if (a.tracks.size() >= kMaxAlbumTracks) break;
    if (!e.is_object()) continue;
    CatalogTrack t;
    t.title = trimText(textField(e, "title"));
    if (t.title.empty()) continue;
    if (const Json* artist = objectField(e, "artist"))
      t.artist = trimText(textField(*artist, "name"));
    // A track without its own artist takes the album's, which therefore has to be read before the
    // loop.
    if (t.artist.empty()) t.artist = a.artist;
    t.duration = positiveSeconds(numberField(e, "duration"));
    a.tracks.push_back(std::move(t));
  }
  if (a.tracks.empty()) return std::nullopt;
  a.kind = albumKindOf(release, static_cast<int>(a.tracks.size()));
  return a;
}

std::optional<int> matchAlbumTrackIndex(const std::vector<CatalogTrack>& tracks,
                                        std::string_view title) {
  const std::string ct = cleanTitle(title), cm = cleanTitleForMatch(title);
  std::optional<int> best;
  double bestScore = -1;
  for (size_t i = 0; i < tracks.size(); ++i) {
    // Each title is compared twice, and the form cleaned for matching counts slightly less: a
    // perfect match there gives 0.96 and loses to a 0.97 between the plain cleaned titles.
    const double s = std::max(titleSimilarity(cleanTitle(tracks[i].title), ct),
                              titleSimilarity(cleanTitleForMatch(tracks[i].title), cm) * 0.96);
    // The strict comparison keeps the earlier track when two score the same.
    if (s > bestScore) {
      bestScore = s;
      best = static_cast<int>(i);
    }
  }
  // Reaching 0.72 through the discounted form alone takes a similarity of 0.75.
  if (best && bestScore >= 0.72) return best;
  return std::nullopt;
}

bool isPlayableTrack(const Track& t) {
  return !t.url.empty() && !t.id.empty() &&
         (t.source == "youtube" || t.source == "soundcloud" || t.source == "bandcamp");
}
bool isYoutubeTrack(const Track& t) {
  return t.source == "youtube";
}
bool isSoundcloudTrack(const Track& t) {
  return t.source == "soundcloud";
}

namespace {

// The score against an identity parsed once per album track.
std::optional<double> scoreWith(const TrackIdentity& identity, const CatalogTrack& albumTrack,
                                const Track& track) {
  const std::optional<double> candidate = positiveSeconds(track.duration_sec);
  const std::optional<double> song = positiveSeconds(albumTrack.duration);
  // A 30 second candidate for a 200 second song is taken as an excerpt and refused outright. Both
  // lengths have to be known, and songs under 90 seconds are exempt.
  if (song && *song >= 90 && candidate && *candidate < 45) return std::nullopt;
  auto s = identity.scoreCandidate(albumTrack.title, song, track.title, track.artist, candidate);
  if (!s) return std::nullopt;
  // The bonus can reverse a close result: a YouTube track at 0.80 ends at 0.84 and beats a
  // SoundCloud track at 0.83. It also counts towards the minimum in bestPlayableMatch.
  return *s + (isYoutubeTrack(track) ? 0.04 : 0);
}

}  // namespace

// The identity is parsed anew on each call; for a whole list bestPlayableMatch parses it once.
std::optional<double> scorePlayableMatch(const CatalogTrack& albumTrack, const Track& track) {
  return scoreWith(parseTrackIdentity(albumTrack.title, albumTrack.artist), albumTrack, track);
}

std::optional<std::pair<double, Track>> bestPlayableMatch(const CatalogTrack& albumTrack,
                                                          const std::vector<Track>& tracks,
                                                          double minimum) {
  if (tracks.empty()) return std::nullopt;
  const TrackIdentity identity = parseTrackIdentity(albumTrack.title, albumTrack.artist);
  std::optional<std::pair<double, Track>> best;
  for (const Track& t : tracks) {
    auto s = scoreWith(identity, albumTrack, t);
    // A score equal to the minimum is accepted. Among equal scores the earlier track stays, so the
    // order of the list matters.
    if (!s || *s < minimum) continue;
    if (!best || *s > best->first) best.emplace(*s, t);
  }
  return best;
}

// Source, id and address are taken together from the match because they name what will play, while
// the title comes from the catalogue.
Track adoptCatalogMetadata(const CatalogTrack& albumTrack, const Track& matched,
                           const std::optional<std::string>& albumArtwork) {
  Track t;
  t.source = matched.source;
  t.id = matched.id;
  t.url = matched.url;
  t.title = albumTrack.title;
  t.artist = trimText(albumTrack.artist).empty() ? matched.artist : albumTrack.artist;
  // The album cover is checked again here, and the match's own artwork is used when it is missing
  // or not allowed.
  t.artwork = albumArtwork && isAllowedImageUrl(*albumArtwork) ? albumArtwork : matched.artwork;
  // The length of the matched recording wins over the catalogue's, and 0 stands for unknown when
  // neither is positive.
  if (matched.duration_sec > 0)
    t.duration_sec = matched.duration_sec;
  else
    t.duration_sec = positiveSeconds(albumTrack.duration).value_or(0);
  return t;
}

std::optional<Track> PlayableMatches::cached(std::string_view artist, std::string_view title,
                                             int64_t nowMs) {
  const std::string key = matchKey(artist, title);
  if (key == "|") return std::nullopt;
  const auto* entry = map_.get(key);
  if (!entry) return std::nullopt;
  const int64_t age = nowMs - entry->second;
  // An entry is still valid at exactly kLifetimeMs. A negative age means it was stamped later than
  // the given time, and it is dropped like an expired one.
  if (age < 0 || age > kLifetimeMs) {
    map_.erase(key);
    return std::nullopt;
  }
  return entry->first;
}

// The time stored beside the track is the one from which cached counts the age.
void PlayableMatches::remember(std::string_view artist, std::string_view title, const Track& track,
                               int64_t nowMs) {
  const std::string key = matchKey(artist, title);
  if (key == "|") return;
  map_.put(key, {track, nowMs});
}

PlayableMatches& playableMatches() {
  // The object is never deleted, so code that runs during exit can still use it. C++ guards only
  // its creation against concurrent first calls.
  static auto* matches = new PlayableMatches();  // lives for the process
  return *matches;
}

// The value counts from the clock's own starting point, so it only makes sense as a difference
// between two readings.
int64_t monotonicMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(kit::clock().now()).count();
}

}  // namespace zevo::ui
