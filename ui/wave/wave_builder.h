#pragma once
// WaveBuilder: what plays a wave and keeps the generated mixes stable for a
// day. The one starter (`startWave`), the seeded next-batch provider, the
// stored daily mixes ("wave_daily_mix_<key>_v1") with their in-memory
// caches, the reader of the last plain batch ("wave_cache_v1") and the
// not-interested filter. Main thread only.

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "toolkit/async/listenable.h"
#include "toolkit/async/task.h"
#include "toolkit/async/timer.h"
#include "ui/common/helpers/shared_functions.h"
#include "ui/common/tracks/shared_track_list.h"
#include "ui/wave/shared_result.h"
#include "ui/wave/wave_service.h"

namespace zevo::ui {

// The local calendar date "YYYY-MM-DD" of an epoch-milliseconds instant.
std::string dayKeyOf(long long epochMs);
// Whole days from `dayKey` to `todayKey` (both at local midnight); none when
// either does not parse.
std::optional<int> daysBetween(const std::string& dayKey, const std::string& todayKey);
// The first track of each key, in order; tracks without source or id go.
std::vector<Track> dedupeTracks(const std::vector<Track>& tracks);

// The wave hub: the user's top artists and artists like them, in the
// service's order; names trimmed and never empty.
struct WaveHub {
  struct TopArtist {
    std::string name;
    long long plays = 0;
    double score = 0;
    bool operator==(const TopArtist&) const = default;
  };
  struct SimilarArtist {
    std::string name, because;
    bool operator==(const SimilarArtist&) const = default;
  };
  std::vector<TopArtist> topArtists;
  std::vector<SimilarArtist> similarArtists;
  bool operator==(const WaveHub&) const = default;
};
WaveHub parseWaveHub(const Json& answer);

// The moment mix of a local hour (0..23): morning 6–10, focus 11–16,
// evening 17–21, night otherwise. Texts untranslated.
struct MomentOfDay {
  const char* key;
  const char* title;
  const char* subtitle;
  const char* icon;  // Material glyph name
  int mood;
};
MomentOfDay momentOfDay(int localHour);

// One generated mix of the home page. Texts are translated.
struct Mix {
  std::string key, title, subtitle, tag;
  std::string icon;  // Material glyph name
  std::vector<Track> tracks;
  std::vector<std::string> coverUrls;
  std::function<kit::Task<std::vector<Track>>()> loadTracks;
  std::function<kit::Task<std::vector<Track>>()> nextBatch;
  bool flag = true;
  std::optional<std::string> note;
  bool stale = false;
};

// Runs a mix's loader for its side effect (a rebuilt mix is stored);
// its answer and failure are dropped.
kit::Task<void> loadIgnoringFailure(std::function<kit::Task<std::vector<Track>>()> load);

// Up to 4 covers: the tracks' own distinct artworks, else `pool` from
// `offset` on (wrapping), else none.
std::vector<std::string> mixCoverPicker(const std::vector<Track>& tracks, std::size_t offset,
                                        const std::vector<std::string>& pool);

// A stable 64-bit hash of a text (the same on every run) and the seeded
// Fisher–Yates shuffle the mix recipes use.
std::uint64_t stableTextHash(std::string_view text);
void seededShuffle(std::vector<Track>& tracks, std::uint64_t& state);
// The same shuffle of the tracks' addresses: a recipe picks from thousands
// of shared favourites without copying them, and gets the same picks.
void seededShuffle(std::vector<const Track*>& tracks, std::uint64_t& state);
std::vector<const Track*> trackPointers(const std::vector<Track>& tracks);
// Copies of the first `limit` tracks picked.
std::vector<Track> copyTracks(const std::vector<const Track*>& picked,
                              std::size_t limit = std::size_t(-1));

// Raised by one when a generated mix is stored and after the stored mixes are
// wiped; pages that show mixes reload on it.
kit::ValueNotifier<int>& mixesRevision();

// GET /api/u/<handle>/taste (5 s, a saved answer when the network fails);
// the handle percent-encoded as one segment. Fails with ApiException.
kit::Task<Json> getUserTaste(ApiClient& api, std::string handle);
// The larger of `runningMax` and the list's length.
std::size_t longestListLength(std::size_t runningMax, const std::vector<Track>& list);
// Neither the user nor the friend has a track to build a shared wave from.
struct NothingToBuild : std::runtime_error {
  NothingToBuild() : std::runtime_error("nothing to build a shared wave from") {}
};

class WaveBuilder {
 public:
  struct Deps {
    WaveService* wave = nullptr;
    std::function<PlayerController*()> player = [] { return playerController(); };
    std::function<long long()> wallMs;  // empty: the system clock
    // The local hour now (0..23); empty: from wallMs.
    std::function<int()> localHour;
    // Shows a transient notice (already translated); empty: none shown.
    std::function<void(const std::string& text, int seconds)> notice;
    // Takes away the notice still shown; empty: nothing.
    std::function<void()> hideNotice;
    // Translates a Russian UI text; empty: as it is.
    std::function<std::string(const std::string&)> translate;
  };
  WaveBuilder();
  explicit WaveBuilder(Deps deps);
  ~WaveBuilder();
  WaveBuilder(const WaveBuilder&) = delete;
  WaveBuilder& operator=(const WaveBuilder&) = delete;
  void configure(Deps deps);

  // Plays a wave in wave mode: the batch of `options` (a seed first, then
  // the batch without it) with fetchWave of the same options as next-batch
  // provider. False when the batch was empty (a seed is then not played
  // alone) or there is no player.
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
  // Empties the in-memory mix caches (and the hub's), cancels a pending
  // warm-up.
  void clearWaveCaches();

  // --- Wave hub (kept 600 s on the monotonic clock, per user) ---------------
  // None when signed out, or when the request fails and nothing was kept.
  kit::Task<std::optional<WaveHub>> fetchWaveHub(bool force = false);
  void forgetWaveHub();

  // --- Mix catalogue -----------------------------------------------------------
  MomentOfDay currentMoment() const;
  // The six mixes: daily, dejavu, on_repeat, capsule, fresh, the moment's.
  kit::Task<std::vector<Mix>> mixCatalogue();
  using Recipe = std::function<kit::Task<std::vector<Track>>()>;
  // Today's stored mix, else the service build raced 1.4 s against the
  // device's own recipe.
  kit::Task<std::vector<Track>> buildDailyMix(std::string mixKey, Recipe serverRecipe);
  // Joins the build of the key that runs, else starts one.
  std::shared_ptr<SharedResult<std::vector<Track>>> startMixBuild(const std::string& mixKey,
                                                                  Recipe serverRecipe);
  kit::Task<std::vector<Track>> runMixBuild(std::string mixKey, Recipe serverRecipe);
  bool mixBuildRunning(const std::string& mixKey) const;
  // After the home page built its mixes: builds the stale service mixes
  // 1.2 s later, once per user, day and moment.
  void scheduleMixWarmUp(const std::vector<Mix>& mixes);
  kit::Task<void> warmMixes(std::vector<Mix> candidates);
  bool warmUpPending() const { return warmUpTimer_.active(); }

  // --- Local recipes -------------------------------------------------------------
  kit::Task<std::vector<Track>> localMix(std::string mixKey);
  kit::Task<std::vector<Track>> onRepeatTracks();
  kit::Task<std::vector<Track>> capsuleTracks();

  // --- Starters ----------------------------------------------------------------------
  // Plays a mix in wave mode with its own next batches; never fails.
  kit::Task<void> playDailyMix(Mix mix);
  // An artist's tracks (the given source first, then the other, then a
  // search), then its radio; never fails.
  kit::Task<void> startArtistWave(std::string name, std::optional<std::string> source);
  // The friend's taste seeds that resolve to tracks, in the answer's order.
  kit::Task<std::vector<Track>> friendWaveSeeds(std::string handle);
  // Related tracks of up to three favourites and three of the friend's
  // seeds (shuffled, alternating), round robin, without a track either
  // side has; NothingToBuild when neither has a seed.
  kit::Task<std::vector<Track>> sharedWaveTracks(std::string handle);
  // Plays the shared wave with more of it as its next batches; never fails.
  kit::Task<void> startSharedWave(std::string handle, std::string name);

 private:
  WaveService& wave() const;
  long long nowMs() const;
  std::string tr(const std::string& text) const;
  void notice(const std::string& text, int seconds) const;
  void hideNotice() const;
  kit::Task<std::vector<Track>> resolveMaps(const std::vector<Json>& maps);
  kit::Task<std::vector<Track>> statelessBatch(WaveOptions options);
  // The one shared copy of the favourites (shareFavourites).
  kit::Task<SharedTrackList> favouritesOrEmpty();
  kit::Task<std::vector<Track>> cachedWaveOrEmpty();
  kit::Task<std::vector<Track>> serverDailyRecipe();
  kit::Task<std::vector<Track>> onRepeatLoader();
  kit::Task<std::vector<Track>> capsuleLoader();
  kit::Task<std::vector<Track>> favouriteBatch();
  // Plays `tracks`; an empty list shows the "nothing to play" notice.
  kit::Task<void> playOrSayEmpty(std::vector<Track> tracks, PlayQueueOptions options);

  Deps deps_;
  std::map<std::string, std::vector<Track>> todayMixes_;     // "day:key"
  std::map<std::string, std::vector<Track>> previousMixes_;  // key
  struct MixBuild {
    int serial = 0;
    std::shared_ptr<SharedResult<std::vector<Track>>> result;
  };
  std::map<std::string, MixBuild> mixBuilds_;  // by mix key: the one running
  int buildSerial_ = 0;
  std::set<std::string> warmedMixKeys_;
  kit::Timer warmUpTimer_;
  // The hub, its user and when it came (monotonic); the request in flight.
  std::optional<WaveHub> hub_;
  std::optional<kit::Duration> hubAt_;
  std::optional<long long> hubUser_;
  std::shared_ptr<SharedResult<std::optional<WaveHub>>> hubRequest_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  kit::TaskScope scope_;  // last: background work dies first
};

// The process's builder over waveService().
WaveBuilder& waveBuilder();

}  // namespace zevo::ui
