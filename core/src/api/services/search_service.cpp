// Search, related tracks, charts, artist pages and query completions over
// the registered providers.
#include <fmt/core.h>

#include <atomic>
#include <ctime>
#include <mutex>
#include <set>

#include "core/components/import/import_resolution.h"
#include "core/components/shared/runtime.h"
#include "core/components/tracks/conversions.h"
#include "core/components/tracks/normalize_track.h"
#include "core/src/api/library/favorites.h"
#include "core/src/api/services/core_services.h"

namespace zevo::core {

namespace {

constexpr std::chrono::milliseconds kDefaultLimit{12'000};
// Zero or less stands for kDefaultLimit.
std::atomic<int64_t> g_limit_ms{0};

// Held while the clock is replaced and while it is read and called.
std::mutex g_clock_mutex;
std::function<std::optional<int64_t>()> g_clock;  // guarded by g_clock_mutex

using Tracks = std::vector<ProviderTrack>;

// A provider call as a task on the core runtime's blocking threads.
template <class F>
auto spawn_provider_call(F fn) {
  return core_runtime().spawn_blocking(std::move(fn));
}

// Joins a provider task within `limit`: its answer, its error as a
// BoxedError, or "source timed out".
template <class T>
Result<T> join_within(TaskHandle<ProviderResult<T>>& task, std::chrono::milliseconds limit) {
  // The answer has three layers, unwrapped from the outside in: no value means the limit passed,
  // then comes a fault of the task, then the provider's own error. Each layer may be read only
  // once the one around it is known to hold a value.
  auto joined = task.join_for(limit);
  if (!joined) return fail(kSourceTimedOut);
  if (!*joined) return fail(error_from_task(joined->error().display()));
  if (!**joined) return fail(error_from_provider((*joined)->error()));
  return std::move(***joined);
}

std::vector<Track> drop_id(std::vector<Track> tracks, std::string_view id) {
  // Compares the id alone; the track's source is not looked at.
  std::erase_if(tracks, [&](const Track& t) { return t.id == id; });
  return tracks;
}

// True for an empty string as well.
bool is_blank(std::string_view s) {
  for (char c : s) {
    if (c != ' ' && c != '\t' && c != '\n' && c != '\r' && c != '\f' && c != '\v') return false;
  }
  return true;
}

}  // namespace

std::chrono::milliseconds source_time_limit() {
  int64_t ms = g_limit_ms.load(std::memory_order_relaxed);
  return ms > 0 ? std::chrono::milliseconds(ms) : kDefaultLimit;
}

void set_source_time_limit(std::chrono::milliseconds limit) {
  g_limit_ms.store(limit.count(), std::memory_order_relaxed);
}

// All searches are started before the first join, so they overlap, and joining in name order keeps
// the result order fixed whichever provider answers first. These joins have no time limit.
Result<std::vector<Track>> search_tracks(std::string_view provider, std::string_view query) {
  std::vector<std::string_view> names;
  if (provider == "all") {
    names = {"soundcloud", "youtube", "bandcamp"};
  } else if (provider == "soundcloud" || provider == "youtube" || provider == "bandcamp") {
    names = {provider};
  }
  std::vector<TaskHandle<ProviderResult<Tracks>>> tasks;
  for (auto name : names) {
    auto p = find_provider(name);
    if (!p) continue;
    tasks.push_back(spawn_provider_call([p, q = std::string(query)] { return p->search(q); }));
  }
  std::vector<Track> out;
  for (auto& task : tasks) {
    auto joined = task.join();
    if (joined && *joined) append_tracks_from_provider(out, std::move(**joined));
  }
  // An unknown provider name, failures everywhere and a search without matches all end in this
  // same error.
  if (out.empty()) return fail(kNothingFound);
  return out;
}

Result<std::vector<Track>> related_from_providers(std::string_view source, std::string_view id) {
  if (source != "youtube" && source != "soundcloud") return fail(fmt::format("no related on {}", source));
  auto p = find_provider(source);
  if (!p) return fail(fmt::format("no related on {}", source));
  // The task owns a copy of the id because the join below can give up at the limit while the call
  // still runs, and the caller's view may be gone by then.
  auto task = spawn_provider_call([p, id = std::string(id)] { return p->related(id); });
  auto list = join_within(task, source_time_limit());
  if (!list) return fail(std::move(list.error()));
  return drop_id(tracks_from_provider(std::move(*list)), id);
}

// Works through ever looser sources: the seed's own related list, those of its two best matches
// elsewhere, then a search for the artist. The steps run one after another, so with the default
// limit the related lookups alone can take 36 s.
Result<std::vector<Track>> related_tracks_body(std::string_view source, std::string_view id) {
  constexpr size_t kEnough = 5;
  auto first = related_from_providers(source, id);
  // Counted after the seed has been removed, so a list of five that contained it falls short.
  if (first && first->size() >= kEnough) return first;

  // A favourite's names are its row's; other tracks', what a provider last
  // answered of them.
  auto info = lists::favorite_names(source, id);
  if (!info) info = remembered_track_info(std::string(source) + ":" + std::string(id));
  if (info) {
    const auto& [title, artist] = *info;
    // The same song elsewhere: its two best scored matches (the seed itself
    // left out), each asked in turn. Run here, not in a runtime task: the
    // searches spawn their own tasks, and a runtime worker blocked on joins
    // would stall the stream proxy.
    auto matches = import::match_across_providers(title, artist, source, id, 0);
    for (size_t i = 0; i < matches.size() && i < 2; ++i) {
      auto other = related_from_providers(matches[i].source, matches[i].id);
      if (other) {
        // The lookup removed the match's own id; this removes the original seed, which the other
        // list may contain.
        auto rest = drop_id(std::move(*other), id);
        if (rest.size() >= kEnough) return rest;
      }
    }
    if (!is_blank(artist)) {
      auto by_artist = search_tracks("all", artist);
      if (by_artist) {
        auto rest = drop_id(std::move(*by_artist), id);
        // The last fallback accepts a single track, where the steps before it ask for kEnough.
        if (!rest.empty()) return rest;
      }
    }
  }
  // No fallback was good enough, so the first answer stands, be it a short list or the error.
  return first;
}

// Time 1200 is slot 2 and base 10, giving words 10, 1, 4 and 7: "dance hits", "pop hits", "drill",
// "rap". Neighbouring slots share no word, and three in a row use all twelve.
std::array<std::string_view, 4> trending_words(int64_t unix_seconds) {
  static constexpr std::string_view kWords[12] = {"hip hop", "pop hits", "phonk", "house", "drill", "r&b",
                                                  "techno", "rap", "lofi", "edm", "dance hits", "indie"};
  uint64_t slot = unix_seconds > 0 ? static_cast<uint64_t>(unix_seconds) / 600 : 0;
  // Reducing the slot before multiplying keeps the product small for any time.
  uint64_t base = (5 * (slot % 12)) % 12;
  return {kWords[base % 12], kWords[(base + 3) % 12], kWords[(base + 6) % 12], kWords[(base + 9) % 12]};
}

void set_trending_clock(std::function<std::optional<int64_t>()> clock) {
  std::lock_guard lock(g_clock_mutex);
  g_clock = std::move(clock);
}

namespace {

int64_t trending_now() {
  {
    std::lock_guard lock(g_clock_mutex);
    // The clock runs with the mutex held, so it must not call set_trending_clock. A clock that
    // answers nothing counts as time 0.
    if (g_clock) return g_clock().value_or(0);
  }
  std::time_t t = std::time(nullptr);
  return t < 0 ? 0 : static_cast<int64_t>(t);
}

// Every join waits at most until `deadline`; the whole lookup is thus one
// limited unit without parking a runtime worker on blocking joins.
Result<std::vector<Track>> trending_lookup(const ProviderPtr& sc, std::chrono::steady_clock::time_point deadline) {
  constexpr size_t kEnough = 10;
  auto left = [&] {
    auto d = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    // Past the deadline a join gets a zero wait, not a negative one.
    return std::max(d, std::chrono::milliseconds(0));
  };
  auto charts_task = spawn_provider_call([sc] { return sc->charts(); });
  auto charts = charts_task.join_for(left());
  if (!charts) return fail(kSourceTimedOut);
  if (!*charts) return fail(error_from_task((*charts).error().display()));
  // A provider error counts as empty charts and leads on to the genre searches; only a timeout or
  // a task fault ends the lookup here.
  Tracks taken = **charts ? std::move(***charts) : Tracks{};
  if (taken.size() >= kEnough) return tracks_from_provider(std::move(taken));

  auto words = trending_words(trending_now());
  std::vector<TaskHandle<ProviderResult<Tracks>>> tasks;
  for (auto w : words) tasks.push_back(spawn_provider_call([sc, q = std::string(w)] { return sc->search(q); }));
  std::vector<Tracks> lists;
  for (auto& t : tasks) {
    auto joined = t.join_for(left());
    // One search that misses the deadline fails the whole lookup, even when charts tracks are in
    // hand. A search that answers with an error merely adds an empty list.
    if (!joined) return fail(kSourceTimedOut);
    lists.push_back(*joined && **joined ? std::move(***joined) : Tracks{});
  }
  std::set<std::string> seen;
  // Seeding the set with the charts' ids keeps a search from repeating them.
  for (const auto& t : taken) seen.insert(t.external_id);
  size_t longest = 0;
  for (const auto& l : lists) longest = std::max(longest, l.size());
  // Takes rank 0 of every list, then rank 1, and so on: lists (a, b) and (a, c) give a, b, c.
  for (size_t i = 0; i < longest; ++i) {
    for (auto& l : lists) {
      if (i >= l.size()) continue;
      if (!seen.insert(l[i].external_id).second) continue;
      taken.push_back(std::move(l[i]));
    }
  }
  return tracks_from_provider(std::move(taken));
}

}  // namespace

Result<std::vector<Track>> trending_tracks_body() {
  auto sc = find_provider("soundcloud");
  if (!sc) return fail(error_from_provider(ProviderError::network("SoundCloud: provider not available")));
  // The deadline is fixed once for charts and searches together: if the charts take 9 of 12 s, the
  // searches have 3 s left.
  return trending_lookup(sc, std::chrono::steady_clock::now() + source_time_limit());
}

// Calls the provider on the calling thread without a time limit; artist_info wraps it in a
// blocking task.
ProviderResult<ArtistPage> artist_page_task(std::string_view provider, std::string_view name,
                                            std::optional<std::string> artist_id) {
  bool youtube = provider == "youtube";
  auto p = find_provider(youtube ? "youtube" : "soundcloud");
  if (!p)
    return std::unexpected(
        ProviderError::not_found(youtube ? "YouTube Music: provider not available" : "SoundCloud: provider not available"));
  return p->artist_page(name, artist_id);
}

// Also runs on the calling thread. Unlike the artist page, a missing provider is reported as a
// network error.
ProviderResult<std::vector<std::string>> suggestions_task(std::string_view query) {
  auto p = find_provider("soundcloud");
  if (!p) return std::unexpected(ProviderError::network("SoundCloud: provider not available"));
  return p->suggestions(query);
}

}  // namespace zevo::core
