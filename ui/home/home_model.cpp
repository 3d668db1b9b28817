/*
 * Fills the home page's rows in two steps: cached content at once, then loaders that ask the
 * native core, the wave service and the wave builder for newer content. start() copies the caches,
 * subscribes to the change counters and the player, and launches the loaders from a timer; a
 * counter reruns the loaders its data feeds, and stop() ends all of this. Loaders are coroutines
 * that can resume after the page went, so they test shown_ after waiting, before they replace a
 * row. The wave actions give the player a queue plus a provider of further batches, which holds no
 * pointer to the model.
 */
#include "ui/home/home_model.h"

#include <algorithm>
#include <random>

#include "toolkit/async/combinators.h"
#include "ui/base/app_ports.h"
#include "ui/base/app_revisions.h"
#include "ui/base/native/core_api.h"
#include "ui/common/tracks/favourites.h"
#include "ui/service/api_client.h"
#include "ui/shell/frame/shell_playlists.h"

namespace zevo::ui {
namespace {

using namespace std::chrono_literals;
// A slower trending read is dropped, and the row keeps what it has.
constexpr auto kTrendingLimit = 8s;
// How long toggleMyWave() waits for the service before it turns to tracks found on the device.
constexpr auto kQuickStartWait = 1400ms;
constexpr const char* kWaveFailed = "Не удалось собрать волну — проверь интернет";

// An unset call, a failing one and an empty answer all come back as an empty list, so callers test
// only for emptiness. `call` is a reference held by a coroutine: it must outlive the await, as the
// members of deps_.core do.
template <class T>
kit::Task<std::vector<T>> listOrEmpty(const std::function<kit::Task<std::vector<T>>()>& call) {
  if (!call) co_return {};
  try {
    co_return co_await call();
  } catch (...) {
  }
  co_return {};
}

}  // namespace

HomeCore nativeHomeCore() {
  HomeCore c;
  c.favoriteTracks = []() -> kit::Task<std::vector<Track>> {
    co_return co_await native::favoriteTracks();
  };
  c.trendingTracks = []() -> kit::Task<std::vector<Track>> {
    co_return co_await native::trendingTracks();
  };
  c.cachedWaveTracks = []() -> kit::Task<std::vector<Track>> {
    co_return co_await native::cachedWaveTracks();
  };
  c.myPlaylists = [](PlaylistsRead how) { return readPlaylists(how); };
  c.followedArtists = []() -> kit::Task<std::vector<core::FollowedArtist>> {
    co_return co_await native::followedArtists();
  };
  c.topArtists = [](std::uint32_t limit) -> kit::Task<std::vector<core::ArtistCount>> {
    co_return co_await native::topArtists(limit);
  };
  return c;
}

// One object for the whole process. reset() assigns over it in place, so a reference that a loader
// holds across an await stays valid through a sign-out.
HomeCaches& homePageCache() {
  static HomeCaches caches;
  return caches;
}

// The static flag keeps a second call from adding the same reset again.
void registerHomeReset() {
  static bool registered = false;
  if (registered) return;
  registered = true;
  addUserStateReset([]() -> kit::Task<void> {
    homePageCache().reset();
    co_return;
  });
}

HomeModel::HomeModel(Deps deps) : deps_(std::move(deps)) {}

// A model dropped while still shown ends its subscriptions and work here, before its members go.
HomeModel::~HomeModel() {
  stop();
}

// An injected object wins over the process-wide one; waveSvc() and builder() choose the same way.
HomeCaches& HomeModel::caches() const {
  return deps_.caches ? *deps_.caches : homePageCache();
}
WaveService& HomeModel::waveSvc() const {
  return deps_.wave ? *deps_.wave : waveService();
}
WaveBuilder& HomeModel::builder() const {
  return deps_.builder ? *deps_.builder : waveBuilder();
}
bool HomeModel::signedIn() const {
  return waveSvc().signedIn();
}
std::string HomeModel::tr(const std::string& s) const {
  return deps_.translate ? deps_.translate(s) : s;
}
// Notices are shown in the UI language.
void HomeModel::notice(const std::string& text, int seconds) const {
  if (deps_.notice) deps_.notice(tr(text), seconds);
}
// Captures copies of the two functions instead of `this`, because the batch provider keeps the
// result after the model is gone. With no notice function the result is empty, which
// nextHomeWaveBatch() tests before calling it.
std::function<void(const std::string&, int)> HomeModel::translatedNotice() const {
  if (!deps_.notice) return {};
  return [n = deps_.notice, t = deps_.translate](const std::string& text, int seconds) {
    n(t ? t(text) : text, seconds);
  };
}
// Work that uses `this` belongs to scope_, which stop() cancels; work that must outlast the page
// uses kit::spawn instead.
void HomeModel::spawn(kit::Task<void> t) {
  scope_.spawn(std::move(t));
}

void HomeModel::start() {
  // A repeated start() would double every subscription and loader.
  if (shown_) return;
  shown_ = true;
  *shownFlag_ = true;
  const HomeCaches& c = caches();
  wavePreview = c.preview;
  favourites = c.favourites;
  playlists = c.playlists;
  mixes = c.mixes;
  hub = c.hub;
  artistPicks = c.artistPicks;
  sharedWaveFriends = c.friends;
  trending = c.trending;
  subs_.push_back(favouritesRevision().listen([this] {
    // The model comes in as a parameter, not a capture: parameters live in the coroutine's frame,
    // while the closure itself is destroyed as soon as this statement ends. The mixes follow the
    // favourites so that they are rebuilt after the new list is stored.
    spawn([](HomeModel* m) -> kit::Task<void> {
      co_await m->loadFavourites();
      co_await m->loadMixes();
    }(this));
  }));
  subs_.push_back(
      libraryRevision().listen([this] { spawn(loadPlaylists(PlaylistsRead::ifChanged)); }));
  subs_.push_back(listenStatsRevision().listen([this] {
    spawn(loadMixes());
    spawn(loadArtists());
  }));
  subs_.push_back(waveSvc().waveMood.listen([this] { changed(); }));
  subs_.push_back(waveSvc().waveCharacter.listen([this] { changed(); }));
  // The hero's streak badge.
  subs_.push_back(waveSvc().waveStreak.listen([this] { changed(); }));
  subs_.push_back(waveSvc().waveShowStreak.listen([this] { changed(); }));
  // This counter and the bans need no fetch: the tracks already held are only filtered again.
  subs_.push_back(syncRevision().listen([this] { spawn(refilterTracks()); }));
  subs_.push_back(waveSvc().waveBans.listen([this] { spawn(refilterTracks()); }));
  // Passing false reloads the mixes without scheduling another warm-up.
  subs_.push_back(mixesRevision().listen([this] { spawn(loadMixes(false)); }));
  syncNowPlaying();
  listenToPlayer();
  // The page is built inside a frame (the program's first one, when home is
  // the first page): its loaders start once that frame is done.
  loadTimer_ = kit::Timer::once(kit::Duration(0), [this] {
    spawn(loadWavePreview());
    spawn(loadFavourites());
    spawn(loadLocalSections());
    spawn(refresh());
  });
}

void HomeModel::stop() {
  // The timer goes first, so a page closed before its first frame ended never starts its loaders.
  // The shared flag is cleared along with shown_, because a provider still held by the player can
  // read only that one.
  loadTimer_.cancel();
  shown_ = false;
  *shownFlag_ = false;
  for (auto& s : subs_) s.cancel();
  subs_.clear();
  scope_.cancel();
}

void HomeModel::listenToPlayer() {
  PlayerController* p = player();
  // Without a player there is nothing to follow until the next start().
  if (!p) return;
  subs_.push_back(p->playingStream().listen([this](const bool&) {
    if (!shown_) return;
    syncNowPlaying();
    changed();
  }));
  subs_.push_back(p->currentIndexStream().listen([this](const std::optional<int>&) {
    if (!shown_) return;
    syncNowPlaying();
    changed();
  }));
}

// Reads the player afresh and does not notify; listeners call changed() afterwards. Without a
// player all the flags are false and the address is empty.
void HomeModel::syncNowPlaying() {
  PlayerController* p = player();
  isPlaying = p && p->activePlayer().playing();
  std::optional<Track> current = p ? p->currentTrack() : std::nullopt;
  hasCurrentTrack = current.has_value();
  playerWaveMode = p && p->waveMode();
  currentTrackUrl = current ? std::optional<std::string>(current->url) : std::nullopt;
}

void HomeModel::onScroll(double offset) {
  const bool inView = heroInViewAt(offset);
  // Set only on a real change, so scrolling within the hero does not wake its listeners at each
  // step.
  if (heroInView.value() != inView) heroInView.set(inView);
  if (auto v = scrollOffsetToStore(scrollOffset.value(), offset)) scrollOffset.set(*v);
}

// --- Loaders ------------------------------------------------------------------------

kit::Task<void> HomeModel::loadWavePreview(bool force) {
  // One load at a time: a call made during a running one, forced or not, ends at once.
  if (waveLoading) co_return;
  HomeCaches& c = caches();
  const kit::Duration now = kit::clock().now();
  // A recent preview spares the fetch. The page's own list can still be empty here, for example
  // when a playing wave's provider has filled the cache since the page started.
  if (!force && !c.preview.empty() && isRecent(c.previewTime, now)) {
    if (wavePreview.empty()) {
      wavePreview = c.preview;
      changed();
    }
    co_return;
  }
  waveLoading = true;
  waveError.reset();
  changed();
  try {
    // A stopgap while the service is asked: the builder's wave cache, then the core's cached
    // tracks if that is empty. It fills only an empty preview and leaves previewTime alone, so it
    // is not recorded as a fresh batch.
    if (!force) {
      std::vector<Track> local = co_await builder().readWaveCache();
      if (local.empty()) local = co_await listOrEmpty(deps_.core.cachedWaveTracks);
      if (!local.empty() && wavePreview.empty() && shown_) {
        c.preview = local;
        wavePreview = local;
        changed();
      }
    }
    std::vector<Track> batch = co_await waveSvc().fetchWave();
    if (!shown_) co_return;
    if (!batch.empty()) {
      c.preview = batch;
      c.previewTime = kit::clock().now();
      wavePreview = batch;
      waveError.reset();
    } else if (wavePreview.empty()) {
      // An error is stored only when there is nothing to show; an empty answer over 20 tracks on
      // show leaves them in place.
      waveError = kWaveFailed;
    }
    // The picks are built partly from the preview, so a short row gets another try with the new
    // batch: 3 picks are rebuilt, 4 are left.
    if (artistPicks.size() < 4 && !batch.empty()) co_await loadArtists();
  } catch (...) {
    if (shown_ && wavePreview.empty()) waveError = describeLookupError(std::current_exception());
  }
  waveLoading = false;
  changed();
}

kit::Task<void> HomeModel::loadFavourites() {
  if (!deps_.core.favoriteTracks) co_return;
  try {
    // An equal read keeps the copy already held, which the other pages and
    // the library share.
    SharedTrackList got = shareFavourites(co_await deps_.core.favoriteTracks());
    // Stored before the check of shown_, so a read that ends after the page went still serves the
    // next page.
    caches().favourites = got;
    if (!shown_) co_return;
    favourites = std::move(got);
    changed();
  } catch (...) {
  }
}

kit::Task<void> HomeModel::loadPlaylists(PlaylistsRead how) {
  // The sidebar's copy, all of it: the tiles pick theirs from it by index.
  SharedPlaylistList all;
  try {
    if (deps_.core.myPlaylists) all = co_await deps_.core.myPlaylists(how);
  } catch (...) {
  }
  // Keeps the pointer from being null: with no list read, an empty vector takes its place, and
  // readers need no check.
  std::shared_ptr<const std::vector<core::Playlist>> shownLists =
      all.pointer() ? all.pointer() : std::make_shared<const std::vector<core::Playlist>>();
  caches().playlists = shownLists;
  if (!shown_) co_return;
  playlists = std::move(shownLists);
  changed();
}

kit::Task<void> HomeModel::loadMixes(bool warm) {
  try {
    std::vector<Mix> got = co_await builder().mixCatalogue();
    caches().mixes = got;
    if (!shown_) co_return;
    mixes = got;
    changed();
    // Only a page still on show warms its mixes, and only after the row has been announced.
    if (warm) builder().scheduleMixWarmUp(got);
  } catch (...) {
  }
}

kit::Task<void> HomeModel::loadArtists() {
  try {
    // At most 12 favourites and 12 wave tracks feed the picks: 30 favourites and 5 wave tracks
    // give 12 + 5 = 17. The min keeps the end iterators inside shorter lists.
    std::vector<Track> tracks(favourites.begin(),
                              favourites.begin() + std::min<std::size_t>(12, favourites.size()));
    tracks.insert(tracks.end(), wavePreview.begin(),
                  wavePreview.begin() + std::min<std::size_t>(12, wavePreview.size()));
    std::vector<core::FollowedArtist> followed = co_await listOrEmpty(deps_.core.followedArtists);
    std::vector<core::ArtistCount> top;
    // Caught separately, so a failed count still leaves the picks to the other sources.
    if (deps_.core.topArtists) {
      try {
        top = co_await deps_.core.topArtists(8);
      } catch (...) {
      }
    }
    // `hub` is read here, after the waits, so one stored meanwhile counts; `tracks` was fixed
    // before them.
    std::vector<ArtistPick> picks = buildArtistPicks(tracks, hub, followed, top, deps_.translate);
    caches().artistPicks = picks;
    if (!shown_) co_return;
    artistPicks = std::move(picks);
    changed();
  } catch (...) {
  }
}

// The three run side by side, and the task ends with the slowest. The artists are built from
// whatever favourites and preview the page holds when their loader begins.
kit::Task<void> HomeModel::loadLocalSections() {
  std::vector<kit::Task<void>> all;
  all.push_back(loadPlaylists(PlaylistsRead::fresh));
  all.push_back(loadMixes());
  all.push_back(loadArtists());
  co_await kit::when_all(std::move(all));
}

kit::Task<void> HomeModel::refresh(bool force) {
  std::vector<kit::Task<void>> all;
  all.push_back(loadHub(force));
  all.push_back(loadFriends(force));
  all.push_back(loadHomeTracks(force));
  co_await kit::when_all(std::move(all));
}

kit::Task<void> HomeModel::loadHub(bool force) {
  if (!signedIn()) co_return;
  std::optional<WaveHub> got = co_await builder().fetchWaveHub(force);
  // No answer keeps the old hub. A new one feeds the artist picks, so they are rebuilt, and
  // loadArtists() sends the notification.
  if (!shown_ || !got) co_return;
  caches().hub = got;
  hub = got;
  co_await loadArtists();
}

kit::Task<void> HomeModel::loadFriends(bool force) {
  if (!signedIn()) co_return;
  HomeCaches& c = caches();
  // Only the time decides here, so an empty friend list also counts as a recent answer. A failed
  // read sets no time, and the next call asks again.
  if (!force && isRecent(c.friendsTime, kit::clock().now())) {
    if (sharedWaveFriends.empty() && !c.friends.empty()) {
      sharedWaveFriends = c.friends;
      changed();
    }
    co_return;
  }
  if (!deps_.core.friends) co_return;
  std::vector<UserSummary> all;
  try {
    all = co_await deps_.core.friends();
  } catch (...) {
    co_return;
  }
  std::vector<UserSummary> kept;
  // Keeps an entry that can be identified in at least one way: id 7 without a username stays, id 0
  // with an empty one is dropped.
  for (auto& f : all)
    if ((f.username && !f.username->empty()) || f.id > 0) kept.push_back(std::move(f));
  c.friends = kept;
  c.friendsTime = kit::clock().now();
  if (!shown_) co_return;
  sharedWaveFriends = std::move(kept);
  changed();
}

kit::Task<void> HomeModel::loadHomeTracks(bool force) {
  HomeCaches& c = caches();
  // Unlike the friends, an empty cache is never recent enough: trending tracks are asked for
  // again.
  if (!force && !c.trending.empty() && isRecent(c.trendingTime, kit::clock().now())) {
    if (trending.empty()) {
      trending = c.trending;
      changed();
    }
    co_return;
  }
  std::vector<Track> tracks;
  if (deps_.core.trendingTracks) {
    try {
      tracks = co_await kit::timeout(deps_.core.trendingTracks(), kTrendingLimit);
    } catch (...) {
    }
  }
  tracks = co_await builder().filterNotInterested(std::move(tracks));
  // An empty result, whether from a failure, the time limit or the filter, keeps the old row and
  // its old time.
  if (!shown_ || tracks.empty()) co_return;
  c.trending = tracks;
  c.trendingTime = kit::clock().now();
  trending = std::move(tracks);
  changed();
}

// Equal counts are taken to mean that nothing was filtered out, which avoids a needless redraw.
// With 20 preview and 30 trending tracks, a result of 19 and 30 replaces both lists; 20 and 30
// changes nothing.
kit::Task<void> HomeModel::refilterTracks() {
  if (wavePreview.empty() && trending.empty()) co_return;
  std::vector<Track> p = co_await builder().filterNotInterested(wavePreview);
  std::vector<Track> t = co_await builder().filterNotInterested(trending);
  if (!shown_ || (p.size() == wavePreview.size() && t.size() == trending.size())) co_return;
  caches().preview = p;
  caches().trending = t;
  wavePreview = std::move(p);
  trending = std::move(t);
  changed();
}

// Forced loads skip the recency checks, while the favourites and local sections are read again in
// any case.
kit::Task<void> HomeModel::pullToRefresh() {
  std::vector<kit::Task<void>> all;
  all.push_back(loadWavePreview(true));
  all.push_back(loadFavourites());
  all.push_back(loadLocalSections());
  all.push_back(refresh(true));
  co_await kit::when_all(std::move(all));
}

// --- Wave controls ------------------------------------------------------------------

namespace {

// The next plain batch; it becomes the stored preview, and a changed
// direction is announced while a wave plays and the page is shown.
kit::Task<std::vector<Track>> nextHomeWaveBatch(WaveService* w, HomeCaches* c,
                                                std::shared_ptr<bool> shown,
                                                std::function<PlayerController*()> player,
                                                std::function<void(const std::string&, int)> note) {
  // All the parameters are values or pointers to services, so the coroutine can finish after the
  // page went. `w` and `c` must outlive it.
  std::vector<Track> tracks = co_await w->fetchWave();
  if (!tracks.empty()) {
    c->preview = tracks;
    c->previewTime = kit::clock().now();
  }
  // The flag is cleared even when no notice can be shown, so the same change is not announced with
  // a later batch.
  if (w->waveDirectionChanged.value()) {
    w->waveDirectionChanged.set(false);
    PlayerController* p = player ? player() : nullptr;
    if (*shown && p && p->waveMode() && note) note("Меняю направление волны", 4);
  }
  co_return tracks;
}

}  // namespace

kit::Task<std::vector<Track>> HomeModel::nextWaveBatch() {
  co_return co_await nextHomeWaveBatch(&waveSvc(), &caches(), shownFlag_, deps_.player,
                                       translatedNotice());
}

// The provider outlives the page: it holds the services, not the model.
std::function<kit::Task<std::vector<Track>>()> HomeModel::waveBatchProvider() {
  // The closure is not a coroutine itself: it passes its captures by value into one, so a batch in
  // progress does not depend on the player keeping the provider.
  return [w = &waveSvc(), c = &caches(), shown = shownFlag_, player = deps_.player,
          note = translatedNotice()] { return nextHomeWaveBatch(w, c, shown, player, note); };
}

kit::Task<void> HomeModel::playList(std::vector<Track> list, int index, bool wave) {
  // An empty list leaves the current queue untouched.
  PlayerController* p = player();
  if (!p || list.empty()) co_return;
  PlayQueueOptions o;
  o.wave = wave;
  if (wave) o.nextBatch = waveBatchProvider();
  co_await p->playQueue(std::move(list), index, std::move(o));
}

kit::Task<void> HomeModel::pauseOrResume() {
  PlayerController* p = player();
  if (!p) co_return;
  if (p->activePlayer().playing())
    co_await p->pause();
  else
    co_await p->play();
}

// Picks the first case that fits: a wave with a current track is paused or resumed, a loaded
// preview is played, and otherwise a quick start gathers tracks from the service and the device.
kit::Task<void> HomeModel::toggleMyWave() {
  PlayerController* p = player();
  const bool hasCurrent = p && p->currentTrack().has_value();
  if (p && p->waveMode() && hasCurrent) {
    if (p->activePlayer().playing())
      co_await p->pause();
    else
      co_await p->play();
    co_return;
  }
  if (!wavePreview.empty()) {
    co_await playList(wavePreview, 0, true);
    co_return;
  }
  // A second press during the quick start must not launch another one.
  if (waveStarting) co_return;
  waveStarting = true;
  changed();
  try {
    HomeCaches* c = &caches();
    // Takes the service and the cache, not the model. It turns a failure into an empty list, and a
    // late answer still reaches the cache.
    auto fromService = [](WaveService* w, HomeCaches* c) -> kit::Task<std::vector<Track>> {
      std::vector<Track> got;
      try {
        got = co_await w->fetchWave();
      } catch (...) {
      }
      if (!got.empty()) c->preview = got;
      co_return got;
    };
    // A shared result can be awaited twice: once under the time limit and, if the device has
    // nothing, once more to its end.
    auto service = SharedResult<std::vector<Track>>::start(fromService(&waveSvc(), c));
    auto fromDevice = [](WaveService* w) -> kit::Task<std::vector<Track>> {
      try {
        co_return co_await w->localWaveCandidates(std::chrono::milliseconds(1100), 20);
      } catch (...) {
      }
      co_return {};
    };
    // Started before the wait below, so the device search runs alongside the service instead of
    // after it.
    kit::Future<std::vector<Track>> local = kit::start(fromDevice(&waveSvc()));
    std::vector<Track> chosen;
    bool answered = false;
    try {
      chosen = co_await kit::timeout(service->future(), kQuickStartWait);
      answered = true;
    } catch (const kit::TimeoutError&) {
    }
    // If the service needs 2 s, the wait ends at 1.4 s and the device's tracks are taken; only if
    // there are none is the service awaited to the end. An empty service answer also falls back to
    // the device.
    if (!answered || chosen.empty()) {
      chosen = co_await std::move(local);
      if (chosen.empty()) chosen = co_await service->future();
    }
    if (!shown_) co_return;
    if (chosen.empty()) {
      notice(kWaveFailed, 4);
      waveStarting = false;
      changed();
      co_return;
    }
    c->preview = chosen;
    wavePreview = chosen;
    waveError.reset();
    changed();
    co_await playList(chosen, 0, true);
  } catch (...) {
    if (shown_) notice(describeLookupError(std::current_exception()), 4);
  }
  if (shown_) {
    waveStarting = false;
    changed();
  }
}

kit::Task<void> HomeModel::shuffleWave() {
  if (wavePreview.empty()) {
    co_await toggleMyWave();
    co_return;
  }
  // Shuffles a copy, so the preview on the page keeps its order.
  std::vector<Track> copy = wavePreview;
  std::shuffle(copy.begin(), copy.end(), std::mt19937(std::random_device{}()));
  co_await playList(std::move(copy), 0, true);
}

kit::Task<void> HomeModel::clearWaveMood() {
  // The new value is set before the refill and the reload ask for tracks.
  co_await waveSvc().setWaveMood(0);
  afterFilterCleared();
}

kit::Task<void> HomeModel::clearWaveCharacter() {
  co_await waveSvc().setWaveCharacter(0);
  afterFilterCleared();
}

// A playing wave refills with the new values (fire and forget); the
// preview reloads.
void HomeModel::afterFilterCleared() {
  if (PlayerController* p = player(); p && p->waveMode()) {
    // Runs outside scope_, so closing the page does not cut the refill short. It therefore takes
    // the controller as a parameter and never touches the model, and a failure ends here.
    kit::spawn([](PlayerController* pc) -> kit::Task<void> {
      try {
        co_await pc->refillWave();
      } catch (...) {
      }
    }(p));
  }
  spawn(loadWavePreview(true));
}

}  // namespace zevo::ui
