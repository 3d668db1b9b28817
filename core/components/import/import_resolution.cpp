/*
 * Searches providers for an imported entry, ranks the hits and probes streams until one resolves.
 * match_imported_track is the full path, with pacing and a transliterated second search, while
 * match_across_providers only ranks the results of two parallel searches. Each search or probe
 * runs as a runtime task joined under a limit from match_limits. Backend, limits, clock and
 * YouTube pacing are process-wide; the first two are copied out under a mutex, so no lock is held
 * while a provider works.
 */
#include "core/components/import/import_resolution.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <thread>

#include "core/components/import/match_text.h"
#include "core/components/proxy/stream_resolution_cache.h"
#include "core/components/shared/runtime.h"
#include "core/components/shared/text_helpers.h"
#include "core/components/tracks/conversions.h"

namespace zevo::core::import {

namespace {

class SteadyClock final : public ImportClock {
 public:
  time_point now() override { return std::chrono::steady_clock::now(); }
  void sleep_for(std::chrono::milliseconds d) override { std::this_thread::sleep_for(d); }
};

SteadyClock g_steady;
// Does not own its target: an installed clock belongs to whoever set it.
std::atomic<ImportClock*> g_clock{&g_steady};

std::mutex g_config_mutex;
MatchBackend g_backend;      // guarded by g_config_mutex; empty members: default
MatchLimits g_limits;        // guarded by g_config_mutex

// Pacing state shared by every resolution in the process.
std::atomic<uint32_t> g_youtube_failures{0};
std::mutex g_pause_mutex;
// Empty means YouTube is not resting. The failure counter is separate, and the end of a pause does
// not reset it.
std::optional<ImportClock::time_point> g_pause_until;  // guarded by g_pause_mutex

// Merges member by member, so replacing only search leaves the default stream check in use. The
// result is a copy, and a later set_match_backend does not affect calls that already hold one.
MatchBackend current_backend() {
  MatchBackend def = default_match_backend();
  std::lock_guard lock(g_config_mutex);
  if (g_backend.search) def.search = g_backend.search;
  if (g_backend.stream_resolves) def.stream_resolves = g_backend.stream_resolves;
  return def;
}

// True when YouTube is resting now; clears a pause that has passed.
bool youtube_skipped() {
  const auto now = import_clock().now();
  std::lock_guard lock(g_pause_mutex);
  if (!g_pause_until) return false;
  if (now < *g_pause_until) return true;
  // Only the pause goes. The counter stays at 2 or more, so the next failure starts a new pause at
  // once, while a success sets it to 0.
  g_pause_until.reset();
  return false;
}

}  // namespace

ImportClock& import_clock() { return *g_clock.load(); }
void set_import_clock(ImportClock* clock) { g_clock.store(clock ? clock : &g_steady); }

MatchBackend default_match_backend() {
  MatchBackend b;
  b.search = [](std::string_view provider, std::string_view text) -> ProviderResult<std::vector<ProviderTrack>> {
    const std::string_view id = provider == "youtube" ? std::string_view("youtube") : std::string_view("soundcloud");
    ProviderPtr p = find_provider(id);
    if (!p) return std::unexpected(ProviderError::not_found("no provider for " + std::string(id)));
    return p->search(text);
  };
  b.stream_resolves = [](const Track& t) { return resolve_stream(t.source, t.id).has_value(); };
  return b;
}

void set_match_backend(MatchBackend backend) {
  std::lock_guard lock(g_config_mutex);
  g_backend = std::move(backend);
}

MatchLimits match_limits() {
  std::lock_guard lock(g_config_mutex);
  return g_limits;
}

void set_match_limits(MatchLimits limits) {
  std::lock_guard lock(g_config_mutex);
  g_limits = limits;
}

Result<std::vector<Track>> search_import_candidates(std::string_view text, std::string_view provider) {
  const bool youtube = provider == "youtube";
  const auto limits = match_limits();
  const auto limit = youtube ? limits.youtube_search : limits.other_search;
  auto search = current_backend().search;
  // The task owns copies of both strings and of the function, because the caller stops waiting at
  // the limit and its views may be gone by then.
  auto task = core_runtime().spawn_blocking(
      [search, provider = std::string(provider), text = std::string(text)] { return search(provider, text); });
  auto joined = task.join_for(limit);
  // Three layers are opened in turn: no value means the limit passed, the next holds a fault of
  // the task, and the innermost the provider's own error.
  if (!joined) return fail(std::string(youtube ? "youtube" : provider) + " search timeout");
  if (!*joined) return fail(std::move(joined->error()));
  if (!**joined) return fail(error_from_provider((**joined).error()));
  return tracks_from_provider(std::move(***joined));
}

bool is_candidate_playable(const Track& track) {
  const auto limits = match_limits();
  const auto limit = track.source == "youtube" ? limits.youtube_stream : limits.other_stream;
  auto check = current_backend().stream_resolves;
  auto task = core_runtime().spawn_blocking([check, track] { return check(track); });
  auto joined = task.join_for(limit);
  // A timeout, a fault of the task and a plain "no" all count as not playable.
  return joined && *joined && **joined;
}

std::optional<Track> pick_playable_candidate(const std::vector<Track>& ranked) {
  // The first track's source sets the count for the whole list. Checks run one after another, so
  // with the default limits a YouTube list can take 3 x 7 = 21 seconds and a SoundCloud list 6 x
  // 10 = 60.
  const size_t n = (!ranked.empty() && ranked.front().source == "soundcloud") ? 6 : 3;
  for (size_t i = 0; i < ranked.size() && i < n; ++i)
    if (is_candidate_playable(ranked[i])) return ranked[i];
  return std::nullopt;
}

void note_youtube_failure() {
  // fetch_add answers the count before this failure: 0 for the first, which only counts, and 1 for
  // the second, which starts the pause. Each later failure sets the end anew, by default 90
  // seconds from now.
  if (g_youtube_failures.fetch_add(1) == 0) return;
  const auto until = import_clock().now() + match_limits().youtube_pause;
  std::lock_guard lock(g_pause_mutex);
  g_pause_until = until;
}

void reset_youtube_pacing() {
  g_youtube_failures.store(0);
  std::lock_guard lock(g_pause_mutex);
  g_pause_until.reset();
}

uint32_t youtube_consecutive_failures() { return g_youtube_failures.load(); }

bool youtube_paused() {
  // Unlike youtube_skipped, this leaves a pause that has passed in place, so asking changes
  // nothing.
  const auto now = import_clock().now();
  std::lock_guard lock(g_pause_mutex);
  return g_pause_until && now < *g_pause_until;
}

std::string import_search_text(std::string_view title, std::string_view artist) {
  auto names = split_artist_names(artist);
  const std::string first = names.empty() ? std::string() : names.front();
  return std::string(trim_white_space(first + " " + std::string(title)));
}

Result<std::optional<Track>> match_imported_track(std::string_view title, std::string_view artist,
                                                  double duration_sec) {
  // Builds the same text as import_search_text, but keeps the first artist name for the
  // transliterated search at the end.
  auto names = split_artist_names(artist);
  const std::string first = names.empty() ? std::string() : names.front();
  const std::string text = std::string(trim_white_space(first + " " + std::string(title)));
  // Nothing to search for counts as "not found", not as an error, so the caller has no reason to
  // try again.
  if (text.empty()) return std::optional<Track>{};

  std::optional<BoxedError> youtube_error;
  // True once YouTube has given a usable search result, even if no track came of it. A later
  // SoundCloud failure then means "not found" instead of an error.
  bool youtube_answered = false;
  if (!youtube_skipped()) {
    auto found = search_import_candidates(text, "youtube");
    if (!found) {
      note_youtube_failure();
      youtube_error = std::move(found.error());
    } else {
      auto ranked = rank_import_candidates(std::move(*found), title, artist, duration_sec);
      if (ranked.empty()) {
        // The search worked and just had nothing fitting, so the run of failures ends here.
        g_youtube_failures.store(0);
        youtube_answered = true;
      } else if (auto pick = pick_playable_candidate(ranked)) {
        g_youtube_failures.store(0);
        return pick;
      } else {
        // Matching tracks of which none plays count towards the pause like a failed search, yet
        // the search itself did answer.
        note_youtube_failure();
        youtube_answered = true;
      }
    }
  }

  auto sc = search_import_candidates(text, "soundcloud");
  if (!sc) {
    // Without any YouTube answer the entry is still undecided, so an error goes out: YouTube's own
    // if it was asked, SoundCloud's if it was resting.
    if (youtube_answered) return std::optional<Track>{};
    if (youtube_error) return fail(std::move(*youtube_error));
    return fail(std::move(sc.error()));
  }
  if (auto pick = pick_playable_candidate(rank_import_candidates(std::move(*sc), title, artist, duration_sec)))
    return pick;

  if (first.empty()) return std::optional<Track>{};
  const std::string latin = transliterate_cyrillic(first);
  // An unchanged name would only repeat the search just made.
  if (latin == first) return std::optional<Track>{};
  auto retry = search_import_candidates(std::string(trim_white_space(latin + " " + std::string(title))), "soundcloud");
  // SoundCloud has already answered the first search, so a failure of this extra one is not
  // reported as an error.
  if (!retry) return std::optional<Track>{};
  // Only the search text used the Latin name; ranking still compares with the artist as imported.
  return pick_playable_candidate(rank_import_candidates(std::move(*retry), title, artist, duration_sec));
}

std::optional<Track> resolve_imported_track(std::string_view title, std::string_view artist, double duration_sec) {
  auto r = match_imported_track(title, artist, duration_sec);
  if (!r) return std::nullopt;
  return *r;
}

std::vector<Track> match_across_providers(std::string_view title, std::string_view artist,
                                          std::string_view skip_source, std::string_view skip_id,
                                          double duration_sec) {
  const std::string text = import_search_text(title, artist);
  if (text.empty()) return {};
  // Both searches at once: the SoundCloud one from a thread of its own.
  std::optional<Result<std::vector<Track>>> sc;
  // The thread writes sc and reads text by reference, so it must be joined before sc is read or
  // the function returns.
  std::thread sc_thread([&] { sc.emplace(search_import_candidates(text, "soundcloud")); });
  auto yt = search_import_candidates(text, "youtube");
  sc_thread.join();

  std::vector<std::pair<int32_t, Track>> kept;
  auto take = [&](Result<std::vector<Track>>& list) {
    // A failed search just adds nothing; if both fail, the result is empty.
    if (!list) return;
    for (auto& t : *list)
      if (auto score = accept_match_candidate(skip_source, skip_id, title, artist, duration_sec, t))
        kept.emplace_back(*score, std::move(t));
  };
  take(yt);
  take(*sc);
  // Equal scores keep the order in which they were taken, so YouTube tracks stay ahead of
  // SoundCloud ones with the same score.
  std::stable_sort(kept.begin(), kept.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
  std::vector<Track> out;
  for (size_t i = 0; i < kept.size() && i < 4; ++i) out.push_back(std::move(kept[i].second));
  return out;
}

}  // namespace zevo::core::import
