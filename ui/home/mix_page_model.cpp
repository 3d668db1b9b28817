/*
 * Holds what the mix page shows and carries out its actions; changed() tells the page to draw
 * again. start() subscribes to favourites, mixes and player changes and loads the tracks, while
 * stop() cancels the subscriptions and the scope. Since a wait can outlast the page or its mix,
 * coroutines look at shown_ before they write their results, and reload() compares generation_ as
 * well. Playing, liking and saving go through the player and the functions in deps_, which may be
 * unset.
 */
#include "ui/home/mix_page_model.h"

#include <algorithm>
#include <random>

#include "ui/base/app_revisions.h"
#include "ui/base/library_write.h"
#include "ui/common/tracks/favourites.h"
#include "ui/common/tracks/track_list.h"

namespace zevo::ui {

// Joins the count and the duration with " · ", leaving out an absent part together with its
// separator; no parts give an empty string.
std::string mixMetaLine(const std::vector<Track>& tracks) {
  std::vector<std::string> parts;
  if (!tracks.empty()) parts.push_back(trackCountLabel(static_cast<long long>(tracks.size())));
  if (auto d = totalDurationText(tracks); !d.empty()) parts.push_back(d);
  std::string out;
  for (const auto& p : parts) out += (out.empty() ? "" : " · ") + p;
  return out;
}

MixPageModel::MixPageModel(Deps deps, Mix mix) : deps_(std::move(deps)), mix_(std::move(mix)) {}

MixPageModel::~MixPageModel() {
  stop();
}

WaveBuilder& MixPageModel::builder() const {
  return deps_.builder ? *deps_.builder : waveBuilder();
}

void MixPageModel::start() {
  if (shown_) return;
  shown_ = true;
  subs_.push_back(favouritesRevision().listen([this] { scope_.spawn(loadFavouriteKeys()); }));
  subs_.push_back(mixesRevision().listen([this] { scope_.spawn(refreshFromStore()); }));
  syncNowPlaying();
  if (PlayerController* p = player()) {
    subs_.push_back(p->playingStream().listen([this](const bool&) {
      syncNowPlaying();
      changed();
    }));
    subs_.push_back(p->currentIndexStream().listen([this](const std::optional<int>&) {
      syncNowPlaying();
      changed();
    }));
  }
  scope_.spawn(loadFavouriteKeys());
  scope_.spawn(loadTracks());
}

void MixPageModel::stop() {
  shown_ = false;
  for (auto& s : subs_) s.cancel();
  subs_.clear();
  scope_.cancel();
}

void MixPageModel::setMix(Mix mix) {
  // Tracks aren't compared, so newer tracks under the same key and title don't get in here.
  if (mix.key == mix_.key && mix.title == mix_.title) return;
  mix_ = std::move(mix);
  // A reload of the previous mix may still run: its answer is dropped, and
  // the loading flag it set is no longer this page's.
  ++generation_;
  // Has to precede loadTracks(): reload() returns at once while `loading` is set.
  loading = false;
  saving = false;
  savedPlaylistId.reset();
  tracks.clear();
  changed();
  if (shown_) scope_.spawn(loadTracks());
}

kit::Task<void> MixPageModel::loadTracks() {
  // The tracks that came with the mix show at once. Only an empty list waits for reload(); a stale
  // one runs the loader in the background, and this method doesn't store its answer.
  tracks = mix_.tracks;
  changed();
  if (tracks.empty()) {
    co_await reload(false);
  } else if (mix_.stale) {
    scope_.spawn(loadIgnoringFailure(mix_.loadTracks));
  }
}

kit::Task<void> MixPageModel::reload(bool force) {
  if (loading) co_return;
  // Copies, because setMix() may replace both during a wait. For a reload begun at generation 0,
  // an answer that arrives at generation 1 is dropped and leaves `loading` alone, as a newer
  // reload may have set it.
  const int generation = generation_;
  const Mix mix = mix_;
  loading = true;
  changed();
  try {
    if (force) co_await builder().clearWaveCacheEntry(mix.key);
    std::vector<Track> result;
    if (mix.loadTracks) result = co_await mix.loadTracks();
    if (!shown_ || generation != generation_) co_return;
    // An empty answer doesn't wipe rows already shown.
    if (!result.empty() || tracks.empty()) tracks = std::move(result);
    if (force) savedPlaylistId.reset();
    loading = false;
    changed();
  } catch (...) {
    if (!shown_ || generation != generation_) co_return;
    loading = false;
    changed();
  }
}

kit::Task<void> MixPageModel::refreshFromStore() {
  const std::string key = mix_.key;
  std::vector<Track> list = co_await builder().todayMixTracks(key);
  // Dropped if the mix was changed during the wait; an empty list keeps the present rows.
  if (!shown_ || mix_.key != key || list.empty()) co_return;
  tracks = std::move(list);
  changed();
}

kit::Task<void> MixPageModel::loadFavouriteKeys() {
  if (!deps_.favoriteTracks) co_return;
  try {
    std::vector<Track> favs = co_await deps_.favoriteTracks();
    if (!shown_) co_return;
    std::set<std::string> keys;
    for (const auto& t : favs) keys.insert(trackKey(t));
    favouriteKeys = std::move(keys);
    changed();
  } catch (...) {
  }
}

void MixPageModel::syncNowPlaying() {
  PlayerController* p = player();
  std::optional<Track> current = p ? p->currentTrack() : std::nullopt;
  currentUrl = current ? std::optional<std::string>(current->url) : std::nullopt;
  playing = p && p->activePlayer().playing();
}

bool MixPageModel::isCurrentTrack(const Track& t) const {
  return currentUrl && *currentUrl == t.url;
}

bool MixPageModel::isPlayingThisMix() const {
  return playing && currentUrl && std::any_of(tracks.begin(), tracks.end(), [this](const Track& t) {
           return isCurrentTrack(t);
         });
}

kit::Task<void> MixPageModel::playFrom(int index, bool shuffle) {
  PlayerController* p = player();
  if (tracks.empty() || !p) co_return;
  // The shuffle works on a copy, so the page keeps its order; the given index then means nothing
  // and becomes 0.
  std::vector<Track> list = tracks;
  if (shuffle) {
    std::shuffle(list.begin(), list.end(), std::mt19937(std::random_device{}()));
    index = 0;
  }
  PlayQueueOptions o;
  o.wave = true;
  o.nextBatch = mix_.nextBatch;
  co_await p->playQueue(std::move(list), index, std::move(o));
}

// Pauses when one of the mix's tracks plays, resumes when one is current but paused, and otherwise
// starts from the first track.
kit::Task<void> MixPageModel::togglePlay() {
  PlayerController* p = player();
  if (!p || tracks.empty()) co_return;
  if (isPlayingThisMix()) {
    co_await p->pause();
  } else if (currentUrl && std::any_of(tracks.begin(), tracks.end(),
                                       [this](const Track& t) { return isCurrentTrack(t); })) {
    co_await p->play();
  } else {
    co_await playFrom(0);
  }
}

kit::Task<void> MixPageModel::toggleRow(int index) {
  PlayerController* p = player();
  if (!p || index < 0 || index >= int(tracks.size())) co_return;
  const Track& t = tracks[std::size_t(index)];
  if (!isCurrentTrack(t)) {
    co_await playFrom(index);
  } else if (!playing) {
    co_await p->play();
  } else {
    co_await p->pause();
  }
}

kit::Task<void> MixPageModel::toggleRowFavourite(Track track) {
  const std::string key = trackKey(track);
  const bool was = favouriteKeys.count(key) > 0;
  auto setKey = [this, &key](bool on) {
    if (on)
      favouriteKeys.insert(key);
    else
      favouriteKeys.erase(key);
    changed();
  };
  // The key flips before the answer comes. The answer then decides: a track liked here for which
  // the call returns false loses its key again, and an exception restores the old state.
  setKey(!was);
  if (!deps_.toggleFavourite) co_return;
  try {
    const bool liked = co_await deps_.toggleFavourite(track);
    bump(favouritesRevision());
    if (shown_) setKey(liked);
  } catch (...) {
    if (shown_) setKey(was);
  }
}

kit::Task<void> MixPageModel::saveOrOpen(std::function<void(const std::string&)> open) {
  if (savedPlaylistId) {
    if (open) open(*savedPlaylistId);
    co_return;
  }
  co_await save();
}

kit::Task<void> MixPageModel::save() {
  if (saving || tracks.empty() || !deps_.createPlaylist || !deps_.addTracksToPlaylist) co_return;
  saving = true;
  changed();
  const std::string name = mix_.title;
  // Copied so that a reload during the waits can't change what is saved.
  const std::vector<Track> list = tracks;
  std::optional<std::string> id;
  try {
    core::Playlist p = co_await deps_.createPlaylist(name);
    co_await deps_.addTracksToPlaylist(p.id, list);
    if (deps_.afterSave) deps_.afterSave();
    std::string text = tr("Плейлист «{name}» сохранён в медиатеку");
    // 6 is the length of "{name}"; a translation without the placeholder is left as it is.
    if (auto at = text.find("{name}"); at != std::string::npos) text.replace(at, 6, name);
    if (deps_.notice) deps_.notice(text, 4);
    // Set last, so a failure leaves `id` empty and the button offers to save again.
    id = p.id;
  } catch (...) {
    const std::string why =
        libraryWriteFailureText("save mix", std::current_exception(), "Не получилось сохранить");
    if (deps_.notice) deps_.notice(tr(why), 4);
  }
  if (!shown_) co_return;
  saving = false;
  savedPlaylistId = id;
  changed();
}

}  // namespace zevo::ui
