#pragma once
// WaveService: the client side of My Wave. It mirrors the service's wave
// state (warmth, listened count, streak, hidden artists) in process-wide
// notifiers, keeps the bounded feedback queue and its 150 ms flush, builds
// every wave batch (one shared plain request; options, seed and local
// candidates; the core's own wave when signed out or when the service
// fails), gathers related-track candidates on the device, and owns the four
// wave preferences. Main thread only; nothing is locked.

#include <chrono>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "toolkit/async/clock.h"
#include "toolkit/async/in_flight.h"
#include "toolkit/async/listenable.h"
#include "toolkit/async/task.h"
#include "toolkit/async/timer.h"
#include "ui/common/tracks/shared_track_list.h"
#include "ui/player/player_controller.h"
#include "ui/player/player_services.h"
#include "ui/service/api_exception.h"

namespace zevo::ui {

class ApiClient;
using Json = nlohmann::json;

// The run of wave tracks listened to the end, as the service last counted
// it and the client kept it up since: misses, tier and the next step
// ("streak_misses", "streak_tier", "streak_next_at") are the service's and
// are only carried, and zeroed with the streak when a run breaks.
struct WaveStreak {
  int streak = 0, best = 0;
  int misses = 0, tier = 0, nextAt = 0;
  bool operator==(const WaveStreak&) const = default;
};

inline bool operator==(const WaveBan& a, const WaveBan& b) {
  return a.key == b.key && a.name == b.name;
}

// The native calls My Wave makes; nativeWaveCore() answers them from the
// core, tests from memory. An unset call counts as a failing one.
struct WaveCore {
  std::function<kit::Task<std::optional<std::string>>(std::string key)> getSetting;
  std::function<kit::Task<void>(std::string key, std::string value)> setSetting;
  std::function<kit::Task<std::string>(std::string kind)> syncExport;
  std::function<kit::Task<std::vector<Track>>()> makeWave;
  std::function<kit::Task<std::vector<Track>>(std::string source, std::string id)> relatedTracks;
  std::function<kit::Task<std::vector<Track>>()> favoriteTracks;
  // The favourites a page already holds from its last read, if one does:
  // the device's search draws its seeds from them instead of reading them
  // all again. Empty (or unset): favoriteTracks is asked.
  std::function<SharedTrackList()> heldFavourites;
  std::function<kit::Task<Track>(std::string source, std::string id, std::string title,
                                 std::string artist, std::optional<std::string> artwork)>
      trackFromLink;
  // The core's cached wave tracks; an artist's tracks on a provider; a
  // provider search ("all" searches every provider).
  std::function<kit::Task<std::vector<Track>>()> cachedWaveTracks;
  std::function<kit::Task<std::vector<Track>>(std::string provider, std::string name)> artistTracks;
  std::function<kit::Task<std::vector<Track>>(std::string provider, std::string query)>
      searchProvider;
};

// What a wave request asks for; all parts optional.
struct WaveOptions {
  std::optional<int> mood, character;
  std::optional<std::string> genre;  // counts only when not blank
  std::optional<Json> era;
  bool freshOnly = false;
  // A side request: no feedback, no state applied, no preferences taken.
  bool stateless = false;
  std::optional<Track> seed;
  bool plain() const;
};

// --- Rules (pure) ------------------------------------------------------------

// Bans in the service's order; objects only. Throws std::invalid_argument for
// an "ak" or "name" that is neither text nor null.
std::vector<WaveBan> parseWaveBans(const Json& list);
// The non-empty artist keys of the bans' names.
std::set<std::string> bannedArtistKeysOf(const std::vector<WaveBan>& bans);
// Trimmed non-empty lines of the synced "nope" document.
std::set<std::string> nopeKeysFromText(std::string_view text);
bool isExcludedFromWave(const Track& track, const std::set<std::string>& excludedKeys,
                        const std::set<std::string>& bannedKeys);
std::function<bool(const Track&)> trackHasArtistKey(std::string key);
// {"source","id","title","artist","artwork" (text or null),"duration_sec"}.
Json waveTrackJson(const Track& t);
// A wave track map ("recent", "seed", "client_candidates") and a feedback
// item with their keys in the order the service reads them.
OrderedJson orderedWaveTrack(const Json& track);
OrderedJson orderedFeedbackItem(const Json& item);
// The "wave_cache_v1" text of the first 40 tracks.
std::string waveCacheText(const std::vector<Track>& tracks);

// --- Preference tables -------------------------------------------------------

struct WaveOption {
  int value = 0;
  const char* label;
  const char* icon;
  const char* description;
  unsigned color;  // 0xRRGGBB
};
const std::vector<WaveOption>& waveMoodOptions();
const std::vector<WaveOption>& waveCharacterOptions();
// The untranslated label of the row with that value, else row 0's.
const char* waveMoodLabel(int value);
const char* waveCharacterLabel(int value);

class WaveService {
 public:
  struct Deps {
    ApiClient* api = nullptr;  // none: always signed out
    WaveCore core;
    // The player whose queue the batches avoid and the bans trim.
    std::function<PlayerController*()> player = [] { return playerController(); };
    // Drops the not-yet-played tracks of banned artists from the player.
    std::function<void(const std::vector<WaveBan>&)> dropBannedArtists = applyWaveBansToQueue;
    // Wall clock in epoch milliseconds, for listen-log ages only; cache ages
    // are taken on the monotonic kit::clock().
    std::function<long long()> wallMs;
  };

  WaveService();
  explicit WaveService(Deps deps);
  ~WaveService();
  WaveService(const WaveService&) = delete;
  WaveService& operator=(const WaveService&) = delete;
  // Replaces the dependencies (the program's once the core is up).
  void configure(Deps deps);

  // --- State mirrored from the service ---------------------------------------
  kit::ValueNotifier<bool> waveWarm{false};
  kit::ValueNotifier<int> waveListenedCount{0};
  kit::ValueNotifier<WaveStreak> waveStreak{};
  kit::ValueNotifier<std::vector<WaveBan>> waveBans{};
  kit::ValueNotifier<bool> waveDirectionChanged{false};

  // --- Preferences (written only through the setters) -------------------------
  kit::ValueNotifier<int> waveMood{0};
  kit::ValueNotifier<int> waveCharacter{0};
  kit::ValueNotifier<bool> waveDurationFilter{true};
  kit::ValueNotifier<bool> waveShowStreak{false};
  kit::Task<void> setWaveMood(int value);
  kit::Task<void> setWaveCharacter(int value);
  kit::Task<void> setWaveDurationFilter(bool on);
  kit::Task<void> setWaveShowStreak(bool on);
  // Reads the four preferences (a failing read leaves it and the rest as
  // they are); signed in, starts fetchWaveState when `startFetch` is called
  // (at once when empty).
  kit::Task<void> restoreWavePrefs(std::function<void(std::function<void()>)> startFetch = {});

  bool signedIn() const;
  // The service client; null when the program runs without one.
  ApiClient* api() const { return deps_.api; }

  // Applies every key present, in order: warm, listened_count, streak, bans.
  // A malformed streak or ban throws after the keys before it applied.
  void applyWaveState(const Json& state);
  // GET the state and apply it; never fails; nothing when signed out.
  kit::Task<void> fetchWaveState();
  // Shows an artist in the wave again; the request's failure propagates.
  kit::Task<void> unhideArtist(std::string artistKey, std::string name);
  std::set<std::string> bannedArtistKeys() const { return bannedArtistKeysOf(waveBans.value()); }
  kit::Task<std::set<std::string>> readNopeKeys();
  // `tracks` without the not-interested ones and those of hidden artists,
  // as the sets stand now (a failing "nope" read keeps only the bans).
  kit::Task<std::vector<Track>> withoutExcluded(std::vector<Track> tracks);

  // --- Feedback ---------------------------------------------------------------
  void queueWaveFeedback(const WaveFeedback& f);
  void updateWaveStreak(const std::string& outcome, bool inWave);
  // A listen outcome or a dislike from the player: queued, then the streak
  // updated (which schedules the flush).
  void queueListenFeedback(const WaveFeedback& f) {
    queueWaveFeedback(f);
    updateWaveStreak(f.outcome, f.inWave);
  }
  void scheduleWaveFeedbackFlush();
  void cancelWaveFeedbackFlush();
  kit::Task<void> flushWaveFeedback();
  using FeedbackItem = std::shared_ptr<const Json>;
  std::vector<FeedbackItem> takeUnsentWaveFeedback();
  void removeSentWaveFeedback(const std::vector<FeedbackItem>& items);
  void markWaveFeedbackUnsent(const std::vector<FeedbackItem>& items);
  void clearWaveFeedbackQueue();
  std::vector<Json> pendingFeedback() const;
  std::size_t feedbackInFlight() const { return inFlight_.size(); }

  // --- Batches ----------------------------------------------------------------
  kit::Task<std::vector<Track>> fetchWave(WaveOptions options = {});
  kit::Task<std::vector<Track>> localWaveFallback(std::optional<Track> seed,
                                                  std::set<std::string> excludedKeys,
                                                  std::set<std::string> bannedKeys);

  // --- Listen log and local candidates ------------------------------------------
  kit::Task<std::vector<Json>> readListenLog();
  // The listening history ("listen_history_v1": one entry per track with
  // the time of its last listen, newest first); none when it cannot be read.
  kit::Task<std::vector<Json>> readListenHistory();
  struct RecentListens {
    std::vector<Json> recent;          // latest first
    std::vector<std::string> logKeys;  // log order
  };
  kit::Task<RecentListens> recentListens(int n);
  struct CandidateArgs {
    std::optional<std::set<std::string>> bannedKeys, excludedKeys;
    std::optional<std::vector<Json>> recent;
    std::optional<Track> seed;
  };
  kit::Task<std::vector<Track>> localWaveCandidates(kit::Duration budget, int minCount,
                                                    CandidateArgs args = {});
  kit::Task<std::vector<Json>> buildClientCandidates(const std::set<std::string>& bannedKeys,
                                                     const std::set<std::string>& heard,
                                                     const std::set<std::string>& excludedKeys,
                                                     const std::vector<Json>& recent,
                                                     const std::optional<Track>& seed);

  // The sign-out reset: queue, candidates, notifiers, "wave_cache_v1".
  kit::Task<void> resetWaveState();

  // A playable track from {"source","id","title","artist","artwork",
  // "duration_sec"}; none when source or id is empty or the core refuses it.
  kit::Task<std::optional<Track>> trackFromJson(const Json& j);
  const WaveCore& core() const { return deps_.core; }

 private:
  kit::Task<std::vector<Track>> fetchWaveBatch(WaveOptions options);
  kit::Task<std::vector<Track>> collectRelatedCandidates(kit::Duration budget, int minCount,
                                                         CandidateArgs args);
  kit::Task<std::optional<std::string>> getSetting(std::string key);
  // A stored JSON array's elements; none when absent or unreadable.
  kit::Task<std::vector<Json>> readStoredList(std::string key);
  kit::Task<void> setSetting(std::string key, std::string value);
  void writeSettingQuietly(std::string key, std::string value);
  kit::Task<void> storePreference(std::string key, std::string text);

  Deps deps_;
  std::vector<std::shared_ptr<Json>> pending_;
  std::set<const Json*> inFlight_;
  kit::Timer flushTimer_;
  kit::InFlight<int, std::vector<Track>> plainBatch_;
  // The last seedless candidates and when they were stored (monotonic).
  std::vector<Track> candidates_;
  std::optional<kit::Duration> candidatesAt_;
  kit::InFlight<int, std::vector<Track>> candidateSearch_;  // keyed by epoch
  int candidateEpoch_ = 0;  // raised by the reset: older searches are not kept
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  kit::TaskScope scope_;  // last: background work dies first
};

// The process's service (dependencies set by installWaveModules).
WaveService& waveService();

}  // namespace zevo::ui
