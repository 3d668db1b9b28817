/*
 * Starts wave playback and keeps each generated mix in memory and as JSON text in the service's
 * settings. A save fills the memory before it writes; a read tries today's map, then the previous
 * one, and only then the stored text, which is reduced to track maps, resolved by the service and
 * filtered for exclusions. Both maps are shared by the read, save and clear methods, which move a
 * mix key from the previous map to today's once a fresh mix exists. Settings that cannot be read
 * count as an absent mix, and a failed write leaves the copy in memory usable.
 */
#include "ui/wave/wave_builder.h"

#include <chrono>
#include <ctime>
#include <stdexcept>

#include "toolkit/async/combinators.h"
#include "ui/service/json_text.h"

namespace zevo::ui {
namespace {

constexpr std::size_t kStoredMixTracks = 30;
constexpr std::size_t kDecodedMixTracks = 36;
// The mix key sits in the middle: "fresh" is stored under "wave_daily_mix_fresh_v1". Reading,
// saving and clearing all build the name here, so they stay in step.
std::string storedMixKey(const std::string& mixKey) {
  return "wave_daily_mix_" + mixKey + "_v1";
}

// The long member name wins over the short one.
std::string member(const Json& o, const char* longName, const char* shortName) {
  return jsonText(o, longName, jsonText(o, shortName));
}

std::optional<std::tm> parseDay(const std::string& key) {
  int y = 0, m = 0, d = 0;
  char tail = 0;
  // The trailing %c catches text left over after a short field: "2024-1-5ab" has ten characters,
  // but `tail` takes the 'a', sscanf returns 4 and the key is refused.
  if (key.size() != 10 || std::sscanf(key.c_str(), "%4d-%2d-%2d%c", &y, &m, &d, &tail) != 3)
    return std::nullopt;
  if (m < 1 || m > 12 || d < 1 || d > 31) return std::nullopt;
  std::tm t{};
  t.tm_year = y - 1900;
  t.tm_mon = m - 1;
  t.tm_mday = d;
  t.tm_hour = 12;  // noon: a daylight-saving shift never moves it to another day
  t.tm_isdst = -1;
  return t;
}

// Only the artwork key is optional. The rest are written even when empty or 0, so a resolver sees
// the same shape from either stored format.
Json trackMap(const std::string& source, const std::string& id, const std::string& title,
              const std::string& artist, const std::optional<std::string>& artwork,
              double duration) {
  Json j = Json::object();
  j["source"] = source;
  j["id"] = id;
  j["title"] = title;
  j["artist"] = artist;
  if (artwork) j["artwork"] = *artwork;
  j["duration_sec"] = duration;
  return j;
}

// Stored mix items (short or long member names) as track maps: objects with
// source and id, each key once, at most 36.
std::vector<Json> storedItemMaps(const std::vector<Json>& items) {
  std::vector<Json> taken;
  std::set<std::string> keys;
  for (const auto& e : items) {
    // The cap counts accepted entries, so malformed items and duplicates do not use up places.
    if (taken.size() >= kDecodedMixTracks) break;
    if (!e.is_object()) continue;
    const std::string source = member(e, "source", "s"), id = member(e, "id", "i");
    if (source.empty() || id.empty() || !keys.insert(source + ":" + id).second) continue;
    const std::string art = member(e, "artwork", "w");
    double d = 0;
    // "duration_sec" is tried last and so wins over "d", as the long names do in member(): 100
    // under "d" and 120 under "duration_sec" give 120. A value that is not a number is passed
    // over, leaving 0 if neither fits.
    for (const char* k : {"d", "duration_sec"})
      if (auto it = e.find(k); it != e.end() && it->is_number()) d = it->get<double>();
    taken.push_back(trackMap(source, id, member(e, "title", "t"), member(e, "artist", "a"),
                             art.empty() ? std::nullopt : std::optional<std::string>(art), d));
  }
  return taken;
}

// "wave_cache_v1" entries as track maps: the first 40, each an array of at
// least source, id, title and artist.
std::vector<Json> cacheEntryMaps(const Json& list) {
  std::vector<Json> maps;
  // The limit of 40 counts positions, not accepted entries: a bad entry among the first 40 is not
  // made up for by a later one. Duplicates pass here and are dropped by readWaveCache after
  // resolving.
  for (std::size_t i = 0; i < list.size() && i < 40; ++i) {
    const Json& e = list[i];
    if (!e.is_array() || e.size() < 4 || !e[0].is_string() || !e[1].is_string()) continue;
    const std::string source = e[0].get<std::string>(), id = e[1].get<std::string>();
    if (source.empty() || id.empty()) continue;
    std::optional<std::string> art;
    if (e.size() >= 5 && e[4].is_string() && !e[4].get<std::string>().empty())
      art = e[4].get<std::string>();
    maps.push_back(trackMap(source, id, e[2].is_string() ? e[2].get<std::string>() : "",
                            e[3].is_string() ? e[3].get<std::string>() : "", art,
                            e.size() >= 6 && e[5].is_number() ? e[5].get<double>() : 0.0));
  }
  return maps;
}

// Writes the short names that storedItemMaps reads back, so a change to a letter here needs the
// same change there. A missing or empty artwork leaves out "w", and a duration that is not
// positive is stored as 0.
std::string storedMixText(const std::string& day, const std::vector<Track>& tracks) {
  nlohmann::ordered_json doc;
  doc["day"] = day;
  doc["tracks"] = nlohmann::ordered_json::array();
  for (const auto& t : tracks) {
    nlohmann::ordered_json e;
    e["s"] = t.source;
    e["i"] = t.id;
    e["t"] = t.title;
    e["a"] = t.artist;
    if (t.artwork && !t.artwork->empty()) e["w"] = *t.artwork;
    e["d"] = t.duration_sec > 0 ? t.duration_sec : 0.0;
    doc["tracks"].push_back(std::move(e));
  }
  return doc.dump();
}

}  // namespace

// Uses the device's time zone, so the key changes at local midnight and the same instant can give
// different keys in different zones.
std::string dayKeyOf(long long epochMs) {
  const std::time_t secs = static_cast<std::time_t>(epochMs / 1000);
  std::tm local{};
  localtime_r(&secs, &local);
  char buf[16];
  std::strftime(buf, sizeof buf, "%Y-%m-%d", &local);
  return buf;
}

// Both dates go through timegm as noon UTC, where each day has 86400 seconds, so the division is
// exact even across a daylight-saving change. From "2024-02-28" to "2024-03-01" gives 2; a
// `dayKey` after today gives a negative number.
std::optional<int> daysBetween(const std::string& dayKey, const std::string& todayKey) {
  auto a = parseDay(dayKey), b = parseDay(todayKey);
  if (!a || !b) return std::nullopt;
  const std::time_t ta = timegm(&*a), tb = timegm(&*b);
  return static_cast<int>((tb - ta) / 86400);
}

std::vector<Track> dedupeTracks(const std::vector<Track>& tracks) {
  std::vector<Track> out;
  std::set<std::string> seen;
  for (const auto& t : tracks) {
    if (t.source.empty() || t.id.empty()) continue;
    if (seen.insert(trackKey(t)).second) out.push_back(t);
  }
  return out;
}

kit::ValueNotifier<int>& mixesRevision() {
  static kit::ValueNotifier<int> n{0};
  return n;
}

WaveBuilder::WaveBuilder() = default;
WaveBuilder::WaveBuilder(Deps deps) : deps_(std::move(deps)) {}
// Code holding a copy of the shared flag can still read it after the builder is gone, and finds
// false from here on.
WaveBuilder::~WaveBuilder() {
  *alive_ = false;
}

std::string WaveBuilder::tr(const std::string& text) const {
  return deps_.translate ? deps_.translate(text) : text;
}

void WaveBuilder::notice(const std::string& text, int seconds) const {
  if (deps_.notice) deps_.notice(text, seconds);
}

void WaveBuilder::hideNotice() const {
  if (deps_.hideNotice) deps_.hideNotice();
}

void WaveBuilder::configure(Deps deps) {
  deps_ = std::move(deps);
}

// Looked up on each call, so a service given to configure() is used from the next call on, without
// rebuilding the builder.
WaveService& WaveBuilder::wave() const {
  return deps_.wave ? *deps_.wave : waveService();
}

long long WaveBuilder::nowMs() const {
  if (deps_.wallMs) return deps_.wallMs();
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

std::string WaveBuilder::todayKey() const {
  return dayKeyOf(nowMs());
}

// Both ends count: with today at "2024-05-10", "2024-05-03" is 7 days back and passes,
// "2024-05-02" is 8 and does not. Future days and unreadable keys are refused.
bool WaveBuilder::isWithinLastWeek(const std::string& dayKey) const {
  const auto days = daysBetween(dayKey, todayKey());
  return days && *days >= 0 && *days <= 7;
}

// --- Starters ---------------------------------------------------------------------

kit::Task<bool> WaveBuilder::startWave(WaveOptions options) {
  // Checked before the fetch, so without a player no batch is requested and spent on nothing.
  PlayerController* player = deps_.player ? deps_.player() : nullptr;
  if (!player) co_return false;
  WaveService& w = wave();
  std::vector<Track> batch = co_await w.fetchWave(options);
  // A seeded wave that comes back empty plays nothing, not the seed alone.
  if (batch.empty()) co_return false;
  std::vector<Track> queue;
  // The seed may also be in the batch, so its key is skipped there to avoid playing it twice: seed
  // A with batch B, A, C queues A, B, C.
  if (options.seed) {
    queue.push_back(*options.seed);
    const std::string seedKey = trackKey(*options.seed);
    for (auto& t : batch)
      if (trackKey(t) != seedKey) queue.push_back(std::move(t));
  } else {
    queue = std::move(batch);
  }
  PlayQueueOptions o;
  o.wave = true;
  // Captures the service by reference and the options by value, but not the builder. The queue may
  // call this long after startWave has ended, so the service has to outlive the queue.
  o.nextBatch = [&w, options]() { return w.fetchWave(options); };
  co_await player->playQueue(std::move(queue), 0, std::move(o));
  co_return true;
}

// The returned function keeps `this`, so the builder must outlive it. It is also a coroutine that
// reads its captures from the function object, which therefore has to stay alive until the task it
// returned has finished.
std::function<kit::Task<std::vector<Track>>()> WaveBuilder::trackWaveBatch(Track seed) {
  return [this, seed]() -> kit::Task<std::vector<Track>> {
    WaveService& w = wave();
    std::vector<Track> batch;
    if (w.signedIn()) {
      WaveOptions o;
      o.stateless = true;
      o.seed = seed;
      // A failed request leaves `batch` empty, which leads to the related tracks below just as an
      // empty answer or a signed-out user does.
      try {
        batch = co_await w.fetchWave(o);
      } catch (...) {
      }
    }
    if (!batch.empty()) co_return batch;
    std::vector<Track> related;
    try {
      if (w.core().relatedTracks) related = co_await w.core().relatedTracks(seed.source, seed.id);
    } catch (...) {
    }
    // Related tracks have not been through the wave request, so exclusions are applied here. This
    // await is outside the try blocks, so a failure in it reaches the caller.
    std::vector<Track> kept = co_await filterNotInterested(std::move(related));
    co_return kept;
  };
}

// --- Stored mixes -------------------------------------------------------------------

kit::Task<std::vector<Track>> WaveBuilder::filterNotInterested(std::vector<Track> tracks) {
  co_return co_await wave().withoutExcluded(std::move(tracks));
}

kit::Task<std::optional<Track>> WaveBuilder::resolveStoredTrack(std::string source, std::string id,
                                                                std::string title,
                                                                std::string artist,
                                                                std::optional<std::string> artwork,
                                                                double duration) {
  if (source.empty() || id.empty()) co_return std::nullopt;
  const Json j = trackMap(source, id, title, artist, artwork, duration);
  std::optional<Track> t = co_await wave().trackFromJson(j);
  co_return t;
}

// All at once; the ones that do not resolve are left out, the order kept.
kit::Task<std::vector<Track>> WaveBuilder::resolveMaps(const std::vector<Json>& maps) {
  // `maps` is a reference used inside a coroutine, so the caller's vector must live until the task
  // ends. Both callers await it at once on a local vector.
  WaveService& w = wave();
  std::vector<kit::Task<std::optional<Track>>> resolving;
  for (const auto& j : maps) resolving.push_back(w.trackFromJson(j));
  auto resolved = co_await kit::when_all(std::move(resolving));
  std::vector<Track> out;
  for (auto& t : resolved)
    if (t) out.push_back(std::move(*t));
  co_return out;
}

kit::Task<std::vector<Track>> WaveBuilder::decodeStoredTracks(std::vector<Json> items) {
  // Reduces the items before resolving, so at most 36 lookups start, and returns early when no
  // item is usable.
  const std::vector<Json> taken = storedItemMaps(items);
  if (taken.empty()) co_return {};
  std::vector<Track> out = co_await resolveMaps(taken);
  std::vector<Track> kept = co_await filterNotInterested(std::move(out));
  co_return kept;
}

kit::Task<WaveBuilder::StoredMix> WaveBuilder::readDailyMix(std::string mixKey) {
  const std::string today = todayKey();
  // The day is part of the key, so an entry made yesterday stops matching after midnight. `today`
  // is read once at the top, which keeps the lookup, the comparison and the later insert on one
  // date even if midnight passes during an await.
  if (auto it = todayMixes_.find(today + ":" + mixKey);
      it != todayMixes_.end() && !it->second.empty())
    co_return StoredMix{true, it->second};
  if (auto it = previousMixes_.find(mixKey); it != previousMixes_.end() && !it->second.empty())
    co_return StoredMix{false, it->second};
  try {
    if (!wave().core().getSetting) co_return StoredMix{};
    const auto stored = co_await wave().core().getSetting(storedMixKey(mixKey));
    if (!stored) co_return StoredMix{};
    // With exceptions turned off, unparsable text gives a discarded value, which is not an object
    // and so ends as no mix.
    const Json doc = Json::parse(*stored, nullptr, false);
    if (!doc.is_object()) co_return StoredMix{};
    const std::string day = jsonText(doc, "day");
    const bool isToday = day == today;
    if (!isToday && !isWithinLastWeek(day)) co_return StoredMix{};
    auto list = doc.find("tracks");
    if (list == doc.end() || !list->is_array() || list->empty()) co_return StoredMix{};
    std::vector<Json> items(list->begin(), list->end());
    std::vector<Track> tracks = co_await decodeStoredTracks(std::move(items));
    // An empty result is not cached, so the next read goes back to the stored text and tries to
    // resolve it again.
    if (!tracks.empty()) {
      if (isToday) {
        todayMixes_[today + ":" + mixKey] = tracks;
        previousMixes_.erase(mixKey);
      } else {
        previousMixes_[mixKey] = tracks;
      }
    }
    // A mix stored today whose tracks are all gone or excluded is reported as not today's, so a
    // caller does not take an empty list for a finished mix.
    const bool ok = isToday && !tracks.empty();
    co_return StoredMix{ok, std::move(tracks)};
  } catch (...) {
  }
  co_return StoredMix{};
}

kit::Task<std::vector<Track>> WaveBuilder::todayMixTracks(std::string mixKey) {
  StoredMix m = co_await readDailyMix(std::move(mixKey));
  co_return m.isToday ? m.tracks : std::vector<Track>{};
}

kit::Task<void> WaveBuilder::saveDailyMix(std::string mixKey, std::vector<Track> tracks) {
  // An empty build returns before anything is touched, so it cannot replace a good mix saved
  // earlier.
  if (tracks.empty()) co_return;
  if (tracks.size() > kStoredMixTracks) tracks.resize(kStoredMixTracks);
  const std::string today = todayKey();
  todayMixes_[today + ":" + mixKey] = tracks;
  previousMixes_.erase(mixKey);
  // Raised after both maps are updated and before the write, so a page that reloads on it gets the
  // new tracks from memory without waiting for the settings.
  mixesRevision().set(mixesRevision().value() + 1);
  const std::string text = storedMixText(today, tracks);
  try {
    if (wave().core().setSetting) co_await wave().core().setSetting(storedMixKey(mixKey), text);
  } catch (...) {
  }
}

kit::Task<void> WaveBuilder::clearWaveCacheEntry(std::string mixKey) {
  todayMixes_.erase(todayKey() + ":" + mixKey);
  previousMixes_.erase(mixKey);
  // Overwrites the stored text with an empty one, which readDailyMix cannot parse and treats as no
  // mix. Erasing only the maps would let the next read bring the old mix back.
  try {
    if (wave().core().setSetting)
      co_await wave().core().setSetting(storedMixKey(mixKey), std::string());
  } catch (...) {
  }
}

kit::Task<std::vector<Track>> WaveBuilder::readWaveCache() {
  try {
    if (!wave().core().getSetting) co_return {};
    const auto stored = co_await wave().core().getSetting(std::string("wave_cache_v1"));
    if (!stored || stored->empty()) co_return {};
    const Json list = Json::parse(*stored, nullptr, false);
    if (!list.is_array() || list.empty()) co_return {};
    const std::vector<Json> maps = cacheEntryMaps(list);
    if (maps.empty()) co_return {};
    std::vector<Track> out = co_await resolveMaps(maps);
    // Duplicates are judged by the keys of the resolved tracks, and removed first so that the
    // filter gets each track once.
    std::vector<Track> kept = co_await filterNotInterested(dedupeTracks(out));
    co_return kept;
  } catch (...) {
  }
  co_return {};
}

// Clears memory only: the stored mix texts stay, and a later readDailyMix can fill the maps from
// them again.
void WaveBuilder::clearWaveCaches() {
  todayMixes_.clear();
  previousMixes_.clear();
  mixBuilds_.clear();
  warmedMixKeys_.clear();
  warmUpTimer_.cancel();
  forgetWaveHub();
}

WaveBuilder& waveBuilder() {
  // Allocated on first use and never deleted, so its destructor does not run at exit, when other
  // static objects may already be gone.
  static auto* builder = new WaveBuilder();
  return *builder;
}

}  // namespace zevo::ui
