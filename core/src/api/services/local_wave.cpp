#include "core/src/api/services/local_wave.h"

#include <algorithm>
#include <atomic>
#include <map>
#include <optional>
#include <random>

#include "core/components/db/library.h"
#include "core/components/shared/runtime.h"
#include "core/components/tracks/normalize_track.h"
#include "core/src/api/bodies.h"
#include "core/src/api/library/favorites.h"
#include "core/src/api/library/lists.h"
#include "core/src/api/services/core_services.h"
#include "core/src/api/services/waiting_task.h"

namespace zevo::core {

namespace {
constexpr size_t kMaxSeeds = 6;
constexpr std::chrono::milliseconds kDeadline{6000};
std::atomic<int64_t> g_deadline_ms{0};

std::chrono::milliseconds lookup_deadline() {
  int64_t ms = g_deadline_ms.load(std::memory_order_relaxed);
  return ms > 0 ? std::chrono::milliseconds(ms) : kDeadline;
}
}  // namespace

void set_wave_lookup_deadline(std::chrono::milliseconds d) {
  g_deadline_ms.store(d.count());
}

std::vector<Track> merge_wave_lists(std::vector<std::vector<Track>> lists,
                                    std::set<std::string> skip) {
  std::vector<Track> out;
  size_t longest = 0;
  for (const auto& l : lists) longest = std::max(longest, l.size());
  for (size_t r = 0; r < longest; ++r) {
    for (auto& l : lists) {
      if (r >= l.size()) continue;
      if (!skip.insert(l[r].key()).second) continue;  // a favourite, not interesting, or taken
      out.push_back(std::move(l[r]));
    }
  }
  return out;
}

namespace {

// What a wave keeps of the favourites while its lookups run: the seeds
// only. It reads them in one scan of the rows and keeps nothing of each
// (thousands of keys or records, whose memory the core's threads would keep
// after); the favourites among the found tracks are looked up once they
// are in.
using WaveSeeds = std::vector<std::pair<std::string, std::string>>;

// Orders (source, name) pairs of strings and of views alike, so a row's
// views find an entry without a copy.
struct PairLess {
  using is_transparent = void;
  template <class A, class B>
  bool operator()(const A& a, const B& b) const {
    using View = std::pair<std::string_view, std::string_view>;
    return View(a.first, a.second) < View(b.first, b.second);
  }
};

WaveSeeds wave_seeds() {
  // Every favourite is a candidate, and a followed artist's first favourite
  // (in the order shown) once more; up to kMaxSeeds are drawn at random.
  const auto followed = lists::load_followed_artists();
  std::set<std::pair<std::string, std::string>, PairLess> followed_names;
  for (const auto& a : followed)
    if (!a.name.empty()) followed_names.emplace(a.source, a.name);
  struct Seed {
    std::string source, id, title, artist;
  };
  struct First {
    size_t rank, row;
    Seed seed;
  };
  std::map<std::pair<std::string, std::string>, First, PairLess> first_of_artist;

  std::random_device rd;
  std::mt19937_64 rng(rd());
  // A uniform draw over the candidates as they come (reservoir sampling).
  std::vector<Seed> drawn;
  size_t offered = 0;
  auto slot = [&]() -> std::optional<size_t> {
    const size_t n = offered++;
    if (n < kMaxSeeds) {
      drawn.emplace_back();
      return n;
    }
    const size_t r = std::uniform_int_distribution<size_t>(0, n)(rng);
    return r < kMaxSeeds ? std::optional<size_t>(r) : std::nullopt;
  };

  WaveSeeds out;
  size_t row = 0;
  auto scanned = lists::scan_favorite_rows([&](const db::FavoriteView& f, size_t rank) {
    const std::string_view artist = f.artist.value_or(std::string_view());
    auto seed = [&] {
      return Seed{std::string(f.provider_id), std::string(f.external_id), std::string(f.title),
                  std::string(artist)};
    };
    if (auto at = slot()) drawn[*at] = seed();
    if (!artist.empty() && followed_names.contains(std::pair(f.provider_id, artist))) {
      auto it = first_of_artist.find(std::pair(f.provider_id, artist));
      if (it == first_of_artist.end())
        first_of_artist.emplace(std::pair(std::string(f.provider_id), std::string(artist)),
                                First{rank, row, seed()});
      else if (std::pair(rank, row) < std::pair(it->second.rank, it->second.row))
        it->second = First{rank, row, seed()};
    }
    ++row;
  });
  if (!scanned) return {};
  for (const auto& a : followed) {
    if (a.name.empty()) continue;
    if (auto it = first_of_artist.find(std::pair(a.source, a.name)); it != first_of_artist.end())
      if (auto at = slot()) drawn[*at] = it->second.seed;
  }
  std::shuffle(drawn.begin(), drawn.end(), rng);
  for (auto& s : drawn) {
    // The related lookups fall back on what the listing names of a seed.
    remember_track_info(s.source, s.id, s.title, s.artist);
    out.emplace_back(std::move(s.source), std::move(s.id));
  }
  return out;
}

// Drops the favourites from the found tracks (a few hundred at most), each
// looked up in the favourites' key. A track the library cannot answer for
// goes too: with none left the charts answer, as they do when the
// favourites cannot be read for seeds.
void without_favourites(std::vector<Track>& found) {
  auto lib = db::lock_library();
  if (!lib) {
    found.clear();
    return;
  }
  std::erase_if(found, [&](const Track& t) {
    auto liked = lib->db().has_favorite(t.source, t.id);
    return !liked || *liked;
  });
}

}  // namespace

Result<std::vector<Track>> build_local_wave() {
  const WaveSeeds seeds = wave_seeds();
  if (seeds.empty()) return trending_tracks_body();

  // The lookups run at once, each on a waiting thread of its own (they wait
  // on provider tasks themselves); each may take until the common deadline.
  auto deadline = std::chrono::steady_clock::now() + lookup_deadline();
  std::vector<TaskHandle<Result<std::vector<Track>>>> tasks;
  for (const auto& [source, id] : seeds)
    tasks.push_back(spawn_waiting([source, id] { return related_tracks_body(source, id); }));
  std::vector<std::vector<Track>> lists_in_seed_order;
  for (auto& t : tasks) {
    auto left = std::max(std::chrono::duration_cast<std::chrono::milliseconds>(
                             deadline - std::chrono::steady_clock::now()),
                         std::chrono::milliseconds(0));
    auto joined = t.join_for(left);
    if (joined && *joined) lists_in_seed_order.push_back(std::move(**joined));
  }
  std::set<std::string> skip;
  for (const auto& k : lists::load_not_interested()) skip.insert(k);
  auto result = merge_wave_lists(std::move(lists_in_seed_order), std::move(skip));
  without_favourites(result);
  if (result.empty()) return trending_tracks_body();

  std::vector<Track> head(result.begin(),
                          result.begin() + std::min(result.size(), lists::kWaveCacheLimit));
  if (db::library_is_open())
    (void)db::settings_set(lists::kWaveCacheKey, lists::encode_wave_cache(head));
  return result;
}

namespace api {
Result<TrackList> make_wave() {
  return build_local_wave();
}
}  // namespace api

}  // namespace zevo::core
