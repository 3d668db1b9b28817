#pragma once
// WaveBuilder: what plays a wave and keeps the generated mixes stable for a
// day. The one starter (`startWave`), the seeded next-batch provider, the
// stored daily mixes ("wave_daily_mix_<key>_v1") with their in-memory
// caches, the reader of the last plain batch ("wave_cache_v1") and the
// not-interested filter. Main thread only.

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "toolkit/async/listenable.h"
#include "toolkit/async/task.h"
#include "ui/wave/wave_service.h"

namespace zevo::ui {

// The local calendar date "YYYY-MM-DD" of an epoch-milliseconds instant.
std::string dayKeyOf(long long epochMs);
// Whole days from `dayKey` to `todayKey` (both at local midnight); none when
// either does not parse.
std::optional<int> daysBetween(const std::string& dayKey, const std::string& todayKey);
// The first track of each key, in order; tracks without source or id go.
std::vector<Track> dedupeTracks(const std::vector<Track>& tracks);

// Raised by one when a generated mix is stored and after the stored mixes are
// wiped; pages that show mixes reload on it.
kit::ValueNotifier<int>& mixesRevision();

class WaveBuilder {
 public:
  struct Deps {
    WaveService* wave = nullptr;
    std::function<PlayerController*()> player = [] { return playerController(); };
    std::function<long long()> wallMs;  // empty: the system clock
  };
  WaveBuilder();
  explicit WaveBuilder(Deps deps);
  void configure(Deps deps);

  // Plays a wave in wave mode: the batch of `options` (a seed first, then
  // the batch without it) with fetchWave of the same options as next-batch
  // provider. False when there was nothing to play or no player.
  kit::Task<bool> startWave(WaveOptions options = {});
  // The provider of a track's radio: the seeded stateless batch when signed
  // in, else (or when empty) the seed's related tracks without excluded ones.
  std::function<kit::Task<std::vector<Track>>()> trackWaveBatch(Track seed);

  std::string todayKey() const;
  bool isWithinLastWeek(const std::string& dayKey) const;

  struct StoredMix {
    bool isToday = false;
    std::vector<Track> tracks;
  };
  kit::Task<StoredMix> readDailyMix(std::string mixKey);
  kit::Task<std::vector<Track>> todayMixTracks(std::string mixKey);
  kit::Task<void> saveDailyMix(std::string mixKey, std::vector<Track> tracks);
  // Forgets today's stored mix of the key so that it is built anew.
  kit::Task<void> clearWaveCacheEntry(std::string mixKey);
  kit::Task<std::vector<Track>> readWaveCache();
  kit::Task<std::vector<Track>> filterNotInterested(std::vector<Track> tracks);
  kit::Task<std::vector<Track>> decodeStoredTracks(std::vector<Json> items);
  kit::Task<std::optional<Track>> resolveStoredTrack(std::string source, std::string id,
                                                     std::string title, std::string artist,
                                                     std::optional<std::string> artwork,
                                                     double duration);
  // Empties the in-memory mix caches.
  void clearWaveCaches();

 private:
  WaveService& wave() const;
  long long nowMs() const;
  kit::Task<std::vector<Track>> resolveMaps(const std::vector<Json>& maps);

  Deps deps_;
  std::map<std::string, std::vector<Track>> todayMixes_;     // "day:key"
  std::map<std::string, std::vector<Track>> previousMixes_;  // key
};

// The process's builder over waveService().
WaveBuilder& waveBuilder();

}  // namespace zevo::ui
