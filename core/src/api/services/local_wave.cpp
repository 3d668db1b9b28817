#include "core/src/api/services/local_wave.h"

#include <algorithm>
#include <atomic>
#include <map>
#include <random>

#include "core/components/db/library.h"
#include "core/components/shared/runtime.h"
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

void set_wave_lookup_deadline(std::chrono::milliseconds d) { g_deadline_ms.store(d.count()); }

std::vector<Track> merge_wave_lists(std::vector<std::vector<Track>> lists, std::set<std::string> skip) {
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

Result<std::vector<Track>> build_local_wave() {
  auto favourites = lists::list_favorite_tracks();
  std::vector<Track> favs = favourites ? std::move(*favourites) : std::vector<Track>{};
  auto followed = lists::load_followed_artists();

  std::vector<std::pair<std::string, std::string>> seeds;
  for (const auto& f : favs) seeds.emplace_back(f.source, f.id);
  if (!favs.empty() && !followed.empty()) {
    std::map<std::pair<std::string, std::string>, std::string> first_of_artist;
    for (const auto& f : favs) {
      if (!f.artist.empty()) first_of_artist.try_emplace({f.source, f.artist}, f.id);
    }
    for (const auto& a : followed) {
      if (a.name.empty()) continue;
      if (auto it = first_of_artist.find({a.source, a.name}); it != first_of_artist.end())
        seeds.emplace_back(a.source, it->second);
    }
  }
  if (seeds.empty()) return trending_tracks_body();

  std::random_device rd;
  std::mt19937_64 rng(rd());
  std::shuffle(seeds.begin(), seeds.end(), rng);
  if (seeds.size() > kMaxSeeds) seeds.resize(kMaxSeeds);

  std::set<std::string> skip;
  for (const auto& f : favs) skip.insert(f.key());

  // The lookups run at once, each on a waiting thread of its own (they wait
  // on provider tasks themselves); each may take until the common deadline.
  auto deadline = std::chrono::steady_clock::now() + lookup_deadline();
  std::vector<TaskHandle<Result<std::vector<Track>>>> tasks;
  for (const auto& [source, id] : seeds)
    tasks.push_back(spawn_waiting([source, id] { return related_tracks_body(source, id); }));
  std::vector<std::vector<Track>> lists_in_seed_order;
  for (auto& t : tasks) {
    auto left = std::max(std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()),
                         std::chrono::milliseconds(0));
    auto joined = t.join_for(left);
    if (joined && *joined) lists_in_seed_order.push_back(std::move(**joined));
  }
  for (const auto& k : lists::load_not_interested()) skip.insert(k);
  auto result = merge_wave_lists(std::move(lists_in_seed_order), std::move(skip));
  if (result.empty()) return trending_tracks_body();

  std::vector<Track> head(result.begin(), result.begin() + std::min(result.size(), lists::kWaveCacheLimit));
  if (db::library_is_open()) (void)db::settings_set(lists::kWaveCacheKey, lists::encode_wave_cache(head));
  return result;
}

namespace api {
Result<TrackList> make_wave() { return build_local_wave(); }
}  // namespace api

}  // namespace zevo::core
