#pragma once
// The home page's data: the rows it shows, the class-wide caches that let
// a newly opened page show its last content at once, the loaders that fill
// each row, the reactions to the program's change counters, the player's
// current track and the hero's wave actions. One model per shown page; a
// loader that ends after the page went stores only into the caches.
// Main thread only.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "contract/records.h"
#include "toolkit/async/listenable.h"
#include "toolkit/async/subscription.h"
#include "toolkit/async/task.h"
#include "toolkit/async/timer.h"
#include "ui/account/profile_data/user_summary.h"
#include "ui/common/tracks/shared_track_list.h"
#include "ui/home/home_rules.h"
#include "ui/shell/frame/playlists_read.h"
#include "ui/wave/wave_builder.h"

namespace zevo::ui {

// The native calls the home page makes; nativeHomeCore() answers them from
// the core, tests from memory. An unset call counts as a failing one.
struct HomeCore {
  std::function<kit::Task<std::vector<Track>>()> favoriteTracks, trendingTracks, cachedWaveTracks;
  // The playlists, shared with the other pages (readPlaylists).
  std::function<kit::Task<SharedPlaylistList>(PlaylistsRead)> myPlaylists;
  std::function<kit::Task<std::vector<core::FollowedArtist>>()> followedArtists;
  std::function<kit::Task<std::vector<core::ArtistCount>>(std::uint32_t limit)> topArtists;
  // The signed-in user's friends (from the service); unset: none.
  std::function<kit::Task<std::vector<UserSummary>>()> friends;
};
HomeCore nativeHomeCore();

// Shared by every home page of the process; emptied on sign-out.
struct HomeCaches {
  std::vector<Track> preview;
  std::optional<kit::Duration> previewTime;
  // Shared with the pages' models and their rows: thousands of favourites
  // are kept once.
  SharedTrackList favourites;
  // Every local playlist, shared with the pages' models and the other
  // views: a long playlist is kept once.
  std::shared_ptr<const std::vector<core::Playlist>> playlists =
      std::make_shared<const std::vector<core::Playlist>>();
  std::vector<Mix> mixes;
  std::optional<WaveHub> hub;
  std::vector<ArtistPick> artistPicks;
  std::vector<Track> trending;
  std::optional<kit::Duration> trendingTime;
  std::vector<UserSummary> friends;
  std::optional<kit::Duration> friendsTime;
  void reset() { *this = HomeCaches{}; }
};
HomeCaches& homePageCache();

class HomeModel : public kit::ChangeNotifier {
 public:
  struct Deps {
    HomeCore core;
    WaveService* wave = nullptr;     // none: waveService()
    WaveBuilder* builder = nullptr;  // none: waveBuilder()
    HomeCaches* caches = nullptr;    // none: homePageCache()
    std::function<PlayerController*()> player = [] { return playerController(); };
    // Shows a transient notice (already translated); empty: none.
    std::function<void(const std::string& text, int seconds)> notice;
    Translate translate;
  };
  explicit HomeModel(Deps deps);
  ~HomeModel() override;

  // --- What the page shows ---------------------------------------------------
  std::vector<Track> wavePreview, trending;
  SharedTrackList favourites;
  std::shared_ptr<const std::vector<core::Playlist>> playlists =
      std::make_shared<const std::vector<core::Playlist>>();  // never null
  std::vector<Mix> mixes;
  std::vector<ArtistPick> artistPicks;
  std::vector<UserSummary> sharedWaveFriends;
  std::optional<WaveHub> hub;
  bool waveLoading = false, waveStarting = false;
  std::optional<std::string> waveError;
  bool isPlaying = false, playerWaveMode = false, hasCurrentTrack = false;
  std::optional<std::string> currentTrackUrl;
  kit::ValueNotifier<bool> heroInView{true};
  kit::ValueNotifier<double> scrollOffset{0.0};

  // The page's start: caches in, counters and player followed, loaders
  // started without waiting.
  void start();
  // The page went: nothing is stored into it any more.
  void stop();
  bool shown() const { return shown_; }

  // --- Loaders (never fail) ----------------------------------------------------
  kit::Task<void> loadWavePreview(bool force = false);
  kit::Task<void> loadFavourites();
  kit::Task<void> loadPlaylists(PlaylistsRead how);
  kit::Task<void> loadMixes(bool warm = true);
  kit::Task<void> loadArtists();
  kit::Task<void> loadLocalSections();
  kit::Task<void> refresh(bool force = false);
  kit::Task<void> loadHub(bool force);
  // Signed in: the friends with a username or an id, at most every 90 s
  // unless forced.
  kit::Task<void> loadFriends(bool force);
  kit::Task<void> loadHomeTracks(bool force);
  kit::Task<void> refilterTracks();
  kit::Task<void> pullToRefresh();
  void syncNowPlaying();
  void onScroll(double offset);

  // --- Wave controls -------------------------------------------------------------
  kit::Task<std::vector<Track>> nextWaveBatch();
  kit::Task<void> toggleMyWave();
  kit::Task<void> shuffleWave();
  kit::Task<void> clearWaveMood();
  kit::Task<void> clearWaveCharacter();
  std::function<kit::Task<std::vector<Track>>()> waveBatchProvider();
  // Plays `list` from `index` (wave mode with the home's next batches when
  // `wave`).
  kit::Task<void> playList(std::vector<Track> list, int index, bool wave);
  // The current card's button: pause or resume.
  kit::Task<void> pauseOrResume();

  bool signedIn() const;
  WaveService& waveSvc() const;
  WaveBuilder& builder() const;
  PlayerController* player() const { return deps_.player ? deps_.player() : nullptr; }
  std::string tr(const std::string& s) const;
  void notice(const std::string& text, int seconds) const;
  // `deps.notice` with the text translated first; empty without one.
  std::function<void(const std::string&, int)> translatedNotice() const;

 private:
  HomeCaches& caches() const;
  void changed() { notify_listeners(); }
  void listenToPlayer();
  void afterFilterCleared();
  void spawn(kit::Task<void> t);

  Deps deps_;
  bool shown_ = false;
  std::vector<kit::Subscription> subs_;
  kit::Timer loadTimer_;
  std::shared_ptr<bool> shownFlag_ = std::make_shared<bool>(false);  // shown_, for providers
  kit::TaskScope scope_;  // last: background work dies first
};

// The sign-out reset of the caches, registered once.
void registerHomeReset();

}  // namespace zevo::ui
