/*
 * Answers lyrics requests from a memory cache and otherwise walks the sources in order until one
 * gives a good enough text. fetchLyrics returns a fresh entry at once or joins a running
 * fetchTask, which runs fetchLyricsChain and stores the outcome with its variant. Cache, candidate
 * lists, pending fetches and the installed core functions live in one shared state, whose entries
 * are filed under trackMatchKey. Timed or instrumental lyrics outrank plain text, which is carried
 * along as a fallback while later sources are asked. A source that throws counts as one that found
 * nothing.
 */
#include "ui/lyrics/lyrics_fetch.h"

#include <glib.h>

#include <algorithm>
#include <chrono>

#include "toolkit/async/clock.h"
#include "toolkit/async/in_flight.h"
#include "ui/common/helpers/track_match_key.h"
#include "ui/lyrics/lrc_parser.h"
#include "ui/lyrics/lyric_line_search.h"
#include "ui/lyrics/lyrics_values.h"
#include "ui/service/lru_map.h"

namespace zevo::ui {
namespace {

constexpr std::size_t kMemoryEntries = 128;
constexpr std::int64_t kMissFreshMs = 20'000;
constexpr std::int64_t kHitFreshMs = 1'800'000;
constexpr std::size_t kCandidateLists = 32;
constexpr std::int64_t kCandidatesFreshMs = 600'000;
constexpr std::size_t kMaxLrcBytes = 1u << 20;

struct LyricsState {
  LyricsCore core;
  LruMap<LyricsMemoryEntry> memory{kMemoryEntries};
  LruMap<LyricsCandidateList> candidates{kCandidateLists};
  kit::InFlight<std::string, OptLyrics> pending;
};

LyricsState& state() {
  static LyricsState s;
  return s;
}

// A miss ages out much sooner than a hit, so a track without lyrics is soon tried again. The limit
// itself still counts as fresh: a miss stored at 5,000 ms is fresh at 25,000 and stale at 25,001.
bool fresh(const LyricsMemoryEntry& e) {
  const std::int64_t age = lyricsNowMs() - e.timeMs;
  return age <= (e.answer ? kHitFreshMs : kMissFreshMs);
}

bool hasTimedOrInstrumental(const LyricsResult& r) {
  return !r.synced.empty() || r.instrumental;
}
bool plainOnly(const LyricsResult& r) {
  return !hasTimedOrInstrumental(r);
}

// Track and key are taken by value because the coroutine outlives the call that starts it; its
// frame needs copies of its own.
kit::Task<OptLyrics> fetchTask(core::Track track, std::string key, int variant, bool refresh) {
  OptLyrics answer = co_await fetchLyricsChain(track, variant, refresh);
  // Read after the chain has finished, not before: a fetch of the same track under another variant
  // may have stored an answer in the meantime.
  std::optional<LyricsMemoryEntry> previous = lyricsMemoryEntry(key);
  const OptLyrics before = previous ? previous->answer : OptLyrics{};
  // An empty answer does not overwrite a found text; that entry keeps its old time and variant,
  // though the caller still gets nothing. A first miss is stored without raising the revision,
  // since both sides of the comparison are empty.
  if (answer || !before) {
    rememberLyrics(key, answer, variant);
    if (answer != before) bumpLyricsRevision();
  }
  co_return answer;
}

}  // namespace

std::int64_t lyricsNowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(kit::clock().now()).count();
}

void configureLyrics(LyricsCore core) {
  state().core = std::move(core);
}
const LyricsCore& lyricsCore() {
  return state().core;
}

kit::ValueNotifier<std::int64_t>& lyricsRevision() {
  static kit::ValueNotifier<std::int64_t> revision{0};
  return revision;
}
void bumpLyricsRevision() {
  lyricsRevision().set(lyricsRevision().value() + 1);
}

void rememberLyrics(const std::string& key, OptLyrics answer, int variant) {
  state().memory.put(key, LyricsMemoryEntry{std::move(answer), lyricsNowMs(), variant});
}

// A stored miss and an absent entry both come back as none; lyricsMemoryEntry tells them apart.
OptLyrics cachedLyrics(const core::Track& track) {
  const std::string key = trackMatchKey(track);
  LyricsMemoryEntry* e = state().memory.peek(key);
  if (!e) return std::nullopt;
  if (fresh(*e)) return e->answer;
  state().memory.erase(key);
  return std::nullopt;
}

int cachedLyricsVariant(const core::Track& track) {
  LyricsMemoryEntry* e = state().memory.peek(trackMatchKey(track));
  return e ? e->variant : 0;
}

std::optional<LyricsMemoryEntry> lyricsMemoryEntry(const std::string& key) {
  LyricsMemoryEntry* e = state().memory.peek(key);
  if (!e) return std::nullopt;
  return *e;
}

kit::Future<OptLyrics> fetchLyrics(const core::Track& track, int variant, bool refresh) {
  const std::string key = trackMatchKey(track);
  if (variant < 0) variant = 0;
  // Memory serves the default request only. The entry's own variant is not checked, so a text
  // picked earlier as variant 2 is also what a later default request returns while it is fresh.
  if (!refresh && variant == 0) {
    if (LyricsMemoryEntry* e = state().memory.peek(key)) {
      if (fresh(*e)) {
        LyricsMemoryEntry hit = *state().memory.get(key);  // now the newest
        kit::Completer<OptLyrics> done;
        done.complete(hit.answer);
        return done.future();
      }
      state().memory.erase(key);
    }
  }
  // The key ends like "|r=true|alt=2", so a refresh does not join an ordinary fetch and two
  // variants do not share one result.
  const std::string pendingKey =
      key + "|r=" + (refresh ? "true" : "false") + "|alt=" + std::to_string(variant);
  return state().pending.get(pendingKey, [&] { return fetchTask(track, key, variant, refresh); });
}

kit::Task<std::optional<LyricsResult>> readLocalLrc(core::Track track) {
  const LyricsCore& core = lyricsCore();
  if (!core.readFile) co_return std::nullopt;
  std::vector<std::string> paths = localLyricsPaths(track);
  if (paths.empty()) co_return std::nullopt;
  // Only files beside tracks the core imported: an id or url that merely
  // looks like a path is never read.
  std::vector<core::Track> known;
  if (core.importedTracks) {
    try {
      known = co_await core.importedTracks();
    } catch (...) {
      co_return std::nullopt;
    }
  }
  std::vector<std::string> allowed;
  for (const auto& t : known) {
    // Empty ids and urls are left out of the comparison; otherwise two tracks that both lack one
    // would pass as the same track.
    const bool same =
        (!track.id.empty() && t.id == track.id) || (!track.url.empty() && t.url == track.url);
    if (t.source == "local" && same)
      for (auto& p : localLyricsPaths(t)) allowed.push_back(std::move(p));
  }
  if (allowed.empty()) co_return std::nullopt;
  const std::optional<double> duration =
      track.duration_sec > 0 ? std::optional(track.duration_sec) : std::nullopt;
  for (const auto& path : paths) {
    if (std::find(allowed.begin(), allowed.end(), path) == allowed.end()) continue;
    for (const auto& lrc : lrcPathsFor(path)) {
      std::optional<std::string> bytes;
      try {
        bytes = co_await core.readFile(lrc, kMaxLrcBytes);
      } catch (...) {
        continue;
      }
      if (!bytes) continue;
      std::string text = *bytes;
      // g_utf8_make_valid returns a newly allocated string, so it is copied into text before being
      // freed.
      if (!g_utf8_validate(text.data(), gssize(text.size()), nullptr)) {
        gchar* v = g_utf8_make_valid(text.data(), gssize(text.size()));
        text = v;
        g_free(v);
      }
      std::optional<LyricsResult> r = parseLrc(text, duration);
      if (r && !r->isEmpty()) {
        r->source = "local";
        r->aligned = true;
        co_return r;
      }
    }
  }
  co_return std::nullopt;
}

kit::Task<OptLyrics> lookupEngineLyrics(core::Track track) {
  const LyricsCore& core = lyricsCore();
  if (!core.lookup) co_return std::nullopt;
  std::optional<core::Lyrics> found;
  try {
    found = co_await core.lookup(track.title, track.artist,
                                 track.duration_sec > 0 ? track.duration_sec : 0);
  } catch (...) {
    co_return std::nullopt;
  }
  if (!found) co_return std::nullopt;
  LyricsResult r = lyricsFromEngine(*found);
  if (r.isEmpty()) co_return std::nullopt;
  co_return LyricsAnswer{std::move(r), std::string("LRCLIB")};
}

kit::Task<OptLyrics> fetchLyricsChain(core::Track track, int variant, bool refresh) {
  const LyricsCore& core = lyricsCore();
  OptLyrics fallback;
  // A refresh for another variant skips the local file, which would give the same text whatever
  // the variant.
  if (!(refresh && variant != 0)) {
    if (auto local = co_await readLocalLrc(track); local) {
      LyricsAnswer a{*local, lyricsSourceName(std::string("local"))};
      if (hasTimedOrInstrumental(*local)) co_return a;
      fallback = std::move(a);
    }
  }
  OptLyrics current;
  // The providers are told the current text only while the stored entry is the default variant;
  // cachedLyrics also drops that entry if it is stale.
  if (variant > 0 && cachedLyricsVariant(track) == 0) current = cachedLyrics(track);
  OptLyrics fromProviders;
  if (core.providers) {
    try {
      fromProviders = co_await core.providers(track, variant, current, refresh);
    } catch (...) {
      fromProviders.reset();
    }
  }
  if (fromProviders) {
    if (variant > 0) co_return fromProviders;
    // Plain text is accepted here once a complete candidate list is stored, even an empty one,
    // because a count of 0 is still a value. Without a list it only becomes the fallback, behind a
    // local plain text.
    if (hasLyricsCandidates(track) || hasTimedOrInstrumental(fromProviders->result))
      co_return fromProviders;
    if (!fallback) fallback = fromProviders;
  }
  // On a refresh the engine is asked only when the providers gave nothing.
  if (variant == 0 && (!fromProviders || !refresh)) {
    if (OptLyrics engine = co_await lookupEngineLyrics(track); engine) {
      if (hasTimedOrInstrumental(engine->result) || !fallback) co_return engine;
    }
  }
  if (core.service && core.signedIn && core.signedIn() &&
      (variant == 0 || !hasLyricsCandidates(track))) {
    OptLyrics fromService;
    try {
      fromService = co_await core.service(track, variant, refresh);
    } catch (...) {
      fromService.reset();
    }
    if (fromService) {
      if (variant > 0) co_return fromService;
      // Plain text from the service does not displace plain text found earlier in the chain.
      if (plainOnly(fromService->result) && fallback) co_return fallback;
      co_return fromService;
    }
  }
  co_return fallback;
}

void rememberLyricsCandidates(const std::string& key, std::vector<LyricsCandidate> candidates,
                              bool complete) {
  state().candidates.put(key, LyricsCandidateList{std::move(candidates), complete, lyricsNowMs()});
}

std::optional<int> lyricsCandidateCount(const core::Track& track) {
  const std::string key = trackMatchKey(track);
  LyricsCandidateList* l = state().candidates.peek(key);
  // An incomplete list gives no count but stays stored, so lyricsCandidateList can still return
  // it.
  if (!l || !l->complete) return std::nullopt;
  if (lyricsNowMs() - l->timeMs > kCandidatesFreshMs) {
    state().candidates.erase(key);
    return std::nullopt;
  }
  return int(l->candidates.size());
}

std::optional<LyricsCandidateList> lyricsCandidateList(const std::string& key) {
  LyricsCandidateList* l = state().candidates.peek(key);
  if (!l) return std::nullopt;
  return *l;
}

void resetLyricsCaches() {
  state().memory.clear();
  state().candidates.clear();
  resetLyricLineSearches();
}

}  // namespace zevo::ui
