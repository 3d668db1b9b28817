/*
 * Builds batches of wave tracks and keeps the state that shapes them. For a signed-in user a batch
 * posts recent listens, heard keys, feedback, preferences and related-track candidates, then
 * filters the answer by not-interested keys and banned artists; signed out, on failure or with
 * nothing left, an unseeded request gets the core's own wave. Feedback leaves its queue with a
 * batch or with a delayed flush, and in-flight marks keep an item from going with both at once.
 * Work that resumes after a request tests a copy of alive_ before it touches members again.
 */
#include "ui/wave/wave_service.h"

#include <algorithm>
#include <chrono>
#include <numeric>
#include <random>
#include <stdexcept>

#include "toolkit/async/combinators.h"
#include "ui/player/player_rules.h"
#include "ui/service/api_client.h"
#include "ui/service/json_text.h"
#include "ui/service/ordered_json.h"

namespace zevo::ui {
namespace {

constexpr std::size_t kFeedbackLimit = 50;
constexpr std::size_t kHeardLimit = 400;
constexpr std::size_t kCandidateLimit = 120;
constexpr std::size_t kAnswerTrackLimit = 500;  // a larger answer is cut, not walked
constexpr auto kFlushDelay = std::chrono::milliseconds(150);
constexpr auto kCandidateTtl = std::chrono::seconds(180);
// Extra time for slower searches once two have given tracks and the wanted count is reached.
constexpr auto kCandidateGrace = std::chrono::milliseconds(180);

// Text of nothing but whitespace returns early, because b would be npos and no valid start for
// substr.
std::string trimmed(std::string_view s) {
  const auto b = s.find_first_not_of(" \t\r\n\f\v");
  if (b == std::string_view::npos) return {};
  const auto e = s.find_last_not_of(" \t\r\n\f\v");
  return std::string(s.substr(b, e - b + 1));
}

// A key that must be text or null; absent and null give none.
std::optional<std::string> strictText(const Json& o, const char* key) {
  auto it = o.find(key);
  if (it == o.end() || it->is_null()) return std::nullopt;
  if (!it->is_string()) throw std::invalid_argument(std::string("wave state: bad ") + key);
  return it->get<std::string>();
}

// Reading through double accepts whole and fractional JSON numbers alike, so 3.7 gives 3. Null
// counts as absent, while text throws and ends the caller's update.
std::optional<int> strictInt(const Json& o, const char* key) {
  auto it = o.find(key);
  if (it == o.end() || it->is_null()) return std::nullopt;
  if (!it->is_number()) throw std::invalid_argument(std::string("wave state: bad ") + key);
  return static_cast<int>(it->get<double>());
}

bool isNumber(const Json& o, const char* key) {
  auto it = o.find(key);
  return it != o.end() && it->is_number();
}

// Both the seeds of a related-track search and the candidates it returns must come from one of
// these sources.
bool providerSource(const std::string& s) {
  return s == "youtube" || s == "soundcloud";
}

// Insertion-ordered set of keys.
struct OrderedKeys {
  // The order matters because the list sent is cut at kHeardLimit from the front; the set answers
  // lookups. Adding a, b, a leaves a, b.
  std::vector<std::string> order;
  std::set<std::string> seen;
  void add(const std::string& k) {
    if (seen.insert(k).second) order.push_back(k);
  }
};

}  // namespace

// --- Rules --------------------------------------------------------------------

bool WaveOptions::plain() const {
  // Mood, character and era are tested for presence, not value, so an explicit mood of 0 is not
  // plain. A genre of spaces counts as none. Plain requests share one batch, and their result may
  // be written to the wave cache.
  return !seed && !mood && !character && !(genre && !trimmed(*genre).empty()) && !era &&
         !freshOnly && !stateless;
}

// Entries that are not objects are skipped, but an ak or name of the wrong type throws, and
// callers then keep their old list. A missing name takes the key: {"ak": "x"} gives x for both.
std::vector<WaveBan> parseWaveBans(const Json& list) {
  std::vector<WaveBan> out;
  if (!list.is_array()) return out;
  for (const auto& e : list) {
    if (!e.is_object()) continue;
    const auto ak = strictText(e, "ak");
    const auto name = strictText(e, "name");
    out.push_back(WaveBan{ak.value_or(""), name ? *name : ak.value_or("")});
  }
  return out;
}

// Names that normalise to nothing add no key, so a list of only such bans gives an empty set and
// filters nothing.
std::set<std::string> bannedArtistKeysOf(const std::vector<WaveBan>& bans) {
  std::set<std::string> keys;
  for (const auto& b : bans)
    if (auto k = normalizeArtistKey(b.name); !k.empty()) keys.insert(std::move(k));
  return keys;
}

std::set<std::string> nopeKeysFromText(std::string_view text) {
  std::set<std::string> keys;
  std::size_t start = 0;
  // The bound is inclusive so that text ending in a newline, or empty text, ends in one harmless
  // empty pass. "a\n\nb" gives a and b: the blank middle line is trimmed away and the last line
  // needs no newline.
  while (start <= text.size()) {
    auto end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    if (auto line = trimmed(text.substr(start, end - start)); !line.empty()) keys.insert(line);
    start = end + 1;
  }
  return keys;
}

// excludedKeys strikes single tracks and bannedKeys whole artists. With no bans the artist is not
// normalised at all, and an artist without a key never matches a ban.
bool isExcludedFromWave(const Track& track, const std::set<std::string>& excludedKeys,
                        const std::set<std::string>& bannedKeys) {
  if (excludedKeys.count(trackKey(track))) return true;
  if (bannedKeys.empty()) return false;
  const auto k = normalizeArtistKey(track.artist);
  return !k.empty() && bannedKeys.count(k) > 0;
}

// Only the track's artist is normalised here; the key must already be in normalizeArtistKey's form
// or nothing matches.
std::function<bool(const Track&)> trackHasArtistKey(std::string key) {
  return [key = std::move(key)](const Track& t) { return normalizeArtistKey(t.artist) == key; };
}

OrderedJson orderedWaveTrack(const Json& track) {
  return orderedObject(track, {"source", "id", "title", "artist", "artwork", "duration_sec"});
}

OrderedJson orderedFeedbackItem(const Json& item) {
  return orderedObject(item,
                       {"source", "id", "title", "artist", "outcome", "in_wave", "listened_sec"});
}

// Durations of zero or less, and NaN, which fails the comparison too, are written as 0.0. Missing
// artwork becomes an explicit null, so the key is always present.
Json waveTrackJson(const Track& t) {
  return Json{{"source", t.source},
              {"id", t.id},
              {"title", t.title},
              {"artist", t.artist},
              {"artwork", t.artwork ? Json(*t.artwork) : Json(nullptr)},
              {"duration_sec", t.duration_sec > 0 ? t.duration_sec : 0.0}};
}

// Each track is stored as a bare array, so a value's position is its meaning: moving or inserting
// one changes the stored format. A batch of 55 keeps its first 40.
std::string waveCacheText(const std::vector<Track>& tracks) {
  Json list = Json::array();
  for (std::size_t i = 0; i < tracks.size() && i < 40; ++i) {
    const auto& t = tracks[i];
    list.push_back(Json::array({t.source, t.id, t.title, t.artist,
                                t.artwork ? Json(*t.artwork) : Json(nullptr),
                                t.duration_sec > 0 ? t.duration_sec : 0.0}));
  }
  return list.dump();
}

// --- Service --------------------------------------------------------------------

WaveService::WaveService() = default;
WaveService::WaveService(Deps deps) : deps_(std::move(deps)) {}

// Coroutines and callbacks holding a copy of this flag read it when they resume and leave the
// members alone.
WaveService::~WaveService() {
  *alive_ = false;
}

void WaveService::configure(Deps deps) {
  deps_ = std::move(deps);
}

// Both a client and a token are needed, so callers that pass this test can use deps_.api without
// checking it for null.
bool WaveService::signedIn() const {
  return deps_.api && deps_.api->token().has_value();
}

kit::Task<std::optional<std::string>> WaveService::getSetting(std::string key) {
  if (!deps_.core.getSetting) throw std::runtime_error("no settings store");
  co_return co_await deps_.core.getSetting(std::move(key));
}

kit::Task<void> WaveService::setSetting(std::string key, std::string value) {
  if (!deps_.core.setSetting) throw std::runtime_error("no settings store");
  co_await deps_.core.setSetting(std::move(key), std::move(value));
}

// For writes nobody waits on. The service pointer and the strings are parameters, because the
// closure is a temporary that is gone before the write finishes.
void WaveService::writeSettingQuietly(std::string key, std::string value) {
  scope_.spawn([](WaveService* self, std::string k, std::string v) -> kit::Task<void> {
    try {
      co_await self->setSetting(std::move(k), std::move(v));
    } catch (...) {
    }
  }(this, std::move(key), std::move(value)));
}

// --- State and bans ---------------------------------------------------------------

void WaveService::applyWaveState(const Json& state) {
  // Takes partial states: a key that is absent leaves its notifier alone. The strict readers can
  // throw halfway, after earlier fields are already set, so callers catch.
  if (!state.is_object()) return;
  // A warm value that is present but not a boolean counts as false.
  if (auto it = state.find("warm"); it != state.end())
    waveWarm.set(it->is_boolean() && it->get<bool>());
  if (isNumber(state, "listened_count"))
    waveListenedCount.set(static_cast<int>(state["listened_count"].get<double>()));
  // Either number opens the block, and the other fields fall back to their current values:
  // {"streak_tier": 2} changes the tier alone. Working on a copy means a throw leaves the streak
  // untouched and listeners see one change.
  if (isNumber(state, "streak") || isNumber(state, "streak_tier")) {
    const WaveStreak cur = waveStreak.value();
    WaveStreak next = cur;
    next.streak = strictInt(state, "streak").value_or(cur.streak);
    next.best = strictInt(state, "streak_best").value_or(cur.best);
    next.misses = strictInt(state, "streak_misses").value_or(cur.misses);
    next.tier = strictInt(state, "streak_tier").value_or(cur.tier);
    next.nextAt = strictInt(state, "streak_next_at").value_or(cur.nextAt);
    waveStreak.set(next);
  }
  if (auto it = state.find("bans"); it != state.end() && it->is_array()) {
    auto bans = parseWaveBans(*it);
    // The notifier is set before dropBannedArtists runs, so that callback already sees the new
    // bans in waveBans.
    waveBans.set(bans);
    if (deps_.dropBannedArtists) deps_.dropBannedArtists(bans);
  }
}

// A failed request or a malformed answer is swallowed; whatever was not yet applied keeps its last
// value.
kit::Task<void> WaveService::fetchWaveState() {
  if (!signedIn()) co_return;
  try {
    Json state = co_await deps_.api->get(std::string("/api/music/wave/state"));
    applyWaveState(state);
  } catch (...) {
  }
}

// Errors are not caught here and reach the caller. The local ban list changes only to what the
// answer reports, so a failed request leaves the artist hidden.
kit::Task<void> WaveService::unhideArtist(std::string artistKey, std::string name) {
  if (!signedIn()) co_return;
  Json body = Json::object();
  body["artist"] = name;
  body["ak"] = artistKey;
  body["unban"] = true;
  Json answer = co_await deps_.api->post(std::string("/api/music/wave/ban"), std::move(body));
  if (auto it = answer.find("bans"); it != answer.end() && it->is_array())
    waveBans.set(parseWaveBans(*it));
}

// An export that is absent or fails counts as no marks, so a batch can still be built.
kit::Task<std::set<std::string>> WaveService::readNopeKeys() {
  try {
    if (!deps_.core.syncExport) co_return {};
    const std::string text = co_await deps_.core.syncExport(std::string("nope"));
    co_return nopeKeysFromText(text);
  } catch (...) {
  }
  co_return {};
}

kit::Task<std::vector<Track>> WaveService::withoutExcluded(std::vector<Track> tracks) {
  if (tracks.empty()) co_return tracks;
  const std::set<std::string> excluded = co_await readNopeKeys();
  // Read after the await, so a ban that arrived while the marks were loading is applied too.
  const std::set<std::string> banned = bannedArtistKeys();
  if (excluded.empty() && banned.empty()) co_return tracks;
  std::erase_if(tracks, [&](const Track& t) { return isExcludedFromWave(t, excluded, banned); });
  co_return tracks;
}

// --- Feedback -------------------------------------------------------------------

void WaveService::queueWaveFeedback(const WaveFeedback& f) {
  // Items are told apart by address, not content: the queue shares ownership and inFlight_ holds
  // the raw pointers. Two identical listens therefore stay two items.
  auto item = std::make_shared<Json>(Json{{"source", f.source},
                                          {"id", f.id},
                                          {"title", f.title},
                                          {"artist", f.artist},
                                          {"outcome", f.outcome},
                                          {"in_wave", f.inWave}});
  // Zero or unknown listening time leaves the key out altogether.
  if (f.listenedSeconds && *f.listenedSeconds > 0) (*item)["listened_sec"] = *f.listenedSeconds;
  pending_.push_back(std::move(item));
  if (pending_.size() > kFeedbackLimit) {
    const auto drop = pending_.size() - kFeedbackLimit;
    // Marks go before the items do. A stale pointer left in inFlight_ could match a later item
    // allocated at the same address, which would then never be sent. With 51 queued, drop is 1 and
    // the oldest goes.
    for (std::size_t i = 0; i < drop; ++i) inFlight_.erase(pending_[i].get());
    pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(drop));
  }
}

// A local estimate that holds until the service sends its own numbers. From streak 4 and best 4, a
// complete gives 5 and 5; a skip then gives streak 0 with best still 5. Other outcomes change
// nothing, and the flush is scheduled even outside the wave.
void WaveService::updateWaveStreak(const std::string& outcome, bool inWave) {
  if (inWave) {
    const WaveStreak cur = waveStreak.value();
    WaveStreak next = cur;
    if (outcome == "complete") {
      next.streak = cur.streak + 1;
      next.best = std::max(cur.best, next.streak);
    } else if (outcome == "skip" || outcome == "dislike" || outcome == "ban") {
      // A broken run takes the service's misses and tier with it.
      next.streak = next.misses = next.tier = 0;
    }
    waveStreak.set(next);
  }
  scheduleWaveFeedbackFlush();
}

void WaveService::scheduleWaveFeedbackFlush() {
  // Items are collected when the timer fires, so feedback queued during the delay travels in the
  // same request.
  flushTimer_ = kit::Timer::once(kFlushDelay, [this] { scope_.spawn(flushWaveFeedback()); });
}

void WaveService::cancelWaveFeedbackFlush() {
  flushTimer_.cancel();
}

// Taken items stay in pending_ and are only marked. The caller must finish with
// removeSentWaveFeedback on success or markWaveFeedbackUnsent on failure; an item left marked is
// skipped by later takes.
std::vector<WaveService::FeedbackItem> WaveService::takeUnsentWaveFeedback() {
  std::vector<FeedbackItem> out;
  for (const auto& item : pending_)
    if (!inFlight_.count(item.get())) out.push_back(item);
  for (const auto& item : out) inFlight_.insert(item.get());
  return out;
}

// Items that the limit or a reset has already dropped from the queue are simply not found.
void WaveService::removeSentWaveFeedback(const std::vector<FeedbackItem>& items) {
  std::set<const Json*> sent;
  for (const auto& i : items) sent.insert(i.get());
  std::erase_if(pending_, [&](const std::shared_ptr<Json>& p) { return sent.count(p.get()) > 0; });
  for (const auto* p : sent) inFlight_.erase(p);
}

// Clearing the mark is enough for a retry, as the item never left pending_.
void WaveService::markWaveFeedbackUnsent(const std::vector<FeedbackItem>& items) {
  for (const auto& i : items) inFlight_.erase(i.get());
}

void WaveService::clearWaveFeedbackQueue() {
  pending_.clear();
  inFlight_.clear();
}

// Returns copies and includes items now in flight, so it shows what is undelivered rather than
// what the next take would give.
std::vector<Json> WaveService::pendingFeedback() const {
  std::vector<Json> out;
  for (const auto& p : pending_) out.push_back(*p);
  return out;
}

kit::Task<void> WaveService::flushWaveFeedback() {
  if (!signedIn()) co_return;
  auto items = takeUnsentWaveFeedback();
  if (items.empty()) co_return;
  OrderedJson list = OrderedJson::array();
  for (const auto& i : items) list.push_back(orderedFeedbackItem(*i));
  // Copied before the request: after the await the service itself may be gone, and alive_ with it.
  auto alive = alive_;
  Json answer;
  try {
    OrderedJson body = OrderedJson::object();
    body["feedback"] = std::move(list);
    answer = co_await deps_.api->post(std::string("/api/music/wave/feedback"), std::move(body));
  } catch (...) {
    if (*alive) markWaveFeedbackUnsent(items);
    co_return;
  }
  if (!*alive) co_return;
  // Removed before the answer is applied. A malformed state in the answer must not make feedback
  // that was delivered go out again.
  removeSentWaveFeedback(items);
  try {
    applyWaveState(answer);
    if (auto it = answer.find("direction_changed");
        it != answer.end() && it->is_boolean() && it->get<bool>())
      waveDirectionChanged.set(true);
  } catch (...) {
  }
}

// --- Batches ----------------------------------------------------------------------

kit::Task<std::vector<Track>> WaveService::fetchWave(WaveOptions options) {
  // Done before plain() decides the path, and it also keeps an empty genre out of the request
  // body.
  if (options.genre) {
    options.genre = trimmed(*options.genre);
    if (options.genre->empty()) options.genre.reset();
  }
  std::vector<Track> batch;
  if (options.plain()) {
    // Every plain request uses the same key, 0, because such requests carry no options that could
    // tell them apart.
    auto make = [this] { return fetchWaveBatch(WaveOptions{}); };
    kit::Future<std::vector<Track>> shared = plainBatch_.get(0, make);
    batch = co_await std::move(shared);
  } else {
    batch = co_await fetchWaveBatch(std::move(options));
  }
  // A ban that landed while the batch was built (its request, the tracks'
  // resolving, the core's wave) keeps the artist out of it all the same.
  const std::set<std::string> banned = bannedArtistKeys();
  if (banned.empty()) co_return batch;
  // The batch was already filtered by not-interested keys, so only the bans are applied again.
  const std::set<std::string> none;
  std::erase_if(batch, [&](const Track& t) { return isExcludedFromWave(t, none, banned); });
  co_return batch;
}

// Needs a source, an id and the core's resolver. Any failure gives no track instead of an error,
// so one bad entry does not cost the whole batch.
kit::Task<std::optional<Track>> WaveService::trackFromJson(const Json& j) {
  const std::string source = jsonText(j, "source"), id = jsonText(j, "id");
  if (source.empty() || id.empty() || !deps_.core.trackFromLink) co_return std::nullopt;
  std::optional<std::string> artwork;
  if (auto it = j.find("artwork"); it != j.end() && it->is_string())
    artwork = it->get<std::string>();
  try {
    Track t = co_await deps_.core.trackFromLink(source, id, jsonText(j, "title"),
                                                jsonText(j, "artist"), artwork);
    auto d = j.find("duration_sec");
    // A duration from the core wins; the answer's only fills a gap. A core value of 0 with 187.5
    // in the answer gives 187.5.
    if (t.duration_sec <= 0 && d != j.end() && d->is_number() && d->get<double>() > 0) {
      t.duration_sec = d->get<double>();
      if (!t.artwork && artwork) t.artwork = artwork;
    }
    co_return t;
  } catch (...) {
  }
  co_return std::nullopt;
}

// A stateless request leaves the feedback queue, the wave state and the direction flag alone, and
// ignores the stored mood and character. The stored duration filter still applies.
kit::Task<std::vector<Track>> WaveService::fetchWaveBatch(WaveOptions o) {
  if (!o.stateless) waveDirectionChanged.set(false);
  const std::set<std::string> excluded = co_await readNopeKeys();
  const std::set<std::string> banned = bannedArtistKeys();
  if (!signedIn()) co_return co_await localWaveFallback(o.seed, excluded, banned);

  std::vector<FeedbackItem> feedback;
  if (!o.stateless) {
    // This request carries the feedback itself, so the timed flush is called off before the items
    // are taken.
    cancelWaveFeedbackFlush();
    feedback = takeUnsentWaveFeedback();
  }
  auto alive = alive_;
  std::vector<Track> result;
  bool failed = false;
  try {
    RecentListens listens = co_await recentListens(40);
    OrderedKeys heard;
    // The order of adding decides what survives the cut to 400: the player's window from its end,
    // its queue, the not-interested keys, then the listen log from its end. With 30 player keys
    // and 50 marks, all distinct, 320 places remain for the log.
    if (PlayerController* p = deps_.player ? deps_.player() : nullptr) {
      const auto& window = p->loadedWindow();
      for (auto it = window.rbegin(); it != window.rend(); ++it) heard.add(trackKey(*it));
      for (std::size_t i = 0; i < p->queueLength(); ++i) heard.add(trackKey(p->queueAt(i)));
    }
    for (const auto& k : excluded) heard.add(k);
    for (auto it = listens.logKeys.rbegin(); it != listens.logKeys.rend(); ++it) heard.add(*it);

    OrderedJson skipped = OrderedJson::array(), sentFeedback = OrderedJson::array();
    for (const auto& item : feedback) {
      sentFeedback.push_back(orderedFeedbackItem(*item));
      const std::string outcome = jsonText(*item, "outcome"), artist = jsonText(*item, "artist");
      const bool inWave = item->value("in_wave", false);
      // A dislike counts wherever it happened, a skip only inside the wave.
      if (!artist.empty() && (outcome == "dislike" || (outcome == "skip" && inWave)))
        skipped.push_back(artist);
    }
    // An explicit mood wins, then 0 for a stateless request, then the stored one.
    int mood = o.mood ? *o.mood : (o.stateless ? 0 : waveMood.value());
    // The stored character is used only if the request sets no mood either: mood 2 without a
    // character sends character 0, not the stored value.
    int character =
        o.character ? *o.character : (!o.mood && !o.stateless ? waveCharacter.value() : 0);
    mood = std::clamp(mood, 0, 4);
    character = std::clamp(character, 0, 3);

    // The service reads the body's keys, and those of its tracks, in this
    // order.
    OrderedJson body = OrderedJson::object();
    OrderedJson recent = OrderedJson::array();
    for (const auto& r : listens.recent) recent.push_back(orderedWaveTrack(r));
    body["recent"] = std::move(recent);
    OrderedJson heardList = OrderedJson::array();
    for (std::size_t i = 0; i < heard.order.size() && i < kHeardLimit; ++i)
      heardList.push_back(heard.order[i]);
    body["heard"] = std::move(heardList);
    body["skipped_artists"] = std::move(skipped);
    body["feedback"] = std::move(sentFeedback);
    body["character"] = character;
    body["mood"] = mood;
    body["duration_filter"] = waveDurationFilter.value();
    if (o.stateless) body["stateless"] = true;
    if (o.genre) body["genre"] = *o.genre;
    if (o.era) body["era"] = OrderedJson(*o.era);
    if (o.freshOnly) body["fresh_only"] = true;
    // Related-track searches do not know genre, era or freshness, so requests with such a filter
    // go without candidates and skip the wait for them.
    if (!o.genre && !o.era && !o.freshOnly) {
      // Gets the full heard set, not the list cut for the body, so a track past the 400th key is
      // still kept out of the candidates.
      auto candidates =
          co_await buildClientCandidates(banned, heard.seen, excluded, listens.recent, o.seed);
      OrderedJson list = OrderedJson::array();
      for (const auto& c : candidates) list.push_back(orderedWaveTrack(c));
      if (!list.empty()) body["client_candidates"] = std::move(list);
    }
    if (o.seed) body["seed"] = orderedWaveTrack(waveTrackJson(*o.seed));

    Json answer = co_await deps_.api->post(std::string("/api/music/wave"), std::move(body));
    if (!*alive) co_return {};
    // Once the post has returned, the feedback counts as delivered. Emptying the local list as
    // well means a throw further down has nothing to mark unsent.
    if (!o.stateless) {
      removeSentWaveFeedback(feedback);
      feedback.clear();
      applyWaveState(answer);
    }
    // The union of the bans known at the start and those known now, including any this answer has
    // just brought. An artist unbanned meanwhile stays out of this batch.
    std::set<std::string> banned2 = banned;
    banned2.merge(bannedArtistKeys());

    std::vector<kit::Task<std::optional<Track>>> resolving;
    // Missing or null tracks leave the result empty, and a wrong type throws; both end in the
    // local fallback.
    if (auto it = answer.find("tracks"); it != answer.end() && !it->is_null()) {
      if (!it->is_array()) throw std::invalid_argument("wave answer: tracks is not a list");
      for (const auto& e : *it) {
        if (!e.is_object()) throw std::invalid_argument("wave answer: a track is not an object");
        if (resolving.size() < kAnswerTrackLimit) resolving.push_back(trackFromJson(e));
      }
    }
    auto resolved = co_await kit::when_all(std::move(resolving));
    if (!*alive) co_return {};
    // Of several tracks with the same key the first in the list is kept.
    std::set<std::string> keys;
    for (auto& t : resolved) {
      if (!t || isExcludedFromWave(*t, excluded, banned2)) continue;
      if (keys.insert(trackKey(*t)).second) result.push_back(std::move(*t));
    }
    if (!result.empty()) {
      if (!o.stateless) {
        auto d = answer.find("direction_changed");
        waveDirectionChanged.set(d != answer.end() && d->is_boolean() && d->get<bool>());
      }
      // Only a plain batch is cached, so a mood, genre or seeded request does not overwrite the
      // general wave.
      if (o.plain()) writeSettingQuietly("wave_cache_v1", waveCacheText(result));
    }
  } catch (...) {
    // A flag, because co_await is not allowed inside a catch handler and the fallback has to be
    // awaited.
    failed = true;
  }
  if (!*alive) co_return {};
  if (failed) {
    if (!o.stateless) markWaveFeedbackUnsent(feedback);
    co_return co_await localWaveFallback(o.seed, excluded, banned);
  }
  if (result.empty()) co_return co_await localWaveFallback(o.seed, excluded, banned);
  co_return result;
}

// With a seed the answer is empty, as the core's wave takes no seed and would be unrelated to it.
// Errors from the core, or a missing makeWave, reach the caller of fetchWave.
kit::Task<std::vector<Track>> WaveService::localWaveFallback(std::optional<Track> seed,
                                                             std::set<std::string> excludedKeys,
                                                             std::set<std::string> bannedKeys) {
  if (seed) co_return {};
  if (!deps_.core.makeWave) throw std::runtime_error("the core's wave is not available");
  std::vector<Track> made = co_await deps_.core.makeWave();
  std::vector<Track> out;
  for (auto& t : made)
    if (!isExcludedFromWave(t, excludedKeys, bannedKeys)) out.push_back(std::move(t));
  co_return out;
}

// --- Listen log and candidates ------------------------------------------------------

kit::Task<std::vector<Json>> WaveService::readStoredList(std::string key) {
  // A missing setting reads as an empty list; text that does not parse or is not an array gives
  // one too, so callers need no error path.
  try {
    const auto stored = co_await getSetting(std::move(key));
    const Json list = Json::parse(stored.value_or("[]"));
    if (!list.is_array()) co_return {};
    co_return std::vector<Json>(list.begin(), list.end());
  } catch (...) {
  }
  co_return {};
}

kit::Task<std::vector<Json>> WaveService::readListenLog() {
  return readStoredList("listen_log_v1");
}

kit::Task<std::vector<Json>> WaveService::readListenHistory() {
  return readStoredList("listen_history_v1");
}

// logKeys covers the whole log in stored order, while recent takes at most n entries from its end
// backwards. For 100 entries and n = 40 that is 100 keys and entries 99 down to 60. An entry that
// is not an object throws: a batch then falls back, a candidate search goes on without recents.
kit::Task<WaveService::RecentListens> WaveService::recentListens(int n) {
  const std::vector<Json> log = co_await readListenLog();
  RecentListens out;
  for (const auto& e : log) {
    if (!e.is_object()) throw std::invalid_argument("listen log: an entry is not an object");
    out.logKeys.push_back(jsonText(e, "s") + ":" + jsonText(e, "i"));
  }
  for (auto it = log.rbegin(); it != log.rend() && static_cast<int>(out.recent.size()) < n; ++it) {
    const Json& e = *it;
    double d = 0;
    // An absent or null duration is 0; any other non-number throws.
    if (auto di = e.find("d"); di != e.end() && !di->is_null()) {
      if (!di->is_number()) throw std::invalid_argument("listen log: bad duration");
      d = di->get<double>();
    }
    auto w = e.find("w");
    out.recent.push_back(Json{{"source", jsonText(e, "s")},
                              {"id", jsonText(e, "i")},
                              {"title", jsonText(e, "t")},
                              {"artist", jsonText(e, "a")},
                              {"artwork", w == e.end() ? Json(nullptr) : *w},
                              {"duration_sec", d}});
  }
  co_return out;
}

// Seeded calls neither read nor fill the candidate cache, since their result belongs to that one
// track. Unseeded ones reuse a non-empty result for 180 s, and budget and minCount play no part
// then.
kit::Task<std::vector<Track>> WaveService::localWaveCandidates(kit::Duration budget, int minCount,
                                                               CandidateArgs args) {
  if (args.seed) co_return co_await collectRelatedCandidates(budget, minCount, std::move(args));
  const kit::Duration now = kit::clock().now();
  if (!candidates_.empty() && candidatesAt_ && now - *candidatesAt_ < kCandidateTtl) {
    // Bans and not-interested marks made since the search still apply.
    std::set<std::string> excluded;
    if (args.excludedKeys)
      excluded = *args.excludedKeys;
    else
      excluded = co_await readNopeKeys();
    const auto banned = args.bannedKeys ? *args.bannedKeys : bannedArtistKeys();
    std::vector<Track> out;
    for (const auto& t : candidates_)
      if (!isExcludedFromWave(t, excluded, banned)) out.push_back(t);
    co_return out;
  }
  // Named locals: g++ 12 destroys a capturing lambda temporary in a
  // co_await expression twice.
  auto shared = std::make_shared<CandidateArgs>(std::move(args));
  auto make = [this, budget, minCount, shared] {
    return collectRelatedCandidates(budget, minCount, *shared);
  };
  // The epoch serves as the key, so calls made after a reset ask under a new one.
  kit::Future<std::vector<Track>> found = candidateSearch_.get(candidateEpoch_, make);
  co_return co_await std::move(found);
}

// Picks up to four seeds, asks for the related tracks of all of them at once and merges the
// answers as they arrive. It ends when all have answered, the candidate limit is reached, the
// grace time runs out or the budget is spent, and returns what it has by then.
kit::Task<std::vector<Track>> WaveService::collectRelatedCandidates(kit::Duration budget,
                                                                    int minCount,
                                                                    CandidateArgs args) {
  // Noted before the first await, so a reset at any later point shows as a difference when the
  // result is about to be cached.
  const int epoch = candidateEpoch_;
  auto alive = alive_;
  std::set<std::string> excluded;
  if (args.excludedKeys)
    excluded = *args.excludedKeys;
  else
    excluded = co_await readNopeKeys();
  const auto banned = args.bannedKeys ? *args.bannedKeys : bannedArtistKeys();
  std::vector<Json> recent;
  if (args.recent) {
    recent = *args.recent;
  } else {
    try {
      recent = (co_await recentListens(24)).recent;
    } catch (...) {
    }
  }

  struct Seed {
    std::string source, id;
  };
  std::vector<Seed> seeds;
  std::set<std::string> seedKeys, seedArtists;
  auto addSeed = [&](const std::string& source, const std::string& id,
                     const std::string& artist) -> bool {
    // Seeds are spread over artists: one each, and none that is marked or banned. An artist that
    // normalises to nothing skips the artist test. The result tells the caller whether a place was
    // really used.
    if (seeds.size() >= 4 || !providerSource(source) || id.empty()) return false;
    const std::string key = source + ":" + id;
    if (excluded.count(key) || seedKeys.count(key)) return false;
    const std::string ak = normalizeArtistKey(artist);
    if (!ak.empty() && (banned.count(ak) || seedArtists.count(ak))) return false;
    seeds.push_back({source, id});
    seedKeys.insert(key);
    if (!ak.empty()) seedArtists.insert(ak);
    return true;
  };
  if (args.seed) addSeed(args.seed->source, args.seed->id, args.seed->artist);
  int fromRecent = 0;
  for (const auto& r : recent) {
    // At most two seeds come from recent listens, which leaves room for favourites: a given seed
    // plus two recents leaves one place.
    if (fromRecent >= 2 || seeds.size() >= 4) break;
    if (addSeed(jsonText(r, "source"), jsonText(r, "id"), jsonText(r, "artist"))) ++fromRecent;
  }
  if (seeds.size() < 4) {
    // Four seeds at most: a read of every favourite (thousands of records
    // copied and decoded) only when no page holds them already.
    SharedTrackList favs;
    if (deps_.core.heldFavourites) favs = deps_.core.heldFavourites();
    if (favs.empty() && deps_.core.favoriteTracks) {
      try {
        favs = co_await deps_.core.favoriteTracks();
      } catch (...) {
      }
    }
    // In a random order, without copying the shared list.
    std::vector<std::size_t> order(favs.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::shuffle(order.begin(), order.end(), std::mt19937(std::random_device{}()));
    for (std::size_t i : order) {
      if (seeds.size() >= 4) break;
      addSeed(favs[i].source, favs[i].id, favs[i].artist);
    }
  }
  // The alive test comes after the awaits above and before scope_ is used.
  if (seeds.empty() || !deps_.core.relatedTracks || !*alive) co_return {};

  // Shared by the seed searches and both timers, each of which holds a reference, so it outlives
  // whichever of them ends last.
  struct Search {
    std::vector<Track> results;
    std::set<std::string> keys;
    std::size_t answered = 0, productive = 0, seeds = 0;
    int minCount = 0;
    bool finished = false;
    kit::Timer budget, grace;
    kit::Completer<std::vector<Track>> done;
    void finish() {
      // Several paths can get here, such as the budget running out after the last answer; only the
      // first may complete the result.
      if (finished) return;
      finished = true;
      budget.cancel();
      grace.cancel();
      done.complete(results);
    }
  };
  auto search = std::make_shared<Search>();
  search->seeds = seeds.size();
  search->minCount = minCount;
  auto result = search->done.future();
  search->budget = kit::Timer::once(budget, [search] { search->finish(); });
  for (const auto& seed : seeds) {
    // The search and its filters are passed by value, as the loop's variables and this frame may
    // be gone when a slow answer comes.
    scope_.spawn([](std::shared_ptr<Search> s, kit::Task<std::vector<Track>> ask,
                    kit::Duration limit, std::set<std::string> excluded,
                    std::set<std::string> banned) -> kit::Task<void> {
      std::vector<Track> answer;
      try {
        answer = co_await kit::timeout(std::move(ask), limit);
      } catch (...) {
      }
      // An answer that arrives after the end is dropped; the waiting caller already has its
      // result.
      if (s->finished) co_return;
      std::size_t added = 0;
      for (auto& t : answer) {
        if (s->results.size() >= kCandidateLimit) break;
        if (!providerSource(t.source) || t.id.empty() || trimmed(t.title).empty() ||
            trimmed(t.artist).empty())
          continue;
        if (excluded.count(trackKey(t))) continue;
        const auto ak = normalizeArtistKey(t.artist);
        if (!ak.empty() && banned.count(ak)) continue;
        // Two seeds can lead to the same track; the answer that arrived first keeps it.
        if (!s->keys.insert(trackKey(t)).second) continue;
        s->results.push_back(std::move(t));
        ++added;
      }
      // A search that failed or added nothing still counts as answered, otherwise the all-answered
      // end would not be reached. Only those that added a track count as productive.
      if (added > 0) ++s->productive;
      ++s->answered;
      if (s->answered >= s->seeds || s->results.size() >= kCandidateLimit) {
        // With a minimum of 36, two searches adding 20 and 18 tracks make 38 and start the grace
        // timer. A third answer during that time adds its tracks but does not restart the timer.
        s->finish();
      } else if (s->productive >= 2 && static_cast<int>(s->results.size()) >= s->minCount &&
                 !s->grace.active()) {
        s->grace = kit::Timer::once(kCandidateGrace, [s] { s->finish(); });
      }
    }(search, deps_.core.relatedTracks(seed.source, seed.id), budget, excluded, banned));
  }
  std::vector<Track> found = co_await std::move(result);
  // *alive is tested first because the epoch is a member. An empty result is not cached, so the
  // next call searches again, and neither is one begun before a reset.
  if (*alive && !args.seed && !found.empty() && epoch == candidateEpoch_) {
    candidates_ = found;
    candidatesAt_ = kit::clock().now();
  }
  co_return found;
}

kit::Task<std::vector<Json>> WaveService::buildClientCandidates(
    const std::set<std::string>& bannedKeys, const std::set<std::string>& heard,
    const std::set<std::string>& excludedKeys, const std::vector<Json>& recent,
    const std::optional<Track>& seed) {
  // The arguments are copied, so the search does not depend on the caller's references.
  CandidateArgs args{bannedKeys, excludedKeys, recent, seed};
  const auto tracks = co_await localWaveCandidates(std::chrono::milliseconds(1300), 36, args);
  std::vector<Json> out;
  std::set<std::string> seen;
  for (const auto& t : tracks) {
    if (out.size() >= kCandidateLimit) break;
    const auto key = trackKey(t);
    // The heard filter belongs here and not in the search, whose cached result also serves later
    // batches with a different heard set.
    if (excludedKeys.count(key) || heard.count(key)) continue;
    const auto ak = normalizeArtistKey(t.artist);
    if (!ak.empty() && bannedKeys.count(ak)) continue;
    if (!seen.insert(key).second) continue;
    Json c{{"source", t.source},
           {"id", t.id},
           {"title", t.title},
           {"artist", t.artist},
           {"duration_sec", t.duration_sec > 0 ? t.duration_sec : 0.0}};
    // Only https artwork is sent; for any other form, such as a local path, the key is left out.
    if (t.artwork && t.artwork->starts_with("https://")) c["artwork"] = *t.artwork;
    out.push_back(std::move(c));
  }
  co_return out;
}

// --- Preferences ------------------------------------------------------------------

namespace {
// The values match the range 0 to 4 that setWaveMood, restoreWavePrefs and fetchWaveBatch clamp
// to. A new mood needs all three limits raised, or it is turned into 4.
const std::vector<WaveOption> kMoods = {
    {0, "Любое", "auto_awesome", "Подстраивается под момент и ваши лайки", 0xCBBEFF},
    {1, "Грустное", "water_drop", "Меланхолия, мягкий вокал и неспешный темп", 0x8EC5FF},
    {2, "Бодрое", "bolt", "Высокий темп, энергия и плотный ритм", 0xFFB95C},
    {3, "Спокойное", "spa", "Тёплый фон для работы, чтения и отдыха", 0x7FDCA4},
    {4, "Мрачное", "dark_mode", "Глубокий бас, ночная атмосфера и дарквейв", 0xC7A4FF},
};
// The same holds for characters, whose limit in those clamps is 3.
const std::vector<WaveOption> kCharacters = {
    {0, "Всё", "all_inclusive", "Баланс любимых хитов и свежих находок", 0xCBBEFF},
    {1, "Любимое", "favorite", "Знакомые треки и близкие вам артисты", 0xFF85A8},
    {2, "Незнакомое", "explore", "Новые имена и редкие релизы под ваш вкус", 0x7FDCA4},
    {3, "Популярное", "trending_up", "Главные хиты и тренды в вашем жанре", 0xFFB95C},
};
// An unknown value gets the first entry's label, so the tables must not be empty.
const char* labelOf(const std::vector<WaveOption>& table, int value) {
  for (const auto& o : table)
    if (o.value == value) return o.label;
  return table.front().label;
}
// The whole text must be a number. With hi = 4, "2" gives 2, "9" gives 4, and "2x", missing text
// or a number too large for int gives 0.
int parseClamped(const std::optional<std::string>& text, int hi) {
  int v = 0;
  try {
    std::size_t used = 0;
    const std::string t = trimmed(text.value_or(""));
    v = std::stoi(t, &used);
    if (used != t.size()) v = 0;
  } catch (...) {
    v = 0;
  }
  return std::clamp(v, 0, hi);
}
}  // namespace

const std::vector<WaveOption>& waveMoodOptions() {
  return kMoods;
}
const std::vector<WaveOption>& waveCharacterOptions() {
  return kCharacters;
}
const char* waveMoodLabel(int value) {
  return labelOf(kMoods, value);
}
const char* waveCharacterLabel(int value) {
  return labelOf(kCharacters, value);
}

// The notifier first, so what follows the call sees the new value; a failed
// write leaves it for this run.
kit::Task<void> WaveService::storePreference(std::string key, std::string text) {
  try {
    co_await setSetting(std::move(key), std::move(text));
  } catch (...) {
  }
}

kit::Task<void> WaveService::setWaveMood(int value) {
  waveMood.set(std::clamp(value, 0, 4));
  // Reads the notifier back so that the clamped value is stored: a call with 7 writes "4".
  co_await storePreference("wave_mood_v1", std::to_string(waveMood.value()));
}

kit::Task<void> WaveService::setWaveCharacter(int value) {
  waveCharacter.set(std::clamp(value, 0, 3));
  co_await storePreference("wave_character_v1", std::to_string(waveCharacter.value()));
}

kit::Task<void> WaveService::setWaveDurationFilter(bool on) {
  waveDurationFilter.set(on);
  co_await storePreference("wave_dur_filter_v1", on ? "1" : "0");
}

kit::Task<void> WaveService::setWaveShowStreak(bool on) {
  waveShowStreak.set(on);
  co_await storePreference("wave_show_streak_v1", on ? "1" : "0");
}

// The first read that fails skips the ones after it, and those preferences keep their present
// values. The state fetch still follows for a signed-in user.
kit::Task<void> WaveService::restoreWavePrefs(
    std::function<void(std::function<void()>)> startFetch) {
  try {
    waveMood.set(parseClamped(co_await getSetting("wave_mood_v1"), 4));
    waveCharacter.set(parseClamped(co_await getSetting("wave_character_v1"), 3));
    const auto filter = co_await getSetting("wave_dur_filter_v1");
    // The defaults differ: the duration filter is on unless "0" is stored, the streak display off
    // unless "1" is stored.
    waveDurationFilter.set(filter != std::optional<std::string>("0"));
    const auto streak = co_await getSetting("wave_show_streak_v1");
    waveShowStreak.set(streak == std::optional<std::string>("1"));
  } catch (...) {
  }
  if (!signedIn()) co_return;
  // startFetch may run this much later, so it holds its own copy of the flag and tests it before
  // using the service.
  auto fetch = [this, alive = alive_] {
    if (*alive) scope_.spawn(fetchWaveState());
  };
  if (startFetch)
    startFetch(std::move(fetch));
  else
    fetch();
}

// --- Reset ------------------------------------------------------------------------

kit::Task<void> WaveService::resetWaveState() {
  // The timer goes before the queue it would send. Requests already under way find their items
  // gone and change nothing in the queue. Mood, character and the other preferences are kept.
  cancelWaveFeedbackFlush();
  clearWaveFeedbackQueue();
  candidates_.clear();
  candidatesAt_.reset();
  // Keeps a search begun before the reset from filling the cache just cleared.
  ++candidateEpoch_;
  waveWarm.set(false);
  waveListenedCount.set(0);
  waveStreak.set(WaveStreak{});
  waveBans.set({});
  waveDirectionChanged.set(false);
  try {
    co_await setSetting("wave_cache_v1", "");
  } catch (...) {
  }
}

WaveService& waveService() {
  // Allocated once and never deleted, so its destructor does not run at process exit while timers
  // or tasks may still refer to it.
  static auto* service = new WaveService();
  return *service;
}

}  // namespace zevo::ui
