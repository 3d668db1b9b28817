// The album search of MusicSearch: the "next" road for a YouTube track, the
// YouTube Music song-search road and the iTunes/Deezer candidate road,
// raced so that the first album of more than 2 tracks wins.
#include <glib.h>

#include <algorithm>
#include <set>

#include "toolkit/async/combinators.h"
#include "toolkit/async/timer.h"
#include "ui/catalogue/albums/music_search.h"
#include "ui/catalogue/readers/music_json.h"

namespace zevo::ui {
namespace {

// Each of the two goes into musicSearchBody along with the query: this one for
// findAlbumViaSongSearch, the next for searchAlbumOnMusicApi.
constexpr const char* kSongSearchParams = "EgWKAQIIAWoKEAkQBRAKEAMQBA%3D%3D";
constexpr const char* kAlbumSearchParams = "EgWKAQIYAWoKEAkQAxAEEAoQBQ%3D%3D";
// Counts the rows kept from one shelf; rows skipped for a missing id, a repeated id or missing
// text do not use it up.
constexpr size_t kMaxBrowseRows = 200;

// No album counts as 0 tracks, so in RoadRace it loses to an album with at least one.
size_t trackCount(const std::optional<AlbumInfo>& a) {
  return a ? a->tracks.size() : 0;
}

// Trimming drops the joining space when one part is empty and gives "" when both are, which the
// callers test before they send a request.
std::string queryOf(const TrackIdentity& id) {
  return trimText(id.artist + " " + id.title);
}

// The texts of a row's flex columns, trimmed, columns without text left
// out; none when "flexColumns" is missing or not a list.
std::optional<std::vector<std::string>> columnTexts(const OrderedJson& row) {
  // Since blank columns are dropped, positions shift: index 1 is the second column that has text,
  // not the second column of the row. Callers read index 0 as the title and index 1 as the
  // subtitle.
  const OrderedJson* columns = listField(row, "flexColumns");
  if (!columns) return std::nullopt;
  std::vector<std::string> out;
  for (const OrderedJson& c : *columns) {
    auto t = musicText(c);
    if (!t) continue;
    std::string s = trimText(*t);
    if (!s.empty()) out.push_back(std::move(s));
  }
  return out;
}

// Follows the path object by object and gives none as soon as a step is missing or the final value
// is not a string. The text comes back untrimmed.
std::optional<std::string> textAtPath(const OrderedJson& node,
                                      std::initializer_list<const char*> path, const char* key) {
  const OrderedJson* at = &node;
  for (const char* p : path) {
    at = objectField(*at, p);
    if (!at) return std::nullopt;
  }
  const OrderedJson* v = fieldOf(*at, key);
  if (!v || !v->is_string()) return std::nullopt;
  return v->get<std::string>();
}

// Looks in the places that belong to the row's own playback first and searches the whole row last,
// because a nested "videoId" found by depth could belong to something else in the row.
std::optional<std::string> rowVideoId(const OrderedJson& row) {
  std::optional<std::string> id = textAtPath(row, {"playlistItemData"}, "videoId");
  if (!id) {
    if (const OrderedJson* overlay = fieldOf(row, "overlay")) id = findTextWithPrefix(*overlay, "");
  }
  if (!id) id = textAtPath(row, {"navigationEndpoint", "watchEndpoint"}, "videoId");
  // The check runs once, after the three direct places. An id that fails it is dropped, and the
  // first "videoId" anywhere in the row takes its place if that one passes.
  if (!isYoutubeVideoId(id)) {
    id.reset();
    const OrderedJson* any = findJsonKey(row, "videoId");
    if (any && any->is_string() && isYoutubeVideoId(any->get<std::string>()))
      id = any->get<std::string>();
  }
  if (id) id = trimText(*id);
  return id;
}

// One road's report to the race of findAlbum: the first album of more than
// 2 tracks wins at once, else the largest smaller one when all have ended.
struct RoadRace {
  // Held through a shared_ptr by the roads, so one that ends after findAlbum has returned still
  // has a race to report to. Two roads can both bring more than 2 tracks, so complete may be
  // called again on a settled race.
  kit::Completer<std::optional<AlbumInfo>> done;
  int running = 0;
  std::optional<AlbumInfo> best;
  // Each road must report exactly once, with none on failure. A win returns without lowering
  // running: if the first road wins and the second brings 1 track, running goes from 2 to 1 and
  // the smaller album is not sent after the winner.
  void report(std::optional<AlbumInfo> album) {
    if (album && album->tracks.size() > 2) {
      done.complete(std::move(album));
      return;
    }
    // Strictly larger, so on a tie the earlier album stays. With 2 tracks already held from
    // "next", another album of 2 tracks does not replace it.
    if (album && trackCount(album) > trackCount(best)) best = std::move(album);
    if (--running == 0) done.complete(best);
  }
};

}  // namespace

// Runs the quick road first for a YouTube track, then lets the two others compete through
// RoadRace. A failure on any road counts as no album there, so the caller gets none rather than
// that road's exception.
kit::Task<std::optional<AlbumInfo>> MusicSearch::findAlbum(Track track) {
  const TrackIdentity identity = parseTrackIdentity(track.title, track.artist);
  auto race = std::make_shared<RoadRace>();
  // Set to the full number of roads before either starts. Counting them as they start would let a
  // first road that ends at once bring the count to 0 and settle the race without the second.
  race->running = 2;
  // The candidate search starts at once; the song-search road after "next".
  kit::Completer<std::vector<AlbumCandidate>> candidates;
  // The values are passed as parameters because a coroutine keeps its parameters in its own frame,
  // while captures would live in the lambda object, a temporary that is gone after this statement.
  // A failed search completes with an empty list, otherwise the candidate road would wait forever.
  scope_.spawn([](MusicSearch& self, TrackIdentity id, Track t,
                  kit::Completer<std::vector<AlbumCandidate>> out) -> kit::Task<void> {
    try {
      out.complete(co_await self.findAlbumCandidates(std::move(id), std::move(t)));
    } catch (...) {
      out.complete(std::vector<AlbumCandidate>{});
    }
  }(*this, identity, track, candidates));

  // This road is awaited before the other two are started, while the candidate search already runs
  // beside it and loses no time.
  if (track.source == "youtube" && isYoutubeVideoId(track.id)) {
    std::optional<AlbumInfo> viaNext;
    try {
      viaNext = co_await findAlbumViaNext(track);
    } catch (...) {
    }
    // More than 2 tracks ends the search here. A smaller album, say a single with 1 track, is kept
    // as the race's starting best and returned if neither road finds a larger one.
    if (viaNext && viaNext->tracks.size() > 2) co_return viaNext;
    if (viaNext) race->best = std::move(viaNext);
  }
  scope_.spawn([](MusicSearch& self, TrackIdentity id, Track t,
                  std::shared_ptr<RoadRace> r) -> kit::Task<void> {
    std::optional<AlbumInfo> album;
    try {
      album = co_await self.findAlbumViaSongSearch(std::move(id), std::move(t));
    } catch (...) {
    }
    // Stands outside the try so that a road that threw still reports; without it running would not
    // reach 0 and findAlbum would not return.
    r->report(std::move(album));
  }(*this, identity, track, race));
  scope_.spawn([](MusicSearch& self, TrackIdentity id, Track t,
                  kit::Future<std::vector<AlbumCandidate>> list,
                  std::shared_ptr<RoadRace> r) -> kit::Task<void> {
    std::optional<AlbumInfo> album;
    try {
      auto found = co_await std::move(list);
      album = co_await self.albumFromCandidates(std::move(found), std::move(id), std::move(t));
    } catch (...) {
    }
    r->report(std::move(album));
  }(*this, identity, track, candidates.future(), race));
  co_return co_await race->done.future();
}

kit::Task<std::optional<AlbumInfo>> MusicSearch::findAlbumViaNext(Track track) {
  if (track.source != "youtube" || !isYoutubeVideoId(track.id)) co_return std::nullopt;
  // The comparison with the entries below is exact, so the id has to be trimmed first.
  const std::string id = trimText(track.id);
  auto answer = co_await musicApiRequest("next", musicNextBody(id));
  if (!answer) co_return std::nullopt;
  std::vector<const OrderedJson*> entries;
  collectJsonKey(*answer, "playlistPanelVideoRenderer", entries);
  const OrderedJson* entry = nullptr;
  // Prefers the panel entry of this very video, since the list also holds other tracks that may
  // belong to other albums.
  for (const OrderedJson* e : entries)
    if (textField(*e, "videoId") == id) {
      entry = e;
      break;
    }
  // Without a matching entry the first one stands in, and without a usable entry the album link is
  // looked for in the whole answer.
  if (!entry && !entries.empty() && entries.front()->is_object()) entry = entries.front();
  auto browseId = albumBrowseIdOf(entry ? *entry : *answer);
  if (!browseId) co_return std::nullopt;
  co_return co_await browseAlbum(*browseId, track);
}

// Scores the found songs against the track, then opens the album of the best two rows. A row that
// links an album is browsed directly; a row without one is sent through findAlbumViaNext under its
// own video id.
kit::Task<std::optional<AlbumInfo>> MusicSearch::findAlbumViaSongSearch(TrackIdentity identity,
                                                                        Track track) {
  const std::string query = queryOf(identity);
  if (query.empty()) co_return std::nullopt;
  auto answer = co_await musicApiRequest("search", musicSearchBody(query, kSongSearchParams));
  if (!answer) co_return std::nullopt;
  // A duration of 0 means unknown and is passed on as none, so that it is not compared as a real
  // length of zero seconds.
  std::optional<double> askedDuration;
  if (track.duration_sec > 0) askedDuration = track.duration_sec;
  struct Row {
    double score;
    std::optional<std::string> album;
    std::string video;
  };
  std::vector<Row> rows;
  std::vector<const OrderedJson*> found;
  collectJsonKey(*answer, "musicResponsiveListItemRenderer", found);
  for (const OrderedJson* row : found) {
    if (!row->is_object()) continue;
    const OrderedJson* vid = findJsonKey(*row, "videoId");
    if (!vid || !vid->is_string() || !isYoutubeVideoId(vid->get<std::string>())) continue;
    const std::string video = trimText(vid->get<std::string>());
    auto texts = columnTexts(*row);
    if (!texts || texts->empty()) continue;
    const std::string& title = (*texts)[0];
    const std::string subtitle = texts->size() > 1 ? (*texts)[1] : "";
    const std::string artist = artistFromSubtitle(subtitle);
    const auto duration = durationFromSubtitle(subtitle);
    auto score = identity.scoreCandidate(track.title, askedDuration, title, artist, duration);
    if (!score) continue;
    auto album = albumBrowseIdOf(*row);
    // This row is the asked video itself with no album link. Following it would repeat the "next"
    // request that findAlbum has already made for the same id.
    if (!album && track.source == "youtube" && video == trimText(track.id)) continue;
    // The bonus favours rows that name their album when scores are close: 0.85 with an album
    // becomes 0.93 and goes before 0.90 without one.
    rows.push_back({*score + (album ? 0.08 : 0), album, video});
  }
  // The stable sort leaves rows of equal score in the order of the answer.
  std::stable_sort(rows.begin(), rows.end(),
                   [](const Row& a, const Row& b) { return a.score > b.score; });
  std::set<std::string> seen;
  // The limit counts rows, not albums: if both top rows name the same album, it is browsed once
  // and the third row is not tried.
  for (size_t i = 0; i < rows.size() && i < 2; ++i) {
    if (!rows[i].album) {
      // Only the source and id change; title and artist stay those of the asked track, which is
      // later looked up in the album's list.
      Track other = track;
      other.source = "youtube";
      other.id = rows[i].video;
      if (auto a = co_await findAlbumViaNext(other); a) co_return a;
    } else if (seen.insert(*rows[i].album).second) {
      if (auto a = co_await browseAlbum(*rows[i].album, track); a) co_return a;
    }
  }
  co_return std::nullopt;
}

kit::Task<std::optional<AlbumInfo>> MusicSearch::browseAlbum(std::string browseId, Track track) {
  if (!isAlbumBrowseId(browseId)) co_return std::nullopt;
  auto page = co_await musicApiRequest("browse", musicBrowseBody(browseId));
  if (!page) co_return std::nullopt;
  co_return co_await albumFromBrowsePage(std::move(browseId), std::move(*page), std::move(track));
}

// Takes the page by value: header, shelves and rows are pointers into it, and the coroutine's own
// copy keeps them valid for as long as it runs.
kit::Task<std::optional<AlbumInfo>> MusicSearch::albumFromBrowsePage(std::string browseId,
                                                                     OrderedJson page,
                                                                     Track track) {
  const OrderedJson* header = findJsonKey(page, "musicResponsiveHeaderRenderer");
  if (!header || !header->is_object()) header = findJsonKey(page, "musicDetailHeaderRenderer");
  if (!header || !header->is_object()) co_return std::nullopt;
  const OrderedJson* titleNode = fieldOf(*header, "title");
  const std::string title = titleNode ? trimText(musicText(*titleNode).value_or("")) : "";
  if (title.empty()) co_return std::nullopt;
  std::string albumArtist = headerArtist(*header);
  auto textOfNode = [&](const char* key) -> std::optional<std::string> {
    const OrderedJson* n = fieldOf(*header, key);
    return n ? musicText(*n) : std::nullopt;
  };
  const std::string subtitle = textOfNode("subtitle").value_or("");
  // The three header texts are tried in turn, and the first that holds a year decides.
  std::optional<int> year = parseYear(subtitle);
  if (!year) year = parseYear(textOfNode("secondSubtitle"));
  if (!year) year = parseYear(textOfNode("straplineTextTwo"));
  std::optional<std::string> artwork;
  if (const OrderedJson* t = fieldOf(*header, "thumbnail")) artwork = bestThumbnailUrl(*t);
  if (!artwork) {
    const OrderedJson* bg = objectField(page, "background");
    if (const OrderedJson* r = bg ? objectField(*bg, "musicThumbnailRenderer") : nullptr)
      artwork = bestThumbnailUrl(*r);
  }
  if (!artwork) {
    if (const OrderedJson* f = fieldOf(*header, "foregroundThumbnail"))
      artwork = bestThumbnailUrl(*f);
  }

  struct Row {
    std::string id, title, artist;
    std::optional<std::string> artwork;
    double duration = 0;
  };
  std::vector<Row> rows;
  // Shared by all shelves, so a video listed twice on the page gives one track.
  std::set<std::string> taken;
  std::vector<const OrderedJson*> shelves;
  collectJsonKey(page, "musicShelfRenderer", shelves);
  for (const OrderedJson* shelf : shelves) {
    const OrderedJson* contents = shelf->is_object() ? listField(*shelf, "contents") : nullptr;
    if (!contents) continue;
    size_t fromShelf = 0;
    for (const OrderedJson& entry : *contents) {
      if (fromShelf >= kMaxBrowseRows) break;
      const OrderedJson* row = objectField(entry, "musicResponsiveListItemRenderer");
      if (!row) continue;
      auto id = rowVideoId(*row);
      if (!id || !taken.insert(*id).second) continue;
      auto texts = columnTexts(*row);
      if (!texts || texts->empty()) continue;
      Row r;
      r.id = *id;
      r.title = (*texts)[0];
      if (texts->size() >= 2) r.artist = artistFromSubtitle((*texts)[1]);
      // The album artist may be empty too at this point; the step after the loop fills such rows
      // from another row.
      if (r.artist.empty()) r.artist = albumArtist;
      // The fixed columns are read first, then any column text with a length in it. If neither has
      // one, the duration is stored as 0.
      std::optional<double> duration;
      if (const OrderedJson* fixed = listField(*row, "fixedColumns")) {
        for (const OrderedJson& c : *fixed)
          if (auto d = parseClockDuration(musicText(c))) {
            duration = d;
            break;
          }
      }
      if (!duration) {
        for (const std::string& t : *texts)
          if (auto d = durationFromSubtitle(t)) {
            duration = d;
            break;
          }
      }
      r.duration = duration.value_or(0);
      if (const OrderedJson* thumb = fieldOf(*row, "thumbnail"))
        r.artwork = bestThumbnailUrl(*thumb);
      // The row's own picture comes first, then the page's, then one built from the video id, so
      // each row leaves here with an artwork address.
      if (!r.artwork) r.artwork = artwork;
      if (!r.artwork) r.artwork = "https://i.ytimg.com/vi/" + r.id + "/hqdefault.jpg";
      rows.push_back(std::move(r));
      ++fromShelf;
    }
    // The first shelf that yields a row is taken as the track list; later shelves would add tracks
    // from outside it.
    if (fromShelf > 0) break;
  }
  if (rows.empty()) co_return std::nullopt;
  // When the header names no artist, the first row that has one names the album and fills the rows
  // that lack one.
  if (albumArtist.empty()) {
    for (const Row& r : rows)
      if (!r.artist.empty()) {
        albumArtist = r.artist;
        break;
      }
    for (Row& r : rows)
      if (r.artist.empty()) r.artist = albumArtist;
  }
  // Reached empty when no row names an artist either. Only the album takes the asked track's
  // artist; the rows stay without one.
  if (albumArtist.empty()) albumArtist = track.artist;

  // The conversions are gathered first and awaited together. Rows that do not convert are dropped,
  // so the list can be shorter than the rows, or empty even though rows were found.
  std::vector<kit::Task<std::optional<Track>>> conversions;
  for (const Row& r : rows)
    conversions.push_back(
        conversion_.playableTrackFrom(r.artist, r.artwork, r.id, "youtube", r.title, r.duration));
  std::vector<Track> tracks;
  for (auto& t : co_await kit::when_all(std::move(conversions)))
    if (t) tracks.push_back(std::move(*t));
  if (tracks.empty()) co_return std::nullopt;
  if (!artwork) artwork = tracks.front().artwork;
  if (!artwork) artwork = track.artwork;
  AlbumInfo album;
  album.id = browseId;
  album.source = "youtube";
  album.title = title;
  album.artist = albumArtist;
  album.artwork = artwork;
  album.year = year;
  album.kind = albumKindOf(subtitle, static_cast<int>(tracks.size()));
  // Must come before the move on the next line, which empties the list this search reads.
  album.index = findTrackInAlbum(tracks, track);
  album.tracks = std::move(tracks);
  co_return album;
}

// Asks the catalogues with artist and title, and only when that gives nothing decides whether a
// second pass by title alone is worthwhile.
kit::Task<std::vector<AlbumCandidate>> MusicSearch::findAlbumCandidates(TrackIdentity identity,
                                                                        Track track) {
  const std::string query = queryOf(identity);
  if (query.empty()) co_return std::vector<AlbumCandidate>{};
  const bool cyrillic = hasCyrillic(query) || hasCyrillic(track.title);
  {
    std::vector<kit::Task<std::vector<AlbumCandidate>>> searches;
    searches.push_back(searchDeezerSongs(query, false, identity, track));
    searches.push_back(searchItunesSongs(query, "US", false, identity, track));
    // A Cyrillic query asks the RU store in addition to the US one, whereas the title-only pass
    // below asks just one of them.
    if (cyrillic) searches.push_back(searchItunesSongs(query, "RU", false, identity, track));
    std::vector<AlbumCandidate> all;
    for (auto& list : co_await kit::when_all(std::move(searches)))
      all.insert(all.end(), list.begin(), list.end());
    auto merged = mergeAlbumCandidates(std::move(all), cyrillic);
    if (!merged.empty()) co_return merged;
  }
  const std::string title = trimText(identity.title);
  // On SoundCloud the artist may be just a channel name that spoils the query, so it is left out.
  // The title must then be specific enough: two words or 10 characters. Characters are counted,
  // not bytes, as a Cyrillic word of 5 letters already takes 10 bytes in UTF-8.
  const bool retry = track.source == "soundcloud" && !identity.artist.empty() &&
                     isNoiseChannelName(identity.artist) &&
                     (wordTokens(title).size() >= 2 || g_utf8_strlen(title.c_str(), -1) >= 10);
  if (!retry) co_return std::vector<AlbumCandidate>{};
  std::vector<kit::Task<std::vector<AlbumCandidate>>> searches;
  searches.push_back(searchDeezerSongs(title, true, identity, track));
  searches.push_back(searchItunesSongs(title, cyrillic ? "RU" : "US", true, identity, track));
  std::vector<AlbumCandidate> all;
  for (auto& list : co_await kit::when_all(std::move(searches)))
    all.insert(all.end(), list.begin(), list.end());
  co_return mergeAlbumCandidates(std::move(all), cyrillic);
}

kit::Task<std::optional<AlbumInfo>> MusicSearch::albumFromCandidates(
    std::vector<AlbumCandidate> candidates, TrackIdentity identity, Track track) {
  if (candidates.empty()) co_return std::nullopt;
  const bool cyrillic = hasCyrillic(identity.artist) || hasCyrillic(track.title);
  // The YouTube Music album search gets 1.5 s before the catalogue fetches
  // start; then both race and the first album wins.
  struct Race {
    kit::Completer<std::optional<AlbumInfo>> done;
    int running = 0;
    bool fetchStarted = false;
    kit::Timer headStart;
  };
  auto race = std::make_shared<Race>();
  // fetchStarted is set before anything else because both the timer and the end of the music
  // search can call this. running is raised before the spawn, so a fetch that ends at once still
  // finds itself counted.
  auto startFetch = [this, race, candidates, track, cyrillic]() {
    race->fetchStarted = true;
    ++race->running;
    scope_.spawn([](MusicSearch& self, std::shared_ptr<Race> r, std::vector<AlbumCandidate> list,
                    Track t, bool cyr) -> kit::Task<void> {
      std::optional<AlbumInfo> album;
      try {
        album = co_await self.fetchAndMatchCandidates(std::move(list), std::move(t), cyr);
      } catch (...) {
      }
      // An empty fetch settles the race only if the music search has ended too. If the timer
      // started the fetch at 1.5 s, running is 2; an empty fetch lowers it to 1 and the race waits
      // for the search.
      --r->running;
      if (album)
        r->done.complete(std::move(album));
      else if (r->running == 0)
        r->done.complete(std::nullopt);
    }(*this, race, candidates, track, cyrillic));
  };
  ++race->running;
  scope_.spawn([](MusicSearch& self, std::shared_ptr<Race> r, AlbumCandidate first,
                  TrackIdentity id, Track t, std::function<void()> fetch) -> kit::Task<void> {
    std::optional<AlbumInfo> album;
    try {
      // Running out of time throws into the catch below and so counts as finding no album.
      album = co_await kit::timeout(
          self.searchAlbumOnMusicApi(std::move(first), std::move(id), std::move(t)),
          kMusicApiLimit);
    } catch (...) {
    }
    // Lowered before the fetch may start, which raises it again. With the timer cancelled, an
    // empty search that ends after 0.4 s starts the fetch right then instead of at 1.5 s.
    --r->running;
    r->headStart.cancel();
    if (album)
      r->done.complete(std::move(album));
    else if (!r->fetchStarted)
      fetch();
    else if (r->running == 0)
      r->done.complete(std::nullopt);
  }(*this, race, candidates.front(), identity, track, startFetch));
  // The search may have run to its end inside the spawn. The timer is then not needed, since the
  // race is settled or the fetch has already begun.
  if (!race->done.settled() && !race->fetchStarted)
    race->headStart = kit::Timer::once(std::chrono::milliseconds(1500), [race, startFetch] {
      if (!race->done.settled() && !race->fetchStarted) startFetch();
    });
  auto result = co_await race->done.future();
  race->headStart.cancel();
  co_return result;
}

// Goes through the first two candidates one after the other, so the second album is requested only
// if the first could not be fetched or did not match the track.
kit::Task<std::optional<AlbumInfo>> MusicSearch::fetchAndMatchCandidates(
    std::vector<AlbumCandidate> candidates, Track track, bool cyrillic) {
  for (size_t i = 0; i < candidates.size() && i < 2; ++i) {
    auto catalog = co_await fetchCandidateAlbum(candidates[i], cyrillic);
    if (!catalog) continue;
    if (auto album = co_await matchCatalogAlbum(std::move(*catalog), track); album) co_return album;
  }
  co_return std::nullopt;
}

kit::Task<std::optional<AlbumInfo>> MusicSearch::searchAlbumOnMusicApi(AlbumCandidate candidate,
                                                                       TrackIdentity identity,
                                                                       Track track) {
  const std::string albumTitle = stripReleaseSuffix(candidate.title);
  // If the track's artist is in Cyrillic and the catalogue's is not, the query takes the Cyrillic
  // spelling; the album title still comes from the candidate.
  const std::string artist = hasCyrillic(identity.artist) && !hasCyrillic(candidate.artist)
                                 ? identity.artist
                                 : candidate.artist;
  const std::string query = trimText(artist + " " + albumTitle);
  if (query.empty()) co_return std::nullopt;
  auto answer = co_await musicApiRequest("search", musicSearchBody(query, kAlbumSearchParams));
  if (!answer) co_return std::nullopt;
  struct Row {
    double score;
    std::string album;
  };
  std::vector<Row> rows;
  std::vector<const OrderedJson*> found;
  collectJsonKey(*answer, "musicResponsiveListItemRenderer", found);
  for (const OrderedJson* row : found) {
    auto album = albumBrowseIdOf(*row);
    if (!album) continue;
    auto texts = columnTexts(*row).value_or(std::vector<std::string>{});
    const std::string title = texts.empty() ? "" : texts[0];
    const std::string subtitle = texts.size() > 1 ? texts[1] : "";
    // Compares the titles both without their release suffixes and as written, and takes the better
    // result, so a suffix on one side does not cost the match.
    const double a = std::max(titleSimilarity(stripReleaseSuffix(title), albumTitle),
                              titleSimilarity(title, candidate.title));
    if (a < 0.62) continue;
    const std::string artistText = artistFromSubtitle(subtitle);
    const double e =
        std::max(artistSimilarity(candidate.artist, artistText), identity.artistScore(artistText));
    // A candidate without an artist cannot be checked this way, so its rows pass on the title
    // alone.
    if (!candidate.artist.empty() && e < 0.55) continue;
    // The title weighs more than the artist: title 1.0 with artist 0.6 gives 2.0 and goes before
    // title 0.7 with artist 1.0, which gives 1.98.
    rows.push_back({1.4 * a + e, *album});
  }
  std::stable_sort(rows.begin(), rows.end(),
                   [](const Row& x, const Row& y) { return x.score > y.score; });
  std::set<std::string> seen;
  for (const Row& r : rows) {
    // A repeated album is skipped without using up one of the two pages that may be opened.
    if (!seen.insert(r.album).second) continue;
    auto album = co_await browseAlbum(r.album, track);
    if (album) {
      const double artistScore = std::max(artistSimilarity(candidate.artist, album->artist),
                                          identity.artistScore(album->artist));
      // The opened page is judged more strictly than the search row, 0.72 against 0.55.
      const bool artistOk = candidate.artist.empty() || artistScore >= 0.72;
      const bool holdsTrack = findTrackInAlbum(album->tracks, track).has_value();
      // Lets an album through although the track was not found in it, if title and artist agree
      // almost fully. Title 0.95 with artist 0.93 and 2 tracks passes; with artist 0.8 the track
      // itself must be in the list.
      const bool titleOk = titleSimilarity(stripReleaseSuffix(album->title), albumTitle) >= 0.92 &&
                           artistScore >= 0.9 && album->tracks.size() >= 2;
      if (artistOk && (holdsTrack || titleOk)) co_return album;
    }
    if (seen.size() >= 2) break;
  }
  co_return std::nullopt;
}

}  // namespace zevo::ui
