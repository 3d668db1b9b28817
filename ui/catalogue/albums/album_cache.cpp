/*
 * Keeps found albums as JSON entries in memory and mirrors them to one file, so that an album
 * found once can be answered from several track keys. Both lookup and store first wait for
 * ensureLoaded, where callers arriving during the read wait for that same read. A track key leads
 * through the index to an album key, and that to an entry in an age-ordered list, which lookup
 * turns back into playable tracks. A store replaces the entry, trims the list and sets a timer;
 * save then queues a finished text for writing.
 */
#include "ui/catalogue/albums/album_cache.h"

#include <chrono>
#include <fstream>
#include <list>
#include <map>
#include <unordered_map>

#include "toolkit/async/blocking.h"
#include "toolkit/async/combinators.h"
#include "toolkit/json/bounded_json.h"
#include "toolkit/plugins/app_dirs.h"
#include "ui/common/matching/text_match.h"
#include "ui/service/private_write.h"
#include "ui/service/service_log.h"

namespace zevo::ui {

namespace fs = std::filesystem;
using OrderedJson = nlohmann::ordered_json;

// The list holds the entries and their age order, and "at" finds a node by album key. Both must
// change together, because "at" stores list iterators. The index is separate: erase leaves it
// alone, so code that removes an album for good must also call dropIndexTo.
struct AlbumCache::State {
  std::list<std::pair<std::string, Json>> albums;  // oldest first
  std::unordered_map<std::string, std::list<std::pair<std::string, Json>>::iterator> at;
  std::map<std::string, std::string> index;  // track key → album key

  Json* find(const std::string& key) {
    auto it = at.find(key);
    return it == at.end() ? nullptr : &it->second->second;
  }
  void erase(const std::string& key) {
    auto it = at.find(key);
    if (it == at.end()) return;
    albums.erase(it->second);
    at.erase(it);
  }
  // Erasing first keeps one node per key and moves a replaced album to the newest end. The key
  // must not refer to a string inside the list or the map, since it is used again after the erase.
  void putNewest(const std::string& key, Json entry) {
    erase(key);
    albums.emplace_back(key, std::move(entry));
    at[key] = std::prev(albums.end());
  }
  void touch(const std::string& key) {
    auto it = at.find(key);
    // Splice relinks the node without copying the JSON, and the iterator kept in "at" stays valid.
    if (it != at.end()) albums.splice(albums.end(), albums, it->second);
  }
  void dropIndexTo(const std::string& albumKey) {
    std::erase_if(index, [&](const auto& kv) { return kv.second == albumKey; });
  }
};

namespace {

std::optional<int64_t> storedAt(const Json& entry) {
  const Json* v = fieldOf(entry, "stored_at");
  if (!v || !v->is_number()) return std::nullopt;
  return integerOf(v);
}

// Within 24 hours of now; a time ahead of now (a clock set back, a file
// from elsewhere) counts as expired.
bool fresh(const Json& entry, int64_t nowMs) {
  // A missing or non-numeric time becomes 0 and so counts as expired. With stored_at 1000, an
  // entry is still fresh at 86401000, exactly the lifetime later, and expired one millisecond
  // after that.
  const int64_t at = storedAt(entry).value_or(0);
  if (at <= 0 || at > nowMs) return false;
  return nowMs - at <= AlbumCache::kLifetimeMs;
}

// An unreadable size, as with a missing file, gives none, and load then ends without a log line.
// An oversized file throws instead, before its content is read into memory. Exactly 8388608 bytes
// still pass.
std::optional<std::string> readCapped(const fs::path& file) {
  std::error_code ec;
  const auto size = fs::file_size(file, ec);
  if (ec) return std::nullopt;
  if (size > AlbumCache::kMaxFileBytes)
    throw std::runtime_error("album cache file larger than 8 MiB");
  return readWholeFile(file);
}

}  // namespace

AlbumCache::AlbumCache(Options options, TrackConversion& conversion)
    : options_(std::move(options)), conversion_(conversion), state_(std::make_shared<State>()) {
  if (!options_.wallMs)
    options_.wallMs = [] {
      return std::chrono::duration_cast<std::chrono::milliseconds>(
                 std::chrono::system_clock::now().time_since_epoch())
          .count();
    };
}

AlbumCache::~AlbumCache() = default;

std::optional<fs::path> AlbumCache::filePath() const {
  if (options_.file) return options_.file;
  try {
    return kit::AppDirs::support() / kAlbumCacheFileName;
  } catch (...) {
    return std::nullopt;
  }
}

// Entries that expired since they were loaded or stored are counted too, because expiry is tested
// only in load and lookup.
size_t AlbumCache::albumCount() const {
  return state_->albums.size();
}
size_t AlbumCache::indexCount() const {
  return state_->index.size();
}

// The first caller does the reading, and later ones park a completer until it ends. The two flags
// need no lock because they are touched on the main thread only.
kit::Task<void> AlbumCache::ensureLoaded() {
  if (loaded_) co_return;
  if (loadingNow_) {
    kit::Completer<void> mine;
    auto f = mine.future();
    loadWaiters_.push_back(std::move(mine));
    co_await std::move(f);
    co_return;
  }
  loadingNow_ = true;
  try {
    co_await load();
  } catch (const std::exception& e) {
    serviceLog(std::string("[Albums] cache file not read: ") + e.what());
  }
  // Set after a failed read as well: the file is not tried again by this object, and the next save
  // replaces it.
  loaded_ = true;
  loadingNow_ = false;
  // The list is moved out and the flags are already final before a waiter is completed, so a
  // waiter that resumes at once finds the cache loaded.
  auto waiters = std::move(loadWaiters_);
  loadWaiters_.clear();
  for (auto& w : waiters) w.complete();
}

kit::Task<void> AlbumCache::load() {
  auto path = filePath();
  if (!path) co_return;
  // The closure is named: GCC 12 destroys a closure temporary in a
  // co_await expression twice.
  auto read = [p = *path] { return readCapped(p); };
  auto reading = kit::run_blocking(std::move(read));
  std::optional<std::string> text = co_await std::move(reading);
  if (!text) co_return;
  // The size is tested again because the file may have grown after readCapped asked for it. The
  // nesting depth is measured on the raw text, so a file nested too deeply is refused before a
  // document is built from it.
  if (text->size() > kMaxFileBytes || kit::json_nesting_depth(*text, kit::kMaxOutsideJsonDepth) < 0)
    throw std::runtime_error("album cache file too large or too deep");
  // With exceptions switched off, a syntax error gives a discarded value, which the next test
  // turns into the error that ensureLoaded logs.
  OrderedJson doc = OrderedJson::parse(*text, nullptr, false);
  if (doc.is_discarded() || !doc.is_object())
    throw std::runtime_error("album cache file is not a JSON object");
  const int64_t now = options_.wallMs();
  State& s = *state_;
  auto v = doc.find("v");
  auto albums = doc.find("albums");
  auto index = doc.find("index");
  const bool current = v != doc.end() && v->is_number() && v->get<double>() == 3 &&
                       albums != doc.end() && albums->is_object() && index != doc.end() &&
                       index->is_object();
  if (current) {
    // File order is age order, so adding entries one by one with putNewest rebuilds the list as it
    // was saved, minus the expired ones.
    for (auto& [key, entry] : albums->items()) {
      Json e = Json::parse(entry.dump());
      if (e.is_object() && fresh(e, now)) s.putNewest(key, std::move(e));
    }
    // Runs after the albums, because a track key is kept only if its album was loaded; keys of
    // expired albums fall away here.
    for (auto& [trackKey, albumKey] : index->items())
      if (albumKey.is_string() && s.find(albumKey.get<std::string>()))
        s.index[trackKey] = albumKey.get<std::string>();
  } else {
    // In this layout the top level maps each track key straight to an album entry. The album key
    // is derived from the entry, so several track keys can end up sharing one album, and the last
    // such entry read replaces the earlier ones.
    for (auto& [trackKey, entry] : doc.items()) {
      Json e = Json::parse(entry.dump());
      if (!e.is_object() || !fresh(e, now)) continue;
      const std::string albumKey = albumEntryKey(e, trackKey);
      s.putNewest(albumKey, std::move(e));
      s.index[trackKey] = albumKey;
    }
  }
  trim();
}

void AlbumCache::trim() {
  State& s = *state_;
  while (s.albums.size() > kMaxAlbums) {
    // A copy, because erase destroys the list node that holds the key, and dropIndexTo still needs
    // it. With 130 albums the two at the front go, along with their track keys.
    const std::string oldest = s.albums.front().first;
    s.erase(oldest);
    s.dropIndexTo(oldest);
  }
}

// Tries the identity key, then the artist and title key, and moves on whenever a key leads to no
// usable album. Entries dropped here and the new age order reach the file only with the next
// store, since a lookup schedules no save.
kit::Task<std::optional<AlbumInfo>> AlbumCache::lookup(Track track) {
  co_await ensureLoaded();
  auto state = state_;
  // A named list: GCC 12 mis-handles braced temporaries across a suspension.
  const std::vector<std::string> keys = {identityKey(track), artistTitleKey(track)};
  for (const std::string& key : keys) {
    if (key.empty()) continue;
    auto it = state->index.find(key);
    if (it == state->index.end()) continue;
    // Copied out of the index, because dropIndexTo below erases the very element this text comes
    // from.
    const std::string albumKey = it->second;
    Json* entry = state->find(albumKey);
    if (!entry) {
      state->index.erase(it);
      continue;
    }
    if (!fresh(*entry, options_.wallMs())) {
      state->erase(albumKey);
      state->dropIndexTo(albumKey);
      continue;
    }
    state->touch(albumKey);
    const Json e = *entry;  // copied: the map may change while tracks convert
    const Json* list = listField(e, "tracks");
    if (!list || list->empty()) continue;
    std::vector<kit::Task<std::optional<Track>>> conversions;
    for (const Json& t : *list) {
      if (!t.is_object() || conversions.size() >= kMaxAlbumTracks) continue;
      std::optional<std::string> artwork;
      if (auto a = textField(t, "artwork"); !a.empty()) artwork = a;
      conversions.push_back(conversion_.playableTrackFrom(
          textField(t, "artist"), artwork, textField(t, "id"), textField(t, "source"),
          textField(t, "title"), numberField(t, "duration_sec").value_or(0)));
    }
    std::vector<Track> tracks;
    for (auto& t : co_await kit::when_all(std::move(conversions)))
      if (t) tracks.push_back(std::move(*t));
    const std::string title = trimText(textField(e, "title"));
    // If no track could be converted, the entry stays in the cache but does not answer for this
    // key.
    if (tracks.empty() || title.empty()) continue;
    AlbumInfo a;
    a.id = textField(e, "id");
    a.source = textField(e, "source");
    if (a.source.empty()) a.source = track.source;
    a.title = title;
    a.artist = textField(e, "artist");
    // The asked track's artist stands in only if the entry has no such field; an artist stored as
    // empty text stays empty.
    if (!fieldOf(e, "artist")) a.artist = track.artist;
    if (auto art = textField(e, "artwork"); !art.empty()) a.artwork = art;
    if (auto y = integerField(e, "year")) a.year = static_cast<int>(*y);
    a.kind = fieldOf(e, "kind") && fieldOf(e, "kind")->is_string() ? textField(e, "kind") : "album";
    // Searched in the converted list, not the stored one, so the index stays right when some
    // tracks were left out.
    a.index = findTrackInAlbum(tracks, track);
    a.tracks = std::move(tracks);
    co_return a;
  }
  co_return std::nullopt;
}

kit::Task<void> AlbumCache::store(Track track, AlbumInfo album) {
  if (album.tracks.empty()) co_return;
  co_await ensureLoaded();
  State& s = *state_;
  const std::string albumKey = albumInfoKey(album, track);
  s.putNewest(albumKey, albumToJson(album, options_.wallMs()));
  trim();
  if (!s.find(albumKey)) co_return;
  const std::vector<std::string> keys = {identityKey(track), artistTitleKey(track)};
  for (const std::string& key : keys)
    if (!key.empty()) s.index[key] = albumKey;
  // Lets a question about another track of the album find it too. A track with source "deezer" and
  // id "42" is indexed as "id:deezer:42"; a key that pointed to another album now points to this
  // one.
  for (size_t i = 0; i < album.tracks.size() && i < kIndexedTracks; ++i) {
    const Track& t = album.tracks[i];
    if (!t.source.empty() && !t.id.empty()) s.index["id:" + t.source + ":" + t.id] = albumKey;
  }
  scheduleSave();
}

Json AlbumCache::document() const {
  Json albums = Json::object();
  for (const auto& [k, v] : state_->albums) albums[k] = v;
  Json index = Json::object();
  for (const auto& [k, v] : state_->index) index[k] = v;
  return Json{{"v", 3}, {"albums", std::move(albums)}, {"index", std::move(index)}};
}

void AlbumCache::scheduleSave() {
  // Setting the timer anew puts the save off: stores at 0 and 300 ms lead to one save at 700 ms.
  saveTimer_ = kit::Timer::once(kSaveDelay, [this] { save(); });
}

void AlbumCache::save() {
  // flush calls this ahead of time, and a timer left running would save the same state a second
  // time.
  saveTimer_.cancel();
  // The albums keep their age order in the file: an ordered document.
  OrderedJson albums = OrderedJson::object();
  for (const auto& [k, v] : state_->albums) albums[k] = OrderedJson::parse(v.dump());
  OrderedJson index = OrderedJson::object();
  for (const auto& [k, v] : state_->index) index[k] = v;
  OrderedJson doc = OrderedJson::object();
  doc["v"] = 3;
  doc["albums"] = std::move(albums);
  doc["index"] = std::move(index);
  // The text is complete before the write is queued, so changes made while it waits its turn
  // belong to a later save.
  std::string text = doc.dump(-1, ' ', false, OrderedJson::error_handler_t::replace);
  ++writesStarted_;
  std::erase_if(pendingWrites_, [](const kit::Future<void>& f) { return f.ready(); });
  pendingWrites_.push_back(
      writes_.run([this, text = std::move(text)]() mutable { return writeFile(std::move(text)); }));
}

kit::Task<void> AlbumCache::writeFile(std::string text) {
  auto path = filePath();
  if (!path) co_return;
  static std::uint64_t counter = 0;  // names each write's temporary file
  // The counter is shared by all instances, so two writes in this process do not get the same
  // temporary name. It is raised here, before the work leaves the main thread.
  const fs::path temp = path->string() + "." + std::to_string(++counter) + ".tmp";
  try {
    auto write = [target = *path, temp, text = std::move(text)] {
      std::error_code ec;
      fs::create_directories(target.parent_path(), ec);
      writeFileVia(target, temp, text);
    };
    auto writing = kit::run_blocking(std::move(write));
    co_await std::move(writing);
  } catch (const std::exception& e) {
    serviceLog(std::string("[Albums] cache file not written: ") + e.what());
  }
}

kit::Task<void> AlbumCache::flush() {
  if (saveTimer_.active()) save();
  // Moved out first, because a save during the waits below may add to pendingWrites_ and would
  // upset a loop over it. Writes queued after this point are not waited for.
  auto pending = std::move(pendingWrites_);
  pendingWrites_.clear();
  for (auto& f : pending) {
    try {
      co_await std::move(f);
    } catch (...) {
    }
  }
}

}  // namespace zevo::ui
