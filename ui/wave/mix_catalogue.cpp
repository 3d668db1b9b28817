// The six generated mixes of the home page: their texts, covers and
// loaders, the builds raced against the device's own recipes, and the
// warm-up that builds the day's stale mixes in the background.
#include <algorithm>
#include <chrono>
#include <ctime>

#include "toolkit/async/combinators.h"
#include "ui/service/api_client.h"
#include "ui/wave/wave_builder.h"

namespace zevo::ui {
namespace {

constexpr auto kBuildRace = std::chrono::milliseconds(1400);
constexpr auto kWarmUpDelay = std::chrono::milliseconds(1200);
constexpr std::size_t kMixTracks = 30;

bool contains(const std::string& s, const char* part) {
  return s.find(part) != std::string::npos;
}

// The warm-up order: daily, the moment's, dejavu, the rest.
int warmRank(const std::string& key) {
  if (contains(key, "daily")) return 0;
  if (key.rfind("moment_", 0) == 0) return 1;
  if (contains(key, "dejavu")) return 2;
  return 3;
}

std::uint64_t splitMix(std::uint64_t& state) {
  std::uint64_t z = (state += 0x9E3779B97F4A7C15ULL);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  return z ^ (z >> 31);
}

}  // namespace

kit::Task<void> loadIgnoringFailure(std::function<kit::Task<std::vector<Track>>()> load) {
  if (!load) co_return;
  try {
    (void)co_await load();
  } catch (...) {
  }
}

MomentOfDay momentOfDay(int h) {
  if (h >= 6 && h <= 10)
    return {"moment_morning", "Утренний заряд", "Лёгкий старт и бодрый ритм на утро", "wb_sunny",
            2};
  if (h >= 11 && h <= 16)
    return {"moment_focus", "Фокус дня", "Спокойный поток для дел и концентрации", "headphones", 3};
  if (h >= 17 && h <= 21)
    return {"moment_evening", "Вечерний чилл", "Тёплые треки, чтобы выдохнуть после дня",
            "nights_stay", 3};
  return {"moment_night", "Ночной драйв", "Глубокий звук и огни ночного города", "dark_mode", 4};
}

std::vector<std::string> mixCoverPicker(const std::vector<Track>& tracks, std::size_t offset,
                                        const std::vector<std::string>& pool) {
  std::vector<std::string> own = distinctArtworkUrls(tracks, 4);
  if (!own.empty() || pool.empty()) return own;
  std::vector<std::string> out;
  const std::size_t n = std::min<std::size_t>(4, pool.size());
  for (std::size_t i = 0; i < n; ++i) out.push_back(pool[(offset + i) % pool.size()]);
  return out;
}

std::uint64_t stableTextHash(std::string_view text) {
  std::uint64_t h = 0xcbf29ce484222325ULL;
  for (unsigned char c : text) {
    h ^= c;
    h *= 0x100000001b3ULL;
  }
  return h;
}

namespace {

template <class T>
void shuffleSeeded(std::vector<T>& items, std::uint64_t& state) {
  for (std::size_t i = items.size(); i > 1; --i) {
    const std::size_t j = static_cast<std::size_t>(splitMix(state) % i);
    std::swap(items[i - 1], items[j]);
  }
}

}  // namespace

void seededShuffle(std::vector<Track>& tracks, std::uint64_t& state) {
  shuffleSeeded(tracks, state);
}

void seededShuffle(std::vector<const Track*>& tracks, std::uint64_t& state) {
  shuffleSeeded(tracks, state);
}

std::vector<const Track*> trackPointers(const std::vector<Track>& tracks) {
  std::vector<const Track*> out;
  out.reserve(tracks.size());
  for (const auto& t : tracks) out.push_back(&t);
  return out;
}

std::vector<Track> copyTracks(const std::vector<const Track*>& picked, std::size_t limit) {
  std::vector<Track> out;
  out.reserve(std::min(limit, picked.size()));
  for (const Track* t : picked) {
    if (out.size() >= limit) break;
    out.push_back(*t);
  }
  return out;
}

MomentOfDay WaveBuilder::currentMoment() const {
  if (deps_.localHour) return momentOfDay(deps_.localHour());
  const std::time_t secs = static_cast<std::time_t>(nowMs() / 1000);
  std::tm local{};
  localtime_r(&secs, &local);
  return momentOfDay(local.tm_hour);
}

kit::Task<std::vector<Track>> WaveBuilder::statelessBatch(WaveOptions options) {
  options.stateless = true;
  try {
    co_return co_await wave().fetchWave(std::move(options));
  } catch (...) {
  }
  co_return {};
}

kit::Task<SharedTrackList> WaveBuilder::favouritesOrEmpty() {
  try {
    if (wave().core().favoriteTracks)
      co_return shareFavourites(co_await wave().core().favoriteTracks());
  } catch (...) {
  }
  co_return SharedTrackList();
}

kit::Task<std::vector<Track>> WaveBuilder::cachedWaveOrEmpty() {
  try {
    if (wave().core().cachedWaveTracks) co_return co_await wave().core().cachedWaveTracks();
  } catch (...) {
  }
  co_return {};
}

// Four wave tracks, then one favourite in the day's order, up to 30.
kit::Task<std::vector<Track>> WaveBuilder::serverDailyRecipe() {
  WaveOptions o;
  o.character = 0;
  std::vector<Track> batch = co_await statelessBatch(o);
  const SharedTrackList shared = co_await favouritesOrEmpty();
  std::vector<const Track*> favourites = trackPointers(shared);
  if (batch.empty()) co_return copyTracks(favourites, 25);
  if (favourites.empty()) co_return batch;
  std::uint64_t state = stableTextHash(todayKey()) ^ 0x11;
  seededShuffle(favourites, state);
  std::vector<Track> result;
  std::set<std::string> seen;
  auto take = [&](const Track& t) {
    if (seen.insert(trackKey(t)).second) result.push_back(t);
  };
  std::size_t i = 0, j = 0;
  while (result.size() < kMixTracks && (i < batch.size() || j < favourites.size())) {
    for (int k = 0; k < 4 && i < batch.size() && result.size() < kMixTracks; ++k) take(batch[i++]);
    if (j < favourites.size() && result.size() < kMixTracks) take(*favourites[j++]);
  }
  co_return result;
}

kit::Task<std::vector<Track>> WaveBuilder::onRepeatLoader() {
  std::vector<Track> t = co_await onRepeatTracks();
  if (t.size() >= 6) co_return t;
  std::set<std::string> keys;
  for (const auto& x : t) keys.insert(trackKey(x));
  const SharedTrackList favourites = co_await favouritesOrEmpty();
  for (const auto& f : favourites) {
    if (t.size() >= kMixTracks) break;
    if (!keys.count(trackKey(f))) t.push_back(f);
  }
  if (!t.empty()) {
    if (t.size() > kMixTracks) t.resize(kMixTracks);
    co_return t;
  }
  co_return co_await favouriteBatch();
}

kit::Task<std::vector<Track>> WaveBuilder::favouriteBatch() {
  WaveOptions o;
  o.character = 1;
  co_return co_await statelessBatch(o);
}

kit::Task<std::vector<Track>> WaveBuilder::capsuleLoader() {
  std::vector<Track> c = co_await capsuleTracks();
  if (!c.empty()) co_return c;
  const SharedTrackList favourites = co_await favouritesOrEmpty();
  if (!favourites.empty()) {
    // The newest first.
    const auto& list = favourites.list();
    co_return std::vector<Track>(list.rbegin(), list.rbegin() + std::min(kMixTracks, list.size()));
  }
  co_return co_await favouriteBatch();
}

kit::Task<std::vector<Mix>> WaveBuilder::mixCatalogue() {
  const MomentOfDay moment = currentMoment();
  const std::string momentKey = moment.key;
  const std::vector<std::string> storedKeys{"daily", "dejavu", "fresh", momentKey};
  std::vector<kit::Task<StoredMix>> reads;
  for (const auto& k : storedKeys) reads.push_back(readDailyMix(k));
  std::vector<StoredMix> stored = co_await kit::when_all(std::move(reads));
  kit::Future<SharedTrackList> favouritesRead = kit::start(favouritesOrEmpty());
  std::vector<kit::Task<std::vector<Track>>> lists;
  lists.push_back(onRepeatTracks());
  lists.push_back(capsuleTracks());
  lists.push_back(cachedWaveOrEmpty());
  std::vector<std::vector<Track>> got = co_await kit::when_all(std::move(lists));
  const SharedTrackList favourites = co_await std::move(favouritesRead);

  std::vector<std::string> pool;
  const std::vector<Track>& cachedWave = got[2];
  for (const auto* list : {&favourites.list(), &cachedWave})
    for (auto& u : distinctArtworkUrls(*list, 12))
      if (std::find(pool.begin(), pool.end(), u) == pool.end()) pool.push_back(u);

  auto batchOf = [this](WaveOptions o) { return [this, o] { return statelessBatch(o); }; };
  WaveOptions plain, dejavu, favourite, fresh, mood;
  plain.character = 0;
  dejavu.character = 2;
  favourite.character = 1;
  fresh.freshOnly = true;
  mood.mood = moment.mood;

  auto make = [&](std::string key, const char* title, const char* subtitle, const char* tag,
                  const char* icon, std::vector<Track> tracks, std::size_t offset, const char* note,
                  bool stale, std::function<kit::Task<std::vector<Track>>()> load,
                  std::function<kit::Task<std::vector<Track>>()> next) {
    Mix m;
    m.key = std::move(key);
    m.title = tr(title);
    m.subtitle = tr(subtitle);
    m.tag = tr(tag);
    m.icon = icon;
    m.coverUrls = mixCoverPicker(tracks, offset, pool);
    m.tracks = std::move(tracks);
    if (note) m.note = tr(note);
    m.stale = stale;
    m.loadTracks = std::move(load);
    m.nextBatch = std::move(next);
    return m;
  };
  // The service recipes: their option, and the plain fallback when empty.
  auto serverRecipe = [this](WaveOptions first, WaveOptions second) -> Recipe {
    return [this, first, second]() -> kit::Task<std::vector<Track>> {
      std::vector<Track> a = co_await statelessBatch(first);
      if (!a.empty()) co_return a;
      co_return co_await statelessBatch(second);
    };
  };
  auto daily = [this](std::string key, Recipe r) {
    return [this, key, r] { return buildDailyMix(key, r); };
  };
  const WaveOptions none;
  std::vector<Mix> mixes;
  mixes.push_back(make("daily", "Плейлист дня", "Свежий баланс твоих вкусов на сегодня", "Микс дня",
                       "auto_awesome", stored[0].tracks, 0, "Обновляется каждый день",
                       !stored[0].isToday, daily("daily", [this] { return serverDailyRecipe(); }),
                       batchOf(plain)));
  mixes.push_back(make("dejavu", "Дежавю", "Незнакомые треки, которые точно зайдут", "Открытия",
                       "explore", stored[1].tracks, 2, "Новые имена", !stored[1].isToday,
                       daily("dejavu", serverRecipe(dejavu, none)), batchOf(dejavu)));
  mixes.push_back(make(
      "on_repeat", "На повторе", "Треки, которые ты включал чаще всего", "Твои хиты", "repeat",
      got[0], 1, nullptr, false, [this] { return onRepeatLoader(); }, batchOf(favourite)));
  mixes.push_back(make(
      "capsule", "Тайник", "Любимые треки, которые ты давно не включал", "Забытое любимое",
      "diamond", got[1], 3, nullptr, false, [this] { return capsuleLoader(); },
      batchOf(favourite)));
  mixes.push_back(make("fresh", "Премьеры", "Новинки в твоих любимых жанрах", "Свежие релизы",
                       "new_releases", stored[2].tracks, 4, "Новинки", !stored[2].isToday,
                       daily("fresh", serverRecipe(fresh, dejavu)), batchOf(fresh)));
  mixes.push_back(make(momentKey, moment.title, moment.subtitle, "Под момент", moment.icon,
                       stored[3].tracks, 5, nullptr, !stored[3].isToday,
                       daily(momentKey, serverRecipe(mood, none)), batchOf(mood)));
  co_return mixes;
}

bool WaveBuilder::mixBuildRunning(const std::string& mixKey) const {
  auto it = mixBuilds_.find(mixKey);
  return it != mixBuilds_.end() && !it->second.result->done();
}

std::shared_ptr<SharedResult<std::vector<Track>>> WaveBuilder::startMixBuild(
    const std::string& mixKey, Recipe serverRecipe) {
  if (auto it = mixBuilds_.find(mixKey); it != mixBuilds_.end() && !it->second.result->done())
    return it->second.result;
  const int serial = ++buildSerial_;
  auto run = [](WaveBuilder* self, std::shared_ptr<bool> alive, std::string key, int serial,
                Recipe recipe) -> kit::Task<std::vector<Track>> {
    std::vector<Track> out;
    try {
      out = co_await self->runMixBuild(key, std::move(recipe));
    } catch (...) {
    }
    if (*alive) {
      if (auto it = self->mixBuilds_.find(key);
          it != self->mixBuilds_.end() && it->second.serial == serial)
        self->mixBuilds_.erase(it);
    }
    co_return out;
  };
  auto result = SharedResult<std::vector<Track>>::start(
      run(this, alive_, mixKey, serial, std::move(serverRecipe)));
  // A build that ended before it was entered leaves no entry behind.
  if (!result->done()) mixBuilds_[mixKey] = MixBuild{serial, result};
  return result;
}

kit::Task<std::vector<Track>> WaveBuilder::runMixBuild(std::string mixKey, Recipe serverRecipe) {
  std::vector<Track> tracks;
  try {
    if (serverRecipe) tracks = co_await serverRecipe();
  } catch (...) {
    co_return {};
  }
  tracks = co_await filterNotInterested(std::move(tracks));
  if (tracks.empty()) co_return {};
  if (tracks.size() > kMixTracks) tracks.resize(kMixTracks);
  co_await saveDailyMix(mixKey, tracks);
  co_return tracks;
}

kit::Task<std::vector<Track>> WaveBuilder::buildDailyMix(std::string mixKey, Recipe serverRecipe) {
  StoredMix stored = co_await readDailyMix(mixKey);
  if (!stored.tracks.empty()) {
    if (!stored.isToday) (void)startMixBuild(mixKey, serverRecipe);
    co_return stored.tracks;
  }
  auto build = startMixBuild(mixKey, serverRecipe);
  kit::Future<std::vector<Track>> local = kit::start(localMix(mixKey));
  try {
    std::vector<Track> quick = co_await kit::timeout(build->future(), kBuildRace);
    if (!quick.empty()) co_return quick;
  } catch (...) {
  }
  std::vector<Track> own;
  try {
    own = co_await std::move(local);
  } catch (...) {
  }
  if (!own.empty()) co_return own;
  try {
    co_return co_await build->future();
  } catch (...) {
  }
  co_return {};
}

void WaveBuilder::scheduleMixWarmUp(const std::vector<Mix>& mixes) {
  ApiClient* api = wave().api();
  const long long user = api && wave().signedIn() ? api->currentUserId() : 0;
  const std::string key = std::to_string(user) + ":" + todayKey() + ":" + currentMoment().key;
  if (warmedMixKeys_.count(key)) return;
  std::vector<Mix> candidates;
  for (const auto& m : mixes)
    if (m.stale && !contains(m.key, "on_repeat") && !contains(m.key, "capsule"))
      candidates.push_back(m);
  if (candidates.empty()) {
    warmedMixKeys_.insert(key);
    return;
  }
  warmUpTimer_ = kit::Timer::once(kWarmUpDelay, [this, key, candidates] {
    if (warmedMixKeys_.count(key)) return;
    warmedMixKeys_.insert(key);
    scope_.spawn(warmMixes(candidates));
  });
}

kit::Task<void> WaveBuilder::warmMixes(std::vector<Mix> candidates) {
  try {
    (void)co_await wave().localWaveCandidates(std::chrono::milliseconds(1100), 28);
  } catch (...) {
  }
  std::stable_sort(candidates.begin(), candidates.end(),
                   [](const Mix& a, const Mix& b) { return warmRank(a.key) < warmRank(b.key); });
  for (const auto& m : candidates) {
    const bool warm = !(co_await todayMixTracks(m.key)).empty();
    if (warm) continue;
    co_await loadIgnoringFailure(m.loadTracks);
    if (auto it = mixBuilds_.find(m.key); it != mixBuilds_.end()) {
      auto running = it->second.result;
      try {
        (void)co_await running->future();
      } catch (...) {
      }
    }
  }
}

}  // namespace zevo::ui
