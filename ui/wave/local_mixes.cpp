// The mixes the device makes without the service: a stand-in for the
// service mixes, the most played tracks of the last month and the liked
// tracks not played for two weeks. Orders are seeded by the day.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <map>

#include "toolkit/async/combinators.h"
#include "ui/service/json_text.h"
#include "ui/service/text_util.h"
#include "ui/wave/wave_builder.h"

namespace zevo::ui {
namespace {

constexpr std::size_t kMixTracks = 30;
constexpr long long kMonthMs = 2'592'000'000LL;
constexpr long long kTwoWeeksMs = 1'209'600'000LL;

bool contains(const std::string& s, const char* part) {
  return s.find(part) != std::string::npos;
}

long long atOf(const Json& e) {
  auto it = e.find("at");
  if (it == e.end() || !it->is_number()) return 0;
  const double v = it->get<double>();
  return std::isfinite(v) ? static_cast<long long>(v) : 0;
}

// The keys of `pool` that are among the favourites: the pool is short, the
// favourites may be thousands, so only the pool's keys are kept.
std::set<std::string> familiarKeys(const std::vector<Track>& pool,
                                   const SharedTrackList& favourites) {
  std::set<std::string> poolKeys, familiar;
  for (const auto& t : pool) poolKeys.insert(trackKey(t));
  for (const auto& f : favourites)
    if (std::string k = trackKey(f); poolKeys.count(k)) familiar.insert(std::move(k));
  return familiar;
}

// dedupeTracks over addresses.
std::vector<const Track*> dedupePointers(const std::vector<const Track*>& tracks) {
  std::vector<const Track*> out;
  std::set<std::string> seen;
  for (const Track* t : tracks) {
    if (t->source.empty() || t->id.empty()) continue;
    if (seen.insert(trackKey(*t)).second) out.push_back(t);
  }
  return out;
}

}  // namespace

kit::Task<std::vector<Track>> WaveBuilder::localMix(std::string mixKey) {
  try {
    auto candidates = [](WaveService* w) -> kit::Task<std::vector<Track>> {
      try {
        co_return co_await w->localWaveCandidates(std::chrono::milliseconds(950), 24);
      } catch (...) {
      }
      co_return {};
    };
    kit::Future<SharedTrackList> favouritesRead = kit::start(favouritesOrEmpty());
    std::vector<kit::Task<std::vector<Track>>> sources;
    sources.push_back(readWaveCache());
    sources.push_back(cachedWaveOrEmpty());
    sources.push_back(candidates(&wave()));
    std::vector<std::vector<Track>> got = co_await kit::when_all(std::move(sources));
    const SharedTrackList favourites = co_await std::move(favouritesRead);
    const std::vector<Track>& stored = got[0];
    const std::vector<Track>& cached = got[1];
    const std::uint64_t seed = stableTextHash(todayKey() + ":" + mixKey);
    std::uint64_t rng = seed;

    std::vector<Track> all = got[2];
    all.insert(all.end(), stored.begin(), stored.end());
    all.insert(all.end(), cached.begin(), cached.end());
    const std::vector<Track> pool = dedupeTracks(all);
    const std::set<std::string> familiar = familiarKeys(pool, favourites);
    std::vector<Track> unfamiliar;
    for (const auto& t : pool)
      if (!familiar.count(trackKey(t))) unfamiliar.push_back(t);

    std::vector<Track> result;
    if (contains(mixKey, "dejavu") || contains(mixKey, "fresh")) {
      result = unfamiliar.size() >= 12 ? unfamiliar : pool;
      seededShuffle(result, rng);
    } else if (contains(mixKey, "daily")) {
      std::vector<Track> a = pool;
      std::vector<const Track*> b = trackPointers(favourites);
      seededShuffle(a, rng);
      std::uint64_t second = seed ^ 0x11;
      seededShuffle(b, second);
      std::set<std::string> seen;
      auto take = [&](const Track& t) {
        if (seen.insert(trackKey(t)).second) result.push_back(t);
      };
      std::size_t i = 0, j = 0;
      while (result.size() < 60 && (i < a.size() || j < b.size())) {
        for (int k = 0; k < 3 && i < a.size() && result.size() < 60; ++k) take(a[i++]);
        if (j < b.size() && result.size() < 60) take(*b[j++]);
      }
    } else {
      std::vector<const Track*> both = trackPointers(pool);
      for (const auto& f : favourites) both.push_back(&f);
      std::vector<const Track*> kept = dedupePointers(both);
      seededShuffle(kept, rng);
      result = copyTracks(kept, kMixTracks);
    }
    if (result.empty() && !favourites.empty()) {
      std::vector<const Track*> shuffled = trackPointers(favourites);
      seededShuffle(shuffled, rng);
      result = copyTracks(shuffled, kMixTracks);
    }
    if (result.size() > kMixTracks) result.resize(kMixTracks);
    co_return co_await filterNotInterested(std::move(result));
  } catch (...) {
  }
  co_return {};
}

kit::Task<std::vector<Track>> WaveBuilder::onRepeatTracks() {
  try {
    const long long now = nowMs();
    std::map<std::string, long long> counts, lastPlay;
    std::map<std::string, Json> info;
    std::vector<std::string> order;  // first appearance, for a stable sort
    auto count = [&](const std::string& key, long long played, const Json& map, bool replace) {
      if (!counts.count(key)) order.push_back(key);
      counts[key] += 1;
      lastPlay[key] = std::max(lastPlay[key], played);
      if (replace || !info.count(key)) info[key] = map;
    };
    const std::vector<Json> log = co_await wave().readListenLog();
    long long undated = 0;
    for (const auto& e : log) {
      if (!e.is_object()) continue;
      const long long at = atOf(e);
      if (at > 0 && at < now - kMonthMs) continue;
      const std::string source(text::trim(jsonText(e, "s"))), id(text::trim(jsonText(e, "i")));
      if (source.empty() || id.empty()) continue;
      Json map{{"source", source},
               {"id", id},
               {"title", jsonText(e, "t")},
               {"artist", jsonText(e, "a")},
               {"duration_sec", 0.0}};
      if (auto w = e.find("w"); w != e.end() && w->is_string()) map["artwork"] = *w;
      if (auto d = e.find("d"); d != e.end() && d->is_number())
        map["duration_sec"] = d->get<double>();
      count(source + ":" + id, at >= 1 ? at : undated + 1, map, true);
      if (at < 1) undated += 1;
    }
    if (counts.empty()) {
      std::vector<Json> recent;
      try {
        recent = (co_await wave().recentListens(400)).recent;
      } catch (...) {
      }
      long long j = static_cast<long long>(recent.size());
      for (const auto& r : recent) {
        const std::string source(text::trim(jsonText(r, "source"))),
            id(text::trim(jsonText(r, "id")));
        if (source.empty() || id.empty()) continue;
        Json map = r;
        map["source"] = source;
        map["id"] = id;
        count(source + ":" + id, j, map, false);
        j -= 1;
      }
    }
    if (counts.empty()) co_return {};
    std::stable_sort(order.begin(), order.end(), [&](const std::string& a, const std::string& b) {
      if (counts[a] != counts[b]) return counts[a] > counts[b];
      return lastPlay[a] > lastPlay[b];
    });
    if (order.size() > 36) order.resize(36);
    std::vector<Json> maps;
    for (const auto& k : order) maps.push_back(info[k]);
    std::vector<Track> tracks = co_await resolveMaps(maps);
    if (tracks.size() > kMixTracks) tracks.resize(kMixTracks);
    co_return co_await filterNotInterested(std::move(tracks));
  } catch (...) {
  }
  co_return {};
}

kit::Task<std::vector<Track>> WaveBuilder::capsuleTracks() {
  try {
    const SharedTrackList favourites = co_await favouritesOrEmpty();
    if (favourites.empty()) co_return {};
    // Listen-log times are epoch milliseconds: two weeks in milliseconds.
    const long long cutoff = nowMs() - kTwoWeeksMs;
    // Played when either record saw it: the history keeps each track's last
    // listen after the capped log has let it go.
    std::set<std::string> played;
    auto addPlayed = [&](const std::vector<Json>& entries) {
      for (const auto& e : entries) {
        if (!e.is_object()) continue;
        const std::string s = jsonText(e, "s"), i = jsonText(e, "i");
        if (!s.empty() && !i.empty() && atOf(e) >= cutoff) played.insert(s + ":" + i);
      }
    };
    addPlayed(co_await wave().readListenHistory());
    addPlayed(co_await wave().readListenLog());
    // Addresses into the shared favourites, the newest first.
    std::vector<const Track*> ordered;
    ordered.reserve(favourites.size());
    for (auto it = favourites.list().rbegin(); it != favourites.list().rend(); ++it)
      ordered.push_back(&*it);
    std::vector<const Track*> forgotten;
    for (const Track* t : ordered)
      if (!played.count(trackKey(*t))) forgotten.push_back(t);
    if (forgotten.empty()) {
      const std::size_t n = std::max<std::size_t>(1, (ordered.size() + 1) / 2);
      forgotten.assign(ordered.begin(), ordered.begin() + std::min(n, ordered.size()));
    }
    std::uint64_t rng = stableTextHash(todayKey()) ^ 0x5A17;
    seededShuffle(forgotten, rng);
    co_return co_await filterNotInterested(copyTracks(forgotten, kMixTracks));
  } catch (...) {
  }
  co_return {};
}

}  // namespace zevo::ui
