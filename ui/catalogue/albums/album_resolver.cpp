/*
 * Finds the album, with playable tracks, for a track or for a release listed under an artist.
 * Answers come from memory unless forced; otherwise a lookup asks the service, then the disk cache
 * and the outside catalogues, then the service's album endpoint. Found albums are remembered under
 * the keys of their tracks, and misses for a time of their own. Questions with the same key and
 * force flag go through inFlight_ together. clearMemory raises generation_, which running work
 * compares before it writes to memory, and the prefetch feeds the same lookup after a delay.
 */
#include "ui/catalogue/albums/album_resolver.h"

#include <algorithm>
#include <set>

#include "toolkit/async/combinators.h"
#include "toolkit/net/http_types.h"
#include "ui/common/matching/text_match.h"
#include "ui/service/api_exception.h"
#include "ui/service/outside_hosts.h"
#include "ui/service/service_context.h"

namespace zevo::ui {
namespace {

// Changes A to Z only and ignores the locale, so the bytes of non-ASCII text pass through
// untouched.
std::string lowerAscii(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

// The comparison is exact, so callers lower the text first and pass lower-case words.
bool containsAny(const std::string& s, std::initializer_list<std::string_view> words) {
  for (auto w : words)
    if (s.find(w) != std::string::npos) return true;
  return false;
}

// A field of nothing but blanks counts as absent, which lets callers chain a fallback with
// value_or.
std::optional<std::string> nonEmptyText(const Json& m, const char* key) {
  std::string t = trimText(textField(m, key));
  if (t.empty()) return std::nullopt;
  return t;
}

}  // namespace

std::string normalizeKeyPart(std::string_view text) {
  return collapseSpaces(foldYo(lowerText(trimText(text))));
}

// The source and id go in only when both are present. Source "deezer", id "7", artist "Foo" and
// title "Bar" give "deezer:7|foo|bar"; without the id the key is "|foo|bar", shared by all such
// tracks with that artist and title.
std::string albumLookupKey(const Track& t) {
  const std::string prefix = !t.source.empty() && !t.id.empty() ? t.source + ":" + t.id : "";
  return prefix + "|" + normalizeKeyPart(t.artist) + "|" + normalizeKeyPart(t.title);
}

// These keys live in the same memory map as the track keys. The leading "catalog|" sets them
// apart, since a track key starts with its source and id or with a bar.
std::string albumCatalogKey(const ArtistAlbum& a) {
  return "catalog|" + a.source + ":" + a.id + "|" + a.key;
}

// Only an ApiException can say not found; other errors, and a null pointer, answer false. The null
// test is needed because rethrowing a null exception_ptr is undefined.
bool isNotFoundError(std::exception_ptr error) {
  try {
    if (error) std::rethrow_exception(error);
  } catch (const ApiException& e) {
    const std::string code = lowerAscii(trimText(e.code()));
    return code == "not_found" || code == "http_404";
  } catch (...) {
  }
  return false;
}

// Decides whether a second attempt is worth making. Handlers are tried in order, so the test of
// the message text sees only exceptions that none of the typed handlers took.
bool isRetryableError(std::exception_ptr error) {
  if (!error) return false;
  try {
    std::rethrow_exception(error);
  } catch (const ApiException& e) {
    const std::string code = lowerAscii(trimText(e.code()));
    // Final answers leave first, before the looser word search below gets to see the code.
    if (code == "not_found" || code == "http_404" || code == "cancelled" || code == "canceled")
      return false;
    if (code == "network" || code == "timeout" || code == "socket" || code == "http_408")
      return true;
    if (containsAny(code, {"timeout", "network", "socket"})) return true;
    // Accepts "http_5" plus exactly two more characters, which must be digits: "http_503" leaves
    // "503" and is retried, while "http_5xx" and "http_50" are not.
    if (code.size() == 8 && code.starts_with("http_5")) {
      const std::string n = code.substr(5);
      if (std::all_of(n.begin(), n.end(), [](char c) { return c >= '0' && c <= '9'; })) return true;
    }
    return code == "internal_error" || code == "server_error" || code == "bad_gateway" ||
           code == "service_unavailable" || code == "gateway_timeout" || code == "upstream_error" ||
           code == "upstream_timeout";
  } catch (const kit::net::HttpError& e) {
    using K = kit::net::HttpError::Kind;
    return e.kind() == K::connect || e.kind() == K::timeout || e.kind() == K::network;
  } catch (const kit::TimeoutError&) {
    return true;
  } catch (const std::exception& e) {
    const std::string message = lowerAscii(e.what());
    // A cancellation wins over the words below, so a message that mentions both a cancel and a
    // connection reset is not retried.
    if (message.find("cancel") != std::string::npos) return false;
    return containsAny(message,
                       {"socketexception", "handshakeexception", "connection reset", "timed out"});
  } catch (...) {
    return false;
  }
}

// A listed release has no asked track, so its own title and artist serve as the seed for the
// matching. Source and id stay empty.
Track trackFromSearchHit(const ArtistAlbum& album) {
  Track t;
  t.title = album.title;
  t.artist = album.artist;
  t.artwork = album.artwork;
  return t;
}

AlbumResolver::AlbumResolver(AlbumSources& sources, MusicSearch& search, AlbumCache& cache,
                             Options options)
    : sources_(sources), search_(search), cache_(cache), options_(std::move(options)) {
  if (!options_.testEnvironment) options_.testEnvironment = [] { return underTestHarness(); };
  // The default captures this, so it works only while the resolver lives at the same address.
  if (!options_.findAlbum)
    options_.findAlbum = [this](Track t) { return search_.findAlbum(std::move(t)); };
}

// --- Memory cache --------------------------------------------------------

const AlbumResolver::Entry* AlbumResolver::liveEntry(const std::string& key) {
  const Entry* e = entries_.get(key);
  if (!e) return nullptr;
  const int64_t age = monotonicMs() - e->atMs;
  // An entry without an album is a remembered miss and has its own lifetime.
  const int64_t life = e->album ? kHitLifetimeMs : kMissLifetimeMs;
  if (age < 0 || age >= life) {
    entries_.erase(key);
    return nullptr;
  }
  return e;
}

// None can mean a remembered miss or no entry at all. Code that must tell them apart uses
// liveEntry or hasFreshEntry.
std::optional<AlbumInfo> AlbumResolver::cachedFor(const Track& track) {
  const Entry* e = liveEntry(albumLookupKey(track));
  return e ? e->album : std::nullopt;
}

std::optional<AlbumInfo> AlbumResolver::cached(const ArtistAlbum& album) {
  const Entry* e = liveEntry(albumCatalogKey(album));
  return e ? e->album : std::nullopt;
}

bool AlbumResolver::hasFreshEntry(const std::string& key) {
  return liveEntry(key) != nullptr;
}

void AlbumResolver::remember(const std::string& key, std::optional<AlbumInfo> album) {
  entries_.put(key, Entry{std::move(album), monotonicMs()});
}

// Stores the album once per track key, with the index set to that track's position, so that moving
// to another track of the album is answered from memory. For tracks A, B, A and the key of B, A is
// stored with index 0, the second A is skipped, and B is answered with index 1.
AlbumInfo AlbumResolver::rememberAlbumTracks(const std::string& key, const AlbumInfo& album) {
  std::set<std::string> seen;
  std::optional<AlbumInfo> result;
  size_t stored = 0;
  for (size_t i = 0; i < album.tracks.size(); ++i) {
    const std::string k = albumLookupKey(album.tracks[i]);
    if (!seen.insert(k).second) continue;
    AlbumInfo entry = album;
    entry.index = static_cast<int>(i);
    if (k == key) {
      result = std::move(entry);
    } else if (stored < kMaxEntries - 1) {
      remember(k, std::move(entry));
      ++stored;
    }
  }
  // If the asked key is not among the tracks, as with a catalogue key, the album keeps the index
  // it came with. It is stored last and so ends up newest.
  AlbumInfo answer = result ? std::move(*result) : album;
  remember(key, answer);
  return answer;
}

void AlbumResolver::clearMemory() {
  // Running lookups took the old number at their start. When they resume and find it changed, they
  // hand over their answer without remembering it. The disk cache is not cleared here.
  ++generation_;
  entries_.clear();
  // Lookups still running answer their own callers only; a later question
  // starts afresh.
  inFlight_ = {};
  prefetchTimer_.cancel();
  prefetchKey_.reset();
  prefetchTrack_.reset();
  artistAlbums_.clear();
}

// --- Lookups -------------------------------------------------------------

kit::Future<std::optional<AlbumInfo>> AlbumResolver::lookup(Track track, bool force) {
  auto now = [](std::optional<AlbumInfo> v) {
    kit::Completer<std::optional<AlbumInfo>> c;
    c.complete(std::move(v));
    return c.future();
  };
  // With neither title nor id there is nothing to search for, and no miss is remembered.
  if (trimText(track.title).empty() && trimText(track.id).empty()) return now(std::nullopt);
  const std::string key = albumLookupKey(track);
  if (!force) {
    if (const Entry* e = liveEntry(key)) {
      // Copied before the put, which replaces the entry that the pointer leads to. As the earlier
      // time is kept, frequent questions do not extend the lifetime. A remembered miss is answered
      // here as well.
      Entry moved = *e;
      entries_.put(key, moved);  // newest, with its earlier time
      return now(moved.album);
    }
  }
  // The flag is part of the key, so a forced lookup does not settle for the answer of an unforced
  // one already running. prefetchFor builds the same "|f=0" key and must change along with this
  // one.
  return inFlight_.get(key + (force ? "|f=1" : "|f=0"),
                       [this, track, force] { return runLookup(track, force); });
}

kit::Task<std::optional<AlbumInfo>> AlbumResolver::runLookup(Track track, bool force) {
  const std::string key = albumLookupKey(track);
  // Taken before the first suspension, so a clearMemory during any later wait is noticed.
  const int generation = generation_;
  for (int n = 0; n < 2; ++n) {
    std::exception_ptr failure;
    try {
      auto album = co_await attempt(track, force, kCatalogueLimit);
      // Asked before the memory was cleared (a sign-out): nothing is kept.
      if (generation != generation_) co_return album;
      // An attempt that ends without an album and without an error is a real miss and is
      // remembered.
      if (!album) {
        remember(key, std::nullopt);
        co_return std::nullopt;
      }
      co_return rememberAlbumTracks(key, *album);
    } catch (...) {
      failure = std::current_exception();
    }
    if (isNotFoundError(failure)) {
      if (generation == generation_) remember(key, std::nullopt);
      co_return std::nullopt;
    }
    // Only the first round may be repeated. A retryable failure in the second round ends below
    // like other failures.
    if (n == 0 && isRetryableError(failure)) {
      co_await kit::delay(kRetryDelay);
      continue;
    }
    // Not remembered, since a failure says nothing about whether the album exists; the next lookup
    // asks again.
    co_return std::nullopt;
  }
  co_return std::nullopt;
}

// Asks the sources in turn and stops at the first that answers with an album. Its exceptions steer
// runLookup: not found becomes a remembered miss, and a retryable failure leads to a second round.
kit::Task<std::optional<AlbumInfo>> AlbumResolver::attempt(Track track, bool force,
                                                           kit::Duration timeout) {
  if (auto album = co_await resolveOnService(track); album && !album->tracks.empty())
    co_return album;
  std::exception_ptr earlier;
  try {
    if (auto album = co_await findInCatalogues(track, force, timeout); album) co_return album;
  } catch (...) {
    // Held back so that the service's album endpoint still gets its chance. Failures of the album
    // search itself already end as none in findInCatalogues, so what arrives here comes from the
    // steps around it, such as the disk cache.
    earlier = std::current_exception();
  }
  if (!sources_.signedIn()) {
    if (earlier && isRetryableError(earlier)) std::rethrow_exception(earlier);
    co_return std::nullopt;
  }
  std::exception_ptr own;
  try {
    // Awaited inside the try on purpose: returning the task unawaited would let its exception pass
    // this handler by.
    co_return co_await fetchServiceAlbum(track, force);
  } catch (...) {
    own = std::current_exception();
  }
  // If both sources failed, a retryable earlier failure goes ahead of the endpoint's own, so that
  // a not-found from the endpoint does not settle the question too early.
  if (earlier && isRetryableError(earlier)) std::rethrow_exception(earlier);
  // The album endpoint's own not-found and retryable failures decide the
  // lookup (remembered as a miss, tried once more): swallowed, a service
  // that is briefly down would read as an album that does not exist.
  // Other failures are none.
  if (isNotFoundError(own) || isRetryableError(own)) std::rethrow_exception(own);
  co_return std::nullopt;
}

// Every failure here ends as none, so that attempt goes on to the catalogues. An album without
// tracks counts as none too.
kit::Task<std::optional<AlbumInfo>> AlbumResolver::resolveOnService(Track track) {
  try {
    Json answer = co_await sources_.fetchAlbumResolve(track);
    const Json* album = objectField(answer, "album");
    if (!album) co_return std::nullopt;
    auto built = co_await customAlbumFromJson(*album, track);
    if (built && !built->tracks.empty()) co_return built;
  } catch (...) {
  }
  co_return std::nullopt;
}

// Unlike resolveOnService, this lets exceptions through, because attempt needs to see them.
kit::Task<std::optional<AlbumInfo>> AlbumResolver::fetchServiceAlbum(Track track, bool force) {
  Json answer = co_await sources_.fetchMusicAlbum(track, force);
  const Json* album = objectField(answer, "album");
  if (!album) co_return std::nullopt;
  co_return co_await albumFromServiceJson(*album, track);
}

kit::Task<std::optional<AlbumInfo>> AlbumResolver::findInCatalogues(Track track, bool force,
                                                                    kit::Duration timeout) {
  if (trimText(track.title).empty() && trimText(track.id).empty()) co_return std::nullopt;
  // Force skips reading the disk cache only; an album found afterwards is still stored there.
  if (!force) {
    if (auto hit = co_await cache_.lookup(track); hit) co_return hit;
  }
  std::optional<AlbumInfo> album;
  try {
    album = co_await kit::timeout(options_.findAlbum(track), timeout);
  } catch (...) {
    // An error and a timeout both end as none, so a slow catalogue does not keep attempt from its
    // next source.
    co_return std::nullopt;
  }
  if (album && !album->tracks.empty()) co_await cache_.store(track, *album);
  co_return album;
}

kit::Task<std::optional<AlbumInfo>> AlbumResolver::albumFromServiceJson(Json m, Track track) {
  const Json* list = listField(m, "tracks");
  if (!list || list->empty()) co_return std::nullopt;
  std::vector<Json> maps;
  for (const Json& t : *list)
    if (t.is_object() && maps.size() < kMaxAlbumTracks) maps.push_back(t);
  auto converted = co_await search_.conversion().tracksFromJson(maps);
  std::vector<Track> tracks;
  std::optional<int> index;
  // Counts positions in the list given to the converter, while the album's index counts the tracks
  // that survived it. With seed_index 3 and position 1 dropped, tracks holds two items when
  // position 3 is reached, so the index becomes 2. If the seed track itself was dropped, the index
  // stays empty.
  const auto seed = integerField(m, "seed_index");
  for (size_t i = 0; i < converted.size(); ++i) {
    if (!converted[i]) continue;
    if (seed && *seed == static_cast<int64_t>(i)) index = static_cast<int>(tracks.size());
    tracks.push_back(std::move(*converted[i]));
  }
  if (tracks.empty()) co_return std::nullopt;
  AlbumInfo a;
  a.title = nonEmptyText(m, "title").value_or(trimText(track.title));
  if (a.title.empty()) co_return std::nullopt;
  a.artist = nonEmptyText(m, "artist").value_or(trimText(track.artist));
  a.artwork = nonEmptyText(m, "artwork");
  // The artwork falls back to the first track's and then to the asked track's.
  if (!a.artwork) a.artwork = tracks.front().artwork ? tracks.front().artwork : track.artwork;
  a.source = nonEmptyText(m, "source").value_or(track.source);
  a.kind = normaliseKind(fieldOf(m, "kind"));
  a.id = trimText(textField(m, "id"));
  // Capped before the cast, so that a huge number still fits an int: 123456 becomes 99999.
  if (auto y = parsePositiveInt(fieldOf(m, "year")))
    a.year = static_cast<int>(std::min<int64_t>(*y, 99999));
  a.index = index;
  a.tracks = std::move(tracks);
  co_return a;
}

// Builds an album from a custom entry by one of two routes. If all listed tracks can be played as
// given, they are used directly; if even one cannot, the whole list goes to the catalogue
// matching. Without a seed, as for a listed release, the index stays empty on both routes.
kit::Task<std::optional<AlbumInfo>> AlbumResolver::customAlbumFromJson(Json m,
                                                                       std::optional<Track> seed) {
  const Json* list = listField(m, "tracks");
  const std::string title = trimText(textField(m, "title"));
  if (!list || list->empty() || title.empty()) co_return std::nullopt;
  // An artist field in the entry goes ahead of the seed's artist even when its text is blank.
  std::string artist = fieldOf(m, "artist") ? textField(m, "artist") : seed ? seed->artist : "";
  artist = trimText(artist);
  std::optional<std::string> artwork = nonEmptyText(m, "artwork");
  if (!artwork && seed) artwork = seed->artwork;
  std::optional<int> year;
  if (auto y = parsePositiveInt(fieldOf(m, "year")))
    year = static_cast<int>(std::min<int64_t>(*y, 99999));
  const std::string kind = normaliseKind(fieldOf(m, "kind"));
  const std::string id = trimText(textField(m, "id"));
  const auto seedIndex = integerField(m, "seed_index");

  // The two lists run in step: found[i] is the playable form of entries[i], or none.
  std::vector<CatalogTrack> entries;
  std::vector<std::optional<Track>> found;
  bool unresolved = false;
  for (const Json& e : *list) {
    if (!e.is_object() || entries.size() >= kMaxAlbumTracks) continue;
    const std::string t = trimText(textField(e, "title"));
    if (t.empty()) continue;
    CatalogTrack ct;
    ct.title = t;
    ct.artist = trimText(textField(e, "artist"));
    if (ct.artist.empty()) ct.artist = artist;
    // The field duration_sec goes first and duration is the substitute. Zero or less is treated as
    // unknown.
    auto d = numberField(e, "duration_sec");
    if (!d) d = numberField(e, "duration");
    if (d && *d > 0) ct.duration = d;
    const std::string source = trimText(textField(e, "source")), tid = trimText(textField(e, "id"));
    std::optional<std::string> art = nonEmptyText(e, "artwork");
    if (!art) art = artwork;
    std::optional<Track> playable;
    // Direct conversion needs both source and id. A track without either one is left for the
    // matching.
    if (!source.empty() && !tid.empty())
      playable = co_await search_.conversion().playableTrackFrom(ct.artist, art, tid, source,
                                                                 ct.title, ct.duration.value_or(0));
    if (!playable) unresolved = true;
    entries.push_back(std::move(ct));
    found.push_back(std::move(playable));
  }
  if (entries.empty()) co_return std::nullopt;
  std::vector<Track> tracks;
  for (auto& f : found)
    if (f) tracks.push_back(*f);
  // Without an id of its own the album gets one made from its title, so the same title leads to
  // the same id again.
  const std::string fallbackId = id.empty() ? "custom:" + alnumKey(title) : id;
  AlbumInfo a;
  a.source = "custom";
  a.title = title;
  a.artist = artist;
  a.artwork = artwork;
  a.year = year;
  a.kind = kind;
  if (unresolved) {
    CatalogAlbum catalog;
    catalog.source = "custom";
    catalog.id = id.empty() ? alnumKey(title) : id;
    catalog.title = title;
    catalog.artist = artist;
    catalog.artwork = artwork;
    catalog.year = year;
    catalog.kind = kind;
    // All entries are sent, including those already playable, so that the matched album is
    // complete and not just the missing part.
    catalog.tracks = entries;
    Track asked;
    if (seed) {
      asked = *seed;
    } else {
      // The matching needs an asked track. Without a seed the first entry lends its title and
      // length, while artist and artwork are the album's.
      asked.title = entries.front().title;
      asked.duration_sec = entries.front().duration.value_or(0);
      asked.artist = artist;
      asked.artwork = artwork;
    }
    auto matched = co_await search_.matchCatalogAlbum(std::move(catalog), asked);
    // When the matching finds nothing, the tracks that could be converted directly still make a
    // shorter album. With none of those there is no album.
    if (!matched) {
      if (tracks.empty()) co_return std::nullopt;
      a.id = fallbackId;
      if (!a.artwork) a.artwork = tracks.front().artwork;
      a.index = seed ? findTrackInAlbum(tracks, *seed) : std::nullopt;
      a.tracks = std::move(tracks);
      co_return a;
    }
    a.tracks = matched->tracks;
    // The seed is searched for first, since seed_index is a position in the list as sent and not
    // in the matched one. It comes second, if within range, and the index from the matching is the
    // last resort.
    a.index = seed ? findTrackInAlbum(a.tracks, *seed) : std::nullopt;
    if (!a.index && seed && seedIndex && *seedIndex >= 0 &&
        *seedIndex < static_cast<int64_t>(a.tracks.size()))
      a.index = static_cast<int>(*seedIndex);
    if (!a.index && seed) a.index = matched->index;
    a.id = id.empty() ? matched->id : id;
    if (a.artist.empty()) a.artist = matched->artist;
    if (!a.artwork) a.artwork = matched->artwork;
    if (!a.year) a.year = matched->year;
    co_return a;
  }
  a.id = fallbackId;
  if (!a.artwork) a.artwork = tracks.front().artwork;
  if (seed) {
    // Here every entry became a track, so seed_index can be used first. With 12 tracks, 0 to 11
    // are accepted; 12 or a negative value leads to the search instead.
    if (seedIndex && *seedIndex >= 0 && *seedIndex < static_cast<int64_t>(tracks.size()))
      a.index = static_cast<int>(*seedIndex);
    else
      a.index = findTrackInAlbum(tracks, *seed);
  }
  a.tracks = std::move(tracks);
  co_return a;
}

// --- Listed releases ----------------------------------------------------------

kit::Future<std::optional<AlbumInfo>> AlbumResolver::resolve(ArtistAlbum album, bool force) {
  // Looks in memory through cached, which shows a remembered miss as none, so a release without an
  // answer is asked for again, unlike in lookup.
  const std::string key = albumCatalogKey(album);
  if (!force) {
    if (auto hit = cached(album)) {
      kit::Completer<std::optional<AlbumInfo>> c;
      c.complete(std::move(hit));
      return c.future();
    }
  }
  return inFlight_.get(key + (force ? "|f=1" : "|f=0"),
                       [this, album, force] { return resolveAndRemember(album, force); });
}

kit::Task<std::optional<AlbumInfo>> AlbumResolver::resolveAndRemember(ArtistAlbum album,
                                                                      bool force) {
  const std::string key = albumCatalogKey(album);
  const int generation = generation_;
  try {
    auto found = co_await resolveArtistAlbum(album, force);
    if (generation != generation_) co_return found;
    if (!found) {
      remember(key, std::nullopt);
      co_return std::nullopt;
    }
    // The catalogue key matches none of the tracks, so the index stays as found, while the track
    // keys are filled for later lookups.
    co_return rememberAlbumTracks(key, *found);
  } catch (...) {
    // A failure is neither retried nor remembered here.
    co_return std::nullopt;
  }
}

kit::Task<std::optional<AlbumInfo>> AlbumResolver::resolveArtistAlbum(ArtistAlbum album,
                                                                      bool force) {
  if (album.source == "custom") {
    std::optional<Json> map = album.album;
    // The entry that came with the listing is enough unless the caller forces a refresh. If that
    // refresh fails or takes over 4 seconds, the listed entry is still used.
    if (!map || force) {
      try {
        Json answer = co_await kit::timeout(sources_.fetchAlbum(album.id), std::chrono::seconds(4));
        if (const Json* a = objectField(answer, "album")) map = *a;
      } catch (...) {
      }
    }
    if (!map) co_return std::nullopt;
    co_return co_await customAlbumFromJson(*map, std::nullopt);
  }
  const Track seed = trackFromSearchHit(album);
  int64_t id = 0;
  try {
    size_t used = 0;
    // The whole id must be a number: for "12ab" only 2 of 4 characters are used, so it is refused.
    // Text without a number and values out of range throw and end the same way.
    id = std::stoll(album.id, &used);
    if (used != album.id.size()) co_return std::nullopt;
  } catch (...) {
    co_return std::nullopt;
  }
  std::optional<CatalogAlbum> catalog;
  if (album.source == "deezer") {
    const std::string url = deezerAlbumUrl(id);
    auto answer = co_await search_.getJson(url);
    if (!answer) co_return std::nullopt;
    catalog = parseDeezerAlbum(id, *answer);
  } else if (album.source == "itunes") {
    const std::string url = itunesLookupUrl(id, std::nullopt);
    auto answer = co_await search_.getJson(url);
    if (!answer) co_return std::nullopt;
    catalog = parseItunesAlbumLookup(id, *answer);
  } else {
    co_return std::nullopt;
  }
  if (!catalog) co_return std::nullopt;
  co_return co_await search_.matchCatalogAlbum(std::move(*catalog), seed);
}

// --- Artist albums ------------------------------------------------------------

kit::Task<std::vector<ArtistAlbum>> AlbumResolver::itunesArtistAlbums(std::string name) {
  // A name that leaves no key has nothing to match by, so no request is sent.
  if (catalogueArtistKey(name).empty()) co_return std::vector<ArtistAlbum>{};
  const std::string url = itunesAlbumSearchUrl(name);
  auto answer = co_await search_.getJson(url);
  if (!answer) co_return std::vector<ArtistAlbum>{};
  co_return readItunesArtistAlbums(*answer, name);
}

// Takes two requests, one to find the artist and one for the albums under that artist's id. If
// either gives nothing, the list is empty.
kit::Task<std::vector<ArtistAlbum>> AlbumResolver::deezerArtistAlbums(std::string name) {
  if (catalogueArtistKey(name).empty()) co_return std::vector<ArtistAlbum>{};
  const std::string searchUrl = deezerArtistSearchUrl(name);
  auto artists = co_await search_.getJson(searchUrl);
  if (!artists) co_return std::vector<ArtistAlbum>{};
  auto artist = pickDeezerArtist(*artists, name);
  if (!artist) co_return std::vector<ArtistAlbum>{};
  const std::string albumsUrl = deezerArtistAlbumsUrl(artist->id);
  auto albums = co_await search_.getJson(albumsUrl);
  if (!albums) co_return std::vector<ArtistAlbum>{};
  // Read with the name of the artist that was picked, not with the name as typed.
  co_return readDeezerArtistAlbums(*albums, artist->name);
}

kit::Task<std::vector<ArtistAlbum>> AlbumResolver::loadArtistAlbums(std::string name) {
  name = trimText(name);
  const std::string key = catalogueArtistKey(name);
  if (name.empty() || key.empty()) co_return std::vector<ArtistAlbum>{};
  const int64_t now = monotonicMs();
  if (const auto* hit = artistAlbums_.get(key)) {
    const int64_t age = now - hit->second;
    if (age >= 0 && age < kHitLifetimeMs) co_return hit->first;
  }
  const int generation = generation_;
  // This coroutine and the next capture nothing and take what they need as parameters. Parameters
  // live in the coroutine frame, while captures would live in a closure that may be gone when the
  // coroutine resumes.
  auto service = [](AlbumSources& sources, std::string n) -> kit::Task<std::vector<ArtistAlbum>> {
    try {
      co_return parseServiceAlbums(co_await sources.fetchArtistAlbums(std::move(n)));
    } catch (...) {
      co_return std::vector<ArtistAlbum>{};
    }
  };
  auto limited = [](kit::Task<std::vector<ArtistAlbum>> t,
                    kit::Duration limit) -> kit::Task<std::vector<ArtistAlbum>> {
    try {
      co_return co_await kit::timeout(std::move(t), limit);
    } catch (...) {
      // Errors and timeouts become an empty list, so that one source failing does not lose the
      // result of the other.
      co_return std::vector<ArtistAlbum>{};
    }
  };
  std::vector<kit::Task<std::vector<ArtistAlbum>>> first;
  first.push_back(service(sources_, name));
  first.push_back(limited(deezerArtistAlbums(name), std::chrono::seconds(5)));
  auto lists = co_await kit::when_all(std::move(first));
  // The positions follow the order of the pushes above: 0 is the service, 1 is Deezer.
  std::vector<ArtistAlbum> merged = combineArtistAlbums(lists[0], lists[1], nullptr);
  // iTunes is asked only when the other two gave nothing together, which costs up to 4 more
  // seconds in that case alone.
  if (merged.empty()) {
    auto itunes = co_await limited(itunesArtistAlbums(name), std::chrono::seconds(4));
    merged = combineArtistAlbums({}, {}, &itunes);
  }
  // An empty list is not kept, because it may come from a failure; the next call asks again. The
  // time is taken anew, since the waits above may have lasted seconds.
  if (!merged.empty() && generation == generation_) artistAlbums_.put(key, {merged, monotonicMs()});
  co_return merged;
}

// --- Prefetch ---------------------------------------------------------------------

void AlbumResolver::prefetchFor(const std::optional<Track>& track) {
  // Timer, key and track describe one pending prefetch and are cleared together.
  auto cancel = [this] {
    prefetchTimer_.cancel();
    prefetchKey_.reset();
    prefetchTrack_.reset();
  };
  if (options_.testEnvironment() || !track ||
      (trimText(track->title).empty() && trimText(track->id).empty())) {
    cancel();
    return;
  }
  const std::string key = albumLookupKey(*track);
  // A remembered miss counts as fresh too, so a track known to have no album is not fetched ahead.
  // A running unforced lookup will bring the answer by itself.
  if (hasFreshEntry(key) || inFlight_.in_flight(key + "|f=0")) {
    cancel();
    return;
  }
  // Repeated calls for the same track leave the timer alone; restarting it each time could put the
  // prefetch off without end.
  if (prefetchKey_ == key && prefetchTimer_.active()) return;
  cancel();
  prefetchKey_ = key;
  prefetchTrack_ = track;
  prefetchTimer_ = kit::Timer::once(kPrefetchDelay, [this] { firePrefetch(); });
}

void AlbumResolver::firePrefetch() {
  // Moving out of an optional leaves it holding an emptied track, so the reset below is still
  // needed. The pending state is cleared before the lookup begins.
  std::optional<Track> track = std::move(prefetchTrack_);
  prefetchKey_.reset();
  prefetchTrack_.reset();
  if (!track || options_.testEnvironment()) return;
  // Tested again because a lookup may have filled the entry during the delay.
  if (hasFreshEntry(albumLookupKey(*track))) return;
  // Its answer lands in the memory cache; nobody waits for it here.
  kit::spawn([](kit::Future<std::optional<AlbumInfo>> f) -> kit::Task<void> {
    // No caller awaits this task, so an exception has nobody to reach and ends here.
    try {
      co_await std::move(f);
    } catch (...) {
    }
  }(lookup(*track)));
}

}  // namespace zevo::ui
