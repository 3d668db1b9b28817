/*
 * Works out which row is the playing one and which hearts are filled, and carries out the row
 * actions. The follower turns player events and favourites changes into new marks, each applied
 * through the page's update function once attached. Its coroutines hold it weakly and check again
 * after each wait whether it still exists and is attached. Favourite loads carry a generation
 * number, so only the latest one may write its result.
 */
#include "ui/catalogue/pages/now_playing.h"

#include "ui/common/tracks/favourites.h"

namespace zevo::ui {

// Only the favourite keys of the given marks survive. The rest is cleared first, so that without a
// player or a current track nothing of the previous track remains.
NowPlayingMarks readCurrentMarks(const CataloguePlayer* player, NowPlayingMarks keep) {
  keep.currentUrl.reset();
  keep.currentKey.reset();
  keep.playing = false;
  if (!player) return keep;
  if (auto t = player->currentTrack()) {
    keep.currentUrl = t->url;
    if (!t->source.empty() && !t->id.empty()) keep.currentKey = t->key();
  }
  keep.playing = player->playing();
  return keep;
}

bool isNowPlayingRow(const NowPlayingMarks& marks, const core::Track& track) {
  if (marks.currentUrl && !marks.currentUrl->empty() && *marks.currentUrl == track.url) return true;
  // Reached when the urls differ or are empty, so the same track under another url is still
  // recognised by source and id.
  if (!marks.currentKey || track.source.empty() || track.id.empty()) return false;
  return track.key() == *marks.currentKey;
}

void playFromList(const PageSources& sources, std::vector<core::Track> tracks, int index) {
  CataloguePlayer* p = sources.player ? sources.player() : nullptr;
  if (!p || index < 0 || index >= int(tracks.size())) return;
  kit::spawn(p->playQueue(std::move(tracks), index, false));
}

void togglePlayRow(const PageSources& sources, const NowPlayingMarks& marks,
                   std::vector<core::Track> tracks, int index) {
  CataloguePlayer* p = sources.player ? sources.player() : nullptr;
  if (!p || index < 0 || index >= int(tracks.size())) return;
  // Checked before the list is moved into the queue. The current row only pauses or resumes, which
  // keeps the playing queue even if it came from another list.
  if (isNowPlayingRow(marks, tracks[std::size_t(index)])) {
    kit::spawn(marks.playing ? p->pause() : p->play());
    return;
  }
  kit::spawn(p->playQueue(std::move(tracks), index, false));
}

// The update function is set first, because loadFavouriteKeys does nothing while detached. The
// listeners hold the follower weakly, so a subscription does not keep it alive. The first marks
// are written directly, without an update of the page.
void NowPlayingFollower::attach(Update update) {
  update_ = std::move(update);
  auto weak = weak_from_this();
  revision_ = favouritesRevision().listen([weak] {
    if (auto self = weak.lock()) self->loadFavouriteKeys();
  });
  CataloguePlayer* p = sources_->player ? sources_->player() : nullptr;
  marks = readCurrentMarks(p, marks);
  if (p) {
    player_ = p->onChanged([weak] {
      auto self = weak.lock();
      if (!self || !self->attached()) return;
      CataloguePlayer* now = self->sources_->player ? self->sources_->player() : nullptr;
      self->apply([self, now] { self->marks = readCurrentMarks(now, self->marks); });
    });
  }
  loadFavouriteKeys();
}

void NowPlayingFollower::detach() {
  update_ = nullptr;
  player_.cancel();
  revision_.cancel();
  // A load still running no longer matches, even if the follower is attached again before it ends.
  ++loadGeneration_;
}

void NowPlayingFollower::loadFavouriteKeys() {
  if (!attached() || !sources_->favoriteTracks) return;
  // Each load takes a new number. If load 1 answers after load 2 has started, 1 no longer equals
  // the current 2 and its older list is dropped.
  kit::spawn(loadKeys(weak_from_this(), ++loadGeneration_));
}

kit::Task<void> NowPlayingFollower::loadKeys(std::weak_ptr<NowPlayingFollower> weak,
                                             int generation) {
  std::vector<core::Track> favourites;
  try {
    auto self = weak.lock();
    if (!self) co_return;
    auto read = self->sources_->favoriteTracks();
    // The strong reference is given up before the wait, so a slow read does not keep the follower
    // of a closed page alive.
    self.reset();
    favourites = co_await std::move(read);
  } catch (...) {
    co_return;  // the set stays as it was
  }
  auto self = weak.lock();
  if (!self || !self->attached() || generation != self->loadGeneration_) co_return;
  auto keys = std::make_shared<std::set<std::string>>();
  for (const core::Track& t : favourites) keys->insert(t.key());
  self->apply([self, keys] { self->marks.favouriteKeys = keys; });
}

// Sets the state rather than flipping it, so confirming a key that is already there changes
// nothing.
void NowPlayingFollower::setKey(const std::string& key, bool liked) {
  auto copy = std::make_shared<std::set<std::string>>(*marks.favouriteKeys);
  if (liked) {
    copy->insert(key);
  } else {
    copy->erase(key);
  }
  marks.favouriteKeys = copy;
}

void NowPlayingFollower::toggleRowFavourite(const core::Track& track) {
  if (!attached() || !sources_->toggleFavourite) return;
  const std::string key = track.key();
  // Read before the flip below: it is the value to return to if the toggle fails.
  const bool was = marks.favouriteKeys->contains(key);
  auto self = shared_from_this();
  apply([self, key, was] { self->setKey(key, !was); });
  kit::spawn(toggle(weak_from_this(), track, was));
}

kit::Task<void> NowPlayingFollower::toggle(std::weak_ptr<NowPlayingFollower> weak,
                                           core::Track track, bool was) {
  const std::string key = track.key();
  std::optional<bool> liked;
  try {
    auto self = weak.lock();
    if (!self) co_return;
    auto call = self->sources_->toggleFavourite(track);
    // Copied before the reference is given up, so the change is announced even when the page was
    // closed during the wait.
    auto changed = self->sources_->favouritesChanged;
    self.reset();
    liked = co_await std::move(call);
    if (changed) changed();
  } catch (...) {
    liked.reset();
  }
  auto self = weak.lock();
  if (!self || !self->attached()) co_return;
  // The library's answer wins over the guess shown so far. If a heart was empty and the toggle
  // fails, the key added at once is taken out again.
  const bool now = liked ? *liked : was;
  self->apply([self, key, now] { self->setKey(key, now); });
}

}  // namespace zevo::ui
