// MusicSearch.matchCatalogAlbum: an outside track list (iTunes, Deezer, a
// service custom album) turned into playable provider tracks: the match
// memory first, then an album-wide SoundCloud pool, then up to 4 workers
// searching track by track, the whole stage within 7 s.
#include <algorithm>
#include <set>

#include "toolkit/async/combinators.h"
#include "ui/catalogue/albums/music_search.h"

namespace zevo::ui {

namespace {
// A longer list is cut to this many tracks around the asked one, which bounds the number of
// searches one album can cause.
constexpr size_t kWindow = 30;
constexpr int kWorkers = 4;
}  // namespace

// Held by shared_ptr because the background stage may still write here after matchCatalogAlbum has
// returned. slots runs parallel to window: slot i holds the playable track for window[i], or none
// while it is unmatched. work lists the slots left for the workers, and cursor is the next entry
// to take.
struct MusicSearch::MatchState {
  CatalogAlbum album;
  std::vector<CatalogTrack> window;
  std::vector<std::optional<Track>> slots;
  std::optional<int> asked;  // position of the asked track in the window
  bool askedPlayable = false;
  int64_t nowMs = 0;
  std::vector<Track> pool;
  std::vector<int> work;
  size_t cursor = 0;
};

kit::Task<std::optional<AlbumInfo>> MusicSearch::matchCatalogAlbum(CatalogAlbum album,
                                                                   Track asked) {
  if (album.tracks.empty()) co_return std::nullopt;
  auto st = std::make_shared<MatchState>();
  const auto p = matchAlbumTrackIndex(album.tracks, asked.title);
  const size_t count = album.tracks.size();
  size_t start = 0;
  // With 60 tracks and the asked one at 40, start is 25 and the window covers 25 to 54. With the
  // asked one at 55, 40 is lowered to 30, so the window still holds 30 tracks. A position below
  // 30, or none, keeps the first 30.
  if (count > kWindow && p && *p >= static_cast<int>(kWindow)) {
    start = static_cast<size_t>(std::max(*p - 15, 0));
    start = std::min(start, count - kWindow);
  }
  const size_t end = std::min(count, start + kWindow);
  st->window.assign(album.tracks.begin() + static_cast<long>(start),
                    album.tracks.begin() + static_cast<long>(end));
  // Sought again because positions in the window differ from those in the album once start is
  // above 0.
  st->asked = matchAlbumTrackIndex(st->window, asked.title);
  st->askedPlayable = isPlayableTrack(asked);
  st->nowMs = monotonicMs();
  st->slots.resize(st->window.size());
  st->album = album;
  for (size_t i = 0; i < st->window.size(); ++i) {
    const CatalogTrack& t = st->window[i];
    if (auto cached = playableMatches().cached(t.artist, t.title, st->nowMs))
      st->slots[i] = adoptCatalogMetadata(t, *cached, album.artwork);
  }
  // A one-track list needs no search: the asked track itself is the answer if it can be played.
  if (st->window.size() == 1 && !st->slots[0] && st->askedPlayable) st->slots[0] = asked;
  const bool anyEmpty =
      std::any_of(st->slots.begin(), st->slots.end(), [](const auto& s) { return !s; });
  if (anyEmpty) {
    // Stage two runs on its own; after 7 s the album is made from what was
    // found (the workers go on and fill the match memory).
    kit::Completer<void> staged;
    // State comes in as parameters, not captures: the coroutine frame keeps its parameters, while
    // the closure dies at the end of this statement.
    scope_.spawn([](MusicSearch& self, std::shared_ptr<MatchState> s,
                    kit::Completer<void> done) -> kit::Task<void> {
      // A failure must still reach done.complete(), or the caller would wait out the whole limit.
      try {
        co_await self.matchRemaining(std::move(s));
      } catch (...) {
      }
      done.complete();
    }(*this, st, staged));
    try {
      co_await kit::timeout(staged.future(), kMatchStageLimit);
    } catch (...) {
    }
  }
  std::vector<std::optional<Track>> slots = st->slots;  // later writes no longer change this album
  // matchRemaining leaves the asked track's slot empty on purpose when that track is playable; it
  // is filled here.
  if (st->asked && !slots[*st->asked] && st->askedPlayable)
    slots[*st->asked] = adoptCatalogMetadata(st->window[*st->asked], asked, album.artwork);
  std::vector<Track> tracks;
  std::set<std::string> keys;
  // Two listed tracks may match the same provider track; the first keeps its place. Empty slots
  // drop out too, so window positions no longer hold and the index is looked up anew below.
  for (auto& s : slots)
    if (s && keys.insert(s->source + ":" + s->id).second) tracks.push_back(std::move(*s));
  if (tracks.empty()) co_return std::nullopt;
  const auto index = findTrackInAlbum(tracks, asked);
  // From a window of four or more, a single track counts only if it is the asked one: 12 listed
  // tracks with one other match give none.
  if (!(st->window.size() < 4 || tracks.size() >= 2 || index)) co_return std::nullopt;
  int youtube = 0, soundcloud = 0;
  for (const Track& t : tracks) {
    youtube += isYoutubeTrack(t) ? 1 : 0;
    soundcloud += isSoundcloudTrack(t) ? 1 : 0;
  }
  AlbumInfo out;
  out.id = album.source + ":" + album.id;
  // YouTube needs a strict majority over SoundCloud: 3 against 3 gives "soundcloud". Without
  // either, the first track's source is used.
  out.source = youtube > soundcloud ? "youtube"
               : soundcloud > 0     ? "soundcloud"
                                    : tracks.front().source;
  out.title = album.title;
  out.artist = album.artist.empty() ? asked.artist : album.artist;
  out.artwork = album.artwork            ? album.artwork
                : tracks.front().artwork ? tracks.front().artwork
                                         : asked.artwork;
  out.year = album.year;
  out.kind = album.kind;
  out.index = index;
  out.tracks = std::move(tracks);
  co_return out;
}

kit::Task<void> MusicSearch::matchRemaining(std::shared_ptr<MatchState> st) {
  const auto empty =
      std::count_if(st->slots.begin(), st->slots.end(), [](const auto& s) { return !s; });
  // One empty slot would gain nothing from the album-wide search, as its own track search costs a
  // single request as well.
  if (empty >= 2) {
    const std::string q = trimText(st->album.artist + " " + st->album.title);
    if (!q.empty()) st->pool = co_await quickProviderSearch(q, "soundcloud");
  }
  for (size_t i = 0; i < st->window.size(); ++i) {
    if (st->slots[i]) continue;
    // A track that finds nothing here meets the same pool again in matchWorker, with 1.2 instead
    // of 1.75 and beside its own search results.
    if (auto m = bestPlayableMatch(st->window[i], st->pool, 1.75)) {
      playableMatches().remember(st->window[i].artist, st->window[i].title, m->second, st->nowMs);
      st->slots[i] = adoptCatalogMetadata(st->window[i], m->second, st->album.artwork);
    }
  }
  for (size_t i = 0; i < st->slots.size(); ++i) {
    if (st->slots[i]) continue;
    // No search is spent on a playable asked track; matchCatalogAlbum puts it into its slot
    // itself.
    if (st->asked && static_cast<size_t>(*st->asked) == i && st->askedPlayable) continue;
    st->work.push_back(static_cast<int>(i));
  }
  if (st->work.empty()) co_return;
  std::vector<kit::Task<void>> workers;
  // Three open slots start three workers, ten start four that share the list through the cursor.
  const int n = std::min<int>(kWorkers, static_cast<int>(st->work.size()));
  for (int w = 0; w < n; ++w) workers.push_back(matchWorker(st));
  co_await kit::when_all(std::move(workers));
}

kit::Task<void> MusicSearch::matchWorker(std::shared_ptr<MatchState> st) {
  while (st->cursor < st->work.size()) {
    // Entry and cursor move in one step with no co_await between, so on the one thread two workers
    // cannot take the same slot.
    const int at = st->work[st->cursor++];
    const CatalogTrack track = st->window[static_cast<size_t>(at)];
    const std::string query = trimText(track.artist + " " + track.title);
    if (query.empty()) continue;
    auto best = bestPlayableMatch(track, co_await quickProviderSearch(query, "soundcloud"), 1.15);
    if (auto fromPool = bestPlayableMatch(track, st->pool, 1.2);
        fromPool && (!best || fromPool->first > best->first))
      best = fromPool;
    // YouTube is asked only when SoundCloud gave nothing or scored below 1.48, and wins only with
    // a higher score: 1.4 replaces 1.3, an equal 1.3 does not.
    if (!best || best->first < 1.48) {
      auto viaYoutube =
          bestPlayableMatch(track, co_await quickProviderSearch(query, "youtube"), 1.15);
      if (viaYoutube && (!best || viaYoutube->first > best->first)) best = viaYoutube;
    }
    if (!best) continue;
    playableMatches().remember(track.artist, track.title, best->second, st->nowMs);
    st->slots[static_cast<size_t>(at)] =
        adoptCatalogMetadata(track, best->second, st->album.artwork);
  }
}

}  // namespace zevo::ui
